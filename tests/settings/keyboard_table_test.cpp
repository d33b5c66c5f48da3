// The keyboard page's table: capturing a key in the Key column, typing an
// action string (or falling back to the binding editor) in the Action
// column, and how a selected cell is painted.
#include "keyboard_page_fixture.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QComboBox>

#include <cstdlib>
#include <vector>

namespace {

using namespace keyboard_page_test;

// The one row every test here edits. kBuiltInKeys.at(kRow) is read below, so row 3 must lie inside
// the built-in list.
constexpr int kRow = 3;

// Opens the keyboard page before each test. Its helpers all address row kRow, so each test edits
// that single entry and can compare it with its state before.
class KeyboardTable : public KeyboardPageTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so whatever it prepares exists before the page is
        // opened on it.
        KeyboardPageTest::SetUp();
        openPage();
    }
    // Column 0 is the Key column and column 1 the Action column, as the tests below use them.
    QModelIndex cell(int column) const { return table()->model()->index(kRow, column); }
    // Makes the cell current before starting the edit, then returns the editor the view installed.
    // The result is null when no editor opened, which callers check with qobject_cast and ASSERT.
    QWidget* openEditor(int column) const
    {
        table()->setCurrentCell(kRow, column);
        table()->edit(cell(column));
        return table()->indexWidget(cell(column));
    }
    // A cell is being edited exactly while the view holds an index widget for it. The tests use
    // this to tell whether an edit has ended.
    bool editorOpen(int column) const { return table()->indexWidget(cell(column)) != nullptr; }
    // Moves the focus away from the open editor of `column`, which commits it.
    void leaveEditor(int column) const
    {
        table()->setFocus();
        // Besides moving the focus to the table, a FocusOut is sent straight to the editor if one
        // is still open, so the commit does not rely on the focus change reaching it.
        if (QWidget* editor = table()->indexWidget(cell(column))) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(editor, &out);
        }
    }
    // Reads the stored list on each call, so it sees what the last edit wrote rather than a copy
    // taken earlier.
    static dj::KeyboardShorcut entry() { return list().at(kRow); }
};

// One key event for the capture editor. Modifiers default to none, so a release listed without
// modifiers stands for the modifier already being up, as in "Shift alone".
struct KeyStep {
    QEvent::Type type;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void send(QWidget* editor, const KeyStep& step)
{
    // sendEvent delivers the event synchronously, so the entry and the editor can be checked as
    // soon as send returns.
    QKeyEvent event(step.type, step.key, step.modifiers);
    QCoreApplication::sendEvent(editor, &event);
}

using KeyboardKeyCapture = KeyboardTable;

// One edit per case: the keys sent to a freshly opened Key editor, the key
// the entry holds afterwards (empty: the key it had) and whether the edit
// ended.
TEST_F(KeyboardKeyCapture, RecordsKeysAndEndsOnTheFirstRelease)
{
    constexpr QEvent::Type P = QEvent::KeyPress;
    constexpr QEvent::Type R = QEvent::KeyRelease;
    // expectedKey is in PortableText form; ends tells whether the edit must be closed after the
    // last step.
    struct Case {
        const char* name;
        std::vector<KeyStep> steps;
        QString expectedKey;
        bool ends;
    };
    // Worked cases: "Ctrl released first" presses Ctrl, then K with Ctrl held, then releases Ctrl;
    // that first release ends the edit with Ctrl+K. "Shift alone" ends on the Shift release but
    // keeps the old key. Keypad Enter and Num Lock record nothing and leave the editor open. Alt,
    // Meta and keypad on the 5 key record just Alt+5.
    const std::vector<Case> cases = {
        {"Shift+K", {{P, Qt::Key_Shift, Qt::ShiftModifier}, {P, Qt::Key_K, Qt::ShiftModifier},
                     {R, Qt::Key_K, Qt::ShiftModifier}}, QStringLiteral("Shift+K"), true},
        {"Shift+K held", {{P, Qt::Key_Shift, Qt::ShiftModifier}, {P, Qt::Key_K, Qt::ShiftModifier}},
         QStringLiteral("Shift+K"), false},
        {"Shift alone", {{P, Qt::Key_Shift, Qt::ShiftModifier}, {R, Qt::Key_Shift}}, QString(), true},
        {"Escape", {{P, Qt::Key_Escape}, {R, Qt::Key_Escape}}, QStringLiteral("Esc"), true},
        {"Tab", {{P, Qt::Key_Tab}, {R, Qt::Key_Tab}}, QStringLiteral("Tab"), true},
        {"Backtab", {{P, Qt::Key_Backtab, Qt::ShiftModifier}}, QStringLiteral("Shift+Backtab"), false},
        {"Return", {{P, Qt::Key_Return}, {R, Qt::Key_Return}}, QStringLiteral("Return"), true},
        {"keypad Enter", {{P, Qt::Key_Enter, Qt::KeypadModifier}, {R, Qt::Key_Enter, Qt::KeypadModifier}},
         QString(), false},
        {"Num Lock", {{P, Qt::Key_NumLock}, {R, Qt::Key_NumLock}}, QString(), false},
        {"Ctrl released first", {{P, Qt::Key_Control, Qt::ControlModifier}, {P, Qt::Key_K, Qt::ControlModifier},
                                 {R, Qt::Key_Control}}, QStringLiteral("Ctrl+K"), true},
        {"Meta and keypad dropped", {{P, Qt::Key_5, Qt::MetaModifier | Qt::KeypadModifier | Qt::AltModifier}},
         QStringLiteral("Alt+5"), false},
    };
    // All cases run one after another on the same row, so each starts from whatever key the
    // previous case left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before any step, because a case with an empty expectedKey must leave exactly this
        // key.
        const QKeySequence before = entry().key;
        // A QPointer becomes null if the view deletes the editor, so a closed editor is never used
        // afterwards.
        QPointer<QWidget> editor = openEditor(0);
        ASSERT_TRUE(qobject_cast<dj::KeyboardShortcutWidget*>(editor));
        for (const KeyStep& step : c.steps) {
            // Every step must reach a live editor. An edit that ends too early fails here instead
            // of sending events to a destroyed widget.
            ASSERT_TRUE(editorOpen(0));
            send(editor, step);
        }
        const QString expected = c.expectedKey.isEmpty() ? before.toString(QKeySequence::PortableText) : c.expectedKey;
        EXPECT_EQ(entry().key.toString(QKeySequence::PortableText), expected);
        EXPECT_EQ(editorOpen(0), !c.ends);
        if (c.ends) {
            // After an edit ends, the cell shows the stored key in NativeText form.
            EXPECT_EQ(table()->item(kRow, 0)->text(), entry().key.toString(QKeySequence::NativeText));
            EXPECT_EQ(table()->currentIndex(), cell(0));  // the edit stays on its cell
        } else {
            // An editor that is still open shows "Press key" while nothing has been recorded, and
            // otherwise the recorded key in native text.
            EXPECT_EQ(static_cast<dj::KeyboardShortcutWidget*>(editor.data())->text(),
                      c.expectedKey.isEmpty() ? QStringLiteral("Press key")
                                              : entry().key.toString(QKeySequence::NativeText));
            // Closes the editor that is still open, so the next case can open a fresh one; the
            // ASSERT makes sure it really closed.
            emit table()->itemDelegate()->closeEditor(editor.data());
            ASSERT_FALSE(editorOpen(0));
        }
    }
    // Only the row edited changed.
    EXPECT_EQ(list().size(), kBuiltInKeys.size());
}

TEST_F(KeyboardKeyCapture, ARowOutsideTheListRecordsNothing)
{
    const Shortcuts before = list();
    // The list size is the first index past its end. A full press and release there leaves the
    // list unchanged, keeps "Press key" and still emits editingFinished once.
    dj::KeyboardShortcutWidget capture(int(before.size()));
    QSignalSpy finished(&capture, &dj::KeyboardShortcutWidget::editingFinished);
    send(&capture, {QEvent::KeyPress, Qt::Key_K});
    send(&capture, {QEvent::KeyRelease, Qt::Key_K});
    EXPECT_EQ(list(), before);
    EXPECT_EQ(capture.text(), QStringLiteral("Press key"));
    EXPECT_EQ(finished.count(), 1);
}

using KeyboardActionCell = KeyboardTable;

TEST_F(KeyboardActionCell, AReadableTextChangesTheEntryWithoutADialog)
{
    // The Action column edits through a line edit that starts with the entry's current action
    // string.
    auto* editor = qobject_cast<QLineEdit*>(openEditor(1));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), dj::get_keyboard_action_string(kRow));
    editor->selectAll();
    // The text holds "chann=", so it is read directly: chann=1 gives deck 1, action play and the
    // value "1".
    QTest::keyClicks(editor, QStringLiteral("chann=1  action=play value=\"1\""));
    QTest::keyClick(editor, Qt::Key_Return);  // not a commit: only leaving the cell is
    EXPECT_TRUE(editorOpen(1));
    // Any QDialog that appeared would be rejected by this handler. done() staying at 0 shows that
    // no dialog was shown.
    ScriptedModals modals({{"QDialog", [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }}});
    leaveEditor(1);
    ASSERT_FALSE(editorOpen(1));
    EXPECT_EQ(modals.done(), 0u);
    EXPECT_EQ(entry().action, dj::ACTION_play);
    EXPECT_EQ(entry().channel, dj::CHANNEL_deck1);
    EXPECT_EQ(entry().value, dj::get_value_by_string_value(QStringLiteral("1")));
    // Only the action part changes; the key keeps its built-in value.
    EXPECT_EQ(entry().key.toString(QKeySequence::PortableText), kBuiltInKeys.at(kRow));
    // The cell keeps the text exactly as typed, double space included.
    EXPECT_EQ(table()->item(kRow, 1)->text(), QStringLiteral("chann=1  action=play value=\"1\""));
}

// A text without "chann=" opens the binding editor on what was read: the
// entry takes the dialog's binding when it is accepted and keeps its own
// when it is rejected.
TEST_F(KeyboardActionCell, AnUnreadableTextOpensTheBindingEditor)
{
    // The edit is rejected first, then accepted. The entry and its text are re-read in each round,
    // so the accepted round starts from the entry the rejected round left.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "rejected");
        const dj::KeyboardShorcut before = entry();
        const QString beforeText = dj::get_keyboard_action_string(kRow);
        auto* editor = qobject_cast<QLineEdit*>(openEditor(1));
        ASSERT_TRUE(editor);
        editor->selectAll();
        // There is no "chann=" in this text, so it cannot be read directly and the binding editor
        // opens.
        QTest::keyClicks(editor, QStringLiteral("action=play value=\"1\""));
        QString title;
        int preselected = -1;
        // The handler records the dialog's title and its preselected action, switches the deck to
        // deck 2 and then accepts or rejects. Deck 2 is therefore only visible in the entry when
        // the dialog is accepted.
        ScriptedModals modals({{"dj::value_edit", [&](QWidget* modal) {
                                    auto* dialog = static_cast<QDialog*>(modal);
                                    title = dialog->windowTitle();
                                    auto* action = dialog->findChild<QComboBox*>(QStringLiteral("_actionComboBox"));
                                    auto* deck = dialog->findChild<QComboBox*>(QStringLiteral("_deckComboBox"));
                                    // An ASSERT inside this void lambda returns only from the
                                    // lambda, not from the test.
                                    ASSERT_TRUE(action && deck);
                                    preselected = action->currentData().toInt();
                                    deck->setCurrentIndex(deck->findData(int(dj::CHANNEL_deck2)));
                                    if (accept)
                                        dialog->accept();
                                    else
                                        dialog->reject();
                                }}});
        leaveEditor(1);
        // The dialog is answered after focus leaves the cell. The test polls, up to kWait, until
        // the editor has closed and exactly one dialog was handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editorOpen(1) && modals.done() == 1; }, kWait));
        EXPECT_EQ(title, QStringLiteral("Invalid action string"));
        // The dialog opens on what was read from the text: play is preselected.
        EXPECT_EQ(preselected, int(dj::ACTION_play));
        if (accept) {
            EXPECT_EQ(entry().action, dj::ACTION_play);
            EXPECT_EQ(entry().channel, dj::CHANNEL_deck2);
            // Neither answer touches the key.
            EXPECT_EQ(entry().key, before.key);
        } else {
            EXPECT_EQ(entry(), before);
            EXPECT_EQ(table()->item(kRow, 1)->text(), beforeText);
        }
        // Whichever answer was given, the cell ends up showing the string generated from the
        // stored entry.
        EXPECT_EQ(table()->item(kRow, 1)->text(), dj::get_keyboard_action_string(kRow));
    }
}

using KeyboardTableLook = KeyboardTable;

// Compares red, green and blue one by one within the tolerance and ignores alpha. A tolerance of 0
// asks for the exact colour.
bool near(QRgb pixel, const QColor& expected, int tolerance)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

TEST_F(KeyboardTableLook, ASelectedCellShowsTheGradientAndTheDivider)
{
    // Selecting the Key cell of kRow gives it the selected look that is sampled below.
    table()->setCurrentCell(kRow, 0);
    const QRect area = table()->visualRect(cell(0));
    // A wide cell keeps the left-edge sample, the gradient sample two pixels from the right and
    // the two divider pixels apart.
    ASSERT_GE(area.width(), 100);
    // visualRect is given in viewport coordinates, so the viewport is grabbed rather than the
    // whole table.
    const QImage picture = table()->viewport()->grab().toImage();
    const int y = area.bottom() - 1;  // below the centred text
    const auto at = [&](int x) { return picture.pixel(x, y); };
    // The gradient runs from dark at the left edge to light grey two pixels before the right edge.
    // The last two columns are the divider colour exactly.
    EXPECT_TRUE(near(at(area.left()), QColor(0x1f, 0x1c, 0x1e), 3)) << std::hex << at(area.left());
    EXPECT_TRUE(near(at(area.right() - 2), QColor(0xb3, 0xb3, 0xb3), 8)) << std::hex << at(area.right() - 2);
    EXPECT_TRUE(near(at(area.right()), QColor(0x69, 0x81, 0x98), 0)) << std::hex << at(area.right());
    EXPECT_TRUE(near(at(area.right() - 1), QColor(0x69, 0x81, 0x98), 0)) << std::hex << at(area.right() - 1);

    // An unselected Key cell keeps the divider but has no gradient.
    const QRect other = table()->visualRect(table()->model()->index(kRow + 1, 0));
    // The next row down is not selected: its right edge still has the exact divider colour, but
    // two pixels in it is nowhere near the light grey, even with a tolerance of 40.
    EXPECT_TRUE(near(picture.pixel(other.right(), other.bottom() - 1), QColor(0x69, 0x81, 0x98), 0));
    EXPECT_FALSE(near(picture.pixel(other.right() - 2, other.bottom() - 1), QColor(0xb3, 0xb3, 0xb3), 40));
}

}  // namespace
