// The iTunes node over an iTunes library file in the test's music folder:
// one import, the playlist nodes in the library's order, and the tracks of
// a playlist node.
#include "browser_tree_test_support.h"

#include "library/playlists/itunes_import_test_support.h"
#include "library/playlists/itunes_importer.h"

#include <QtTest/QSignalSpy>

namespace browser_tree_test {

using namespace itunes_test;

// The iTunes folder is removed before and after each test, so a library file written by one test
// never reaches another.
class BrowserTreeItunes : public BrowserTree {
protected:
    void SetUp() override
    {
        BrowserTree::SetUp();
        QDir(itunesFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(itunesFolder()).removeRecursively();
        BrowserTree::TearDown();
    }
    // The library is always written under the file name "iTunes Music Library.xml" in the iTunes
    // folder.
    static void writeLibrary(const QByteArray& bytes)
    {
        QDir().mkpath(itunesFolder());
        library_db_test::writeFileBytes(itunesFolder() + "/iTunes Music Library.xml", bytes);
    }
    // A playlist item carrying only a Track ID.
    static QList<PlistEntry> item(int id) { return {integerEntry("Track ID", id)}; }
};

TEST_F(BrowserTreeItunes, PlaylistNodesInOrderAndTheirTracks)
{
    LibraryXml xml;
    xml.addTrack({integerEntry("Track ID", 7), stringEntry("Name", "Seven"),
                  stringEntry("Location", locationOf("/music/seven.mp3"))});
    xml.addTrack({integerEntry("Track ID", 8), stringEntry("Name", "Eight"),
                  stringEntry("Location", locationOf("/music/eight.mp3"))});
    xml.addPlaylist({stringEntry("Name", "Zebra set")}, {item(8), item(7)});
    // The name holds '/' and non-ASCII letters, and item 99 matches no track.
    xml.addPlaylist({stringEntry("Name", "Après/Minuit")}, {item(7), item(99), item(7)});
    xml.addPlaylist({stringEntry("Name", "Empty")});
    writeLibrary(xml.bytes());

    const auto root = makeRoot();
    BrowserTreeItem* itunes = root->child(5);
    ASSERT_EQ(itunes->category, dj::dbase::CATEGORY_itunes);
    QSignalSpy updated(itunes, &BrowserTreeItem::updateItemView);
    itunes->populate(true);
    ASSERT_TRUE(itunes->importer);
    // populate starts an importer and returns while it still runs.
    EXPECT_TRUE(itunes->populating);
    itunes->populate(true);  // still importing: nothing more
    ASSERT_TRUE(waitUntil([&] { return itunes->childrenReady; }));
    EXPECT_FALSE(itunes->populating);
    // The finished import brings one view update.
    EXPECT_EQ(updated.count(), 1);
    // Playlists keep the library's order, not an alphabetical one.
    EXPECT_EQ(shownNames(itunes), (QStringList{"Zebra set", "Après/Minuit", "Empty"}));
    EXPECT_EQ(categories(itunes), (QList<int>{5, 5, 5}));

    auto titles = [](const dj::dbase::TrackList& tracks) {
        QStringList names;
        for (const dj::dbase::TrackPtr& track : tracks)
            names.append(track->getTitle());
        return names;
    };
    // Tracks follow the playlist's item order, Eight before Seven, not the track ids.
    EXPECT_EQ(titles(itunes->child(0)->getItunesTracks()), (QStringList{"Eight", "Seven"}));
    // A repeated id comes twice, a missing one is skipped.
    EXPECT_EQ(titles(itunes->child(1)->getItunesTracks()), (QStringList{"Seven", "Seven"}));
    EXPECT_TRUE(itunes->child(2)->getItunesTracks().isEmpty());
    // A playlist node fills in nothing; a name the importer lacks has no tracks.
    itunes->child(0)->populate(true);
    EXPECT_TRUE(itunes->child(0)->childrenReady);
    EXPECT_EQ(itunes->child(0)->ChildrenCount(), 0);
    // The tracks are looked up by displayName, so an unknown name returns an empty list.
    itunes->child(0)->displayName = "No such playlist";
    EXPECT_TRUE(itunes->child(0)->getItunesTracks().isEmpty());
    // Ready: asking again starts no second import.
    dj::dbase::ITunesImporter* importer = itunes->importer;
    // Clearing populating shows that the existing importer, not the flag, is what keeps a second
    // import from starting.
    itunes->populating = false;
    itunes->populate(true);
    EXPECT_EQ(itunes->importer, importer);
}

TEST_F(BrowserTreeItunes, AMissingOrBrokenLibraryLeavesTheNodeReadyWithWhatItHolds)
{
    // An empty array writes no file at all (a missing library); the second is a plist cut off
    // inside a playlist.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<plist><dict><key>Playlists</key><array><dict>")}) {
        SCOPED_TRACE(bytes.constData());
        if (!bytes.isEmpty())
            writeLibrary(bytes);
        const auto root = makeRoot();
        BrowserTreeItem* itunes = root->child(5);
        itunes->populate(true);
        ASSERT_TRUE(waitUntil([&] { return itunes->childrenReady; }));
        EXPECT_FALSE(itunes->populating);
        // The node holds one child per playlist name the importer kept, whatever that count is for
        // the input.
        EXPECT_EQ(itunes->ChildrenCount(), itunes->importer->playlistNames.size());
    }
}

}  // namespace browser_tree_test
