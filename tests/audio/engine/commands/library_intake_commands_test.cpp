// The engine's cue reports and play counts reaching the library's database:
// a track loaded on deck 1 through the command entry, a hot cue set and a
// stored one deleted, the reports queued into this (the library's) thread as
// the start-up connects them; then the track loaded again and the library
// restarted from its file.
#include "engine_commands_fixture.h"

#include "app/base/app_settings.h"
#include "library/db/media_info_columns.h"
#include "library/db/sql_query_debug_on_error.h"

#include "audio/deck/probe/media_probe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtSql/QSqlDatabase>

#include <thread>

namespace orvane::test::engine::library_intake {
namespace {

using dj::dbase::COLUMN_bpm;
using dj::dbase::COLUMN_key;
using dj::dbase::COLUMN_length;
using dj::dbase::COLUMN_play_count;

bool keepSaving(int, void*) { return true; }

class LibraryIntakeTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        databaseFile = library()->mainDatabaseRoot() + QStringLiteral("ORVANE.db");
        removeDatabase();
        file = toneMp3("intake.mp3", {{3.0, 441.0}});
        // No cue at the first beat: the cues are the test's own.
        dj::global_settings.general.update([](dj::cfg_general& g) { g.auto_cue_first_beat = false; });
        library()->LoadDatabase(databaseFile);  // starts the save worker
        connectToLibrary();
    }
    void TearDown() override
    {
        EngineCommandsTest::TearDown();
        removeDatabase();
    }
    void removeDatabase()
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(databaseFile + QString::fromLatin1(suffix));
    }
    // As the start-up wires them.
    void connectToLibrary()
    {
        QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, library(),
                         &HPlaylistDatabase::received_audio_property_changed, Qt::QueuedConnection);
    }
    // Delivers the engine's queued reports until `done` holds.
    static bool deliverUntil(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(120000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    QStringList storedRows(const QString& statement)
    {
        QStringList rows;
        QSqlQueryDebugOnError query(*library()->MainDatabasePtr());
        query.exec(statement);
        while (query.next())
            rows.append(query.value(0).toString());
        return rows;
    }
    static QList<int> cueNumbers(const dj::dbase::TrackPtr& track) { return track->cues().keys(); }

    QString databaseFile;
    QString file;
};

TEST_F(LibraryIntakeTest, CuesSetAndDeletedOnADeckAndPlayCountsAreStored)
{
    // An analysed track with a stored cue 1.
    auto track = libraryTrack(file, {{COLUMN_bpm, QStringLiteral("120")},
                                     {COLUMN_length, QStringLiteral("3")},
                                     {COLUMN_key, QStringLiteral("7")},
                                     {COLUMN_play_count, QStringLiteral("0")}});
    track->setBeatGrid({0.0, 0.5, 1.0, 1.5, 2.0, 2.5}, 4, 0.0);
    track->setAnalyzed(true);
    track->setCue(dj::AudioCue{file, 1, 0.5, 22050, QStringLiteral("one")});
    library()->SaveTrackToDB(track);
    ASSERT_EQ(storedRows(QStringLiteral("SELECT cuenumber FROM trackCues")), QStringList{QStringLiteral("1")});

    load(1, file);
    placeAt(1, 1.25);
    command(dj::ACTION_set_cue, 1, pressedValue(3));
    command(dj::ACTION_delete_cue, 1, pressedValue(1));
    ASSERT_TRUE(deliverUntil([&] { return cueNumbers(track) == QList<int>{3}; })) << cueNumbers(track).size();
    EXPECT_NEAR(track->cues().value(3).seconds, 1.25, 0.05);
    EXPECT_EQ(track->column(COLUMN_play_count), QStringLiteral("1"));

    load(1, file);
    EXPECT_EQ(track->column(COLUMN_play_count), QStringLiteral("2"));
    QCoreApplication::processEvents();

    // Every queued save is written by the shut-down; the engine's later
    // reports find no library.
    engine.reset();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    EXPECT_EQ(storedRows(QStringLiteral("SELECT cuenumber FROM trackCues")), QStringList{QStringLiteral("3")});
    // The decks' default kit (.m4a) is listed beside the track.
    EXPECT_EQ(storedRows(QStringLiteral("SELECT playcount FROM tracks WHERE absolutepath NOT LIKE '%.m4a'")),
              QStringList{QStringLiteral("2")});

    library()->CheckDatabase(databaseFile);
    library()->LoadTracksFromDb(nullptr, nullptr);
    const dj::dbase::TrackPtr stored = library()->m_allTracksValue(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->column(COLUMN_play_count), QStringLiteral("2"));
    EXPECT_EQ(cueNumbers(stored), QList<int>{3});
    EXPECT_FALSE(stored->column(dj::dbase::COLUMN_first_played).isEmpty());
}

// The tag reader stores the length the file's headers give; the deck's load
// decodes the whole file, and its exact length (and the bitrate by it)
// replaces the stored one.
TEST_F(LibraryIntakeTest, ALoadStoresTheDecodedLength)
{
    auto track = libraryTrack(file, {{COLUMN_bpm, QStringLiteral("120")},
                                     {COLUMN_length, QStringLiteral("3.05")},
                                     {dj::dbase::COLUMN_bitrate, QStringLiteral("190")}});
    dj::AudioMediaInfo exact;
    ASSERT_TRUE(dj::audio::probe::updateMediaInfo(file, &exact));
    load(1, file);
    ASSERT_TRUE(deliverUntil([&] { return track->lengthExact(); }));
    EXPECT_EQ(track->column(COLUMN_length), dj::dbase::columnNumberText(exact.length));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bitrate), dj::dbase::columnNumberText(exact.bitrate));
    EXPECT_TRUE(track->lengthExact());
    engine.reset();
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    EXPECT_EQ(storedRows(QStringLiteral("SELECT length FROM tracks WHERE absolutepath NOT LIKE '%.m4a'")),
              QStringList{dj::dbase::columnNumberText(exact.length)});
}

}  // namespace
}  // namespace orvane::test::engine::library_intake
