// The browser's party menu: the refusal of an empty party, the party dialog
// run in its two modes through the installed runner, the entries disabled
// without one, and emptying "Party.m3u", also while a search is shown.
#include "browser_engine_actions_fixture.h"

#include "app/base/folders.h"
#include "library/models/browser_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/track_list_view.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

namespace browser_test {
namespace {

using dj::view::browser_view;

// Compared exactly with the refusal box's sheet, so any change to it fails the test.
const QString kRefusalLook = QStringLiteral(
    "QDialog{ font-weight=bold;border-width: 4px; background:#000000;}QLabel{font-weight: bold;color:#E6E6E6}"
    "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}QPushButton "
    "{border-image:url(:/closeDialog/res/btn_normal.png);}QPushButton:normal "
    "{border-image:url(:/closeDialog/res/btn_normal.png);}QPushButton:disabled "
    "{border-image:url(:/closeDialog/res/btn_disabled.png);}QPushButton:hover "
    "{border-image:url(:/closeDialog/res/btn_hover.png);}QPushButton:pressed "
    "{border-image:url(:/closeDialog/res/btn_pressed.png);}QPushButton::menu-indicator{background: "
    "transparent;}QPushButton { width: 120; height:23;}");

// Replaces the real party dialog with a recorder and adds helpers to select the party node, write
// the party playlist and read it back.
class BrowserPartyTest : public BrowserEngineActionsTest {
protected:
    // One recorded call of the dialog runner: the mode asked for and the widget passed as parent.
    struct Run {
        bool showParty;
        QWidget* parent;
    };

    // The lambda captures this and appends to runs, so the fixture must outlive every browser that
    // can reach the runner.
    void installRunner()
    {
        dj::view::setPartyDialogRunner([this](bool showParty, QWidget* parent) { runs.push_back({showParty, parent}); });
    }
    // The party entry, which must exist.
    QAction* partyEntry(browser_view* browser, const char* text)
    {
        // A missing entry is recorded as a failure but still returned as null, so the caller
        // decides whether to stop.
        QAction* found = entry(browser, QLatin1String(text));
        EXPECT_NE(found, nullptr) << text;
        return found;
    }
    // "My Party" becomes the tree's current node.
    static void selectParty(browser_view* browser)
    {
        // Only top-level rows are scanned. The party node is found by its category role, not by
        // its text.
        QAbstractItemModel* model = browser->tree()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex node = model->index(row, 0);
            if (node.data(dj::dbase::BrowserModel::CategoryRole).toInt() == dj::dbase::CATEGORY_my_party) {
                browser->tree()->setCurrentIndex(node);
                return;
            }
        }
        // Reached only when no top-level row has the party category.
        ADD_FAILURE() << "no My Party node";
    }
    // Writes the party playlist with these tracks and shows it in the table.
    static void fillParty(const TrackList& tracks)
    {
        // Truncate replaces any earlier party. The file is an "#EXTM3U" header followed by one
        // track path per line.
        QFile file(dj::get_party_playlist_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#EXTM3U\n");
        for (const TrackPtr& track : tracks)
            file.write(path(track).toUtf8() + '\n');
        file.close();
        // The written file is then loaded into track list 0, which the assertion and the other
        // tests read back.
        library()->FillPlaylistTracks(dj::get_party_playlist_path(), 0);
        ASSERT_EQ(library()->trackList(0).size(), tracks.size());
    }
    static QByteArray partyFile()
    {
        QFile file(dj::get_party_playlist_path());
        // An unopenable file yields a marker text instead of an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // Filled by the installed runner in call order and checked by the tests.
    std::vector<Run> runs;
};

// An upload of an empty party must show the browser's own critical box with Ok only, and must
// never reach the runner.
TEST_F(BrowserPartyTest, AnEmptyPartyIsRefusedInTheBrowsersOwnBox)
{
    installRunner();
    browser_view* browser = makeBrowser();
    selectParty(browser);
    bool boxSeen = false;
    // ASSERT inside the lambda returns only from the lambda. boxSeen is what shows that the box
    // appeared at all.
    orvane::test::views::answerNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        boxSeen = true;
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Could not upload your party"));
        EXPECT_EQ(box->text(), QStringLiteral("You must add some tracks to your party before you can upload it"));
        EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(box->parentWidget(), browser);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::Dialog));
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        EXPECT_EQ(box->styleSheet(), kRefusalLook);
        // Clicking Ok closes the box so that trigger() below can return.
        box->button(QMessageBox::Ok)->click();
    });
    partyEntry(browser, "&Create a party")->trigger();
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(runs.empty());
}

// "&Get party info" runs the dialog with showParty true even for an empty party. "&Create a party"
// runs it with false once a track is in.
TEST_F(BrowserPartyTest, TheRunnerGetsTheModeOfEachEntry)
{
    installRunner();
    browser_view* browser = makeBrowser();
    selectParty(browser);
    // "&Get party info" shows the party online even when the local one is empty.
    partyEntry(browser, "&Get party info")->trigger();
    fillParty({fileTrack(QStringLiteral("Guest"))});
    partyEntry(browser, "&Create a party")->trigger();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].showParty);
    EXPECT_FALSE(runs[1].showParty);
    for (const Run& run : runs)
        EXPECT_EQ(run.parent, browser);
}

// Without a runner, the two dialog entries are disabled while "&Empty party" stays enabled. A
// runner installed later takes effect at the next opening.
TEST_F(BrowserPartyTest, TheDialogEntriesFollowTheRunner)
{
    browser_view* browser = makeBrowser();
    QAction* create = partyEntry(browser, "&Create a party");
    QAction* info = partyEntry(browser, "&Get party info");
    ASSERT_TRUE(create && info);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_FALSE(info->isEnabled());
    EXPECT_TRUE(partyEntry(browser, "&Empty party")->isEnabled());

    // A runner installed later counts from the next opening of the menu.
    installRunner();
    // The menu is found from the entry through associatedObjects(), taking the first QMenu among
    // them.
    QMenu* menu = nullptr;
    for (QObject* shown : create->associatedObjects())
        menu = menu ? menu : qobject_cast<QMenu*>(shown);
    ASSERT_NE(menu, nullptr);
    // popup() does not block, so the entries are read while the menu is open and then closed by
    // hand.
    menu->popup(QPoint(10, 10));
    EXPECT_TRUE(create->isEnabled());
    EXPECT_TRUE(info->isEnabled());
    menu->close();
}

TEST_F(BrowserPartyTest, EmptyPartyEmptiesThePlaylistFileAlsoWhileSearching)
{
    // Each pass uses a new runner and browser. The second pass empties the party while a search
    // has narrowed the table.
    for (bool searching : {false, true}) {
        SCOPED_TRACE(searching ? "searching" : "not searching");
        installRunner();
        browser_view* browser = makeBrowser();
        selectParty(browser);
        const TrackList guests{fileTrack(QStringLiteral("Alpha")), fileTrack(QStringLiteral("Beta")),
                               fileTrack(QStringLiteral("Gamma"))};
        fillParty(guests);
        if (searching) {
            // Waits until the search pause timer stops, so the filtered table holds only "Beta".
            QTest::keyClicks(browser->searchEdit(), QStringLiteral("Beta"));
            ASSERT_TRUE(QTest::qWaitFor([browser] { return !browser->searchPause()->isActive(); }));
            ASSERT_EQ(browser->table()->model()->rowCount(), 1);
        }

        partyEntry(browser, "&Empty party")->trigger();

        // The table, the library's list and the search text are all cleared, and the file keeps no
        // guest path.
        EXPECT_EQ(browser->table()->model()->rowCount(), 0);
        EXPECT_TRUE(library()->trackList(0).isEmpty());
        EXPECT_TRUE(browser->searchEdit()->text().isEmpty());
        const QByteArray written = partyFile();
        for (const TrackPtr& guest : guests)
            EXPECT_FALSE(written.contains(path(guest).toUtf8())) << written.toStdString();
        // The node stays, and a following upload is refused.
        EXPECT_EQ(browser->tree()->GetItemPath(), dj::get_party_playlist_path());
        // The expected refusal box is closed without a choice, and the empty runs show that the
        // runner was not reached.
        orvane::test::views::answerNextModal([](QWidget* modal) { modal->close(); });
        partyEntry(browser, "&Create a party")->trigger();
        EXPECT_TRUE(runs.empty());
        delete browser;
    }
}

}  // namespace
}  // namespace browser_test
