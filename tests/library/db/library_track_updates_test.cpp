// What the decks and the browser change in the library's tracks (play
// counts, BPM and key, beat grids, cues, played marks), which of the changes
// the save worker writes, and what a restarted library reads back; the id of
// a title, the media information requests and the music file filters. Real
// main database in the test's HOME; every queued save is seen through the
// save worker's hook.
#include "library/db/library_db_test_support.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/table_track.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <functional>
#include <mutex>
#include <thread>

namespace library_track_updates_test {

using namespace library_db_test;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::Track;
using dj::dbase::TrackPtr;
namespace col = dj::dbase;

// The writes of the save worker, by track path.
std::mutex g_writtenMutex;
// Guarded by g_writtenMutex because the hook fires on the save worker while the tests read the
// counts from their own thread.
QHash<QString, int> g_written;

// Only the Written point is counted, keyed by absolute path. Other hook points and null tracks add
// nothing, so a queued but unwritten track never shows up.
void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr& track)
{
    if (point != SaveToDatabaseThread::HookPoint::Written || !track)
        return;
    const std::lock_guard<std::mutex> lock(g_writtenMutex);
    ++g_written[track->column(col::COLUMN_absolute_path)];
}

// Cleanup callback. Answering true on every call lets the saving run to its end, as finishSaving
// and restart need.
bool keepSaving(int, void*) { return true; }

// Each test starts with a real main database, zeroed write counts, the counting hook installed and
// the save worker running.
class TrackUpdates : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        {
            const std::lock_guard<std::mutex> lock(g_writtenMutex);
            g_written.clear();
        }
        // The hook is installed before LoadDatabase starts the worker, so no write of that worker
        // goes uncounted.
        SaveToDatabaseThread::setHook(countWrites);
        library()->LoadDatabase(mainFile());  // starts the save worker
    }
    void TearDown() override
    {
        LibraryDatabase::TearDown();
        // The hook is removed only after the base TearDown, so any writes made while the library
        // shuts down are still counted.
        SaveToDatabaseThread::setHook(nullptr);
    }
    // Track files live in this test's temporary folder, so paths never collide between tests.
    QString pathOf(const QString& name) const { return folder.filePath(name); }
    TrackPtr addTrack(const QString& name, const QList<std::pair<int, QString>>& columns = {})
    {
        return tableTrack(pathOf(name), columns);
    }
    // Lets the save worker write every queued track, ends the library and
    // returns the number of writes per path.
    static QHash<QString, int> finishSaving()
    {
        // The counts are copied under the lock after Cleanup returns, so the caller gets a final
        // snapshot.
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        const std::lock_guard<std::mutex> lock(g_writtenMutex);
        return g_written;
    }
    // A fresh library object that has read the main database.
    static void restart()
    {
        // The old object and its pending saves finish first. The table is then rebuilt purely from
        // the database file, so each track read afterwards came from disk.
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        library()->CheckDatabase(mainFile());
        library()->LoadTracksFromDb(nullptr, nullptr);
    }

    QTemporaryDir folder;
};

dj::AudioCue cueOf(const QString& path, int number, const QString& name)
{
    // The second and third values come from the number: cue 3 gives 3.0 and 132300 (3 × 44100).
    return dj::AudioCue{path, number, double(number), qint64(number) * 44100, name};
}

// The bpm of 200 differs from any Bpm text the cases set, so a case can see that the text is not
// overwritten by it.
dj::AUDIOBPMResults beatsOf(const QString& path, const QVector<double>& times, int timeSignature, double offset)
{
    dj::AUDIOBPMResults results;
    results.bpm = 200.0;  // not taken: the Bpm text stays
    results.path = path;
    for (double time : times)
        results.beats.append(dj::BeatInfo{time, 200.0f, 1.0f});
    results.timeSignature = timeSignature;
    results.firstDownbeat = 2;
    results.gridOffset = offset;
    return results;
}

// One change of a track: the track's columns, grid and cues before, the
// change, and what the track holds after it and how often it was queued for
// saving. A saved track comes back from the database as it was left.
struct UpdateCase {
    const char* name;
    QList<std::pair<int, QString>> before;
    // Gets the library, the track's path and the track itself, so a case can preset a grid or cues
    // on the track before calling the library.
    std::function<void(HPlaylistDatabase& library, const QString& path, Track& track)> change;
    QList<std::pair<int, QString>> after;
    // Expected Written hook calls for the path by the end of the test. Zero also means the track
    // must be absent after the restart.
    int saves;
    QMap<int, QString> cues = {};  // number -> name, after the change
    // Optional extra assertions, run on the track right after the change.
    std::function<void(const Track& track)> check = {};
};

// A fixed earlier date in Qt::TextDate form, so a case can tell a kept first-played value from a
// freshly written one.
const QString kOldDate = QStringLiteral("Mon Jan 1 10:00:00 2024");

// Each case runs on its own track, and its in-memory result is checked at once. Then the saves are
// drained, the library restarts, and exactly the saved tracks must return with the same texts and
// cues. BPM/key updates and played marks never queue a save.
TEST_F(TrackUpdates, EachChangeReachesTheTrackAndOnlySomeAreSaved)
{
    using Library = HPlaylistDatabase;
    const std::vector<UpdateCase> cases = {
        {"first play",
         {{col::COLUMN_play_count, QString()}},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackPlayCount(p); },
         {{col::COLUMN_play_count, QStringLiteral("1")}},
         1,
         {},
         [](const Track& t) {
             // A first play sets first and last played to the same timestamp, and that timestamp
             // parses back as a TextDate.
             EXPECT_FALSE(t.column(col::COLUMN_first_played).isEmpty());
             EXPECT_EQ(t.column(col::COLUMN_first_played), t.column(col::COLUMN_last_played));
             EXPECT_TRUE(QDateTime::fromString(t.column(col::COLUMN_last_played), Qt::TextDate).isValid());
         }},
        {"second play",
         {{col::COLUMN_play_count, QStringLiteral("1")}, {col::COLUMN_first_played, kOldDate}},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackPlayCount(p); },
         {{col::COLUMN_play_count, QStringLiteral("2")}, {col::COLUMN_first_played, kOldDate}},
         1,
         {},
         [](const Track& t) { EXPECT_NE(t.column(col::COLUMN_last_played), kOldDate); }},
        {"play of a file the table lacks",
         {{col::COLUMN_play_count, QStringLiteral("4")}},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackPlayCount(p + QStringLiteral(".other")); },
         {{col::COLUMN_play_count, QStringLiteral("4")}},
         0},
        {"bpm 128 without key",
         {{col::COLUMN_key, QStringLiteral("5")}},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackBPM(p, 128.0f, -1); },
         {{col::COLUMN_bpm, QStringLiteral("128")}, {col::COLUMN_key, QStringLiteral("5")}},
         0},
        {"bpm 127.5 with key 7",
         {},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackBPM(p, 127.5f, 7); },
         {{col::COLUMN_bpm, QStringLiteral("127.5")}, {col::COLUMN_key, QStringLiteral("7")}},
         0},
        {"bpm 0",
         {{col::COLUMN_bpm, QStringLiteral("120")}},
         [](Library& l, const QString& p, Track&) { l.UpdateTrackBPM(p, 0.0f, -1); },
         {{col::COLUMN_bpm, QStringLiteral("0")}},
         0},
        {"bpm -1 and key -1 change no text but mark the track analysed",
         {{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_key, QStringLiteral("3")}},
         [](Library& l, const QString& p, Track& t) {
             // The grid is preset without analysis, so the analysed flag checked afterwards can
             // only come from the -1 update.
             t.setBeatGrid({0.0, 0.5}, 4, 0.0);
             ASSERT_FALSE(t.isAnalyzed());
             // -1 for both BPM and key writes no text but still marks the track analysed, with no
             // save queued.
             l.UpdateTrackBPM(p, -1.0f, -1);
         },
         {{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_key, QStringLiteral("3")}},
         0,
         {},
         [](const Track& t) { EXPECT_TRUE(t.isAnalyzed()); }},
        {"beats replace the grid; the Bpm text stays",
         {{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_key, QStringLiteral("2")}},
         [](Library& l, const QString& p, Track& t) {
             // The old grid differs in every part (one beat, signature 3, offset 1.0), so each
             // replaced field is visible.
             t.setBeatGrid({9.0}, 3, 1.0);
             l.UpdateTrackBeats(beatsOf(p, {0.1, 0.6, 1.1}, 4, 0.1));
         },
         {{col::COLUMN_bpm, QStringLiteral("120")}},
         1,
         {},
         [](const Track& t) {
             EXPECT_EQ(t.beats(), (QVector<double>{0.1, 0.6, 1.1}));
             EXPECT_EQ(t.timeSignature(), 4);
             EXPECT_DOUBLE_EQ(t.bpmOffset(), 0.1);
             EXPECT_TRUE(t.isAnalyzed());
         }},
        {"a result without beats empties the grid",
         {{col::COLUMN_bpm, QStringLiteral("120")}},
         [](Library& l, const QString& p, Track& t) {
             t.setBeatGrid({0.5, 1.0}, 4, 0.0);
             // Zero beats still replace the grid: the beats become empty while the signature and
             // offset take the result's 3 and 0.25.
             l.UpdateTrackBeats(beatsOf(p, {}, 3, 0.25));
         },
         {{col::COLUMN_bpm, QStringLiteral("120")}},
         1,
         {},
         [](const Track& t) {
             EXPECT_TRUE(t.beats().isEmpty());
             EXPECT_EQ(t.timeSignature(), 3);
             EXPECT_DOUBLE_EQ(t.bpmOffset(), 0.25);
         }},
        {"beats for a file the table lacks",
         {},
         [](Library& l, const QString& p, Track&) {
             // The path does not match, so nothing is found, the track's grid stays empty and
             // nothing is queued.
             l.UpdateTrackBeats(beatsOf(p + QStringLiteral(".x"), {1.0}, 4, 0));
         },
         {},
         0,
         {},
         [](const Track& t) { EXPECT_TRUE(t.beats().isEmpty()); }},
        {"cue 3 set twice keeps the second name",
         {},
         [](Library& l, const QString& p, Track&) {
             // Each UpdateTrackCues call queues one save, giving three writes although two of them
             // touch cue 3; the second name replaces the first.
             l.UpdateTrackCues(cueOf(p, 3, QStringLiteral("first")));
             l.UpdateTrackCues(cueOf(p, 3, QStringLiteral("second")));
             l.UpdateTrackCues(cueOf(p, 5, QStringLiteral("five")));
         },
         {},
         3,
         {{3, QStringLiteral("second")}, {5, QStringLiteral("five")}}},
        {"cue 3 deleted twice",
         {},
         [](Library& l, const QString& p, Track& t) {
             t.setCue(cueOf(p, 1, QStringLiteral("one")));
             t.setCue(cueOf(p, 3, QStringLiteral("three")));
             // Both deletes are counted: the first removes cue 3, and the repeat, finding no cue
             // 3, still queues a save, giving two writes.
             l.DeleteTrackCue(cueOf(p, 3, QString()));
             l.DeleteTrackCue(cueOf(p, 3, QString()));
         },
         {},
         2,
         {{1, QStringLiteral("one")}}},
        {"a cue without a path is ignored",
         {},
         [](Library& l, const QString& p, Track& t) {
             t.setCue(cueOf(p, 2, QStringLiteral("two")));
             // An update and a delete with an empty path find no track, so the preset cue 2
             // survives and nothing is saved.
             l.UpdateTrackCues(cueOf(QString(), 4, QStringLiteral("four")));
             l.DeleteTrackCue(cueOf(QString(), 2, QString()));
         },
         {},
         0,
         {{2, QStringLiteral("two")}}},
        {"played mark of a file the table lacks",
         {},
         [](Library& l, const QString& p, Track&) { l.UpdatePlayedTrack(p + QStringLiteral(".x")); },
         {},
         0,
         {},
         [](const Track& t) { EXPECT_FALSE(t.playedSinceStart()); }},
    };

    // The tracks stay alive so that the comparison after the restart can read the in-memory values
    // they ended with.
    std::vector<TrackPtr> tracks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const UpdateCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case%1.mp3").arg(i);
        tracks.push_back(addTrack(name, c.before));
        // The change gets the same path the table holds, so library calls by path reach this very
        // track.
        c.change(*library(), pathOf(name), *tracks.back());
        for (const auto& [column, text] : c.after)
            EXPECT_EQ(tracks.back()->column(column), text) << "column " << column;
        QMap<int, QString> cues;
        for (const dj::AudioCue& cue : tracks.back()->cues())
            cues.insert(cue.number, cue.name);
        EXPECT_EQ(cues, c.cues);
        if (c.check)
            c.check(*tracks.back());
    }

    // The write counts are taken before the restart, which runs Cleanup again and reloads the
    // table from disk.
    const QHash<QString, int> written = finishSaving();
    restart();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const UpdateCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString path = pathOf(QStringLiteral("case%1.mp3").arg(i));
        EXPECT_EQ(written.value(path), c.saves);
        const TrackPtr stored = library()->m_allTracksValue(path);
        // A track returns after the restart exactly when it was written at least once.
        ASSERT_EQ(bool(stored), c.saves > 0);
        if (!stored)
            continue;
        // Every text but those the database keeps as numbers ("" comes back as 0).
        for (int k = 1; k < col::ColumnCount; ++k) {
            if (k != col::COLUMN_match && k != col::COLUMN_drive && !tracks[i]->column(k).isEmpty()) {
                EXPECT_EQ(stored->column(k), tracks[i]->column(k)) << "column " << k;
            }
        }
        QMap<int, QString> cues;
        for (const dj::AudioCue& cue : stored->cues())
            cues.insert(cue.number, cue.name);
        EXPECT_EQ(cues, c.cues);
    }
}

// A stored track's cue rows follow its cue map: a cue set is added, a cue
// deleted leaves the database.
TEST_F(TrackUpdates, StoredCueRowsFollowTheCueChanges)
{
    const QString path = pathOf(QStringLiteral("stored.mp3"));
    const TrackPtr track = addTrack(QStringLiteral("stored.mp3"));
    track->setCue(cueOf(path, 1, QStringLiteral("one")));
    track->setCue(cueOf(path, 2, QStringLiteral("two")));
    // SaveTrackToDB stores the row with cues 1 and 2 without reaching the hook. The three counted
    // writes come from the three cue calls after it.
    library()->SaveTrackToDB(track);
    library()->UpdateTrackCues(cueOf(path, 3, QStringLiteral("three")));
    library()->DeleteTrackCue(cueOf(path, 1, QString()));
    library()->UpdateTrackCues(cueOf(path, 2, QStringLiteral("renamed")));
    EXPECT_EQ(finishSaving().value(path), 3);
    // After the worker finishes, the rows, read as number|name, show cue 1 gone, cue 2 renamed and
    // cue 3 added.
    EXPECT_EQ(rowTexts(library()->MainDatabasePtr(),
                       QStringLiteral("SELECT cuenumber, cuename FROM trackCues ORDER BY cuenumber")),
              (QStringList{QStringLiteral("2|renamed"), QStringLiteral("3|three")}));
}

// UpdatePlayedTrack flags one track by path, and ClearPlayedTracks lowers every flag. Neither call
// queues a save.
TEST_F(TrackUpdates, PlayedMarksAreSetForOneTrackAndClearedForAll)
{
    const TrackPtr a = addTrack(QStringLiteral("a.mp3"));
    const TrackPtr b = addTrack(QStringLiteral("b.mp3"));
    const TrackPtr c = addTrack(QStringLiteral("c.mp3"));
    library()->UpdatePlayedTrack(pathOf(QStringLiteral("a.mp3")));
    library()->UpdatePlayedTrack(pathOf(QStringLiteral("c.mp3")));
    EXPECT_TRUE(a->playedSinceStart());
    EXPECT_FALSE(b->playedSinceStart());
    EXPECT_TRUE(c->playedSinceStart());
    library()->ClearPlayedTracks();
    for (const TrackPtr& track : {a, b, c})
        EXPECT_FALSE(track->playedSinceStart());
    EXPECT_TRUE(finishSaving().isEmpty()) << "the marks are never stored";
}

// Plays counted on the engine's thread while the GUI thread sets and clears
// the played marks and the save worker writes the same track: every play is
// counted and the last count is stored.
TEST_F(TrackUpdates, PlaysFromTheEngineThreadMeetTheMarksAndTheSaves)
{
    // Each play queues a save, so 200 plays must give 200 writes and a stored count of 200 after
    // the restart. Marks are never stored, so the restarted track is unmarked.
    constexpr int kPlays = 200;
    const TrackPtr track = addTrack(QStringLiteral("busy.mp3"), {{col::COLUMN_play_count, QStringLiteral("0")}});
    const QString path = pathOf(QStringLiteral("busy.mp3"));
    std::atomic<bool> done{false};
    std::thread engine([&] {
        for (int n = 0; n < kPlays; ++n)
            library()->UpdateTrackPlayCount(path);
        done = true;
    });
    // The GUI side sets and clears the mark until the engine ends, so the marks race every count
    // update.
    while (!done) {
        library()->UpdatePlayedTrack(path);
        library()->ClearPlayedTracks();
    }
    engine.join();
    EXPECT_EQ(track->column(col::COLUMN_play_count), QString::number(kPlays));
    EXPECT_EQ(finishSaving().value(path), kPlays);
    restart();
    const TrackPtr stored = library()->m_allTracksValue(path);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->column(col::COLUMN_play_count), QString::number(kPlays));
    EXPECT_FALSE(stored->playedSinceStart());
}

// The row of a title: the title is a value, never part of the statement.
TEST_F(TrackUpdates, TheIdOfATitle)
{
    // Saves a track with the given title and artist, then reads its row id back by absolute path.
    auto saved = [&](const QString& name, const QString& title, const QString& artist) {
        auto track = TrackPtr::create(QFileInfo(pathOf(name)), false, false);
        track->setColumns({{col::COLUMN_title, title}, {col::COLUMN_artist, artist}});
        library()->SaveTrackToDB(track);
        return value(library()->MainDatabasePtr(),
                     QStringLiteral("SELECT id FROM tracks WHERE absolutepath='%1'").arg(pathOf(name)))
            .toInt();
    };
    // Its title equals its artist: a title read as a column name finds it.
    const int decoy = saved(QStringLiteral("decoy.mp3"), QStringLiteral("Same"), QStringLiteral("Same"));
    const int plain = saved(QStringLiteral("plain.mp3"), QStringLiteral("Plain Song"), QStringLiteral("A"));
    const int artist = saved(QStringLiteral("artist.mp3"), QStringLiteral("artist"), QStringLiteral("B"));
    const int genre = saved(QStringLiteral("genre.mp3"), QStringLiteral("genre"), QStringLiteral("C"));
    const int quoted = saved(QStringLiteral("quoted.mp3"), QStringLiteral("Say \"hi\" now"), QStringLiteral("D"));
    const int twinA = saved(QStringLiteral("twin1.mp3"), QStringLiteral("Twin"), QStringLiteral("E"));
    const int twinB = saved(QStringLiteral("twin2.mp3"), QStringLiteral("Twin"), QStringLiteral("F"));
    // A real id for the decoy means a lookup that landed on its row would return a positive id,
    // not -1.
    ASSERT_GT(decoy, 0);

    const struct {
        QString title;
        std::vector<int> ids;  // any of them
    } cases[] = {
        {QStringLiteral("Plain Song"), {plain}},  {QStringLiteral("artist"), {artist}},
        {QStringLiteral("genre"), {genre}},       {QStringLiteral("Say \"hi\" now"), {quoted}},
        {QStringLiteral("Twin"), {twinA, twinB}}, {QStringLiteral("Nobody"), {-1}},
        {QStringLiteral("\" OR 1=1 --"), {-1}},
    };
    // A title that is a column name, holds double quotes or holds SQL words must match only a row
    // with that exact title. An unknown title gives -1, and either id is accepted for two tracks
    // that share a title.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // The probe has its own path and no artist, so only the title can find a row.
        auto track = TrackPtr::create(QFileInfo(pathOf(QStringLiteral("probe.mp3"))), false, false);
        track->setColumn(col::COLUMN_title, c.title);
        const int id = library()->getTrackId(track);
        EXPECT_NE(std::find(c.ids.begin(), c.ids.end(), id), c.ids.end()) << id;
    }
    // A null track gives -1.
    EXPECT_EQ(library()->getTrackId(TrackPtr()), -1);
}

// updateFileEntry returns -1 here and sends one get-media-info action, with 0 as its second
// argument and the canonical path as the text of an auto-kind value.
TEST_F(TrackUpdates, AMediaInformationRequestNamesTheCanonicalFile)
{
    const QString file = pathOf(QStringLiteral("info.mp3"));
    QFile(file).open(QIODevice::WriteOnly);
    QSignalSpy sent(library(), &HPlaylistDatabase::send_ui_action);
    // The path runs through . and sub/.. and resolves only once sub exists. The request must carry
    // the plain canonical path.
    const QFileInfo roundabout(folder.path() + QStringLiteral("/./sub/../info.mp3"));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    EXPECT_EQ(library()->updateFileEntry(roundabout, QDateTime::currentDateTime()), -1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].value<dj::UIActionEnum>(), dj::ACTION_get_media_info);
    EXPECT_EQ(sent[0][1].toInt(), 0);
    const auto value = sent[0][2].value<dj::control_value>();
    EXPECT_EQ(value.kind, dj::VALUE_auto);
    EXPECT_EQ(value.text, QFileInfo(file).canonicalFilePath());
}

TEST_F(TrackUpdates, AFolderUpdateAsksForTheMediaInformationOfItsMusicFilesOnly)
{
    for (const char* name : {"a.mp3", "b.WAV", "notes.txt", "c.flac"})
        QFile(pathOf(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    QDir(folder.path()).mkpath(QStringLiteral("sub.mp3"));
    QFile(pathOf(QStringLiteral("sub.mp3/d.mp3"))).open(QIODevice::WriteOnly);
    library()->SetMusicFileTypeList({QStringLiteral("*.mp3"), QStringLiteral("*.wav")});
    QSignalSpy sent(library(), &HPlaylistDatabase::send_ui_action);
    const QString path = folder.path();
    library()->updateSearchTable(path);
    QStringList asked;
    for (const QList<QVariant>& action : sent) {
        EXPECT_EQ(action[0].value<dj::UIActionEnum>(), dj::ACTION_get_media_info);
        asked.append(action[2].value<dj::control_value>().text);
    }
    asked.sort();
    EXPECT_EQ(asked, (QStringList{QFileInfo(pathOf(QStringLiteral("a.mp3"))).canonicalFilePath(),
                                  QFileInfo(pathOf(QStringLiteral("b.WAV"))).canonicalFilePath()}));
    sent.clear();
    library()->update(path);
    EXPECT_TRUE(sent.isEmpty());
}

// The filters are read by the category workers' threads while the GUI
// thread may change them.
TEST_F(TrackUpdates, MusicFileFiltersAreReplacedAndReadFromAnyThread)
{
    // The defaults include *.mp3. The reader checks that no read ever sees an empty list while
    // this thread swaps the lists.
    const QStringList defaults = library()->GetMusicTypeFileList();
    EXPECT_TRUE(defaults.contains(QStringLiteral("*.mp3")));
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            const QStringList seen = library()->GetMusicTypeFileList();
            EXPECT_FALSE(seen.isEmpty());
        }
    });
    for (int n = 0; n < 200; ++n) {
        library()->SetMusicFileTypeList({QStringLiteral("*.wav"), QStringLiteral("*.flac")});
        // Removing the bare extension flac drops the *.flac pattern, leaving only *.wav, as the
        // final check shows.
        library()->RemoveMusicFileType(QStringLiteral("flac"));
        library()->SetMusicFileTypeList(defaults);
    }
    stop = true;
    reader.join();
    library()->SetMusicFileTypeList({QStringLiteral("*.wav"), QStringLiteral("*.flac")});
    library()->RemoveMusicFileType(QStringLiteral("flac"));
    EXPECT_EQ(library()->GetMusicTypeFileList(), QStringList{QStringLiteral("*.wav")});
}

TEST_F(TrackUpdates, TheVisibleColumnListIsACopy)
{
    // The header order is the reversed index list, so the last column comes first.
    QList<int> order;
    for (int k = 0; k < col::ColumnCount; ++k)
        order.append(col::ColumnCount - 1 - k);
    library()->setColumnOrder(order);
    // Only columns 2 and 9 are marked as shown in the BROWSER group, and they come back in header
    // order, so 9 precedes 2.
    for (int k = 0; k < col::ColumnCount; ++k)
        library()->SetSettingsKeyValues(QStringLiteral("SHOWCOL%1").arg(k),
                                        k == 2 || k == 9 ? QStringLiteral("1") : QStringLiteral("0"),
                                        QStringLiteral("BROWSER"));
    // In header order: the header shows the columns reversed.
    QList<int> visible = library()->GetVisibleColumnList();
    EXPECT_EQ(visible, (QList<int>{9, 2}));
    // Clearing the returned list must leave the library's own list intact.
    visible.clear();
    EXPECT_EQ(library()->GetVisibleColumnList(), (QList<int>{9, 2}));
}

}  // namespace library_track_updates_test
