// The pieces of the on-screen mapping editor's table: the short deck names,
// the control kinds and cell texts, the LED output row read back from its
// lists, and the painting of the cells.
#include "controllers/editor/mapping_mode_texts.h"
#include "controllers/editor/midi_mapping_item_delegate.h"
#include "mapping_mode_editor_support.h"

#include <QtGui/QPainter>

namespace {

using namespace mapping_mode_test;

// The default pattern is controller 07h on the first channel, with the third byte as the value.
dj::InputConsoleMessage inputOf(dj::ConsoleMessageType_enum type, bool incremental, const char* pattern = "B0 07 {value}")
{
    dj::InputConsoleMessage input;
    input.type = type;
    input.incremental = incremental;
    input.midiMessage = QString::fromLatin1(pattern);
    return input;
}

// The default range is the full 0..127; passing min above max gives an inverted range.
dj::OutputConsoleMessage outputOf(const char* pattern, int min = 0, int max = 127)
{
    dj::OutputConsoleMessage output;
    output.midiMessage = QString::fromLatin1(pattern);
    output.min = min;
    output.max = max;
    return output;
}

TEST(MappingModeTexts, ChannelAndDeckNames)
{
    // `getChannelName` names only -1, 0, 1 and 2. `mappingDeckText` also reads the deck from a
    // value's thousands or ten-thousands digit, and the sample from its remainder: 1001 is deck 1
    // sample 1, 20003 is deck 2. 100000 and 3 give empty text.
    const struct {
        int channel;
        const char* name;
        const char* deck;
    } cases[] = {{-1, "active", "active"}, {0, "default", "default"}, {1, "1", "1"},
                 {2, "2", "2"},           {1001, "", "1 (sample 1)"}, {2004, "", "2 (sample 4)"},
                 {10000, "", "1"},         {20003, "", "2"},          {100000, "", ""},
                 {3, "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(dj::getChannelName(c.channel), QString::fromLatin1(c.name)) << c.channel;
        EXPECT_EQ(dj::mappingDeckText(c.channel), QString::fromLatin1(c.deck)) << c.channel;
    }
}

TEST(MappingModeTexts, ControlKindsAndControlTexts)
{
    using dj::CONSOLE_MESSAGE_interval, dj::CONSOLE_MESSAGE_pad_interval, dj::CONSOLE_MESSAGE_toggle;
    // Kinds: 0 for a toggle input, 1 for a fader or pad interval, 2 for an incremental interval
    // and 3 for a control with outputs only or no message. The first input names the control ahead
    // of any output. The data byte is printed in hex without leading zeros (1Fh as "1f"); unnamed
    // status nibbles are printed in hex.
    const struct {
        const char* what;
        QList<dj::InputConsoleMessage> inputs;
        QList<dj::OutputConsoleMessage> outputs;
        int type;
        const char* text;
    } cases[] = {
        {"toggle", {inputOf(CONSOLE_MESSAGE_toggle, false, "90 24 {value}")}, {}, 0, "Chan 1 Note 24"},
        {"incremental toggle", {inputOf(CONSOLE_MESSAGE_toggle, true, "93 24 {value}")}, {}, 0, "Chan 1 Note 24"},
        {"interval", {inputOf(CONSOLE_MESSAGE_interval, false, "B0 07 {value}")}, {}, 1, "Chan 1 Control 7"},
        {"incremental interval", {inputOf(CONSOLE_MESSAGE_interval, true, "B2 1F {value}")}, {}, 2,
         "Chan 1 Control 1f"},
        {"pad", {inputOf(CONSOLE_MESSAGE_pad_interval, false, "A0 01 {value}")}, {}, 1, "Chan 1 Aftertouch 1"},
        {"input before output", {inputOf(CONSOLE_MESSAGE_toggle, false, "E0 00 {value}")}, {outputOf("90 05 7F")}, 0,
         "Chan 1 PitchBend 0"},
        {"output only", {}, {outputOf("90 05 {value}"), outputOf("B0 01 7F")}, 3, "Chan 1 Note 5"},
        {"status nibble f", {}, {outputOf("F0 00 00")}, 3, "Chan 1 f 0"},
        {"status nibble 3", {inputOf(CONSOLE_MESSAGE_toggle, false, "30 11 {value}")}, {}, 0, "Chan 1 3 11"},
        {"no message", {}, {}, 3, ""},
    };
    for (const auto& c : cases) {
        dj::ConsoleControl control;
        control.inputs = c.inputs;
        control.outputs = c.outputs;
        EXPECT_EQ(dj::getMappingControlType(control), c.type) << c.what;
        EXPECT_EQ(dj::mappingControlText(control), QString::fromLatin1(c.text)) << c.what;
    }
}

TEST(MappingModeTexts, CategoryAndActionTexts)
{
    // The action catalogue is loaded only once, by whichever test needs it first.
    if (dj::globalMappingActionList.isEmpty())
        dj::loadMappingActions();
    dj::ConsoleAction binding;
    binding.action = dj::get_action_id_by_name(QStringLiteral("double_bpm"));
    binding.value.kind = dj::VALUE_auto;
    binding.control.inputs = {inputOf(dj::CONSOLE_MESSAGE_toggle, false)};
    EXPECT_EQ(dj::mappingCategoryText(binding), QStringLiteral("Bpm"));
    // The catalogue lists double_bpm for buttons with a set value of 0.
    const QString help = QString::fromUtf8(dj::UIActions[size_t(binding.action)].description);
    // The catalogue's text is used only when the value kind and the control kind match an entry;
    // otherwise the action's help description is shown.
    EXPECT_EQ(dj::mappingActionText(binding), help) << "another value kind: the help text";
    binding.value.kind = dj::VALUE_set;
    EXPECT_EQ(dj::mappingActionText(binding), QStringLiteral("Multiply the tempo of the deck by two"));
    binding.control.inputs = {inputOf(dj::CONSOLE_MESSAGE_interval, false)};
    EXPECT_EQ(dj::mappingActionText(binding), help) << "no entry for a knob";
}

TEST(MappingOutputRow, ListsAndSelectionsFromTheMessage)
{
    // The selections come from the message: status B3 selects channel index 3 and type index 11
    // ("Control"), and data byte 07h selects value index 7.
    dj::midi_maping_output_widget row(outputOf("B3 07 {value}"), nullptr);
    Ui_MidiOutputMappingUI* ui = row.form();
    EXPECT_EQ(row.objectName(), QStringLiteral("MidiOutputMappingUI"));
    ASSERT_EQ(ui->_channelComboBox->count(), 16);
    EXPECT_EQ(ui->_channelComboBox->itemText(9), QStringLiteral("Channel a"));
    EXPECT_EQ(ui->_channelComboBox->itemData(9).toInt(), 9);
    EXPECT_EQ(ui->_channelComboBox->itemText(15), QStringLiteral("Channel 10"));
    EXPECT_EQ(ui->_channelComboBox->itemData(15).toInt(), 15);
    ASSERT_EQ(ui->_typeComboBox->count(), 15);
    EXPECT_EQ(ui->_typeComboBox->itemText(11), QStringLiteral("Control"));
    EXPECT_EQ(ui->_typeComboBox->itemText(14), QStringLiteral("PitchBend"));
    EXPECT_EQ(ui->_valueComboBox->count(), 31);
    EXPECT_EQ(ui->_channelComboBox->currentIndex(), 3);
    EXPECT_EQ(ui->_typeComboBox->currentIndex(), 11);
    EXPECT_EQ(ui->_valueComboBox->currentIndex(), 7);
    EXPECT_FALSE(ui->_invertCheckBox->isChecked());
    EXPECT_FALSE(ui->_invertCheckBox->isTristate());
    EXPECT_EQ(ui->_deleteMessagePushButton->minimumWidth(), 33);
}

TEST(MappingOutputRow, ReadingBack)
{
    // Read-back scales the range onto the 31-step value list. 0..127 comes back as 0..31 and
    // 127..0 as 31..0. A fixed channel comes back from the status nibble (9A gives 10), and a
    // channel placeholder gives 0. A data byte or status outside the lists adds one entry to that
    // list.
    const struct {
        const char* what;
        dj::OutputConsoleMessage message;
        unsigned int wire;  // the pattern read back, wire order
        int min;
        int max;
        int fixedChannel;
        int typeCount;
        int valueCount;
    } cases[] = {
        {"0..127", outputOf("90 05 {value}"), 0x0590u, 0, 31, 0, 15, 31},
        {"max 0 starts inverted", outputOf("9A 1E {value}", 127, 0), 0x1E9Au, 31, 0, 10, 15, 31},
        {"channel placeholder", outputOf("B{channel1} 07 {value}"), 0x07B0u, 0, 31, 0, 15, 31},
        {"data byte above 30 gets its own entry", outputOf("B1 40 {value}"), 0x40B1u, 0, 31, 1, 15, 32},
        {"status nibble 15 gets its own entry", outputOf("F2 03 {value}"), 0x03F2u, 0, 31, 2, 16, 31},
        {"empty pattern", dj::OutputConsoleMessage(), 0x0000u, 0, 31, 0, 15, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dj::midi_maping_output_widget row(c.message, nullptr);
        EXPECT_EQ(row.form()->_typeComboBox->count(), c.typeCount);
        EXPECT_EQ(row.form()->_valueComboBox->count(), c.valueCount);
        // Until a widget is touched, the row hands back the message it was given, not a re-read
        // one.
        EXPECT_EQ(row.savedMessage(), c.message) << "an untouched row saves its message as it came";
        const dj::OutputConsoleMessage first = row.getConsoleMessage();
        EXPECT_TRUE(first.midiMessage.isValid());
        EXPECT_EQ(first.midiMessage.getValue(), c.wire);
        EXPECT_EQ(first.midiMessage.getFixedChannel(), c.fixedChannel);
        EXPECT_EQ(first.min, c.min);
        EXPECT_EQ(first.max, c.max);
        EXPECT_EQ(first.type, c.message.type);
        EXPECT_EQ(first.name, c.message.name);
        EXPECT_EQ(row.getConsoleMessage(), first) << "two reads are equal";
        // Or-ing 7Fh into the third byte must match with value 7Fh.
        EXPECT_EQ(first.midiMessage.match(c.wire | 0x7F0000u, -1), 0x7F) << "the second byte is the value";
        EXPECT_FALSE(row.isChanged());
        // Toggling Invert marks the row changed and swaps the saved range, so its min becomes the
        // old max.
        row.form()->_invertCheckBox->toggle();
        EXPECT_TRUE(row.isChanged());
        EXPECT_EQ(row.savedMessage().min, c.max);
    }
}

TEST(MappingOutputRow, TheCrossAnnouncesTheRowWithoutRemovingIt)
{
    QWidget panel;
    auto* row = new dj::midi_maping_output_widget(outputOf("90 05 {value}"), &panel);
    QWidget* announced = nullptr;
    QObject::connect(row, &dj::midi_maping_output_widget::outputMessageDeleted, [&](QWidget* w) { announced = w; });
    // The cross only emits `outputMessageDeleted` with the row. Removing it is left to the
    // receiver, so the row keeps its parent.
    row->form()->_deleteMessagePushButton->click();
    EXPECT_EQ(announced, row);
    EXPECT_EQ(row->parent(), &panel);
}

class MappingTablePainting : public MappingEditorTest {};

TEST_F(MappingTablePainting, SelectedCellsAreFilledAndEveryCellHasItsGridLines)
{
    start();
    selectRow(kJog);
    // The two text columns are widened so that each cell's text stays clear of the pixels probed
    // below.
    table()->setColumnWidth(2, 120);
    table()->setColumnWidth(3, 120);
    QCoreApplication::processEvents();
    const QImage shot = table()->viewport()->grab().toImage();
    const QColor fill(0x77, 0x77, 0x77);
    const QColor grid(0x69, 0x81, 0x98);
    for (int row = 0; row < table()->rowCount(); ++row) {
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const QRect cell = table()->visualRect(table()->model()->index(row, column));
            // Cells below or beside the grabbed viewport are not painted there, so they are
            // skipped.
            if (!shot.rect().contains(cell.bottomRight()))
                continue;
            EXPECT_EQ(shot.pixelColor(cell.right(), cell.center().y()), grid) << "right line";
            EXPECT_EQ(shot.pixelColor(cell.center().x(), cell.bottom()), grid) << "bottom line";
            // Bottom left of the cell: under the picture and left of the text.
            const QColor inside = shot.pixelColor(cell.left() + 3, cell.bottom() - 4);
            // Only the selected Jog row's cells are filled; every other cell keeps its background
            // at the probed point.
            EXPECT_EQ(inside == fill, row == kJog);
        }
    }
    // The pictures: the encoder's centred at the top of its Type cell.
    const QRect type = table()->visualRect(table()->model()->index(kLed, 0));
    const QImage led(QStringLiteral(":/midi/mapping/led.png"));
    ASSERT_EQ(led.size(), QSize(24, 24));
    // Left edge of the 24-pixel picture centred in the cell: a 62-pixel column gives left + 61/2 −
    // 12 = left + 18.
    const int left = type.left() + (type.width() - 1) / 2 - 12;
    bool anyOpaque = false;
    // The resource must have an opaque pixel, or the check of the picture's centre below would
    // prove nothing.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            anyOpaque = anyOpaque || qAlpha(led.pixel(x, y)) == 255;
    EXPECT_TRUE(anyOpaque);
    EXPECT_NE(shot.pixelColor(left + 12, type.top() + 12), QColor(Qt::black)) << "the picture's centre";
    EXPECT_EQ(shot.pixelColor(type.left() + 2, type.top() + 12), QColor(Qt::black)) << "beside the picture";
    // The point 26 pixels down lies under the picture only in a cell taller than 29 pixels, so
    // shorter cells skip it.
    if (type.height() > 29) {
        EXPECT_EQ(shot.pixelColor(left + 12, type.top() + 26), QColor(Qt::black)) << "under the picture";
    }
}

TEST_F(MappingTablePainting, CellTextsComeFromTheBindings)
{
    start();
    auto* delegate = qobject_cast<dj::MIDIMappingItemDelegate*>(table()->itemDelegate());
    ASSERT_TRUE(delegate);
    // Column 1 holds the control text, 2 the category and 3 the deck text; a row with no binding
    // gives empty text.
    EXPECT_EQ(delegate->cellText(kPitch, 1), QStringLiteral("Chan 1 Control 7"));
    EXPECT_EQ(delegate->cellText(kPitch, 2), QStringLiteral("Pitch"));
    EXPECT_EQ(delegate->cellText(kPitch, 3), QStringLiteral("2"));
    EXPECT_EQ(delegate->cellText(kPad, 3), QStringLiteral("1 (sample 1)"));
    EXPECT_EQ(delegate->cellText(kLed, 1), QStringLiteral("Chan 1 Note 5"));
    EXPECT_EQ(delegate->cellText(99, 1), QString());
    // `createEditor` returns null, so no cell is edited in place even though the table starts
    // editing whenever the current cell changes.
    EXPECT_EQ(delegate->createEditor(table(), QStyleOptionViewItem(), table()->model()->index(0, 1)), nullptr);
    EXPECT_EQ(table()->editTriggers(), QAbstractItemView::CurrentChanged);
    EXPECT_EQ(table()->columnWidth(0), 62);
    EXPECT_EQ(table()->columnWidth(1), 250);
    EXPECT_EQ(table()->horizontalHeaderItem(4)->text(), QStringLiteral("Action"));
}

}  // namespace
