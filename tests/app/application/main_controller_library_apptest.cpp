// The controller's start-up with the track library: the library is pointed
// at the main database, loads it with its percentages on the splash, and its
// actions reach the engine.
#include "main_controller_test_support.h"

#include "audio/engine/engine_controller.h"
#include "library/db/connection_target.h"
#include "library/db/drive_type.h"
#include "library/db/playlist_database.h"

#include "library_database_generator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <vector>

namespace orvane::test::controller {
namespace {

using dj::audio::BassControl;
using dj::dbase::HPlaylistDatabase;

using LibraryStartUp = FreshLibraryTest;

// A track of the generated library (the generator's folder), not one of the
// start-up's own.
bool isGenerated(const dj::dbase::TrackPtr& track)
{
    return track->column(dj::dbase::COLUMN_absolute_path).startsWith(QStringLiteral("/home/dj/Music/"));
}

qsizetype generatedTracks()
{
    const dj::dbase::TrackList tracks = HPlaylistDatabase::getInstance()->m_allTracksValues();
    return std::count_if(tracks.cbegin(), tracks.cend(), isGenerated);
}

TEST_F(LibraryStartUp, TheLoadShowsItsPercentagesOnTheSplash)
{
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->CheckDatabase(mainFile());
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*library->MainDatabasePtr(), 250));
    HPlaylistDatabase::Cleanup(nullptr, nullptr);

    QSignalSpy messages(splash.get(), &QSplashScreen::messageChanged);
    ASSERT_TRUE(start());
    std::vector<int> percentages;
    const QString prefix = QStringLiteral("Loading audio database... ");
    for (const QList<QVariant>& message : messages) {
        const QString text = message.at(0).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Version: 2.0.99 build 4563 \n")));
        const QString step = text.section(QLatin1Char('\n'), 1);
        if (step.startsWith(prefix) && step.endsWith(QLatin1Char('%')))
            percentages.push_back(step.mid(prefix.size()).chopped(1).toInt());
    }
    std::vector<int> expected;
    for (int percent = 1; percent < 100; ++percent)
        expected.push_back(percent);
    EXPECT_EQ(percentages, expected);
    // The start-up's sample kit joins the library whenever its analysis ends,
    // before this count or after it: only the generated tracks are counted,
    // once as loaded and once more after the kit has been saved.
    EXPECT_EQ(generatedTracks(), 250);
    settleLibrary();
    EXPECT_EQ(generatedTracks(), 250);
    for (const dj::dbase::TrackPtr& track : HPlaylistDatabase::getInstance()->m_allTracksValues()) {
        if (!isGenerated(track)) {
            EXPECT_TRUE(track->isSample()) << track->column(dj::dbase::COLUMN_absolute_path).toStdString();
        }
    }
}

// Closing goes through the library's shut-down, whose save worker writes
// what is still queued into the main database (a write-ahead-log file).
TEST_F(LibraryStartUp, ClosingWritesTheQueuedTracksAndEndsTheLibrary)
{
    ASSERT_TRUE(start());
    auto track = dj::dbase::TrackPtr::create(false);
    track->setColumn(dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/queued at exit.mp3"));
    HPlaylistDatabase::getInstance()->UpdateTracksToSave({track});
    const QString file = mainFile();
    controller.reset();
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after-exit"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("wal"));
        // The start-up's sample kit may be saved as well, before or after it.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath = "
                                              "'/music/queued at exit.mp3'")) && query.next());
        EXPECT_EQ(query.value(0).toInt(), 1);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("after-exit"));
}

TEST_F(LibraryStartUp, TheSplashProcedureWithoutAControllerOnlyGoesOn)
{
    EXPECT_TRUE(dj::main::MainController::MySplashScreenProc(50, nullptr));
}

TEST_F(LibraryStartUp, TheLibrarysActionsReachTheEngine)
{
    ASSERT_TRUE(start());
    BassControl* engine = BassControl::instance();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    const auto seen = actionsReachingEngine(
        [library] { emit library->send_ui_action(dj::ACTION_refresh_ui, 3, dj::control_value()); });
    EXPECT_EQ(seen, (std::vector<std::pair<dj::UIActionEnum, int>>{{dj::ACTION_refresh_ui, 3}}));
    EXPECT_TRUE(QObject::disconnect(library, &HPlaylistDatabase::send_ui_action, engine,
                                    &BassControl::received_ui_action));
}

// A cue set on a deck reaches the library's track in the GUI thread, queued
// as the engine's reports come from its own thread.
TEST_F(LibraryStartUp, TheEnginesReportsReachTheLibrary)
{
    ASSERT_TRUE(start());
    BassControl* engine = BassControl::instance();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    const QString path = QDir::tempPath() + QStringLiteral("/reported.mp3");
    auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
    library->m_allTracksInsert(path, track);
    emit engine->send_audio_property_changed(dj::AUDIO_cue_set, 1,
                                             QVariant::fromValue(dj::AudioCue{path, 3, 1.0, 44100, QStringLiteral("in")}));
    EXPECT_TRUE(track->cues().isEmpty()) << "queued, not called at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(track->cues().keys(), QList<int>{3});
    EXPECT_TRUE(QObject::disconnect(engine, &BassControl::send_audio_property_changed, library,
                                    &HPlaylistDatabase::received_audio_property_changed));
}

} // namespace
} // namespace orvane::test::controller
