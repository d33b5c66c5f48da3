// The source tree's expansions: the branch-arrow zone, the queue of
// expansions waiting for a listing, the folder checks in the pool and what
// happens to both when the model drops their nodes.
#include "explorer_tree_view_fixture.h"

#include "library/db/playlist_database.h"

#include <QtCore/QFileSystemWatcher>

namespace explorer_tree_test {
namespace {

TEST_F(ExplorerTreeViewTest, ABranchZonePressQueuesTheExpansionUntilTheListingArrives)
{
    const QString crates = home + QStringLiteral("/Crates");
    // Holding back the Crates listing keeps the node populating, so an expansion asked for now has
    // to wait in the queue.
    heldPaths = {crates};
    makeTree();
    const QPersistentModelIndex node = homeChild(openHome(), QStringLiteral("Crates"));
    ASSERT_TRUE(node.isValid());
    ASSERT_TRUE(nodeAt(node)->populating);
    const int edge = tree->visualRect(node).left();
    // With the edge more than one indentation from the viewport's left side, a press at edge minus
    // indentation still lands inside the viewport.
    ASSERT_GT(edge, tree->indentation());

    // Both bounds of the zone are outside it.
    for (int dx : {-tree->indentation(), 0}) {
        // A press exactly one indentation left of the edge, or exactly on the edge, queues nothing
        // and leaves the label plain.
        pressAt(node, dx);
        EXPECT_EQ(tree->queuedExpansions(), 0) << dx;
        EXPECT_FALSE(nodeAt(node)->expandPending) << dx;
        EXPECT_EQ(node.data().toString(), QStringLiteral("Crates")) << dx;
    }

    // Ten pixels left of the edge lies between the two bounds, so the press queues the expansion,
    // and the label shows "(Loading)" while the listing is held.
    pressAt(node, -10);
    EXPECT_EQ(tree->queuedExpansions(), 1);
    EXPECT_EQ(node.data().toString(), QStringLiteral("Crates(Loading)"));
    EXPECT_TRUE(debugLineSeen(QStringLiteral("Added item to expand queue")));
    EXPECT_FALSE(tree->isExpanded(node));

    // Delivering the held listing lets the queued expansion open the node, which empties the queue
    // and drops "(Loading)" from the label.
    release();
    ASSERT_TRUE(waitUntil([&] { return tree->isExpanded(node); }));
    EXPECT_EQ(tree->queuedExpansions(), 0);
    EXPECT_EQ(node.data().toString(), QStringLiteral("Crates"));
    EXPECT_TRUE(childNamed(node, QStringLiteral("Techno")).isValid());
    // An open folder is followed by the library's folder watcher.
    QFileSystemWatcher* watcher = library()->folderWatcher();
    EXPECT_TRUE(watcher->directories().contains(crates));
    // Collapsing the folder also stops the watcher following it.
    tree->collapse(node);
    EXPECT_FALSE(watcher->directories().contains(crates));
}

// A folder listed with an old time: a request finds it changed once a file
// was added, and unchanged otherwise.
TEST_F(ExplorerTreeViewTest, AnExpansionRequestListsAChangedFolderAgain)
{
    const struct {
        const char* name;
        bool addFile;
    } cases[] = {{"unchanged", false}, {"a file added", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sets = home + QStringLiteral("/Sets");
        // An old modification time means that adding a file moves the folder's time away from the
        // one recorded at the first listing.
        ASSERT_TRUE(setModified(sets, 1577880000));  // 2020
        makeTree();
        const QPersistentModelIndex node = homeChild(openHome(), QStringLiteral("Sets"));
        // The first listing of Sets has arrived and recorded the folder's time, so the request
        // below starts from one listing.
        ASSERT_TRUE(waitUntil([&] { return nodeAt(node)->childrenReady && listings.value(sets) == 1; }));
        ASSERT_EQ(nodeAt(node)->lastModified, QFileInfo(sets).lastModified());

        if (c.addFile)
            writeFileBytes(sets + QStringLiteral("/new.mp3"), "ID3");
        // On an already listed node, the request starts a folder check of its path in the pool
        // instead of a new listing.
        tree->addIndexToBeExpanded(node);
        EXPECT_EQ(tree->pendingCheckPaths(), QStringList{sets});
        ASSERT_TRUE(waitUntil([&] { return tree->pendingCheckPaths().isEmpty(); }));
        if (c.addFile) {
            // Changed case: the check leads to a second listing, which records the folder's new
            // time.
            ASSERT_TRUE(waitUntil([&] { return listings.value(sets) == 2 && nodeAt(node)->childrenReady; }));
            EXPECT_EQ(nodeAt(node)->lastModified, QFileInfo(sets).lastModified());
        } else {
            // Unchanged case: no new listing is asked for, so the node stays ready and is not
            // populating.
            EXPECT_TRUE(nodeAt(node)->childrenReady);
            EXPECT_FALSE(nodeAt(node)->populating);
        }
        // Tree, listing counts and the added file are all reset, so the next case again starts
        // from one listing.
        deleteTree();
        listings.clear();
        QFile::remove(sets + QStringLiteral("/new.mp3"));
    }
}

TEST_F(ExplorerTreeViewTest, OnlyTheLatestCheckIsApplied)
{
    const QString crates = home + QStringLiteral("/Crates");
    const QString sets = home + QStringLiteral("/Sets");
    for (const QString& folder : {crates, sets})
        ASSERT_TRUE(setModified(folder, 1577880000));
    makeTree();
    const QModelIndex homeNode = openHome();
    const QPersistentModelIndex first = homeChild(homeNode, QStringLiteral("Crates"));
    const QPersistentModelIndex second = homeChild(homeNode, QStringLiteral("Sets"));
    ASSERT_TRUE(waitUntil([&] { return nodeAt(first)->childrenReady && nodeAt(second)->childrenReady; }));
    // Crates's listing count before the files are added, to show later that its check led to no
    // new listing.
    const int firstListings = listings.value(crates);
    for (const QString& folder : {crates, sets})
        writeFileBytes(folder + QStringLiteral("/new.mp3"), "ID3");

    holdChecksOf(crates);
    tree->addIndexToBeExpanded(first);
    // Blocks until the Crates check waits inside the hook, so the Sets request below is made while
    // that check is still running.
    ASSERT_TRUE(checkEntered(crates));
    tree->addIndexToBeExpanded(second);
    // The newer request replaces the pending Crates check, so only the Sets path is pending.
    EXPECT_EQ(tree->pendingCheckPaths(), QStringList{sets});
    ASSERT_TRUE(waitUntil([&] { return listings.value(sets) == 2 && nodeAt(second)->childrenReady; }));

    releaseChecks();
    // Waiting for the pool and then handling events delivers the late Crates result to the tree.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(nodeAt(first)->childrenReady);
    EXPECT_FALSE(nodeAt(first)->populating);
    // Crates gained a file, yet the count is unchanged: the result of the superseded check was not
    // applied.
    EXPECT_EQ(listings.value(crates), firstListings);
    EXPECT_TRUE(tree->pendingCheckPaths().isEmpty());
}

// A favourite folder "Crates" open, its sub-folder "House" asked to expand
// while its listing and its check are both held; then the favourite goes
// (removed, or all favourites cleared from the tree: its nodes are deleted)
// or the model resets. The late listing and check result reach nothing, and
// nothing opens.
TEST_F(ExplorerTreeViewTest, RemovalOrResetWhileAnExpansionWaitsTouchesNothing)
{
    const QString crates = home + QStringLiteral("/Crates");
    const QString house = crates + QStringLiteral("/House");
    // A playlist file gives the Playlists row a child, which the reset case deletes.
    writeFileBytes(playlistFolder() + QStringLiteral("/Warm up.m3u"), "#EXTM3U\n");
    enum class Change { removal, clearing, reset };
    for (Change change : {Change::removal, Change::clearing, Change::reset}) {
        // Both removal and clearing take the favourite's nodes away; only the reset leaves Crates
        // in the tree.
        const bool removal = change != Change::reset;
        SCOPED_TRACE(change == Change::removal ? "removal" : removal ? "clearing" : "reset");
        // The returned id removes the favourite again at the end of each pass.
        const QString id = library()->AddFavoriteFolder(crates, QStringLiteral("My crates"));
        heldPaths = {house};
        makeTree();
        const QPersistentModelIndex favourite = rootRow(QStringLiteral("Crates"));
        ASSERT_EQ(favourite.data(BrowserModel::CategoryRole).toInt(), dj::dbase::CATEGORY_favourite_folder);
        tree->expand(favourite);
        ASSERT_TRUE(waitUntil([&] {
            const QModelIndex child = childNamed(favourite, QStringLiteral("House"));
            return child.isValid() && nodeAt(child)->populating;
        }));
        const QPersistentModelIndex child = childNamed(favourite, QStringLiteral("House"));

        holdChecksOf(house);
        // The press queues House's expansion behind its held listing and also starts a check of
        // House, which the hook holds.
        pressAt(child, -10);
        ASSERT_EQ(tree->queuedExpansions(), 1);
        ASSERT_TRUE(checkEntered(house));
        ASSERT_EQ(tree->pendingCheckPaths(), QStringList{house});

        if (change == Change::removal) {
            model()->RemoveFavoriteFolder(favourite);
            EXPECT_FALSE(child.isValid());
        } else if (change == Change::clearing) {
            model()->ClearFavoriteFolders();  // no layout change follows
            EXPECT_FALSE(child.isValid());
        } else {
            const QModelIndex playlists = rootRow(QStringLiteral("Playlists"));
            // Deleting the playlist file is the model reset in this case.
            model()->DeletePlaylistFile(playlists, model()->index(0, 0, playlists));
        }
        // Whichever change was made, the waiting expansion and the pending check are dropped at
        // once, not when their results come.
        EXPECT_EQ(tree->queuedExpansions(), 0);
        EXPECT_TRUE(tree->pendingCheckPaths().isEmpty());

        release();
        releaseChecks();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // A second round also handles events posted while the first round delivered the late
        // results.
        QCoreApplication::processEvents();
        const QModelIndex left = rootRow(QStringLiteral("Crates"));
        // The favourite row is still there only after the reset.
        EXPECT_EQ(left.isValid(), !removal);
        if (left.isValid()) {
            const QModelIndex houseLeft = childNamed(left, QStringLiteral("House"));
            ASSERT_TRUE(houseLeft.isValid());
            // After the reset, House was neither opened nor left showing "(Loading)" by the late
            // results.
            EXPECT_FALSE(tree->isExpanded(houseLeft));
            EXPECT_EQ(houseLeft.data().toString(), QStringLiteral("House"));
        }
        deleteTree();
        library()->RemoveFavoriteFolder(crates, id);
    }
}

}  // namespace
}  // namespace explorer_tree_test
