// The keyboard shortcut page in the real settings window: what it shows at
// construction, its buttons (add, delete, factory settings, import, export),
// Ok and Cancel of the window, a shortcut file that cannot be written, and
// learning an action from a skin control through the change hub.
#include "keyboard_page_fixture.h"

#include <QtCore/QTemporaryDir>

#include <functional>
#include <vector>

namespace {

using namespace keyboard_page_test;

// How many of the notices `spy` saw were for the keyboard category.
int keyboardNotices(const QSignalSpy& spy)
{
    // Counts only notices whose first argument is the keyboard category, so notices for other
    // categories during the same step don't affect the checks. For example, a spy that saw three
    // notices of which one was for the keyboard gives 1.
    int count = 0;
    for (const QList<QVariant>& args : spy)
        count += args.at(0).value<dj::SettingsCategory_enum>() == dj::SETTINGS_keyboard ? 1 : 0;
    return count;
}

using KeyboardPage = KeyboardPageTest;

// SetUp removed the user's file and emptied the list, so building the page is what fills the list
// with the fourteen built-ins, in the order kBuiltInKeys gives. The two button labels checked here
// contain a line break.
TEST_F(KeyboardPage, WithoutAFileTheBuiltInShortcutsAreShown)
{
    openPage();
    EXPECT_EQ(keyTexts(list()), kBuiltInKeys);
    expectTableShowsList();
    // openPage registered the page under the keyboard category, and show() enabled it, so it is
    // the window's current tab.
    EXPECT_EQ(page->category(), dj::SETTINGS_keyboard);
    EXPECT_EQ(window->tab_widget()->currentWidget(), page);
    EXPECT_FALSE(child("keyboardFrame")->isHidden());
    EXPECT_EQ(child<QPushButton>("_factoryKeyboardMapPushButton")->text(), QStringLiteral("Factory\nsettings"));
    EXPECT_EQ(child<QPushButton>("_learnKeyboardMapPushButton")->text(), QStringLiteral("Keyboard\nLearn"));
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), QStringLiteral("Key"));
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), QStringLiteral("Action"));
}

// The F1 entry set before opening is not kept: after loading, the list holds only the file's two
// entries, in file order.
TEST_F(KeyboardPage, AFileGivesExactlyItsEntries)
{
    writeUserFile(kTwoMaps);
    dj::global_settings.keyboard_shortcuts.set(
        {dj::KeyboardShorcut{dj::ACTION_play, 1, {}, QKeySequence(Qt::Key_F1)}});  // left from before: dropped
    openPage();
    EXPECT_EQ(keyTexts(list()), (QStringList{QStringLiteral("Ctrl+P"), QStringLiteral("F9")}));
    // The second map reads "chann=2  action=stop", which the load splits into the action and the
    // channel checked here.
    EXPECT_EQ(list().at(1).action, dj::ACTION_stop);
    EXPECT_EQ(list().at(1).channel, 2);
    expectTableShowsList();
}

// Add appends one row to the fourteen built-ins, making fifteen, and selects row 14 in the key
// column. The spy is created after Add, so only the notice from Ok is counted.
TEST_F(KeyboardPage, OkWritesTheFileAndAnnouncesOnce)
{
    openPage();
    click("_addKeyboardMapPushButton");
    ASSERT_EQ(list().size(), 15);
    EXPECT_EQ(table()->currentRow(), 14);
    EXPECT_EQ(table()->currentColumn(), 0);
    QSignalSpy notices(&dj::global_settings, &dj::app_settings::settings_changed);
    press(window->ok_button());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(keyboardNotices(notices), 1);
    // After Ok, the page's saved copy matches the live list. Cancel restores to this copy.
    EXPECT_EQ(page->saved_shortcuts(), list());

    // Read back, the added row has an empty key and does nothing.
    const Shortcuts written = list();
    // Emptying the list first means every entry checked below must come from what Ok wrote, not
    // from the list left in memory.
    dj::global_settings.keyboard_shortcuts.set({});
    ASSERT_TRUE(dj::settings_keyboard_control::load_keyboard_map(QString()));
    ASSERT_EQ(list().size(), written.size());
    EXPECT_TRUE(list().last().key.isEmpty());
    EXPECT_EQ(list().last().action, dj::ACTION_nothing);
    EXPECT_EQ(list().last().channel, dj::CHANNEL_default);
}

// Every operation of the page changes only the list: Cancel restores it as
// the window opened the page, and the file stays as it was.
TEST_F(KeyboardPage, CancelUndoesEveryOperation)
{
    writeUserFile(kTwoMaps);
    // The imported file holds a single F2 entry, which differs from the two-entry list opened from
    // the user's file, so importing it changes the list.
    QTemporaryDir folder;
    const QString imported = folder.filePath(QStringLiteral("imported.xml"));
    orvane::test::writeAll(imported, shortcutFile(R"(<map name="F2" action="chann=1  action=sync value=&quot;1&quot;"/>)"));

    // The name goes into SCOPED_TRACE so that a failure points to the operation that caused it.
    struct Case {
        const char* name;
        std::function<void()> operate;
    };
    const std::vector<Case> cases = {
        {"add", [this] { click("_addKeyboardMapPushButton"); }},
        {"delete",
         [this] {
             // Delete acts on the current row. Here that is row 0, selected in its action column.
             table()->setCurrentCell(0, 1);
             click("_delKeyboardMapPushButton");
         }},
        {"factory",
         [this] {
             // The factory button asks first. The scripted Yes lets the reset go ahead, and the
             // script ends with the lambda's scope.
             ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Yes)});
             click("_factoryKeyboardMapPushButton");
         }},
        {"import",
         [this, &imported] {
             ScriptedModals modals({chooseFile(imported)});
             click("_ImportKeyboardMapPushButton");
         }},
        {"learn",
         [this] {
             click("_learnKeyboardMapPushButton");
             // The learn button hides the window. This notification stands for the skin control
             // the user touched and completes the learning.
             dj::global_settings.notify_learn_control(dj::ACTION_play, 2, {});
         }},
    };
    openPage();
    // The snapshot is taken after opening, so it holds the two entries loaded from the user's
    // file.
    const Shortcuts opened = list();
    const QByteArray before = fileBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.operate();
        // Each operation must change the list. Otherwise the later check that Cancel restored it
        // would prove nothing.
        EXPECT_NE(list(), opened);
        if (!window->isVisible())
            show();  // the learn button hid it; shown again without reloading the pages
        press(window->cancel_button());
        EXPECT_EQ(list(), opened);
        expectTableShowsList();
        EXPECT_EQ(fileBytes(), before);
        // Cancel closed the window, so the next case needs it shown again.
        show();
    }
}

// Clicking Delete with no current row leaves the list as it was. With row 3 current, only that
// entry goes, and the rest keep their order.
TEST_F(KeyboardPage, DeleteRemovesTheSelectedRowOnly)
{
    openPage();
    const Shortcuts opened = list();
    click("_delKeyboardMapPushButton");  // nothing selected
    EXPECT_EQ(list(), opened);
    table()->setCurrentCell(3, 0);
    click("_delKeyboardMapPushButton");
    Shortcuts expected = opened;
    expected.removeAt(3);
    EXPECT_EQ(list(), expected);
    expectTableShowsList();
}

// Deleting every row and pressing Ok empties the live shortcuts only: the
// file stays as it was, and the next start reads its shortcuts again.
TEST_F(KeyboardPage, AnEmptiedListKeepsTheFileForTheNextStart)
{
    writeUserFile(kTwoMaps);
    openPage();
    // Row 0 is deleted again and again. Each delete lowers the row count by one, so the loop ends
    // once the table is empty.
    while (table()->rowCount() > 0) {
        table()->setCurrentCell(0, 0);
        click("_delKeyboardMapPushButton");
    }
    ASSERT_TRUE(list().isEmpty());
    // The spy starts after the deletions, so it counts only what Ok announces.
    QSignalSpy notices(&dj::global_settings, &dj::app_settings::settings_changed);
    press(window->ok_button());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(keyboardNotices(notices), 1);
    // The file still holds its two entries byte for byte, even though the live list is empty.
    EXPECT_EQ(fileBytes(), kTwoMaps);

    // A second page built here reads the file again, as the next start would. That sets the list
    // back to the file's two entries.
    const dj::settings_keyboard_control restarted;
    EXPECT_EQ(keyTexts(list()), (QStringList{QStringLiteral("Ctrl+P"), QStringLiteral("F9")}));
}

// Answering No leaves the list alone. The single box must carry the question. Answering Yes
// replaces the loaded file entries with the built-ins, even though the user's file still exists.
TEST_F(KeyboardPage, FactorySettingsAskFirst)
{
    writeUserFile(kTwoMaps);
    openPage();
    const Shortcuts opened = list();
    {
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::No)});
        click("_factoryKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 1u);
        ASSERT_EQ(modals.boxTexts().size(), 1);
        EXPECT_TRUE(modals.boxTexts().first().contains(
            QStringLiteral("Are you sure you want to return to factory settings?")));
    }
    EXPECT_EQ(list(), opened);
    expectTableShowsList();
    {
        ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Yes)});
        click("_factoryKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(keyTexts(list()), kBuiltInKeys);
    expectTableShowsList();
}

TEST_F(KeyboardPage, ImportReplacesTheListOnlyWithAFileThatReads)
{
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.xml"));
    orvane::test::writeAll(good, kTwoMaps);
    openPage();
    {
        // A readable file needs only the file-dialog step; no box appears.
        ScriptedModals modals({chooseFile(good)});
        click("_ImportKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(modals.boxTexts().isEmpty());
    }
    EXPECT_EQ(keyTexts(list()), (QStringList{QStringLiteral("Ctrl+P"), QStringLiteral("F9")}));
    expectTableShowsList();

    const Shortcuts imported = list();
    // Each corpus file must fail to read. That takes two scripted steps, the dialog and an Ok on
    // the error box. The box names the path with native separators, and the list stays as the good
    // import left it.
    for (const char* hostile : {"entity_bomb", "not_xml", "deep_nesting", "cut_in_the_middle"}) {
        SCOPED_TRACE(hostile);
        const QString path = QStringLiteral(ORVANE_KEYBOARD_FILE_FUZZ_CORPUS "/") + QString::fromLatin1(hostile);
        ASSERT_TRUE(QFileInfo::exists(path));
        ScriptedModals modals({chooseFile(path), ScriptedModals::answerBox(QMessageBox::Ok)});
        click("_ImportKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 2u);
        ASSERT_EQ(modals.boxTexts().size(), 1);
        EXPECT_TRUE(modals.boxTexts().first().contains(QDir::toNativeSeparators(path)));
        EXPECT_EQ(list(), imported);
        expectTableShowsList();
    }
}

// Well-formed files of another kind: a controller mapping, a picture, a
// document of another type with maps under its root, a <keyboard> root under
// another document type. Each is refused with a box that names the file and
// says what it is not; the list stays, and Ok then writes it unchanged.
TEST_F(KeyboardPage, ImportOfAnotherKindOfFileIsRefusedAndChangesNothing)
{
    writeUserFile(kTwoMaps);
    QTemporaryDir folder;
    struct Foreign {
        const char* name;
        QByteArray bytes;
    };
    const Foreign files[] = {
        {"mapping.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?>
<mapping map-name="Console" description="a controller" version="1">
 <control name="PLAY" action="chann=1  action=play value=&quot;1&quot;"/>
</mapping>
)"},
        {"picture.svg",
         R"(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>
)"},
        {"other_root.xml", orvane::test::readAll(QStringLiteral(ORVANE_KEYBOARD_FILE_FUZZ_CORPUS "/other_root_and_doctype"))},
        {"other_type.xml",
         "<!DOCTYPE SkinML>\n<keyboard>\n <map name=\"F4\" action=\"chann=1  action=play value=&quot;1&quot;\"/>\n"
         "</keyboard>\n"},
    };
    openPage();
    const Shortcuts opened = list();
    // Two entries show that the user's file was the one loaded.
    ASSERT_EQ(opened.size(), 2);
    for (const Foreign& foreign : files) {
        SCOPED_TRACE(foreign.name);
        // Guards the corpus read, so a missing file cannot turn this case into a test of an empty
        // file.
        ASSERT_FALSE(foreign.bytes.isEmpty());
        const QString path = folder.filePath(QString::fromLatin1(foreign.name));
        orvane::test::writeAll(path, foreign.bytes);
        ScriptedModals modals({chooseFile(path), ScriptedModals::answerBox(QMessageBox::Ok)});
        click("_ImportKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 2u);
        ASSERT_EQ(modals.boxTexts().size(), 1);
        const QString box = modals.boxTexts().first();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("is not a keyboard shortcut file"))) << box.toStdString();
        EXPECT_EQ(list(), opened);
        expectTableShowsList();
    }
    // Ok writes the list as it was: the saved file holds the same shortcuts.
    press(window->ok_button());
    EXPECT_FALSE(window->isVisible());
    // Clearing the list and loading again shows that Ok's write holds exactly the opened entries.
    dj::global_settings.keyboard_shortcuts.set({});
    ASSERT_TRUE(dj::settings_keyboard_control::load_keyboard_map(QString()));
    EXPECT_EQ(list(), opened);
}

// No user file exists, so the export writes the built-ins. Reading the exported file back into an
// emptied list must give the same entries.
TEST_F(KeyboardPage, ExportWritesAFileThatReadsBackEqual)
{
    openPage();
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("exported.xml"));
    {
        ScriptedModals modals({chooseFile(exported)});
        click("_ExportKeyboardMapPushButton");
        ASSERT_EQ(modals.done(), 1u);
        EXPECT_TRUE(modals.boxTexts().isEmpty());
    }
    const Shortcuts shown = list();
    dj::global_settings.keyboard_shortcuts.set({});
    ASSERT_TRUE(dj::settings_keyboard_control::load_keyboard_map(exported));
    EXPECT_EQ(list(), shown);
    EXPECT_FALSE(fileExists());  // only Ok writes the user's file

    // A plain file where the folder should be: the export says so with the path.
    const QString plain = folder.filePath(QStringLiteral("plain"));
    orvane::test::writeAll(plain, "not a folder");
    const QString blocked = plain + QStringLiteral("/blocked.xml");
    ScriptedModals modals({chooseFile(blocked), ScriptedModals::answerBox(QMessageBox::Ok)});
    click("_ExportKeyboardMapPushButton");
    ASSERT_EQ(modals.boxTexts().size(), 1);
    EXPECT_TRUE(modals.boxTexts().first().contains(QDir::toNativeSeparators(blocked)));
}

// A folder standing where "keyboard.xml" should be: Ok shows the box naming
// the file, keeps the window open, announces nothing and keeps the saved
// list; Cancel then still restores.
TEST_F(KeyboardPage, AFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    openPage();
    const Shortcuts opened = list();
    // Creating `inside` makes the user's file path a non-empty folder, so Ok's write fails.
    // TearDown's removeUserFile deletes the folder recursively.
    ASSERT_TRUE(QDir().mkpath(userFile + QStringLiteral("/inside")));
    click("_addKeyboardMapPushButton");
    QSignalSpy notices(&dj::global_settings, &dj::app_settings::settings_changed);
    ScriptedModals modals({ScriptedModals::answerBox(QMessageBox::Ok)});
    press(window->ok_button());
    // The box may appear only after Ok's handling has run, so the test waits up to kWait
    // milliseconds for the scripted answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.done() == 1; }, kWait));
    ASSERT_EQ(modals.boxTexts().size(), 1);
    EXPECT_TRUE(modals.boxTexts().first().contains(QDir::toNativeSeparators(userFile)));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(keyboardNotices(notices), 0);
    // The failed Ok leaves the saved copy as opened, which is why the Cancel that follows restores
    // the list to the opened state.
    EXPECT_EQ(page->saved_shortcuts(), opened);
    press(window->cancel_button());
    EXPECT_EQ(list(), opened);
}

using KeyboardLearning = KeyboardPageTest;

// Both learning tests use the value parsed from the string "1".
dj::control_value valueOne() { return dj::get_value_by_string_value(QStringLiteral("1")); }

// With no row selected, the learn button turns learn mode on and hides the window. The
// notification turns it off, shows the window again, and appends a row with an empty key, then
// selects that row's action cell.
TEST_F(KeyboardLearning, WithoutASelectionARowIsAppended)
{
    openPage();
    const Shortcuts opened = list();
    click("_learnKeyboardMapPushButton");
    EXPECT_TRUE(dj::global_settings.learn_mode);
    EXPECT_FALSE(window->isVisible());
    dj::global_settings.notify_learn_control(dj::ACTION_play, dj::CHANNEL_deck1, valueOne());
    EXPECT_FALSE(dj::global_settings.learn_mode);
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(list().size(), opened.size() + 1);
    const dj::KeyboardShorcut learned = list().last();
    EXPECT_TRUE(learned.key.isEmpty());
    EXPECT_EQ(learned.action, dj::ACTION_play);
    EXPECT_EQ(learned.channel, dj::CHANNEL_deck1);
    EXPECT_EQ(table()->currentRow(), opened.size());
    EXPECT_EQ(table()->currentColumn(), 1);
    EXPECT_TRUE(table()->item(opened.size(), 1)->isSelected());
    expectTableShowsList();
    EXPECT_EQ(page->saved_shortcuts(), opened);  // shown again without reloading
}

// With row 2 current, learning replaces only its action and channel. The key and the list size
// stay as they were.
TEST_F(KeyboardLearning, WithASelectionTheRowKeepsItsKey)
{
    openPage();
    const Shortcuts opened = list();
    table()->setCurrentCell(2, 0);
    click("_learnKeyboardMapPushButton");
    dj::global_settings.notify_learn_control(dj::ACTION_stop, dj::CHANNEL_deck2, valueOne());
    ASSERT_EQ(list().size(), opened.size());
    EXPECT_EQ(list().at(2).key, opened.at(2).key);
    EXPECT_EQ(list().at(2).action, dj::ACTION_stop);
    EXPECT_EQ(list().at(2).channel, dj::CHANNEL_deck2);
    EXPECT_EQ(table()->item(2, 1)->text(), dj::get_keyboard_action_string(2));
}

TEST_F(KeyboardLearning, LearningTwiceGivesOneBinding)
{
    openPage();
    const qsizetype opened = list().size();
    click("_learnKeyboardMapPushButton");
    // The learn button hid the window, so the second click needs it shown while learn mode is
    // still on.
    show();  // the main window's settings action reopens the window
    EXPECT_TRUE(dj::global_settings.learn_mode);
    click("_learnKeyboardMapPushButton");
    dj::global_settings.notify_learn_control(dj::ACTION_play, dj::CHANNEL_deck1, valueOne());
    // A second learn click while already learning still yields one new row. A notification after
    // learning has ended adds nothing.
    EXPECT_EQ(list().size(), opened + 1);
    dj::global_settings.notify_learn_control(dj::ACTION_play, dj::CHANNEL_deck1, valueOne());
    EXPECT_EQ(list().size(), opened + 1);
}

TEST_F(KeyboardLearning, OkAndCancelEndALearning)
{
    openPage();
    const qsizetype opened = list().size();
    // Cancel and then Ok must each end a learning in progress, so a later notification leaves the
    // list's size alone.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "Ok" : "Cancel");
        click("_learnKeyboardMapPushButton");
        // The learn button hid the window, and Ok or Cancel can only be pressed on a shown window.
        show();
        press(ok ? window->ok_button() : window->cancel_button());
        EXPECT_FALSE(dj::global_settings.learn_mode);
        EXPECT_FALSE(page->learning());
        dj::global_settings.notify_learn_control(dj::ACTION_play, dj::CHANNEL_deck1, valueOne());
        EXPECT_EQ(list().size(), opened);
        // Ok or Cancel closed the window, so it is shown again before the next round.
        show();
    }
}

}  // namespace
