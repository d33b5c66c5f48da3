// A track whose file was renamed or moved while its save has not run yet
// (its Absolute Path still names the old file): every playlist writer and the
// playlist's rows name the file where it is now.
#include "library/db/library_db_test_support.h"

#include <QtCore/QDir>

namespace {

using namespace library_db_test;
using dj::dbase::TrackPtr;

class PlaylistPendingPath : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // The main file is loaded before each test, so the playlist tables that SavePlaylist
        // writes to exist.
        library()->LoadDatabase(mainFile());
    }
    // Builds a track whose Absolute Path is `path` and whose pending new path is `pending`. An
    // empty `pending` means the track has not moved.
    static TrackPtr track(const QString& path, const QString& pending)
    {
        auto made = TrackPtr::create(false);
        made->setColumns({{dj::dbase::COLUMN_absolute_path, path}, {dj::dbase::COLUMN_title, QStringLiteral("Song")}});
        made->setNewPath(pending);
        return made;
    }
};

TEST_F(PlaylistPendingPath, EveryFormatAndThePlaylistRowsNameTheFileWhereItIsNow)
{
    const QString music = QDir::homePath() + QStringLiteral("/music/");
    const QString before = music + QStringLiteral("Before.mp3");
    const QString after = music + QStringLiteral("After.mp3");
    const QString settled = music + QStringLiteral("Settled.mp3");
    const dj::dbase::TrackList tracks{track(before, after), track(settled, QString())};
    // For the moved track GetTracksIds gives the pending path, and for the settled one its
    // Absolute Path.
    EXPECT_EQ(library()->GetTracksIds(tracks), (QStringList{after, settled}));

    // The list is stored under id 7, the same id each SavePlaylist call below reads from.
    library()->setTrackList(7, tracks);
    for (const int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        // SavePlaylist returns the written file's path. That path is also the url matched in
        // playlistdesc below.
        const QString file = library()->SavePlaylist(format, QStringLiteral("Set %1").arg(format), 7, false);
        const QString text = QString::fromUtf8(readFileBytes(file));
        EXPECT_TRUE(text.contains(after)) << text.toStdString();
        EXPECT_TRUE(text.contains(settled));
        EXPECT_FALSE(text.contains(before));
        // Rows are read in rowid order, so the check also covers the order in which they were
        // inserted.
        EXPECT_EQ(rowTexts(library()->MainDatabasePtr(),
                           QStringLiteral("SELECT p.trackId FROM playlists p JOIN playlistdesc d ON d.id = p.playlistId "
                                          "WHERE d.url = '%1' ORDER BY p.rowid")
                               .arg(file)),
                  (QStringList{after, settled}));
    }
}

}  // namespace
