// The browser tree's nodes over the real library in the test's HOME: what
// each kind of node fills in, the folder listings arriving from the
// library's folder lister, rebuilds, expansion requests and destruction.
#include "browser_tree_test_support.h"

#include "app/base/folders.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

namespace browser_tree_test {

using namespace dj::dbase;

namespace {

// Sets the folder's access and modification times to the given second with zero nanoseconds; a
// node compares a listing's lastModified with the folder's, so moving this time is how the tests
// mark a folder as changed or unchanged.
void touchFolder(const QString& path, qint64 secondsSinceEpoch)
{
    const struct timespec times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    // Flags 0 follows links. A failed ASSERT in this void helper returns only from the helper, so
    // the calling test goes on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

// Each case runs between its own SetUp and TearDown calls, and the temporary folder is then
// emptied and made again, so favourites, tracks and folders of one case never reach the next.
TEST_F(BrowserTree, EdgeCases)
{
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const QString home = QDir::homePath();
    const Case cases[] = {
        {"the root holds the seven sources, then the favourites in the library's order",
         [&] {
             // "Kept" is made on disk while the "gone" favourite's folder never exists, so both
             // the present and the missing case are shown.
             const QString kept = m_folders.filePath("Kept");
             QDir().mkpath(kept);
             library()->AddFavoriteFolder(kept, "Kept sets");
             library()->AddFavoriteFolder(m_folders.filePath("gone"), "Gone");
             const auto root = makeRoot();
             // The seven fixed sources come first, then the favourites in the order they were
             // added, each shown under the name given to AddFavoriteFolder.
             EXPECT_EQ(shownNames(root.get()), (QStringList{"My Party", "Explorer", "Sound Libraries", "Playlists",
                                                            "Recordings", "iTunes", "History", "Kept sets", "Gone"}));
             EXPECT_EQ(categories(root.get()), (QList<int>{29, 23, 17, 7, 18, 4, 3, 11, 11}));
             EXPECT_TRUE(root->childrenReady);
             EXPECT_EQ(root->Row(), 0);
             EXPECT_EQ(root->child(7)->idText, "1");
             EXPECT_TRUE(root->child(7)->expandable);
             // A favourite whose folder is gone is ready without children.
             BrowserTreeItem* gone = root->child(8);
             // No waiting is needed: a favourite whose folder is missing ends ready at once,
             // without a listing.
             gone->populate(true);
             EXPECT_TRUE(gone->childrenReady);
             EXPECT_EQ(gone->ChildrenCount(), 0);
             EXPECT_EQ(root->GetChildWithPath(kept), root->child(7));
             // The lookup matches the stored path exactly; a trailing slash does not match.
             EXPECT_EQ(root->GetChildWithPath(kept + "/"), nullptr);
         }},
        {"Explorer holds the home folder, then the volumes sorted by name ignoring case",
         [&] {
             for (const char* name : {"zulu", "Alpha", "bravo"})
                 QDir().mkpath(m_folders.filePath(name));
             // The volumes are given out of order on purpose, so the sort by name ignoring case
             // shows in the result.
             fakeVolumes() = {m_folders.filePath("zulu"), m_folders.filePath("Alpha"), m_folders.filePath("bravo")};
             const auto root = makeRoot();
             BrowserTreeItem* explorer = root->child(1);
             explorer->populate(true);
             // Explorer fills in through the folder lister, so populate returns with populating
             // set, and the children arrive only when the event loop delivers the listing.
             EXPECT_TRUE(explorer->populating);
             EXPECT_EQ(explorer->path, DirThread::volumesPath());
             ASSERT_TRUE(waitUntil([&] { return explorer->childrenReady; }));
             EXPECT_FALSE(explorer->populating);
             // The home folder stays first; only the volumes are sorted: zulu, Alpha, bravo become
             // Alpha, bravo, zulu.
             EXPECT_EQ(shownNames(explorer), (QStringList{QFileInfo(home).fileName(), "Alpha", "bravo", "zulu"}));
             EXPECT_EQ(categories(explorer), (QList<int>{27, 10, 10, 10}));
             EXPECT_EQ(explorer->child(0)->fileInfo.absoluteFilePath(), home);
         }},
        {"genres sort ignoring case, artists by code units, texts with '/' are shown whole",
         [&] {
             addTrack("/music/1.mp3", "rock", "rock");
             addTrack("/music/2.mp3", "Blues", "Blues");
             addTrack("/music/3.mp3", "ambient", "ambient");
             addTrack("/music/4.mp3", "AC/DC", "Drum/Bass");
             // The artist ".." looks like a folder name, and the empty genre shows that an empty
             // text adds no Genre child.
             addTrack("/music/5.mp3", "..", "");
             const auto root = makeRoot();
             BrowserTreeItem* sound = root->child(2);
             sound->populate(true);
             EXPECT_EQ(shownNames(sound), (QStringList{"Artist", "Genre", "Last Added", "Most Played", "Top Rated",
                                                       "All Songs", "All Samples"}));
             EXPECT_EQ(categories(sound), (QList<int>{19, 14, 9, 8, 28, 20, 21}));
             BrowserTreeItem* artists = sound->child(0);
             BrowserTreeItem* genres = sound->child(1);
             artists->populate(true);
             genres->populate(true);
             // Ignoring case, "ambient" < "Blues" < "Drum/Bass" < "rock"; track 5's empty genre is
             // absent.
             EXPECT_EQ(shownNames(genres), (QStringList{"ambient", "Blues", "Drum/Bass", "rock"}));
             // By code units '.' (0x2E) < 'A' (0x41) < 'B' (0x42) < 'a' (0x61) < 'r' (0x72), so
             // "Blues" comes before "ambient".
             EXPECT_EQ(shownNames(artists), (QStringList{"..", "AC/DC", "Blues", "ambient", "rock"}));
             // QFileInfo keeps only the part after the last '/', so the whole text "AC/DC"
             // survives only in displayName.
             EXPECT_EQ(artists->child(1)->fileInfo.fileName(), "DC");
             EXPECT_EQ(categories(artists), (QList<int>{22, 22, 22, 22, 22}));
             EXPECT_EQ(categories(genres), (QList<int>{15, 15, 15, 15}));
             EXPECT_TRUE(artists->childrenReady && genres->childrenReady);
             EXPECT_FALSE(artists->populating || genres->populating);
             {
                 // The set is read under artist_mutex, the lock under which library insertions
                 // swap it.
                 const QMutexLocker lock(&BrowserTreeItem::artist_mutex);
                 EXPECT_EQ(BrowserTreeItem::artist_set, (QSet<QString>{"..", "AC/DC", "Blues", "ambient", "rock"}));
             }
             // An artist named like a folder stays a name: nothing is listed.
             artists->child(0)->populate(true);
             // Populating the ".." artist registers no listing in treeItemHash, so the name never
             // turns into a folder listing.
             EXPECT_FALSE(BrowserTreeItem::treeItemHash.contains(artists->child(0)->fileInfo.absoluteFilePath()));
             // Rebuilt with the library: a new artist arrives, the old nodes are detached.
             BrowserTreeItem* oldFirst = artists->child(0);
             // "Zappa" is not yet in artist_set, so inserting the track raises both rebuild
             // requests.
             addTrack("/music/6.mp3", "Zappa", "Jazz");
             EXPECT_TRUE(BrowserTreeItem::repopulate_artists && BrowserTreeItem::repopulate_genres);
             // Clearing childrenReady is what the view does before a rebuild; populate then builds
             // the children again from the library.
             artists->childrenReady = false;
             artists->populate(true);
             // Five earlier artists plus "Zappa" make 6.
             EXPECT_EQ(artists->ChildrenCount(), 6);
             // Row -1 means no parent's list holds the node any more, yet the node itself is not
             // deleted, so its fields can still be read.
             EXPECT_EQ(oldFirst->Row(), -1);  // detached, still alive
             EXPECT_EQ(oldFirst->fileInfo.fileName(), "..");
         }},
        {"an empty genre list leaves the Genre node ready without children",
         [&] {
             const auto root = makeRoot();
             root->child(2)->populate(true);
             BrowserTreeItem* genres = root->child(2)->child(1);
             // No track was added in this case, so the Genre node ends ready at once with no
             // children.
             genres->populate(true);
             EXPECT_TRUE(genres->childrenReady);
             EXPECT_EQ(genres->ChildrenCount(), 0);
         }},
        {"History, Recordings and Playlists fill in at once",
         [&] {
             const QString folder = dj::get_user_directory() + "/Playlist";
             // "folder.m3u" is a folder and "notes.txt" is not a playlist; neither of them becomes
             // a child.
             QDir().mkpath(folder + "/folder.m3u");
             for (const char* name : {"Warm up.m3u", "Peak.m3u", "notes.txt"})
                 library_db_test::writeFileBytes(folder + "/" + name, "#EXTM3U\n");
             const auto root = makeRoot();
             BrowserTreeItem* history = root->child(6);
             BrowserTreeItem* recordings = root->child(4);
             BrowserTreeItem* playlists = root->child(3);
             for (BrowserTreeItem* node : {history, recordings, playlists})
                 node->populate(true);
             EXPECT_EQ(shownNames(history), (QStringList{"Today", "Last 7 days", "This month", "Older"}));
             EXPECT_EQ(categories(history), (QList<int>{16, 16, 16, 16}));
             EXPECT_EQ(shownNames(recordings), (QStringList{"Mix", "Samples"}));
             EXPECT_EQ(categories(recordings), (QList<int>{25, 26}));
             QStringList files = shownNames(playlists);
             // The order of the playlist files is not checked, so the names are sorted before
             // comparing.
             files.sort();
             EXPECT_EQ(files, (QStringList{"Peak.m3u", "Warm up.m3u"}));
             EXPECT_EQ(categories(playlists), (QList<int>{6, 6}));
             // My Party never fills in.
             root->child(0)->populate(true);
             // My Party stays populating and never becomes ready.
             EXPECT_TRUE(root->child(0)->populating);
             EXPECT_FALSE(root->child(0)->childrenReady);
         }},
        {"a listing for a path no node waits for is ignored",
         [&] {
             const auto root = makeRoot();
             BrowserTreeItem* explorer = root->child(1);
             auto stray = BrowserTreeInfoPtr::create();
             stray->path = m_folders.path();
             stray->entries = {QFileInfo(m_folders.path())};
             // The Explorer node was never populated and waits under no path, so DirReady adds
             // nothing and leaves it not ready.
             explorer->DirReady(stray);
             EXPECT_EQ(explorer->ChildrenCount(), 0);
             EXPECT_FALSE(explorer->childrenReady);
         }},
    };
    for (const Case& test : cases) {
        // The case's name is added to every failure message raised inside it.
        SCOPED_TRACE(test.name);
        SetUp();
        test.run();
        TearDown();
        QDir(m_folders.path()).removeRecursively();
        // The folder is made again, since the next case's paths are built under it.
        QDir().mkpath(m_folders.path());
    }
}

TEST_F(BrowserTree, AnUnchangedFolderKeepsItsChildrenAndAChangedOneIsRebuilt)
{
    const QString kept = m_folders.filePath("Sets");
    // The hidden folder and the file are not listed; ignoring case, "A-side" comes before
    // "b-side".
    for (const char* name : {"b-side", "A-side", ".hidden"})
        QDir().mkpath(kept + "/" + name);
    library_db_test::writeFileBytes(kept + "/track.mp3", "x");
    // Touching after the entries were made fixes a known time; creating entries would otherwise
    // have moved it.
    touchFolder(kept, 1600000000);
    library()->AddFavoriteFolder(kept, "Sets");
    const auto root = makeRoot();
    BrowserTreeItem* favourite = root->child(7);

    favourite->populate(true);
    ASSERT_TRUE(waitUntil([&] { return favourite->childrenReady; }));
    EXPECT_EQ(shownNames(favourite), (QStringList{"A-side", "b-side"}));
    EXPECT_EQ(categories(favourite), (QList<int>{10, 10}));
    // The node pointers are kept to compare identities after the next listings.
    const QList<BrowserTreeItem*> first = favourite->getChildren();

    // A second result for the unchanged folder (a second waiting occurrence)
    // keeps the same nodes, whatever entries it holds.
    auto again = BrowserTreeInfoPtr::create();
    again->path = kept;
    again->entries = {QFileInfo(kept + "/elsewhere")};
    // A listing whose lastModified equals the folder's counts as unchanged, so its entries
    // ("elsewhere") are never looked at.
    again->lastModified = QFileInfo(kept).lastModified();
    favourite->DirReady(again);
    EXPECT_EQ(favourite->getChildren(), first);
    EXPECT_TRUE(favourite->childrenReady);

    // A changed folder is rebuilt; the old nodes stay alive, detached.
    QDir().mkpath(kept + "/C-side");
    // mkdir moves the time to now; the touch then sets a second value that surely differs from the
    // one first recorded.
    touchFolder(kept, 1700000000);
    favourite->childrenReady = false;
    favourite->populate(true);
    ASSERT_TRUE(waitUntil([&] { return favourite->childrenReady; }));
    EXPECT_EQ(shownNames(favourite), (QStringList{"A-side", "b-side", "C-side"}));
    // The rebuild creates new nodes instead of reusing the old ones.
    EXPECT_NE(favourite->child(0), first.at(0));
    EXPECT_EQ(first.at(0)->Row(), -1);
    EXPECT_EQ(first.at(0)->fileInfo.fileName(), "A-side");

    // While a listing is pending, every row count registers and queues again.
    const auto standing = BrowserTreeItem::treeItemHash.value(kept).count(favourite);
    favourite->childrenReady = false;
    favourite->populate(true);
    favourite->populate(true);
    // Two populate calls while not ready add two entries: standing + 2.
    EXPECT_EQ(BrowserTreeItem::treeItemHash.value(kept).count(favourite), standing + 2);
    // Waiting here lets the pending listing finish before the sub-folder part starts.
    ASSERT_TRUE(waitUntil([&] { return favourite->childrenReady; }));

    // A sub-folder lists its own sub-folders.
    BrowserTreeItem* side = favourite->child(0);
    QDir().mkpath(kept + "/A-side/deeper");
    // "A-side" is child 0; its own listing goes through the lister as well, so it is populating
    // until that listing arrives.
    side->populate(true);
    EXPECT_TRUE(side->populating);
    ASSERT_TRUE(waitUntil([&] { return side->childrenReady; }));
    EXPECT_EQ(shownNames(side), QStringList{"deeper"});
}

TEST_F(BrowserTree, ExpansionIsAskedForOnceAfterTheChildrenArrived)
{
    QDir().mkpath(m_folders.filePath("vol"));
    fakeVolumes() = {m_folders.filePath("vol")};
    const auto root = makeRoot();
    BrowserTreeItem* explorer = root->child(1);
    int asked = 0;
    bool pendingWhenAsked = true;
    // m_receiver is the context object, so the slot runs in the test thread; it records how many
    // requests came and the flag at the time of each.
    QObject::connect(explorer, &BrowserTreeItem::expandItemAfterPopulating, &m_receiver, [&](BrowserTreeItem* node) {
        ++asked;
        pendingWhenAsked = node->expandPending;
        EXPECT_EQ(node, explorer);
    });
    QSignalSpy updated(explorer, &BrowserTreeItem::updateItemView);
    explorer->populate(true);
    // Set after populate, since the listing arrives only later through the event loop, as a view's
    // expand request does.
    explorer->expandPending = true;  // the view's request while loading
    ASSERT_TRUE(waitUntil([&] { return explorer->childrenReady; }));
    EXPECT_EQ(asked, 1);
    // expandPending is cleared before the signal is sent, which is why the slot sees false.
    EXPECT_FALSE(pendingWhenAsked);
    // One listing brings exactly one view update.
    EXPECT_EQ(updated.count(), 1);
    // A later listing without a request asks nothing.
    explorer->childrenReady = false;
    explorer->populate(true);
    ASSERT_TRUE(waitUntil([&] { return explorer->childrenReady; }));
    // expandPending stayed false, so the second listing sends no expansion request.
    EXPECT_EQ(asked, 1);
}

TEST_F(BrowserTree, DestroyedNodesLeaveNoEntryBehind)
{
    const QString top = m_folders.filePath("top");
    // "one" holds "two", so populating "one" gives it a listing of its own.
    QDir().mkpath(top + "/one/two");
    library()->AddFavoriteFolder(top, "Top");
    {
        const auto root = makeRoot();
        BrowserTreeItem* favourite = root->child(7);
        favourite->populate(true);
        ASSERT_TRUE(waitUntil([&] { return favourite->childrenReady; }));
        BrowserTreeItem* one = favourite->child(0);
        one->populate(true);
        ASSERT_TRUE(waitUntil([&] { return one->childrenReady; }));
        // A rebuild detaches "one"; its own waiting entry must go with it later.
        QDir().mkpath(top + "/three");
        touchFolder(top, 1800000000);
        favourite->childrenReady = false;
        favourite->populate(true);
        // Exactly one more delivered listing, the favourite's, is waited for.
        ASSERT_TRUE(waitForListings(1));
        // After the rebuild the favourite holds "one" and "three".
        EXPECT_EQ(favourite->ChildrenCount(), 2);
        // An entry under top/one is still there while the tree is alive.
        EXPECT_TRUE(BrowserTreeItem::treeItemHash.contains(top + "/one"));
    }
    // The root is destroyed at the end of the block, and afterwards treeItemHash holds no entry,
    // including the one left under top/one.
    EXPECT_TRUE(BrowserTreeItem::treeItemHash.isEmpty());
}

TEST_F(BrowserTree, CleanupStopsTheFolderLister)
{
    // QPointer turns null once the DirThread object is deleted, which is what the last check
    // observes.
    QPointer<DirThread> lister = library()->dirThread();
    ASSERT_TRUE(lister);
    EXPECT_TRUE(lister->isRunning());
    // Cleanup, called here with two null arguments, ends with the lister deleted.
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_TRUE(lister.isNull());
}

}  // namespace browser_tree_test
