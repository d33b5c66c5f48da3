// The browser's seven menus (entries, order, checks, visibility, tips and
// looks), the slots their entries reach, and the options they keep in the
// library's key/value table: read at construction, written whenever an
// entry changes (a crash loses nothing) and again at destruction.
#include "browser_options_fixture.h"

#include "app/base/settings_manager.h"
#include "library/db/automix_manager.h"
#include "ui/browser/icon_button.h"
#include "ui/support/views_bench.h"

#include <QtGui/QActionGroup>

namespace browser_test {
namespace {

using dj::view::browser_view;
using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// The looks, as the menus must carry them.
const QString kPlainMenuLook = QStringLiteral(
    "QMenu {background:#1f1c1e;color:white;}QMenu::item{background:#1f1c1e;color:white;}QMenu::item:selected{"
    "background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}QMenu::item:disabled{"
    "background:gray;}");
// Builds the four indicator rules (unchecked, unchecked and selected, checked, checked and
// selected) for one indicator kind, with the kind put into each selector. "exclusive" styles
// entries of exclusive action groups, and "non-exclusive" styles the other checkable entries, so
// the radio and check looks differ only in this suffix.
QString indicators(const char* kind)
{
    const QString k = QLatin1String(kind);
    return QStringLiteral("QMenu::indicator:") + k +
           QStringLiteral(":unchecked {image: url(:/sampler/checkbox_normal_settings.png);\t}QMenu::indicator:") + k +
           QStringLiteral(
               ":unchecked:selected {image: url(:/sampler/checkbox_normal_settings.png);}QMenu::indicator:") +
           k + QStringLiteral(":checked {image: url(:/sampler/checkbox_selected_settings.png);}QMenu::indicator:") + k +
           QStringLiteral(":checked:selected {image: url(:/sampler/checkbox_selected_settings.png);}");
}
// Shared start of the three framed looks (track, bpm, file-operations), which differ only in what
// follows it.
const QString kFramed = QStringLiteral(
    "QMenu {background:#1f1c1e;color:white;border: 2px solid white;}QMenu::item{background:#1f1c1e;color:white;}");
const QString kSelected = QStringLiteral(
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}");

// Turns a menu's style sheet back into a short name by exact string equality, so the goldens stay
// readable. Any other sheet, including an empty one, comes back as "unknown: " followed by the
// whole sheet, so a mismatch prints the full text in the failure.
QString lookName(const QString& sheet)
{
    // Each entry is a complete sheet, not a prefix. One extra character or a changed order of
    // rules in the menu gives "unknown".
    const std::pair<const char*, QString> looks[] = {
        {"plain", kPlainMenuLook},
        {"radio", kPlainMenuLook + indicators("exclusive")},
        {"check", kPlainMenuLook + indicators("non-exclusive")},
        {"track", kFramed + QStringLiteral("QMenu::separator{background:white;height: 0.5px}") + kSelected +
                      QStringLiteral("QMenu::item:disabled{color:gray;}")},
        {"bpm", kFramed + kSelected + QStringLiteral("QMenu::item:disabled{color:gray;}")},
        {"file-operations", kFramed + kSelected + QStringLiteral("QMenu::item:disabled{background:gray;}")},
    };
    // The first exact match wins, so the order matters only if two looks were ever equal.
    for (const auto& [name, look] : looks)
        if (sheet == look)
            return QLatin1String(name);
    return QStringLiteral("unknown: ") + sheet;
}

// A menu as text: its title and look, then one line per entry (submenus
// inside, indented).
void describe(const QMenu* menu, const QString& indent, QStringList* lines)
{
    // Context menus have no title, so they print as menu "". Only submenus such as "Fade Length"
    // show a name.
    lines->append(indent + QStringLiteral("menu \"%1\" look=%2").arg(menu->title(), lookName(menu->styleSheet())));
    // actions() keeps insertion order, so the golden also pins the order of the entries and
    // separators.
    for (QAction* action : menu->actions()) {
        // Separators are tested before submenus and printed as "---" with no text or tip.
        if (action->isSeparator()) {
            lines->append(indent + QStringLiteral("  ---"));
            continue;
        }
        // A submenu entry prints as the nested menu's own line at two more spaces of indent. The
        // entry's own text and tip are not printed.
        if (QMenu* sub = action->menu()) {
            describe(sub, indent + QStringLiteral("  "), lines);
            continue;
        }
        QString line = indent + QStringLiteral("  \"%1\"").arg(action->text());
        // Only checkable entries get a box, so "[ ]" means checkable and unchecked, while plain
        // entries carry no mark at all.
        if (action->isCheckable())
            line += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
        // isVisible() here is the action's own flag. The menu need not be shown for "hidden" to
        // appear.
        if (!action->isVisible())
            line += QStringLiteral(" hidden");
        // Every entry prints its tip, whether set explicitly or taken by QAction from the text, so
        // the goldens pin all tips.
        line += QStringLiteral(" tip=\"%1\"").arg(action->toolTip());
        lines->append(line);
    }
}

// A null menu gives an empty string, so an entry that finds no menu fails the comparison instead
// of dereferencing null.
QString describe(const QMenu* menu)
{
    QStringList lines;
    if (menu)
        describe(menu, QString(), &lines);
    return lines.join(QLatin1Char('\n'));
}

// The checked entries of a menu, by text.
QStringList checkedIn(const QMenu* menu)
{
    // Only the menu's direct actions are read, not those of its submenus. Entries that are not
    // checkable are never checked, so they never appear.
    QStringList checked;
    for (QAction* action : menu->actions())
        if (action->isChecked())
            checked.append(action->text());
    return checked;
}

// Opens the menu as the user does and chooses the entry with this text.
void choose(QMenu* menu, const QString& entry)
{
    // The answer is registered before exec(), because QMenu::exec() runs its own event loop and
    // returns only when the menu closes. The pressButton failure names the entry that could not be
    // pressed.
    answerNextModal([entry](QWidget* shown) { EXPECT_TRUE(pressButton(shown, entry)) << entry.toStdString(); });
    menu->exec(QPoint(20, 20));
}

using BrowserMenusTest = BrowserOptionsTest;

// Renders every context menu through describe() and compares it with a golden text, then checks
// the unplaced actions and the two action groups.
TEST_F(BrowserMenusTest, EachMenuHoldsItsEntriesInOrderWithTheirChecksTipsAndLooks)
{
    // The library's defaults of a new database: Title searched, no repeat,
    // 4 s fades; the global search switched on by the browser's first start.
    browser_view* browser = makeBrowser();
    // One menu per case: the menu is found through an entry it holds, then rendered whole.
    struct Case {
        const char* entry;  // an entry that finds the menu
        const char* golden;
    };
    // The checks follow the defaults named above. "4s" is the only checked fade, Repeat is
    // unchecked, and Title and "&All Songs" are checked. A change to any entry's text, order, tip,
    // visibility or look fails its case.
    const Case cases[] = {
        {"&Start Automix", R"(menu "" look=plain
  "&Start Automix" tip="Start automix"
  "Continue Automix" hidden tip="Continue Automix"
  ---
  menu "Fade Length" look=radio
    "0s" [ ] tip="0s"
    "1s" [ ] tip="1s"
    "2s" [ ] tip="2s"
    "4s" [x] tip="4s"
    "8s" [ ] tip="8s"
    "16s" [ ] tip="16s"
  ---
  "&Rename" tip="Rename"
  "&Clear" tip="Clear"
  "&Delete" tip="Delete"
  ---
  "&Shuffle" tip="Shuffle"
  "Repeat" [ ] tip="Repeat"
  "&Remove duplicates" tip="Remove duplicates"
  ---
  "&Save..." tip="Save")"},
        {"&Create a party", R"(menu "" look=plain
  "&Create a party" tip="Create a party"
  "&Get party info" tip="Get party info"
  "&Empty party" tip="Empty party")"},
        {"&Title", R"(menu "" look=check
  "&Title" [x] tip="Title"
  "&Artist" [ ] tip="Artist"
  "&File Name" [ ] tip="File Name"
  "&Album" [ ] tip="Album"
  "&Genre" [ ] tip="Genre"
  "&Year" [ ] tip="Year"
  "&BPM" [ ] tip="BPM"
  "&Comment" [ ] tip="Comment"
  "&Album Artist" [ ] tip="Album Artist"
  "&Track Number" [ ] tip="Track Number"
  "&Key" [ ] tip="Key"
  ---
  "&All Songs" [x] tip="All Songs")"},
        {"&Pre-listen Track", R"(menu "" look=track
  "&Pre-listen Track" tip="Pre-listen Track"
  "&File Infos" tip="File Infos"
  "&Relocate" tip="Relocate"
  menu "BPM" look=bpm
    "&Re-Analyze" tip="Re-Analyze"
    "&Manual Edit" tip="Manual Edit"
  menu "File Operations" look=file-operations
    "&Rename" tip="Rename"
    "&Remove" tip="Remove"
    "&Delete from disk" tip="Delete from disk"
    "&Copy to" tip="Copy to"
    "&Move to" tip="Move to"
    "&Reveal in File Manager" tip="Reveal in File Manager"
  ---
  "&Mix now" tip="Mix now"
  "&Remove From Playlist" tip="Remove From Playlist")"},
        {"Refresh Favorite Folder", R"(menu "" look=plain
  "Refresh Favorite Folder" tip="Refresh Favorite Folder"
  "Rename Favorite Folder" tip="Rename Favorite Folder"
  "Delete Favorite Folder" tip="Delete Favorite Folder")"},
        {"Check Library", R"(menu "" look=plain
  "Check Library" tip="Check Library"
  "Analyze" tip="Analyze"
  "Import Folder" tip="Import Folder"
  "Import Library" tip="Import Library")"},
    };
    // SCOPED_TRACE labels each failure with the entry that found the menu.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(describe(menuHolding(browser, QLatin1String(c.entry))), QLatin1String(c.golden));
    }
    // The fade menu stands alone too, and the search menu sits on its button.
    EXPECT_EQ(menuHolding(browser, QStringLiteral("16s"))->title(), QStringLiteral("Fade Length"));
    // Pointer equality: the menu reached by searchOptionsMenu() is the same object as the one
    // holding "&Title", not a copy.
    EXPECT_EQ(browser->searchOptionsMenu(), menuHolding(browser, QStringLiteral("&Title")));

    // Built, connected, and placed in no menu.
    struct Unplaced {
        const char* text;
        const char* tip;
        bool checkable;
    };
    // These three actions are children of the browser but must not sit in any menu. An empty
    // associatedObjects() shows that nothing displays them.
    for (const Unplaced& u : {Unplaced{"Auto remove played", "Start automix", true},
                              Unplaced{"&Remove Already played", "Remove already played", false},
                              Unplaced{"Scan Disks", "Scan Disks", false}}) {
        SCOPED_TRACE(u.text);
        QAction* found = nullptr;
        // Only actions parented directly to the browser are searched. If two share the text, the
        // last one found wins.
        for (QAction* action : browser->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (action->text() == QLatin1String(u.text))
                found = action;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->toolTip(), QLatin1String(u.tip));
        EXPECT_EQ(found->isCheckable(), u.checkable);
        EXPECT_TRUE(found->associatedObjects().isEmpty());
    }

    // The groups: six exclusive fade lengths, eleven search fields in the
    // order of their mask bits, not exclusive; "&All Songs" outside.
    auto* fades = menuHolding(browser, QStringLiteral("16s"))->findChild<QActionGroup*>();
    ASSERT_NE(fades, nullptr);
    EXPECT_EQ(fades->actions().size(), 6);
    // Exclusive means checking one length unchecks the others, so at most one fade is ever
    // checked.
    EXPECT_EQ(fades->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    auto* fields = browser->searchOptionsMenu()->findChild<QActionGroup*>();
    ASSERT_NE(fields, nullptr);
    // ASSERT rather than EXPECT, because first() and last() below need a non-empty list.
    ASSERT_EQ(fields->actions().size(), 11);
    EXPECT_EQ(fields->actions().first()->text(), QStringLiteral("&Title"));
    EXPECT_EQ(fields->actions().last()->text(), QStringLiteral("&Key"));
    // With no exclusion, several search fields can be checked at once. "&All Songs" is not in the
    // group, so it toggles on its own.
    EXPECT_EQ(fields->exclusionPolicy(), QActionGroup::ExclusionPolicy::None);
}

// Checks each entry's triggered connection to its exact slot, reaching submenus through an entry
// unique to them: "&Copy to" rather than "&Rename", which also sits in the playlist menu.
TEST_F(BrowserMenusTest, EveryEntryReachesItsSlot)
{
    browser_view* browser = makeBrowser();
    using Slot = void (browser_view::*)();
    struct Case {
        const char* menuEntry;  // finds the menu
        const char* entry;
        Slot slot;
    };
    // Both the first and last fade lengths are checked, and "&Title" and "&Key" are checked for
    // the search fields, so the whole group is covered at its ends.
    const Case cases[] = {
        {"16s", "0s", &browser_view::FadeDurationChanged},
        {"16s", "16s", &browser_view::FadeDurationChanged},
        {"&Start Automix", "&Start Automix", &browser_view::StartAutomix},
        {"&Start Automix", "Continue Automix", &browser_view::ContinueAutomix},
        {"&Start Automix", "&Rename", &browser_view::RenamePlaylist},
        {"&Start Automix", "&Clear", &browser_view::clearPlaylist},
        {"&Start Automix", "&Delete", &browser_view::DeletePlaylist},
        {"&Start Automix", "&Shuffle", &browser_view::shufflePlaylist},
        {"&Start Automix", "Repeat", &browser_view::RepeatPlaylist},
        {"&Start Automix", "&Remove duplicates", &browser_view::removeDupItem},
        {"&Start Automix", "&Save...", &browser_view::SavePlaylist},
        {"&Create a party", "&Create a party", &browser_view::UploadPartyToServer},
        {"&Create a party", "&Get party info", &browser_view::GetPartyInfoFromServer},
        {"&Create a party", "&Empty party", &browser_view::EmptyCurrentParty},
        {"&Title", "&Title", &browser_view::SearchTrack},
        {"&Title", "&Key", &browser_view::SearchTrack},
        {"&Pre-listen Track", "&Pre-listen Track", &browser_view::PreListenTrack},
        {"&Pre-listen Track", "&File Infos", &browser_view::FileInfos},
        {"&Pre-listen Track", "&Relocate", &browser_view::RelocateTrack},
        {"&Pre-listen Track", "&Remove From Playlist", &browser_view::RemoveSong},
        {"&Re-Analyze", "&Re-Analyze", &browser_view::ReAnalyzeBPM},
        {"&Re-Analyze", "&Manual Edit", &browser_view::ManualEditBPM},
        {"&Copy to", "&Rename", &browser_view::RenameFile},
        {"&Copy to", "&Remove", &browser_view::RemoveFile},
        {"&Copy to", "&Delete from disk", &browser_view::DeleteFile},
        {"&Copy to", "&Copy to", &browser_view::CopyToFile},
        {"&Copy to", "&Move to", &browser_view::MoveToFile},
        {"&Copy to", "&Reveal in File Manager", &browser_view::OpenInExplorer},
        {"Refresh Favorite Folder", "Refresh Favorite Folder", &browser_view::RefreshFavFolder},
        {"Refresh Favorite Folder", "Rename Favorite Folder", &browser_view::RenameFavFolder},
        {"Refresh Favorite Folder", "Delete Favorite Folder", &browser_view::DeleteFavFolder},
        {"Check Library", "Check Library", &browser_view::checkLib},
        {"Check Library", "Analyze", &browser_view::analyze},
        {"Check Library", "Import Folder", &browser_view::import_folder},
        {"Check Library", "Import Library", &browser_view::import_lib},
    };
    // Each case names a different action, so no disconnect here removes a connection that a later
    // case still expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuEntry) + " / " + c.entry);
        QMenu* menu = menuHolding(browser, QLatin1String(c.menuEntry));
        ASSERT_NE(menu, nullptr);
        QAction* found = nullptr;
        // Matched by full text, ampersands included. The last match in the menu wins.
        for (QAction* action : menu->actions())
            if (action->text() == QLatin1String(c.entry))
                found = action;
        ASSERT_NE(found, nullptr);
        // disconnect answers whether exactly this connection existed.
        EXPECT_TRUE(QObject::disconnect(found, &QAction::triggered, browser, c.slot));
    }
    // "&All Songs" is the last search entry. It is wired through toggled, not triggered, to its
    // own slot.
    QAction* allSongs = browser->searchOptionsMenu()->actions().last();
    EXPECT_TRUE(QObject::disconnect(allSongs, &QAction::toggled, browser, &browser_view::global_search_option_changed));
}

// Feeds stored fade texts to a new browser and checks the checked entry, what the library is told,
// and what the row holds after destruction.
TEST_F(BrowserMenusTest, TheFadeLengthIsReadFromItsStoredText)
{
    struct Case {
        const char* stored;   // null: no row
        const char* checked;  // null: none
        int libraryFade;      // 9 stands for "not told"
        const char* atExit;   // the row after the browser is gone
    };
    // "4" has no "s" but still checks "4s", tells the library 4 and is rewritten as "4s". "3s"
    // matches no entry, so nothing is checked, the library keeps 9 and the row stays "3s". With no
    // row, "0s" is checked, 0 is told and "0s" is written.
    const Case cases[] = {
        {"1s", "1s", 1, "1s"},    {"16s", "16s", 16, "16s"}, {"4", "4s", 4, "4s"},
        {"3s", nullptr, 9, "3s"}, {nullptr, "0s", 0, "0s"},
    };
    const QString key = QStringLiteral("FADE LENGTH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // A missing row is a case of its own, so the key is removed, not left from the previous
        // case.
        if (c.stored)
            storeOption(key, QLatin1String(c.stored));
        else
            removeOption(key);
        // Set before each browser, so any value other than 9 afterwards can only have come from
        // the browser.
        library()->SetFadeDuration(9);
        browser_view* browser = makeBrowser();
        const QStringList checked = checkedIn(menuHolding(browser, QStringLiteral("16s")));
        EXPECT_EQ(checked, c.checked ? QStringList{QLatin1String(c.checked)} : QStringList());
        EXPECT_EQ(library()->automix().fadeDuration(), c.libraryFade);
        // The destructor writes the options again, so the stored row is read only after deletion.
        delete browser;
        EXPECT_EQ(storedOption(key), QLatin1String(c.atExit));
    }
}

// Stores the same text under the Artist field, Repeat and auto remove. Only an exact "1" may check
// each entry or turn on the library's repeat.
TEST_F(BrowserMenusTest, SearchFieldsAndRepeatAreCheckedOnlyByAOne)
{
    const QString artistKey = QStringLiteral("SEARCHBY&ARTIST");
    // "true" and "01" count as unchecked, like "0": no parsing as a number or a boolean.
    for (const char* stored : {"1", "0", "true", "01"}) {
        SCOPED_TRACE(stored);
        const bool one = qstrcmp(stored, "1") == 0;
        storeOption(artistKey, QLatin1String(stored));
        storeOption(QStringLiteral("REPEAT"), QLatin1String(stored));
        // Auto remove is checked through its unplaced action, since no menu shows it.
        storeOption(QStringLiteral("AUTO REMOVE PLAYED"), QLatin1String(stored));
        // The library starts with the opposite of the expected repeat, so a match proves that the
        // browser passed the stored value on.
        library()->SetAutomixRepeat(!one);
        browser_view* browser = makeBrowser();
        const QStringList searched = checkedIn(browser->searchOptionsMenu());
        EXPECT_EQ(searched.contains(QStringLiteral("&Artist")), one);
        EXPECT_EQ(checkedIn(menuHolding(browser, QStringLiteral("Repeat"))).contains(QStringLiteral("Repeat")), one);
        EXPECT_EQ(library()->automix().repeat(), one);
        bool autoRemove = false;
        // The auto remove action is found among the browser's direct children, by text.
        for (QAction* action : browser->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (action->text() == QStringLiteral("Auto remove played"))
                autoRemove = action->isChecked();
        EXPECT_EQ(autoRemove, one);
        delete browser;
        // The destructor writes what the entries show.
        EXPECT_EQ(storedOption(artistKey), one ? QStringLiteral("1") : QStringLiteral("0"));
        // The row is rewritten from the entry, so "true" and "01" both come back as "0".
        EXPECT_EQ(storedOption(QStringLiteral("REPEAT")), one ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// The options chosen in the menus are in the database while the browser
// still lives (a crash now loses nothing), and a new browser shows them.
TEST_F(BrowserMenusTest, OptionsChosenInTheMenusAreStoredAtOnceAndComeBack)
{
    // The window is shown and exposed before any popup or mouse click, so the menus open as for a
    // user.
    browser_view* browser = makeBrowser();
    window->resize(800, 450);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The search menu is opened two ways, each answered once: the slot called directly checks
    // "&Artist", then a real click on its button unchecks the default "&Title".
    answerNextModal([](QWidget* shown) { EXPECT_TRUE(pressButton(shown, QStringLiteral("&Artist"))); });
    browser->MenuSearchOptions();
    answerNextModal([](QWidget* shown) { EXPECT_TRUE(pressButton(shown, QStringLiteral("&Title"))); });
    QTest::mouseClick(browser->button(browser_view::SearchOptions), Qt::LeftButton);
    choose(menuHolding(browser, QStringLiteral("Repeat")), QStringLiteral("Repeat"));
    choose(menuHolding(browser, QStringLiteral("16s")), QStringLiteral("16s"));

    // Read while the browser still lives, so these rows prove a write at each change, not only at
    // destruction.
    EXPECT_EQ(storedOption(QStringLiteral("SEARCHBY&ARTIST")), QStringLiteral("1"));
    EXPECT_EQ(storedOption(QStringLiteral("SEARCHBY&TITLE")), QStringLiteral("0"));
    EXPECT_EQ(storedOption(QStringLiteral("REPEAT")), QStringLiteral("1"));
    EXPECT_EQ(storedOption(QStringLiteral("FADE LENGTH")), QStringLiteral("16s"));

    delete browser;
    // The library is reset after the old browser is gone, so the values checked below must come
    // back from the stored rows.
    library()->SetAutomixRepeat(false);
    library()->SetFadeDuration(9);
    browser = makeBrowser();
    // Menu order is kept: "&Artist", then "&All Songs"; "&Title" stays off.
    EXPECT_EQ(checkedIn(browser->searchOptionsMenu()),
              (QStringList{QStringLiteral("&Artist"), QStringLiteral("&All Songs")}));
    EXPECT_EQ(checkedIn(menuHolding(browser, QStringLiteral("Repeat"))), QStringList{QStringLiteral("Repeat")});
    EXPECT_TRUE(library()->automix().repeat());
    EXPECT_EQ(checkedIn(menuHolding(browser, QStringLiteral("16s"))), QStringList{QStringLiteral("16s")});
    // The stored "16s" reaches the library as the number 16.
    EXPECT_EQ(library()->automix().fadeDuration(), 16);
}

// "&All Songs" follows the global-search flag when the browser is built and
// whenever its menu opens.
TEST_F(BrowserMenusTest, AllSongsFollowsTheGlobalSearchFlag)
{
    // For each stored flag, builds a browser and then flips the flag behind its back.
    auto* settings = dj::settings_manager::instance();
    for (const char* stored : {"1", "0"}) {
        SCOPED_TRACE(stored);
        // Written before the browser is made, since the check is read at construction.
        settings->set_property(dj::SETTINGS_browser, QStringLiteral("global-search"), QLatin1String(stored));
        browser_view* browser = makeBrowser();
        QAction* allSongs = browser->searchOptionsMenu()->actions().last();
        const bool global = qstrcmp(stored, "1") == 0;
        EXPECT_EQ(allSongs->isChecked(), global);

        // Changed elsewhere (the settings window): the menu shows it when
        // it opens.
        dj::global_settings.browser.update([global](dj::cfg_browser& b) { b.global_search = !global; });
        // Runs when the menu opens: the check must already show the flipped flag. The menu is then
        // closed without choosing anything.
        answerNextModal([allSongs, global](QWidget* shown) {
            EXPECT_EQ(allSongs->isChecked(), !global);
            shown->close();
        });
        browser->MenuSearchOptions();
        // Each pass deletes its browser, so the next one starts from construction.
        delete browser;
    }
}

}  // namespace
}  // namespace browser_test
