// The Action options of the on-screen mapping editor over the compiled-in
// catalogue: category, entry, deck and extra number chosen by the user are
// written into the binding (with the channel arithmetic of sample slots and
// sequencer rows), and showing a binding writes nothing.
#include "controllers/editor/mapping_mode_texts.h"
#include "mapping_mode_editor_support.h"

#include <QtWidgets/QLabel>
#include <QtCore/QSet>
#include <QtWidgets/QListWidget>

namespace {

using namespace mapping_mode_test;

// Bindings added to the editor's mapping: a sequencer start of deck 2's row 3,
// deck 1's "divide BPM" and a loop of deck 1.
enum ExtraRow { kSeq = 5, kBpm = 6, kLoop = 7 };

// Three toggle controls whose names match the three maps below; they become the rows kSeq, kBpm
// and kLoop, after the editor mapping's own five rows.
const QString kExtraControls = QStringLiteral(
    "  <control name=\"Seq\"><input type=\"toggle\" message=\"90 07 {value}\"/></control>\n"
    "  <control name=\"Bpm\"><input type=\"toggle\" message=\"90 08 {value}\"/></control>\n"
    "  <control name=\"Loop\"><input type=\"toggle\" message=\"90 09 {value}\"/></control>\n");
// Each map's action attribute holds its own key=value text, with &quot; standing for the quotes
// inside the double-quoted attribute. Sequencer channels count the deck times 10000 plus the row,
// so 20003 is deck 2, row 3; Bpm and Loop use deck 1.
const QString kExtraMaps = QStringLiteral(
    "  <map name=\"Seq\" action=\"chann=20003 action=arranger_start value=&quot;0&quot;\"/>\n"
    "  <map name=\"Bpm\" action=\"chann=1 action=divide_bpm value=&quot;0&quot;\"/>\n"
    "  <map name=\"Loop\" action=\"chann=1 action=loop value=&quot;1&quot;\"/>\n");

// The first catalogue entry of `action` for `type`.
const dj::MappingAction& entryOf(dj::UIActionEnum action, int type = dj::MAPPING_CONTROL_button)
{
    // Scans the compiled-in catalogue in order and returns the first entry that matches both the
    // action and the control type (a button by default).
    for (const dj::MappingAction& entry : dj::globalMappingActionList)
        if (entry.action == action && entry.controlType == type)
            return entry;
    // When nothing matches, a non-fatal failure is recorded and a static default entry is
    // returned, so the caller still gets a valid reference.
    static const dj::MappingAction none;
    ADD_FAILURE() << "no catalogue entry for action " << int(action);
    return none;
}

class MappingActionOptions : public MappingEditorTest {
protected:
    void SetUp() override
    {
        // The base fixture prepares the editor before the extra controls and maps are loaded into
        // it.
        MappingEditorTest::SetUp();
        ASSERT_TRUE(load(editorMappingText(kExtraControls, kExtraMaps)));
        // Five rows come from the base mapping and three from the extras, which makes kSeq, kBpm
        // and kLoop valid row indices. A fatal failure in SetUp skips the test body.
        ASSERT_EQ(data->actions.size(), 8);
        // Play holds the value of its catalogue entry, the loop binding the
        // loop entry's value with half a beat.
        binding(kPlay).value = entryOf(dj::ACTION_play).actionValue;
        binding(kLoop).value = entryOf(dj::ACTION_loop).actionValue;
        // 0.5 is half a beat, which the loop list shows as 1/2.
        binding(kLoop).value.value = 0.5;
    }

    QListWidget* actionList() const { return ui()->_actionListWidget; }
    QComboBox* parameters() const { return ui()->_parameter1ComboBox; }
    QStringList listTexts() const
    {
        QStringList texts;
        for (int row = 0; row < actionList()->count(); ++row)
            texts << actionList()->item(row)->text();
        return texts;
    }
    QStringList parameterTexts() const
    {
        QStringList texts;
        for (int index = 0; index < parameters()->count(); ++index)
            texts << parameters()->itemText(index);
        return texts;
    }
    QString currentEntryText() const
    {
        // An empty text stands for no current entry, as the Shown table below expects.
        return actionList()->currentItem() ? actionList()->currentItem()->text() : QString();
    }
    // The control types of the listed entries, and their actions' categories.
    QSet<int> listedTypes() const
    {
        // Each list item carries its catalogue index under Qt::UserRole, so the set holds the
        // control types of the catalogue entries actually listed.
        QSet<int> types;
        for (int row = 0; row < actionList()->count(); ++row)
            types << dj::globalMappingActionList.at(actionList()->item(row)->data(Qt::UserRole).toInt()).controlType;
        return types;
    }
    void chooseCategory(int category) const { ui()->_categoryComboBox->setCurrentIndex(category); }
    void chooseEntry(const QString& text) const
    {
        // The text must match exactly one listed entry. A fatal assertion here returns from this
        // helper only, not from the test.
        const QList<QListWidgetItem*> found = actionList()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        actionList()->setCurrentItem(found.first());
    }
    void chooseDeck(const QString& name) const
    {
        // findText gives -1 for a name the deck box does not offer. The assertion stops that value
        // before setCurrentIndex could clear the selection with it.
        const int index = ui()->_deckComboBox->findText(name);
        ASSERT_GE(index, 0);
        ui()->_deckComboBox->setCurrentIndex(index);
    }
    void chooseParameter(const QString& text) const
    {
        const int index = parameters()->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        parameters()->setCurrentIndex(index);
    }
    // isHidden reports an explicit hide, so the answer does not depend on whether the editor
    // window is on screen.
    bool parameterShown() const { return !ui()->_extraParamGroupBox->isHidden(); }
};

TEST_F(MappingActionOptions, ADeckBindingMovedToSamplesGetsASlotChannelAndBackToItsDeck)
{
    start();
    selectRow(kPlay);
    // Moving the deck binding to the sample category rewrites its action and its channel at once.
    chooseCategory(dj::ACTION_CATEGORY_sample);
    EXPECT_EQ(binding(kPlay).action, dj::ACTION_sample_play);
    // Sample channels count the deck times 1000 plus the slot: deck 1, slot 1 gives 1001.
    EXPECT_EQ(binding(kPlay).channel, 1001);
    EXPECT_EQ(listedTypes(), QSet<int>{dj::MAPPING_CONTROL_button});
    EXPECT_EQ(currentEntryText(), entryOf(dj::ACTION_sample_play).longText);
    EXPECT_EQ(binding(kPlay).value.kind, entryOf(dj::ACTION_sample_play).actionValue.kind);
    ASSERT_TRUE(parameterShown());
    EXPECT_TRUE(ui()->_parameter2ComboBox->isHidden());
    EXPECT_EQ(ui()->_parameter1Label->text(), QStringLiteral("Sample"));
    EXPECT_EQ(parameterTexts(), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(parameters()->currentText(), QStringLiteral("1"));

    struct Step {
        const char* what;
        std::function<void()> choose;
        int channel;
    };
    // Each step changes the slot or the deck and gives the channel it must leave. The slot
    // survives deck changes: slot 3 with deck 2 gives 2003, and the active deck counts as deck 1,
    // giving 1003.
    const Step steps[] = {
        {"slot 3", [&] { chooseParameter(QStringLiteral("3")); }, 1003},
        {"deck 2 keeps the slot", [&] { chooseDeck(QStringLiteral("2")); }, 2003},
        {"the active deck counts as deck 1", [&] { chooseDeck(QStringLiteral("active")); }, 1003},
        {"deck 2 again", [&] { chooseDeck(QStringLiteral("2")); }, 2003},
        {"slot 1 of deck 2", [&] { chooseParameter(QStringLiteral("1")); }, 2001},
        {"slot 3 of deck 2", [&] { chooseParameter(QStringLiteral("3")); }, 2003},
    };
    for (const Step& step : steps) {
        // The value is set to 9 before every step. The check after the loop sees only the last
        // step's write, which must reset the value to 0.
        binding(kPlay).value.value = 9;
        step.choose();
        EXPECT_EQ(binding(kPlay).channel, step.channel) << step.what;
        EXPECT_EQ(binding(kPlay).action, dj::ACTION_sample_play) << step.what;
    }
    EXPECT_EQ(binding(kPlay).value.value, 0.0) << "a slot is kept in the channel, not in the value";

    // Leaving the sample category for the mixer sets channel 1 and hides the extra number box.
    chooseCategory(dj::ACTION_CATEGORY_mixer);
    EXPECT_EQ(binding(kPlay).channel, 1);
    EXPECT_EQ(dj::UIActions[size_t(binding(kPlay).action)].category, dj::ACTION_CATEGORY_mixer);
    EXPECT_FALSE(parameterShown());
}

TEST_F(MappingActionOptions, SequencerRowsKeepTheirRowAcrossDecksAndLeaveItForADeck)
{
    start();
    selectRow(kSeq);
    // The stored channel 20003 is shown as deck 2, with the arranger start entry selected.
    EXPECT_EQ(ui()->_deckComboBox->currentText(), QStringLiteral("2"));
    EXPECT_EQ(currentEntryText(), entryOf(dj::ACTION_arranger_start).longText);
    // Changing the deck keeps row 3: deck 1 gives 10003, and deck 2 gives 20003 again.
    chooseDeck(QStringLiteral("1"));
    EXPECT_EQ(binding(kSeq).channel, 10003);
    chooseDeck(QStringLiteral("2"));
    EXPECT_EQ(binding(kSeq).channel, 20003);

    // Leaving the sequencer keeps only the deck, so 20003 becomes 2. Coming back gives 20000,
    // which is row 0 of deck 2.
    chooseCategory(dj::ACTION_CATEGORY_mixer);
    EXPECT_EQ(binding(kSeq).channel, 2) << "the deck the row belonged to";
    chooseCategory(dj::ACTION_CATEGORY_sequencer);
    EXPECT_EQ(binding(kSeq).channel, 20000) << "deck 2's sequencer";
}

TEST_F(MappingActionOptions, ChoosingAnEntryGivesTheBindingItsActionAndValue)
{
    // Set before start so the editor reads this value from the mapping; choosing an entry later
    // must replace it.
    binding(kBpm).value.value = 5;  // same kind as the entries, another number
    start();
    selectRow(kBpm);
    const dj::MappingAction& doubling = entryOf(dj::ACTION_double_bpm);
    ASSERT_EQ(binding(kBpm).value.kind, doubling.actionValue.kind);
    EXPECT_EQ(currentEntryText(), entryOf(dj::ACTION_divide_bpm).longText);
    EXPECT_EQ(binding(kBpm).value.value, 5.0) << "showing keeps the stored value";
    EXPECT_EQ(listedTypes(), QSet<int>{dj::MAPPING_CONTROL_button});

    // Choosing another entry writes that entry's action and its whole value into the binding,
    // while the deck channel stays 1.
    chooseEntry(doubling.longText);
    EXPECT_EQ(binding(kBpm).action, dj::ACTION_double_bpm);
    EXPECT_EQ(binding(kBpm).value, doubling.actionValue);
    EXPECT_EQ(binding(kBpm).channel, 1);
    EXPECT_FALSE(parameterShown());
}

TEST_F(MappingActionOptions, LoopLengthsShowAndStoreTheirNumbers)
{
    start();
    selectRow(kLoop);
    ASSERT_EQ(currentEntryText(), entryOf(dj::ACTION_loop).longText);
    ASSERT_TRUE(parameterShown());
    EXPECT_EQ(ui()->_parameter1Label->text(), entryOf(dj::ACTION_loop).parameter1Text);
    // The list offers the powers of two from 1/32 to 64, and the stored 0.5 is shown as 1/2.
    EXPECT_EQ(parameterTexts(), QStringLiteral("1/32;1/16;1/8;1/4;1/2;1;2;4;8;16;32;64").split(u';'));
    EXPECT_EQ(parameters()->currentText(), QStringLiteral("1/2"));
    chooseParameter(QStringLiteral("4"));
    EXPECT_EQ(binding(kLoop).value.value, 4.0);
    EXPECT_EQ(binding(kLoop).channel, 1);

    // A length the list does not offer is shown as no choice and kept.
    binding(kLoop).value.value = 3;
    // Selecting another row and coming back makes the editor read the changed binding again.
    selectRow(kPlay);
    selectRow(kLoop);
    EXPECT_EQ(parameters()->currentIndex(), -1);
    EXPECT_EQ(binding(kLoop).value.value, 3.0);
    // 1/32 stores 0.03125, a value a double holds exactly, so the equality check is exact.
    chooseParameter(QStringLiteral("1/32"));
    EXPECT_EQ(binding(kLoop).value.value, 0.03125);
}

TEST_F(MappingActionOptions, LongTextsAreListedWithoutTheirMarkup)
{
    // Copies a button entry, gives it a long text with tags and an entity, and appends it to the
    // shared catalogue.
    dj::MappingAction marked = entryOf(dj::ACTION_double_bpm);
    marked.longText = QStringLiteral("<b>Twice</b> the <i>tempo</i> &amp; more");
    dj::globalMappingActionList.append(marked);
    start();
    selectRow(kBpm);
    const QStringList texts = listTexts();
    // The entry is taken out again as soon as the texts are read, so later tests see the catalogue
    // as it was.
    dj::globalMappingActionList.removeLast();
    // The listed text has its tags stripped and &amp; turned into &.
    EXPECT_TRUE(texts.contains(QStringLiteral("Twice the tempo & more"))) << texts.join(u'|').toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(u'<')) << text.toStdString();
}

TEST_F(MappingActionOptions, TheControlTypeDecidesWhichEntriesAreListed)
{
    binding(kBpm).value.value = 5;
    start();
    // kPitch is a knob binding on deck 2. Its list holds the single knob entry of the pitch
    // category, and that entry is current.
    selectRow(kPitch);
    EXPECT_EQ(listTexts(), QStringList{entryOf(dj::ACTION_pitch, dj::MAPPING_CONTROL_knob).longText})
        << "a knob lists the knob entries of its category";
    EXPECT_EQ(actionList()->currentRow(), 0);

    ui()->_controlTypeComboBox->setCurrentIndex(0);  // Button
    EXPECT_EQ(listedTypes(), QSet<int>{dj::MAPPING_CONTROL_button});
    EXPECT_GT(actionList()->count(), 1);
    EXPECT_EQ(actionList()->currentRow(), 0) << "no button entry matches: the first is applied";
    // The first listed entry is read back through its catalogue index. Its action and value
    // replace the binding's, while the category stays pitch and the channel stays 2.
    const dj::MappingAction& first =
        dj::globalMappingActionList.at(actionList()->item(0)->data(Qt::UserRole).toInt());
    EXPECT_EQ(binding(kPitch).action, first.action);
    EXPECT_EQ(binding(kPitch).value, first.actionValue);
    EXPECT_EQ(dj::UIActions[size_t(first.action)].category, dj::ACTION_CATEGORY_pitch);
    EXPECT_EQ(binding(kPitch).channel, 2);

    // A binding whose entry is listed again keeps its action and value.
    selectRow(kBpm);
    ui()->_controlTypeComboBox->setCurrentIndex(1);  // Fader: no Bpm entry for knobs
    // With nothing listed, no entry is applied and the binding keeps divide_bpm.
    EXPECT_EQ(actionList()->count(), 0);
    EXPECT_EQ(binding(kBpm).action, dj::ACTION_divide_bpm);
    // Going back to Button lists divide_bpm again. It becomes current without rewriting the
    // binding, so the value 5 survives.
    ui()->_controlTypeComboBox->setCurrentIndex(0);
    EXPECT_EQ(currentEntryText(), entryOf(dj::ACTION_divide_bpm).longText);
    EXPECT_EQ(binding(kBpm).action, dj::ACTION_divide_bpm);
    EXPECT_EQ(binding(kBpm).value.value, 5.0);
}

TEST_F(MappingActionOptions, ShowingEveryBindingWritesNothingAndShowsItsOptions)
{
    // A snapshot of every binding, compared again after merely showing each row.
    const QList<dj::ConsoleAction> before = data->actions;
    start();
    // Two passes run from the last row up, so each row is shown after a different neighbour than
    // in table order, and the second pass starts right after row 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int row = table()->rowCount() - 1; row >= 0; --row)
            selectRow(row);
    EXPECT_EQ(data->actions, before);

    struct Shown {
        int row;
        const char* category;
        const char* deck;
        QString entry;  // empty: no current entry
        const char* parameter;  // null: no extra number
    };
    // For each row: the category, deck and current entry shown, plus the extra number's text when
    // one is shown. kLed's deck is the item named default.
    const Shown cases[] = {
        {kPlay, "Turntable", "1", entryOf(dj::ACTION_play).longText, nullptr},
        {kPitch, "Pitch", "2", entryOf(dj::ACTION_pitch, dj::MAPPING_CONTROL_knob).longText, nullptr},
        {kJog, "Bpm", "active", entryOf(dj::ACTION_moveGrid, dj::MAPPING_CONTROL_encoder).longText, nullptr},
        {kPad, "Sample", "1", QString(), nullptr},  // the pad's value kind has no knob entry
        {kLed, "Turntable", "default", QString(), nullptr},  // no entry is made for outputs
        {kSeq, "Sequencer", "2", entryOf(dj::ACTION_arranger_start).longText, nullptr},
        {kBpm, "Bpm", "1", entryOf(dj::ACTION_divide_bpm).longText, nullptr},
        {kLoop, "Loop", "1", entryOf(dj::ACTION_loop).longText, "1/2"},
    };
    for (const Shown& shown : cases) {
        selectRow(shown.row);
        EXPECT_EQ(ui()->_categoryComboBox->currentText(), QString::fromLatin1(shown.category)) << shown.row;
        EXPECT_EQ(ui()->_deckComboBox->currentText(), QString::fromLatin1(shown.deck)) << shown.row;
        EXPECT_EQ(currentEntryText(), shown.entry) << shown.row;
        EXPECT_EQ(parameterShown(), shown.parameter != nullptr) << shown.row;
        if (shown.parameter) {
            EXPECT_EQ(parameters()->currentText(), QString::fromLatin1(shown.parameter));
        }
    }
    // Comparing again after the table walk catches any write made while the options were shown.
    EXPECT_EQ(data->actions, before);
}

TEST_F(MappingActionOptions, DecksOutsideTheListShowNoDeck)
{
    // Deck 3 in a deck channel and in a sequencer channel (30001); the deck box offers neither.
    binding(kPlay).channel = 3;
    binding(kSeq).channel = 30001;
    start();
    const QList<dj::ConsoleAction> before = data->actions;
    for (const int row : {int(kPlay), int(kSeq)}) {
        selectRow(row);
        // No deck is current for such a channel, and showing the row writes nothing back.
        EXPECT_EQ(ui()->_deckComboBox->currentIndex(), -1) << row;
    }
    EXPECT_EQ(data->actions, before);
}

}  // namespace
