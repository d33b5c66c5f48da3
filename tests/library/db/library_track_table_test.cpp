// The all-tracks table, the artist requests of the browser tree, the
// database of a path, the genre colours and the samples and recordings lists.
#include "library/db/library_db_test_support.h"
#include "library/models/types/browser_tree_artists.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>

#include <atomic>
#include <vector>

namespace {

using namespace library_db_test;
using dj::dbase::BrowserTreeArtists;
using dj::dbase::Track;
using dj::dbase::TrackPtr;

TrackPtr makeTrack(const QString& artist, const QString& genre = QStringLiteral("House"))
{
    auto track = TrackPtr::create(true);
    track->setColumn(dj::dbase::COLUMN_artist, artist);
    track->setColumn(dj::dbase::COLUMN_genre, genre);
    return track;
}

class TrackTable : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        resetArtists({});
    }
    void TearDown() override
    {
        resetArtists({});
        LibraryDatabase::TearDown();
    }
    static void resetArtists(const QSet<QString>& artists)
    {
        const QMutexLocker lock(&BrowserTreeArtists::artist_mutex);
        BrowserTreeArtists::artist_set = artists;
        BrowserTreeArtists::repopulate_artists = false;
        BrowserTreeArtists::repopulate_genres = false;
    }
};

// Keys of the all-tracks table match exactly. A change of letter case, a trailing space or
// backslashes for slashes each make a different key. Inserting under an existing key replaces the
// track and lets go of the old one.
TEST_F(TrackTable, LookUpReplaceAndLetterCase)
{
    HPlaylistDatabase* db = library();
    TrackPtr first = makeTrack(QStringLiteral("A"));
    // The weak pointer watches the first track without keeping it alive, so it can later show
    // whether the table still holds it.
    const QWeakPointer<Track> firstHeld = first;
    const TrackPtr second = makeTrack(QStringLiteral("B"));
    const QString path = QStringLiteral("/music/Song.mp3");
    // An absent path gives a null pointer, which tests as false.
    EXPECT_FALSE(db->m_allTracksValue(path));
    db->m_allTracksInsert(path, first);
    EXPECT_TRUE(db->m_allTracksContains(path));
    EXPECT_EQ(db->m_allTracksValue(path), first);
    // Each variant differs from the stored key only by letter case, a trailing space or the slash
    // direction, and none of them is found.
    for (const QString& other : {QStringLiteral("/music/song.mp3"), QStringLiteral("/Music/Song.mp3"),
                                 QStringLiteral("/music/Song.mp3 "), QStringLiteral("\\music\\Song.mp3")}) {
        EXPECT_FALSE(db->m_allTracksContains(other)) << other.toStdString();
        EXPECT_FALSE(db->m_allTracksValue(other)) << other.toStdString();
    }
    // Dropping the local reference first leaves the table as the last owner, so isNull below
    // proves that the replace released the track.
    first.reset();
    db->m_allTracksInsert(path, second);
    EXPECT_EQ(db->m_allTracksValue(path), second);
    EXPECT_TRUE(firstHeld.isNull());  // the table let go of the first track
    // After the replace the table holds one entry, not two.
    EXPECT_EQ(db->m_allTracksValues(), dj::dbase::TrackList{second});
    db->m_allTracksRemove(path);
    EXPECT_FALSE(db->m_allTracksContains(path));
    // A live entry gives the clear something to remove; the remove above had already emptied the
    // table.
    db->m_allTracksInsert(QStringLiteral("/music/other.mp3"), makeTrack(QStringLiteral("A")));
    db->m_allTracksClear();
    EXPECT_TRUE(db->m_allTracksValues().isEmpty());
}

// An insert raises both rebuild requests exactly when the track's artist is missing from the shown
// set. The lookup is case sensitive, so solomun counts as unknown while Solomun is shown.
TEST_F(TrackTable, AnUnknownArtistAsksForBothRebuilds)
{
    struct Case {
        QSet<QString> shown;
        QString artist;
        bool rebuild;
    };
    const Case cases[] = {
        {{}, QStringLiteral("Solomun"), true},
        {{QStringLiteral("Solomun")}, QStringLiteral("Solomun"), false},
        {{QStringLiteral("Solomun")}, QStringLiteral("solomun"), true},
        {{QStringLiteral("Solomun")}, QStringLiteral("Carl Cox"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.artist.toStdString());
        // Each case starts with both flags lowered, so the flags read afterwards come from this
        // insert alone.
        resetArtists(c.shown);
        library()->m_allTracksInsert(QStringLiteral("/m/a.mp3"), makeTrack(c.artist, QStringLiteral("New genre")));
        EXPECT_EQ(BrowserTreeArtists::repopulate_artists.load(), c.rebuild);
        EXPECT_EQ(BrowserTreeArtists::repopulate_genres.load(), c.rebuild);
    }
}

// Four workers insert 500 tracks each while this thread plays the tree, taking requests and
// growing the artist set under the mutex. Each insert must be readable at once and none may be
// lost: 4 × 500 distinct paths give 2000 entries.
TEST_F(TrackTable, InsertsFromWorkersWhileTheTreeClearsItsRequests)
{
    constexpr int kThreads = 4;
    constexpr int kTracks = 500;
    library();  // made in this (the GUI) thread
    // Counts the workers still inserting; each one decrements it when it is done, which ends the
    // polling loop below.
    std::atomic<int> running{kThreads};
    std::vector<QThread*> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([t, &running] {
            for (int i = 0; i < kTracks; ++i) {
                const QString path = QStringLiteral("/m/%1/%2.mp3").arg(t).arg(i);
                // Seven artist names repeat, so the inserts keep meeting both known and unknown
                // names while the tree adds to the set.
                library()->m_allTracksInsert(path, makeTrack(QStringLiteral("Artist %1").arg(i % 7)));
                EXPECT_TRUE(library()->m_allTracksValue(path));
            }
            --running;
        }));
        threads.back()->start();
    }
    // The tree's side: rebuild the set and clear the requests.
    int rebuilds = 0;
    while (running.load() > 0) {
        // exchange reads and lowers the request in one atomic step, so a request raised between a
        // separate read and clear cannot be lost.
        if (BrowserTreeArtists::repopulate_artists.exchange(false)) {
            BrowserTreeArtists::repopulate_genres = false;
            const QMutexLocker lock(&BrowserTreeArtists::artist_mutex);
            BrowserTreeArtists::artist_set.insert(QStringLiteral("Artist %1").arg(rebuilds++ % 7));
        }
    }
    // Each thread is waited for before it is deleted, since Qt does not allow destroying a QThread
    // that is still running.
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(library()->m_allTracksValues().size(), kThreads * kTracks);
}

// GetDBforPath picks a database whose root occurs anywhere in the path, not only at its start. A
// path under no root returns false and leaves the connection name empty.
TEST_F(TrackTable, TheDatabaseOfAPathIsTheFirstRootItContains)
{
    QTemporaryDir volume;
    const QString volumeRoot = volume.path() + QStringLiteral("/Volumes/Stick/");
    HPlaylistDatabase* db = library();
    // Called for its effect: it opens the main database, so databases() has the user-root entry
    // read below.
    db->MainDatabasePtr();
    db->addDatabase(volumeRoot, 1);
    const QString mainName = db->databases().value(userRoot())->connectionName();
    const QString volumeName = db->databases().value(volumeRoot)->connectionName();
    struct Case {
        QString path;
        bool found;
        QString connection;
    };
    const Case cases[] = {
        {volumeRoot + QStringLiteral("Music/a.mp3"), true, volumeName},
        {userRoot() + QStringLiteral("records/rec.wav"), true, mainName},
        {QDir::homePath() + QStringLiteral("/Music/a.mp3"), false, QString()},
        // a root in the middle of the path also counts
        {QStringLiteral("/mnt/copy") + volumeRoot + QStringLiteral("a.mp3"), true, volumeName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A default QSqlDatabase has an empty connection name, which the not-found case expects.
        QSqlDatabase database;
        EXPECT_EQ(db->GetDBforPath(c.path, database), c.found);
        EXPECT_EQ(database.connectionName(), c.connection);
    }
}

// The string hash of Qt 4, written out here on its own.
QColor qt4Colour(const QString& genre)
{
    // Each character shifts h four bits and adds its code unit. Bits 28–31 are xored down into
    // bits 5–8 and then masked off, so h never exceeds 28 bits.
    quint32 h = 0;
    for (int i = 0; i < genre.size(); ++i) {
        h = (h << 4) + genre.at(i).unicode();
        h ^= (h & 0xF0000000u) >> 23;
        h &= 0x0FFFFFFFu;
    }
    // For House, h runs 0x48, 0x4ef, 0x4f65, 0x4f6c3, 0x4f6c95. No step reaches bit 28, so nothing
    // is folded: red 0x95, green 0x6c, blue 0x4f.
    return QColor(int(h & 0xFF), int(h >> 8 & 0xFF), int(h >> 16 & 0xFF));
}

// Each genre gets one stored colour. The empty genre adds no entry, which is why the map holds
// exactly the three names.
TEST_F(TrackTable, GenreColoursFollowTheQt4Hash)
{
    HPlaylistDatabase* db = library();
    const QStringList genres = {QStringLiteral("House"), QStringLiteral("Drum & Bass"),
                                QStringLiteral("Électro 日本の音楽 and a long tail of words")};
    for (const QString& genre : genres)
        db->SetGenreColor(genre);
    db->SetGenreColor(QString());
    const QMap<QString, QColor> colours = db->genreColors();
    ASSERT_EQ(colours.size(), genres.size());
    for (const QString& genre : genres) {
        EXPECT_EQ(colours.value(genre), qt4Colour(genre)) << genre.toStdString();
        EXPECT_EQ(colours.value(genre).alpha(), 255);
    }
    EXPECT_EQ(qt4Colour(QStringLiteral("House")), QColor(0x95, 0x6c, 0x4f));  // h = 0x4f6c95
}

// CheckAndAddSample lists each exact path once and returns false only for a path already in the
// all-tracks table. CheckAndAddRecord returns true and appends unless the path is both in the
// table and already listed.
TEST_F(TrackTable, SamplesAndRecordingsLists)
{
    HPlaylistDatabase* db = library();
    const QString known = QStringLiteral("/s/known.wav");
    db->m_allTracksInsert(known, makeTrack(QStringLiteral("A")));
    EXPECT_TRUE(db->CheckAndAddSample(QStringLiteral("/s/new.wav")));
    // A repeated path still returns true but is not listed a second time, as the final list shows.
    EXPECT_TRUE(db->CheckAndAddSample(QStringLiteral("/s/new.wav")));
    // A path already in the table returns false yet still goes into the list.
    EXPECT_FALSE(db->CheckAndAddSample(known));
    // Matching is case sensitive, so NEW.wav is a separate entry.
    EXPECT_TRUE(db->CheckAndAddSample(QStringLiteral("/s/NEW.wav")));
    EXPECT_EQ(db->samplesList(), (QStringList{QStringLiteral("/s/new.wav"), known, QStringLiteral("/s/NEW.wav")}));

    EXPECT_TRUE(db->CheckAndAddRecord(known));   // not listed yet
    EXPECT_FALSE(db->CheckAndAddRecord(known));  // listed and known
    EXPECT_TRUE(db->CheckAndAddRecord(QStringLiteral("/r/a.wav")));
    EXPECT_TRUE(db->CheckAndAddRecord(QStringLiteral("/r/a.wav")));  // listed without a track: again
    // Recordings keep duplicates: /r/a.wav appears twice because it has no track. The rejected
    // second add of known left no second entry.
    EXPECT_EQ(db->recordingsList(), (QStringList{known, QStringLiteral("/r/a.wav"), QStringLiteral("/r/a.wav")}));
}

// getSamples returns only samples that exist, each once under its canonical path. The file reached
// through the symlinked folder folds into the same entry, and the missing gone.wav is left out.
TEST_F(TrackTable, SamplesThatExistOnceEachByTheirCanonicalFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Kicks")));
    const QString file = dir.path() + QStringLiteral("/Kicks/Kick.WAV");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The symlink KICKS pointing to Kicks gives a second spelling of the same file, even on a
    // case-sensitive file system.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/Kicks"), dir.path() + QStringLiteral("/KICKS")));
    HPlaylistDatabase* db = library();
    db->CheckAndAddSample(file);
    db->CheckAndAddSample(dir.path() + QStringLiteral("/KICKS/Kick.WAV"));
    db->CheckAndAddSample(dir.path() + QStringLiteral("/Kicks/gone.wav"));
    // The temporary directory may itself lie under a symlink, so the expected path starts from its
    // canonical form.
    const QString canonical = QFileInfo(dir.path()).canonicalFilePath();
    const QStringList samples = db->getSamples();
    EXPECT_EQ(samples, QStringList{canonical + QStringLiteral("/Kicks/Kick.WAV")});
    for (const QString& sample : samples)
        EXPECT_TRUE(QFileInfo::exists(sample)) << sample.toStdString();  // loadable as listed
}

} // namespace
