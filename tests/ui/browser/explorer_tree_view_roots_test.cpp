// The source tree's root rows, keys, right presses, artist and genre nodes
// of an empty library, and volumes coming and going.
#include "explorer_tree_view_fixture.h"

#include "library/db/drive_type.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"
#include "library/db/volume_watcher.h"
#include "library/models/types/volume_roots.h"

#include "app/base/app_settings.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

namespace explorer_tree_test {
namespace {

// Turns on the six switchable roots and leaves every other field of the settings at its default,
// so a test can switch off exactly one root starting from all shown.
dj::cfg_browser allRootsShown()
{
    dj::cfg_browser settings;
    settings.show_explorer = settings.show_sound_lib = settings.show_playlists = true;
    settings.show_recordings = settings.show_itunes = settings.show_history = true;
    return settings;
}

// The tests write the process-wide browser settings, so SetUp copies them after the base SetUp and
// TearDown writes the copy back before the base TearDown runs.
class ExplorerTreeRoots : public ExplorerTreeViewTest {
protected:
    void SetUp() override
    {
        ExplorerTreeViewTest::SetUp();
        saved = dj::global_settings.browser.get();
    }
    void TearDown() override
    {
        dj::global_settings.browser.set(saved);
        ExplorerTreeViewTest::TearDown();
    }
    dj::cfg_browser saved;
};

TEST_F(ExplorerTreeRoots, SwitchedOffRootsAreHiddenAndSkippedWhenBrowsing)
{
    const QString sets = home + QStringLiteral("/Sets");
    const QString id = library()->AddFavoriteFolder(sets, QStringLiteral("My sets"));
    makeTree();
    // Eight root rows are six switchable roots plus "My Party" at row 0 and the favourite folder
    // at row 7, as the all-off check further down shows.
    ASSERT_EQ(model()->rowCount(), 8);
    EXPECT_EQ(tree->rootVisibility().size(), 8);

    dj::cfg_browser settings = allRootsShown();
    // With only iTunes off, row 5 is the one hidden row, so browsing must step over it in both
    // directions.
    settings.show_itunes = false;
    dj::global_settings.browser.set(settings);
    tree->UpdateSettings();
    EXPECT_TRUE(tree->isRowHidden(5, QModelIndex()));
    EXPECT_FALSE(tree->rootVisibility().value(5));
    // Each step is a start row, a direction and the expected next visible row, with -1 for none.
    // From 4 downward row 5 is hidden, so the answer is 6; from 6 upward it is 4; nothing lies
    // above 0 or below 7.
    const struct {
        int row;
        bool up;
        int next;
    } steps[] = {{4, false, 6}, {6, true, 4}, {0, true, -1}, {6, false, 7}, {7, false, -1}};
    for (const auto& step : steps)
        EXPECT_EQ(tree->GetNextVisibleIndex(step.row, step.up), step.next) << step.row << " up " << step.up;
    // The favourite's row shows the display name it was added with, not the folder's own name.
    EXPECT_EQ(tree->GetIndexForRow(7).data().toString(), QStringLiteral("My sets"));

    // All six off: "My Party" and the favourite stay.
    dj::global_settings.browser.set(dj::cfg_browser{});
    tree->UpdateSettings();
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(tree->isRowHidden(row, QModelIndex()), row != 0 && row != 7) << row;
    // Going down from row 0 skips hidden rows 1 to 6 and lands on the favourite at 7.
    EXPECT_EQ(tree->GetNextVisibleIndex(0, false), 7);

    // A removed favourite keeps its entry, but its row is gone: browsing
    // never lands on a row the model does not have.
    model()->RemoveFavoriteFolder(model()->index(7, 0));
    // The model now has seven rows, while the visibility list still has its eighth entry, and that
    // entry still says visible.
    ASSERT_EQ(model()->rowCount(), 7);
    EXPECT_TRUE(tree->rootVisibility().value(7));
    // Row 7 counts as visible but no longer exists in the model, so going down from 0 finds
    // nothing. Going up from 8 passes over it and over hidden rows 1 to 6, and ends at 0.
    EXPECT_EQ(tree->GetNextVisibleIndex(0, false), -1);
    EXPECT_EQ(tree->GetNextVisibleIndex(8, true), 0);
    EXPECT_FALSE(tree->GetIndexForRow(7).isValid());
    // Undoes the favourite added at the start, in the library as well as in the model.
    library()->RemoveFavoriteFolder(sets, id);
}

TEST_F(ExplorerTreeRoots, DeleteOnAFolderAndRightPressesChangeNothing)
{
    makeTree();
    const QPersistentModelIndex crates = homeChild(openHome(), QStringLiteral("Crates"));
    tree->selectionModel()->setCurrentIndex(crates, QItemSelectionModel::ClearAndSelect);
    // The row count of the folder's parent is taken before the key press, so any entry the key
    // removed would show up as a change.
    const int rows = model()->rowCount(crates.parent());

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // A fresh key event starts out accepted, so it is ignored first; after sending, an accepted
    // event can only mean the tree took the key.
    del.ignore();
    QApplication::sendEvent(tree.get(), &del);
    EXPECT_TRUE(del.isAccepted()) << "the key is swallowed";
    EXPECT_EQ(tree->currentIndex(), QModelIndex(crates));
    EXPECT_EQ(model()->rowCount(crates.parent()), rows);

    // A right press on another node stores it, on empty space an invalid
    // index; the selection stays.
    const QModelIndex myParty = rootRow(QStringLiteral("My Party"));
    pressAt(myParty, 10, Qt::RightButton);
    EXPECT_EQ(tree->rightClickIndex(), myParty);
    EXPECT_EQ(tree->currentIndex(), QModelIndex(crates));
    // A point two pixels above the viewport's bottom edge; the assertion that follows makes sure
    // no row lies there, so the press lands on empty space.
    const QPoint below(10, tree->viewport()->height() - 2);
    ASSERT_FALSE(tree->indexAt(below).isValid());
    QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, below);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, below);
    EXPECT_FALSE(tree->rightClickIndex().isValid());
    EXPECT_EQ(tree->currentIndex(), QModelIndex(crates));
    // The right presses move neither the current index nor the selection, which is still just the
    // folder.
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{crates});
}

TEST_F(ExplorerTreeRoots, TheListTimerKeepsArtistsUnlistedUntilTheLibraryHasArtistsAndGenres)
{
    makeTree();
    QTimer* timer = tree->listTimer();
    // The list timer repeats once a second until the library can fill the nodes.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isSingleShot());
    const QModelIndex sound = rootRow(QStringLiteral("Sound Libraries"));
    const QPersistentModelIndex artists = model()->index(0, 0, sound);
    const QPersistentModelIndex genres = model()->index(1, 0, sound);
    // Asking for the row counts makes both nodes fill their children, so the reset below has
    // something to undo.
    model()->rowCount(artists);
    model()->rowCount(genres);
    ASSERT_TRUE(nodeAt(artists)->childrenReady);

    // The two static flags request a rebuild; updateGenresArtists clears them, marks both nodes as
    // not filled and starts the timer.
    BrowserTreeItem::repopulate_artists = true;
    BrowserTreeItem::repopulate_genres = true;
    tree->updateGenresArtists();
    EXPECT_FALSE(nodeAt(artists)->childrenReady);
    EXPECT_FALSE(nodeAt(genres)->childrenReady);
    EXPECT_FALSE(BrowserTreeItem::repopulate_artists);
    EXPECT_FALSE(BrowserTreeItem::repopulate_genres);
    EXPECT_TRUE(timer->isActive());

    // An artist alone is not enough.
    browser_tree_test::addLibraryTrack(QStringLiteral("/music/a.mp3"), QStringLiteral("Blues Man"));
    tree->updateGenresArtists();
    EXPECT_TRUE(timer->isActive());
    // The second track gives the library a genre as well, so the next timer tick can stop the
    // timer.
    browser_tree_test::addLibraryTrack(QStringLiteral("/music/b.mp3"), QStringLiteral("Blues Man"),
                                       QStringLiteral("Blues"));
    // The interval is cut to 1 ms so the test does not wait a full second for the tick.
    timer->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return !timer->isActive(); }));
    tree->expand(sound);
    tree->expand(artists);
    ASSERT_TRUE(waitUntil([&] { return childNamed(artists, QStringLiteral("Blues Man")).isValid(); }));
    // Any tick that is still pending gets to run before the check, so the timer cannot slip back
    // on unnoticed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer->isActive());

    // A library that learnt a new artist rebuilds the node at its next
    // expansion request.
    tree->collapse(artists);
    BrowserTreeItem::repopulate_artists = true;
    // Asking to expand a node while the artist flag is set uses up the flag and empties the node,
    // so it is filled again from the library.
    tree->addIndexToBeExpanded(artists);
    EXPECT_FALSE(BrowserTreeItem::repopulate_artists);
    EXPECT_FALSE(nodeAt(artists)->childrenReady);
}

const char kStick[] = "/stick";

// A function-local static, so the capture-free lambdas below can read the stick path that is set
// at run time.
QString& stickFolder()
{
    static QString folder;
    return folder;
}

// A mounted volume: the library opens its database, Explorer lists it; gone
// again once unmounted.
TEST_F(ExplorerTreeRoots, AVolumeChangeUpdatesTheLibraryAndListsExplorerAgain)
{
    stickFolder() = home + QLatin1String(kStick);
    QDir().mkpath(stickFolder() + QStringLiteral("/Music"));
    // Each setter returns the hook it replaces; both are put back at the end. No volume is listed
    // when the tree is built, so the stick starts out unmounted.
    const dj::dbase::VolumeLister lister = dj::dbase::setVolumeLister([] { return QStringList(); });
    // Only paths under the stick folder count as removable.
    const dj::dbase::RemovableProbe probe =
        dj::dbase::setRemovableProbe([](const QString& path) { return path.startsWith(stickFolder()); });
    makeTree();
    const QModelIndex explorer = rootRow(QStringLiteral("Explorer"));
    tree->expand(explorer);
    const QString homeName = QDir(home).dirName();
    // Explorer has finished its first listing once the home folder shows up under it.
    ASSERT_TRUE(waitUntil([&] { return childNamed(explorer, homeName).isValid(); }));
    // Databases are keyed by the volume root with a trailing slash.
    const QString root = stickFolder() + QLatin1Char('/');
    EXPECT_FALSE(library()->databases().contains(root));

    // The first pass mounts the stick and the second unmounts it. Each pass swaps the lister and
    // the fake volume list before poking the watcher.
    for (bool mounted : {true, false}) {
        SCOPED_TRACE(mounted ? "mounted" : "unmounted");
        if (mounted) {
            dj::dbase::setVolumeLister([] { return QStringList{stickFolder()}; });
            browser_tree_test::fakeVolumes() = {stickFolder()};
        } else {
            dj::dbase::setVolumeLister([] { return QStringList(); });
            browser_tree_test::fakeVolumes().clear();
        }
        QSignalSpy changes(tree->volumeWatcher(), &dj::dbase::VolumeWatcher::volumesChanged);
        // Reports a change to the mount table file, as the watcher would on its own, so it
        // re-reads the volumes.
        tree->volumeWatcher()->noteChange(QStringLiteral("/proc/self/mountinfo"));
        ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
        // A mounted stick gets a database in the library; unmounting drops it again.
        EXPECT_EQ(library()->databases().contains(root), mounted);
        ASSERT_TRUE(waitUntil([&] { return childNamed(explorer, QStringLiteral("stick")).isValid() == mounted; }));
        // Home stays listed through both changes, so the listing is rebuilt rather than emptied.
        EXPECT_TRUE(childNamed(explorer, homeName).isValid());
    }
    // The tree is deleted first; then the lister, probe and volume roots are put back, and the
    // stick folder is removed.
    deleteTree();
    dj::dbase::setVolumeLister(lister);
    dj::dbase::setRemovableProbe(probe);
    dj::dbase::clearVolumeRoots();
    QDir(stickFolder()).removeRecursively();
}

}  // namespace
}  // namespace explorer_tree_test
