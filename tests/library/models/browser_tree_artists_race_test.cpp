// Tracks with new artists join the library from four threads while the GUI
// thread rebuilds the Artist node: the set is swapped whole under its lock,
// and each new artist requests the rebuilds again (run under TSan too).
#include "browser_tree_test_support.h"

#include <atomic>
#include <thread>
#include <vector>

namespace browser_tree_test {

TEST_F(BrowserTree, InsertionsFromFourThreadsWhileTheArtistNodeIsRebuilt)
{
    const auto root = makeRoot();
    BrowserTreeItem* sound = root->child(2);
    sound->populate(true);
    BrowserTreeItem* artists = sound->child(0);

    constexpr int kThreads = 4;
    constexpr int kTracksPerThread = 300;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> inserters;
    for (int t = 0; t < kThreads; ++t) {
        inserters.emplace_back([t, &running] {
            for (int i = 0; i < kTracksPerThread; ++i)
                addTrack(QStringLiteral("/music/%1/%2.mp3").arg(t).arg(i), QStringLiteral("Artist %1-%2").arg(t).arg(i),
                         QStringLiteral("Genre %1").arg(i % 7));
            --running;
        });
    }
    int rebuilds = 0;
    while (running > 0 || rebuilds == 0) {
        // What the tree view does when the library asked for a rebuild.
        BrowserTreeItem::repopulate_artists = false;
        BrowserTreeItem::repopulate_genres = false;
        artists->childrenReady = false;
        artists->populate(true);
        ++rebuilds;
    }
    for (std::thread& inserter : inserters)
        inserter.join();

    artists->childrenReady = false;
    artists->populate(true);
    EXPECT_EQ(artists->ChildrenCount(), kThreads * kTracksPerThread);
    BrowserTreeItem::repopulate_artists = false;
    BrowserTreeItem::repopulate_genres = false;
    addTrack("/music/known.mp3", "Artist 0-0", "Genre 0");
    EXPECT_FALSE(BrowserTreeItem::repopulate_artists || BrowserTreeItem::repopulate_genres);
    addTrack("/music/new.mp3", "Someone new", "Genre 0");
    EXPECT_TRUE(BrowserTreeItem::repopulate_artists && BrowserTreeItem::repopulate_genres);
    {
        const QMutexLocker lock(&BrowserTreeItem::artist_mutex);
        EXPECT_EQ(BrowserTreeItem::artist_set.size(), kThreads * kTracksPerThread);
    }
}

}  // namespace browser_tree_test
