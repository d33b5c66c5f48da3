// The browser's playlist management over a real library, real playlist
// files of the user folder's "Playlist" folder and the real tree: playlists
// made from the table (selected rows, shown rows), the current playlist
// rewritten or left alone, renamed and deleted through the tree's dialogs,
// and the played marks cleared in two browsers of one window. The files are
// read back with the library's own M3U reader; dialogs are answered as a
// user does.
#include "browser_actions_fixture.h"

#include "ui/support/views_bench.h"

#include <QtCore/QSet>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

namespace browser_test {
namespace {

using dj::view::browser_view;
using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// Runs each playlist test with the browser settings saved in SetUp and written back in TearDown,
// so a test that changes them, such as switching global search off, leaves the next test the
// settings it found.
class BrowserPlaylistActions : public BrowserActionsTest {
protected:
    void SetUp() override
    {
        BrowserActionsTest::SetUp();
        savedSettings = dj::global_settings.browser.get();
    }
    void TearDown() override
    {
        dj::global_settings.browser.set(savedSettings);
        BrowserActionsTest::TearDown();
    }
    // Answers the next name dialog with `name` and "Ok".
    static void answerName(const QString& name)
    {
        // The handler is queued before the action that opens the dialog, because a modal dialog
        // blocks until it is answered; if nameEdit is missing, the assertion returns from the
        // lambda without pressing anything.
        answerNextModal([name](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            EXPECT_TRUE(pressButton(dialog, QStringLiteral("Ok")));
        });
    }
    // Clears any earlier selection, then selects whole rows one at a time in the order given, so
    // {2, 0} selects row 2 before row 0; the create test relies on that order reaching the file.
    void selectRows(browser_view* browser, const QList<int>& rows)
    {
        auto* selection = browser->table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(browser->table()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A playlist of these tracks, the current node of the browser's tree,
    // and the tracks in the table.
    QString currentPlaylist(browser_view* browser, const QString& name, const TrackList& tracks)
    {
        // The file is written first, then added to the tree and made the current node; the tracks
        // are shown last, so the table holds exactly this list in this order whatever selecting
        // the node put there.
        const QString path = savePlaylist(name, tracks);
        browser->tree()->AddPlaylist(path, true);
        const QModelIndex node = playlistNode(browser, path);
        EXPECT_TRUE(node.isValid());
        selectNode(browser, node);
        // The tree must report this file as its current item; callers read and compare this same
        // path afterwards.
        EXPECT_EQ(browser->tree()->GetItemPath(), path);
        show(tracks);
        return path;
    }

    dj::cfg_browser savedSettings;
};

TEST_F(BrowserPlaylistActions, CreatePlaylistSavesTheSelectedRowsInSelectionOrderAndSelectsTheNewNode)
{
    const TrackList tracks = knownTracks(4);
    browser_view* browser = makeBrowser();
    show(tracks);
    ASSERT_EQ(browser->table()->model()->rowCount(), 4);
    // Rows 2 then 0 are selected, and the file must list tracks[2] before tracks[0]: selection
    // order, not table order.
    selectRows(browser, {2, 0});

    // Queued before CreatePlaylist opens the name dialog; the file is then expected as Warm.m3u in
    // the playlist folder, and its node must become the tree's current index and item path.
    answerName(QStringLiteral("Warm"));
    browser->CreatePlaylist();
    const QString file = playlistFolder() + QStringLiteral("/Warm.m3u");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(entries(file), (QStringList{path(tracks[2]), path(tracks[0])}));
    const QModelIndex node = playlistNode(browser, file);
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(browser->tree()->currentIndex(), node);
    EXPECT_EQ(browser->tree()->GetItemPath(), file);
}

TEST_F(BrowserPlaylistActions, ARejectedNameMakesNoPlaylist)
{
    const TrackList tracks = knownTracks(2);
    browser_view* browser = makeBrowser();
    show(tracks);
    selectRows(browser, {0, 1});
    // Cancel instead of Ok: no file may appear in the playlist folder and the table keeps both
    // rows.
    answerNextModal([](QWidget* dialog) { EXPECT_TRUE(pressButton(dialog, QStringLiteral("Cancel"))); });
    browser->CreatePlaylist();
    EXPECT_TRUE(QDir(playlistFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(browser->table()->model()->rowCount(), 2);
}

TEST_F(BrowserPlaylistActions, SaveDuringASearchSavesOnlyTheShownRowsInTheirOrder)
{
    // Global search is switched off for this test only; the fixture's TearDown restores the saved
    // value.
    dj::global_settings.browser.update([](dj::cfg_browser& options) { options.global_search = false; });
    // Three of the five titles contain "Warm" (tracks 0, 2 and 4), so the search below should
    // leave exactly those rows shown.
    const TrackList tracks{knownTrack(QStringLiteral("Warm Up")), knownTrack(QStringLiteral("Deep")),
                           knownTrack(QStringLiteral("Warmer")), knownTrack(QStringLiteral("Peak")),
                           knownTrack(QStringLiteral("Warm Down"))};
    browser_view* browser = makeBrowser();
    // The playlist whose tracks the table shows is the tree's current node.
    currentPlaylist(browser, QStringLiteral("Shown"), tracks);
    browser->table()->SearchTrack(QStringLiteral("Warm"), 0x1);
    // The rows in the order the table shows them.
    const QStringList found = paths(browser->table()->GetVisibleIndexes());
    // Compared as sets because the search may show the three rows in any order; the order that
    // matters is kept in found.
    ASSERT_EQ(QSet<QString>(found.begin(), found.end()),
              (QSet<QString>{path(tracks[0]), path(tracks[2]), path(tracks[4])}));
    // Hiding table row 1 removes the second shown row, found[1], so the save must write only
    // found[0] and found[2], in that order.
    browser->table()->setRowHidden(1, true);

    answerName(QStringLiteral("Search"));
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("&Save...")));
    const QString file = playlistFolder() + QStringLiteral("/Search.m3u");
    EXPECT_EQ(entries(file), (QStringList{found[0], found[2]}));
    EXPECT_TRUE(playlistNode(browser, file).isValid());
}

TEST_F(BrowserPlaylistActions, RemoveDuplicatesAndClearRewriteTheCurrentPlaylistWhileShuffleLeavesIt)
{
    const TrackList known = knownTracks(4);
    // Six entries with tracks 0 and 1 each listed twice; removing duplicates keeps the first
    // occurrences, giving tracks 0, 1, 2, 3 in first-seen order.
    const TrackList listed{known[0], known[1], known[0], known[2], known[3], known[1]};
    struct Case {
        const char* entry;
        QStringList written;  // empty: the file stays as it was
        bool rewritten;
    };
    // For Clear, written is empty but rewritten is true, so the file is checked to hold no
    // entries; for Shuffle, rewritten is false and the raw bytes are compared instead, since
    // Shuffle must leave the file untouched.
    const Case cases[] = {
        {"&Remove duplicates", {path(known[0]), path(known[1]), path(known[2]), path(known[3])}, true},
        {"&Clear", {}, true},
        {"&Shuffle", {}, false},
    };
    browser_view* browser = makeBrowser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each case writes Set.m3u afresh from listed and removes it at the end, so no case sees
        // the previous case's changes.
        const QString file = currentPlaylist(browser, QStringLiteral("Set"), listed);
        ASSERT_EQ(entries(file), paths(listed));
        // Raw bytes, so the unchanged case proves the file was not written at all, not merely that
        // it lists the same paths.
        const QByteArray before = library_db_test::readFileBytes(file);

        ASSERT_TRUE(chooseFromButtonMenu(browser, QString::fromLatin1(c.entry)));
        if (c.rewritten) {
            EXPECT_EQ(entries(file), c.written);
        } else {
            EXPECT_EQ(library_db_test::readFileBytes(file), before);
        }
        // The node must survive every command, including Clear.
        EXPECT_TRUE(playlistNode(browser, file).isValid());
        QFile::remove(file);
    }
}

TEST_F(BrowserPlaylistActions, RenameAndDeleteGoThroughTheTreesDialogs)
{
    browser_view* browser = makeBrowser();
    const TrackList tracks = knownTracks(2);
    const QString file = currentPlaylist(browser, QStringLiteral("Set"), tracks);

    // The rename dialog is answered as answerName does: its nameEdit gets "Late", then Ok.
    answerNextModal([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Late"));
        EXPECT_TRUE(pressButton(dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("&Rename")));
    const QString renamed = playlistFolder() + QStringLiteral("/Late.m3u");
    // Renaming moves the file: the old path must be gone and Late.m3u must hold the same entries
    // as before.
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_TRUE(QFileInfo::exists(renamed));
    EXPECT_EQ(entries(renamed), paths(tracks));
    const QModelIndex node = playlistNode(browser, renamed);
    ASSERT_TRUE(node.isValid());

    // The renamed node is made current before the Delete entry is chosen; the confirmation box is
    // answered with its Delete button, after which both the file and the node are gone.
    selectNode(browser, node);
    answerNextModal([](QWidget* box) { EXPECT_TRUE(pressButton(box, QStringLiteral("Delete"))); });
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("&Delete")));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_FALSE(playlistNode(browser, renamed).isValid());
}

TEST_F(BrowserPlaylistActions, ClearPlayedTracksClearsTheMarksAndEveryBrowserRepaints)
{
    const TrackList tracks = knownTracks(3);
    browser_view* first = makeBrowser();
    // A second browser under id "2" shares the window, so both tables must repaint after only the
    // first clears the marks.
    browser_view* second = makeBrowser(QStringLiteral("2"));
    show(tracks);
    // Every track is marked played through the library, and the assertion checks that precondition
    // before the clear.
    for (const TrackPtr& track : tracks)
        library()->UpdatePlayedTrack(path(track));
    ASSERT_TRUE(std::all_of(tracks.begin(), tracks.end(), [](const TrackPtr& t) { return t->playedSinceStart(); }));
    // The spies start before the clear so every layoutChanged it causes is counted; received is
    // emptied so only the clear's action is inspected.
    QSignalSpy firstRepaints(first->table()->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy secondRepaints(second->table()->model(), &QAbstractItemModel::layoutChanged);
    window->received.clear();

    first->ClearPlayedTracks();
    EXPECT_TRUE(std::none_of(tracks.begin(), tracks.end(), [](const TrackPtr& t) { return t->playedSinceStart(); }));
    // Exactly one update_all_tracks_tables must go out, on channel 0, with an automatic value of 0
    // and no text.
    const auto sent = received(dj::ACTION_update_all_tracks_tables);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().channel, 0);
    EXPECT_EQ(sent.front().value.kind, dj::VALUE_auto);
    EXPECT_EQ(sent.front().value.value, 0.0);
    EXPECT_TRUE(sent.front().value.text.isEmpty());
    // Its own table at once; both again when the window passes the action
    // back to every view.
    EXPECT_GE(firstRepaints.size(), 1);
    // Waits up to 30000 ms for the action to come back through the window; the two counts are
    // printed on failure.
    EXPECT_TRUE(waitUntil([&] { return firstRepaints.size() >= 2 && secondRepaints.size() >= 1; }, 30000))
        << firstRepaints.size() << " " << secondRepaints.size();
}

TEST_F(BrowserPlaylistActions, ANewPlaylistIsBroadcastWithTheBrowsersIdentity)
{
    browser_view* browser = makeBrowser();
    window->received.clear();
    // The tree model's signal is emitted by hand with a path that need not exist; the browser must
    // forward it as one browser_additem whose text is its instance id and whose extra is that
    // path.
    emit browser->tree()->browserModel()->updateBrowserPlaylist(QStringLiteral("/lists/New.m3u"));
    const auto sent = received(dj::ACTION_browser_additem);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().channel, 0);
    EXPECT_TRUE(sent.front().value.temporary);
    EXPECT_EQ(sent.front().value.text, browser->instanceId());
    EXPECT_EQ(sent.front().value.extra.toString(), QStringLiteral("/lists/New.m3u"));
}

TEST_F(BrowserPlaylistActions, TheTemporaryPlaylistHandlersDoNothingWithoutItsView)
{
    const TrackList tracks = knownTracks(2);
    browser_view* browser = makeBrowser();
    show(tracks);
    library()->UpdatePlayedTrack(path(tracks[0]));
    window->received.clear();
    // Neither handler has a temporary playlist view to work on: the table keeps both rows, track 0
    // keeps its played mark, and nothing is sent to the window.
    browser->AutoremovePlaylistItem();
    browser->removePlaylistItem();
    EXPECT_EQ(browser->table()->model()->rowCount(), 2);
    EXPECT_TRUE(tracks[0]->playedSinceStart());
    EXPECT_TRUE(window->received.empty());
}

}  // namespace
}  // namespace browser_test
