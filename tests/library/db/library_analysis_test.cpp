// The library's side of the analysis queue with the real analysis thread,
// a real main database and WAV files written here: the result slots' rules,
// cancelling one deck, stopping, the end of a run racing a new request, when
// the analysis has settled, the whole trip from GetMediaInfo and back, and
// the shut-down during a run.
#include "library/db/file_info_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/db/media_info_columns.h"
#include "library/models/tags/tag_test_files.h"
#include "library/models/tags/tags_management.h"

#include "audio/deck/probe/media_probe.h"

#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/key_results.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/wav_header.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

namespace library_analysis_test {

using namespace library_db_test;
using dj::dbase::Track;
using dj::dbase::TrackPtr;

constexpr int kRate = 22050;

// A mono 16-bit track at 120 BPM: a decaying low thump on every beat under
// a C major triad.
void writeBeatTrack(const QString& path, double seconds)
{
    const auto frames = std::int64_t(seconds * kRate);
    const snd::SampleFormat format{kRate, 1, false};
    const std::vector<unsigned char> header = snd::detail::wavHeader(format, std::uint64_t(frames) * 2);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        const double t = double(f) / kRate;
        const double sinceBeat = std::fmod(t, 0.5);
        double v = 0.7 * std::exp(-sinceBeat * 30.0) * std::sin(2 * M_PI * 70.0 * sinceBeat);
        for (double hz : {261.63, 329.63, 392.0})
            v += 0.08 * std::sin(2 * M_PI * hz * t);
        const auto s = std::int16_t(std::lrint(std::clamp(v, -1.0, 0.99) * 32767.0));
        out.write(reinterpret_cast<const char*>(&s), 2);
    }
    out.close();
    if (!out)
        ADD_FAILURE() << "could not write " << path.toStdString();  // a full disk, say
}

struct UiAction {
    int channel;
    dj::control_value value;
};

class LibraryAnalysis : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        watch(library());
    }
    void TearDown() override
    {
        HPlaylistDatabase::setAnalysisThreadHook({});
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        LibraryDatabase::TearDown();
    }
    void watch(HPlaylistDatabase* db)
    {
        QObject::connect(db, &HPlaylistDatabase::send_ui_action, db,
                         [this](dj::UIActionEnum action, int channel, dj::control_value value) {
                             if (action == dj::ACTION_database)
                                 actions.push_back({channel, value});
                         });
        QObject::connect(db, &HPlaylistDatabase::hide_stop_analyze, db, [this] { ++ends; });
        QObject::connect(db, &HPlaylistDatabase::update_analize_progresbar, db,
                         [this](const QString& text, int percent) { progress.push_back({text, percent}); });
        QObject::connect(db, qOverload<QString, bool>(&HPlaylistDatabase::updateTracksTable), db,
                         [this](const QString& path, bool) { refreshed.push_back(path); });
    }
    // A track of the table for a file written in the test folder.
    TrackPtr addTrack(const QString& name, double seconds, const QList<std::pair<int, QString>>& columns = {})
    {
        const QString path = folder.filePath(name);
        if (seconds > 0)
            writeBeatTrack(path, seconds);
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        track->setColumns(columns);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    void analyze(const QString& path, int channel, dj::enAnalyzePriority priority)
    {
        const QMutexLocker lock(&library()->analyzeMutex());
        library()->AnalyzeTrack(path, 0.0f, channel, priority);
    }
    // Delivers queued calls until the analysis has ended `count` times.
    void runUntilEnds(int count)
    {
        while (ends < count)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Delivers queued calls until a progress message of the path arrived.
    void runUntilProgressOf(const QString& path)
    {
        while (std::none_of(actions.begin(), actions.end(), [&](const UiAction& a) {
            const auto data = a.value.extra.value<dj::AudioAnalyzeData>();
            return data.state == 1 && data.path == path;
        }))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The tracks whose analysis ended with results (a stopped one has no path).
    std::vector<std::string> finishedPaths() const
    {
        std::vector<std::string> paths;
        for (const UiAction& a : actions)
            if (a.value.extra.value<dj::AudioAnalyzeData>().state == 2 && !a.value.text.isEmpty())
                paths.push_back(a.value.text.toStdString());
        return paths;
    }
    static QStringList pendingPaths()
    {
        QStringList paths;
        for (const dj::stAnalyzeTracksPriority& r : library()->pendingAnalysis())
            paths.append(r.path);
        return paths;
    }

    QTemporaryDir folder;
    std::vector<UiAction> actions;
    std::vector<std::pair<QString, int>> progress;
    std::vector<QString> refreshed;
    int ends = 0;
};

QVariant tempoResult(const QString& path, double bpm, bool force, QVector<double> beatTimes = {})
{
    dj::AUDIOBPMResults r;
    r.path = path;
    r.bpm = bpm;
    r.force = force;
    r.timeSignature = 3;
    r.gridOffset = 0.25;
    for (double t : beatTimes)
        r.beats.append(dj::BeatInfo{t, float(bpm), 1.0f});
    return QVariant::fromValue(r);
}

QVariant keyResult(const QString& path, int key, bool force)
{
    dj::AUDIOKeyResults r;
    r.path = path;
    r.key = key;
    r.force = force;
    return QVariant::fromValue(r);
}

TEST_F(LibraryAnalysis, ResultSlotsWriteOnlyWhatTheirRulesAllow)
{
    const TrackPtr track = addTrack(QStringLiteral("a.wav"), 0,
                                    {{dj::dbase::COLUMN_bpm, QStringLiteral("99")}, {dj::dbase::COLUMN_key, QString()}});
    const QString path = folder.filePath(QStringLiteral("a.wav"));
    track->setBeatGrid({1.0, 2.0}, 4, 0.5);

    // Tempo: 0.0 only when forced; 'g' with six digits.
    library()->bpm_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 0.0, false));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bpm), QStringLiteral("99"));
    library()->bpm_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 0.0, true));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bpm), QStringLiteral("0"));
    library()->bpm_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 127.95, false));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bpm), QStringLiteral("127.95"));

    // Beats: an empty list only when forced.
    library()->beats_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 120.0, false));
    EXPECT_EQ(track->beats(), (QVector<double>{1.0, 2.0}));
    EXPECT_EQ(track->timeSignature(), 4);
    library()->beats_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 120.0, false, {0.1, 0.6}));
    EXPECT_EQ(track->beats(), (QVector<double>{0.1, 0.6}));
    EXPECT_EQ(track->timeSignature(), 3);
    EXPECT_DOUBLE_EQ(track->bpmOffset(), 0.25);
    track->setBeatGrid({1.0}, 4, 0.5);
    library()->beats_results_received(dj::AUDIO_bpm_results, 1, tempoResult(path, 120.0, true));
    EXPECT_TRUE(track->beats().isEmpty());
    EXPECT_EQ(track->timeSignature(), 3);

    // Key: -1 into an empty column, then kept unless forced.
    library()->key_results_received(dj::AUDIO_key_results, 1, keyResult(path, -1, false));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_key), QStringLiteral("-1"));
    library()->key_results_received(dj::AUDIO_key_results, 1, keyResult(path, 5, false));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_key), QStringLiteral("-1"));
    library()->key_results_received(dj::AUDIO_key_results, 1, keyResult(path, 5, true));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_key), QStringLiteral("5"));

    // A path the table does not hold, or an empty one, changes nothing.
    library()->key_results_received(dj::AUDIO_key_results, 1, keyResult(folder.filePath("x.wav"), 1, true));
    library()->bpm_results_received(dj::AUDIO_bpm_results, 1, tempoResult(QString(), 1.0, true));
    EXPECT_EQ(refreshed, (std::vector<QString>{path, path, path, path}));
}

TEST_F(LibraryAnalysis, FinishedMessageStoresLoudnessAndSavesTheRowErrorsStoreNothing)
{
    const TrackPtr done = addTrack(QStringLiteral("done.wav"), 0);
    const TrackPtr failed = addTrack(QStringLiteral("failed.wav"), 0);
    dj::AudioAnalyzeData data;
    data.state = 3;
    data.path = folder.filePath(QStringLiteral("failed.wav"));
    data.loudness = -8.0f;
    library()->analyze_track_finished(dj::AUDIO_analyze_status, 2, QVariant::fromValue(data));
    data.state = 2;
    data.path = folder.filePath(QStringLiteral("done.wav"));
    data.force = true;
    library()->analyze_track_finished(dj::AUDIO_analyze_status, 2, QVariant::fromValue(data));
    library()->analyze_track_finished(dj::AUDIO_bpm_results, 2, QVariant::fromValue(data));  // not a status

    EXPECT_FLOAT_EQ(failed->maxValGain(), -9999.0f);
    EXPECT_FLOAT_EQ(done->maxValGain(), -8.0f);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].channel, 2);
    EXPECT_EQ(actions[1].value.text, data.path);
    EXPECT_TRUE(actions[1].value.temporary);
    EXPECT_EQ(actions[1].value.extra.value<dj::AudioAnalyzeData>(), data);

    // The save worker writes the queued track's row.
    const QString rows = QStringLiteral("SELECT filename, max_val_gain FROM tracks");
    while (rowTexts(library()->MainDatabasePtr(), rows).isEmpty())
        std::this_thread::yield();
    EXPECT_EQ(rowTexts(library()->MainDatabasePtr(), rows), QStringList{QStringLiteral("done.wav|-8")});
}

TEST_F(LibraryAnalysis, DuringAnAnalyseJobProgressGoesOnlyToTheProgressBar)
{
    library()->setAnalyzeJobRunning(true);
    dj::AudioAnalyzeData data;
    data.state = 1;
    data.path = QStringLiteral("/m/a.wav");
    data.percent = 42.9f;
    data.trackNumber = 2;
    data.trackCount = 5;
    library()->analyze_track_finished(dj::AUDIO_analyze_status, 1, QVariant::fromValue(data));
    EXPECT_TRUE(actions.empty());
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], std::make_pair(QStringLiteral("/m/a.wav (2/5)"), 42));

    // The end of a run clears the job.
    library()->scan_bpm_thread_finished();
    library()->analyze_track_finished(dj::AUDIO_analyze_status, 1, QVariant::fromValue(data));
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_EQ(ends, 1);
}

TEST_F(LibraryAnalysis, StopWhenIdleDoesNothing)
{
    library()->StopAnalyze();  // no thread yet
    EXPECT_TRUE(pendingPaths().isEmpty());
    EXPECT_EQ(ends, 0);
}

TEST_F(LibraryAnalysis, RequestsAreRecordedByPriority)
{
    // The files do not exist: the run ends at once, but its end is not
    // delivered here, so the record stays as queued.
    const QString a = folder.filePath(QStringLiteral("a.wav"));
    const QString b = folder.filePath(QStringLiteral("b.wav"));
    {
        const QMutexLocker lock(&library()->analyzeMutex());
        library()->AnalyzeTrack(a, 0.0f, 0, dj::ANALYZE_background);
        library()->AnalyzeTrack(a, 0.0f, 0, dj::ANALYZE_background);  // already pending
        library()->AnalyzeTrack(b, 0.0f, 1, dj::ANALYZE_urgent);
        library()->AnalyzeTrack(b, 0.0f, 1, dj::ANALYZE_urgent);  // urgent: always recorded
        library()->AnalyzeTrack(a, 0.0f, 0, dj::enAnalyzePriority(1));  // neither: not recorded
    }
    const QList<dj::stAnalyzeTracksPriority> pending = library()->pendingAnalysis();
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0].path, a);
    EXPECT_TRUE(pending[0].force);
    EXPECT_EQ(pending[1].path, b);
    EXPECT_FALSE(pending[1].force);
    EXPECT_EQ(pending[2].path, b);
}

TEST_F(LibraryAnalysis, RestartForOneDeckDropsItsRequestsAndGoesOnWithTheRest)
{
    const QString longTrack = addTrack(QStringLiteral("long.wav"), 240)->column(dj::dbase::COLUMN_absolute_path);
    const QString deckTrack = addTrack(QStringLiteral("deck.wav"), 2)->column(dj::dbase::COLUMN_absolute_path);
    const QString other = addTrack(QStringLiteral("other.wav"), 2)->column(dj::dbase::COLUMN_absolute_path);
    analyze(longTrack, 1, dj::ANALYZE_urgent);
    analyze(deckTrack, 1, dj::ANALYZE_background);  // after the long one
    analyze(other, 0, dj::ANALYZE_background);
    runUntilProgressOf(longTrack);

    library()->RestartAnalyze(2, true);  // another deck: nothing
    EXPECT_EQ(pendingPaths(), (QStringList{longTrack, deckTrack, other}));
    EXPECT_TRUE(library()->analysisRunning());

    library()->RestartAnalyze(1, true);
    EXPECT_EQ(pendingPaths(), QStringList{other});
    runUntilEnds(2);  // the stopped thread's end, then the new one's
    EXPECT_EQ(finishedPaths(), std::vector<std::string>{other.toStdString()});
    EXPECT_TRUE(pendingPaths().isEmpty());
}

TEST_F(LibraryAnalysis, StopDuringARunForgetsTheRequests)
{
    const QString longTrack = addTrack(QStringLiteral("long.wav"), 240)->column(dj::dbase::COLUMN_absolute_path);
    analyze(longTrack, 1, dj::ANALYZE_urgent);
    runUntilProgressOf(longTrack);
    library()->StopAnalyze();
    EXPECT_FALSE(library()->analysisRunning());
    EXPECT_TRUE(pendingPaths().isEmpty());
    runUntilEnds(1);
    EXPECT_TRUE(finishedPaths().empty());
}

// The run is held in its end (its loop left, its thread not yet ended) while
// a new request comes: the request is analysed, and the late end leaves the
// new request's record alone.
TEST_F(LibraryAnalysis, RequestAfterTheRunLeftItsLoopIsAnalysed)
{
    QSemaphore reached;
    QSemaphore proceed;
    std::atomic<bool> armed{true};
    HPlaylistDatabase::setAnalysisThreadHook([&](QThread* thread) {
        QObject::connect(thread, &QThread::finished, thread, [&] {
            if (armed.exchange(false)) {
                reached.release();
                proceed.acquire();
            }
        }, Qt::DirectConnection);
    });
    const QString first = addTrack(QStringLiteral("first.wav"), 2)->column(dj::dbase::COLUMN_absolute_path);
    const QString late = addTrack(QStringLiteral("late.wav"), 30)->column(dj::dbase::COLUMN_absolute_path);
    analyze(first, 0, dj::ANALYZE_background);
    reached.acquire();

    std::atomic<bool> entered{false};
    HPlaylistDatabase::setAnalyzeHooks([&](const QString&, float, int, dj::enAnalyzePriority) { entered = true; }, {});
    std::thread requester([&] { analyze(late, 1, dj::ANALYZE_urgent); });
    while (!entered)
        std::this_thread::yield();
    proceed.release();
    requester.join();

    runUntilEnds(1);  // the first run's end, delivered while the second runs
    EXPECT_TRUE(pendingPaths().contains(late));
    runUntilEnds(2);
    EXPECT_EQ(finishedPaths(), (std::vector<std::string>{first.toStdString(), late.toStdString()}));
}

// A run ends before its results reach the library: the thread is no longer
// running while the tracks still lack them. Held here by not delivering any
// queued call until the run has ended; the analysis has settled only once
// the run's end has been handled, and then every track holds its results.
TEST_F(LibraryAnalysis, TheAnalysisSettlesOnlyWhenEveryResultIsInTheTracks)
{
    std::atomic<QThread*> run{nullptr};
    HPlaylistDatabase::setAnalysisThreadHook([&](QThread* thread) { run = thread; });
    std::vector<TrackPtr> tracks;
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        tracks.push_back(addTrack(QString::fromLatin1(name), 8));
    tracks.push_back(addTrack(QStringLiteral("last.wav"), 24));  // the longest, queued last
    EXPECT_TRUE(library()->analysisSettled());
    for (const TrackPtr& track : tracks)
        analyze(track->column(dj::dbase::COLUMN_absolute_path), 0, dj::ANALYZE_background);
    ASSERT_TRUE(run.load());
    EXPECT_FALSE(library()->analysisSettled());
    run.load()->wait();  // every result is sent, none delivered

    EXPECT_FALSE(library()->analysisRunning());
    EXPECT_FALSE(library()->analysisSettled());
    EXPECT_EQ(tracks.back()->maxValGain(), -9999.0f);
    while (!library()->analysisSettled())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (const TrackPtr& track : tracks) {
        SCOPED_TRACE(track->column(dj::dbase::COLUMN_file_name).toStdString());
        EXPECT_NE(track->maxValGain(), -9999.0f);
        EXPECT_FALSE(track->column(dj::dbase::COLUMN_key).isEmpty());
        EXPECT_GT(track->column(dj::dbase::COLUMN_bpm).toDouble(), 0.0);
    }
}

TEST_F(LibraryAnalysis, GetMediaInfoQueuesATrackAndReturnsItsResults)
{
    const QString path = folder.filePath(QStringLiteral("beat.wav"));
    writeBeatTrack(path, 20);
    library()->GetMediaInfo(path, true, 1, dj::ANALYZE_urgent);  // a new track: listed only
    library()->GetMediaInfo(path, true, 1, dj::ANALYZE_urgent);
    runUntilEnds(1);

    const dj::AUDIOTrackInfo info = library()->GetMediaInfo(path, false, -1, dj::ANALYZE_background);
    EXPECT_NEAR(info.bpmResults.bpm, 120.0, 0.5);
    ASSERT_GT(info.beats.size(), 30);
    EXPECT_NEAR(info.beats[1] - info.beats[0], 0.5, 0.02);
    EXPECT_GE(info.keyResults.key, 0);
    EXPECT_GT(info.loudness, -40.0f);
    EXPECT_LT(info.loudness, 0.0f);
    const auto finished = finishedPaths();
    EXPECT_EQ(finished, std::vector<std::string>{path.toStdString()});
    EXPECT_EQ(actions.back().channel, 1);
}

// The tag reader stores the length an MP3's headers give (encoder delay and
// padding included); the analysis decodes the file and its exact length
// replaces it, with the Bitrate following, is saved, and stays through a
// later tag read.
TEST_F(LibraryAnalysis, TheAnalysisReplacesTheHeadersLengthWithTheDecodedOne)
{
    const QString wav = folder.filePath(QStringLiteral("beat.wav"));
    writeBeatTrack(wav, 6);
    const QString path = folder.filePath(QStringLiteral("beat.mp3"));
    ASSERT_TRUE(tags_test::runFfmpeg(QStringLiteral("-i '%1' -c:a libmp3lame -b:a 128k '%2'").arg(wav, path)));
    dj::AudioMediaInfo read;
    dj::audio::TagsManagement().readTags(path, &read, false);
    dj::AudioMediaInfo exact;
    ASSERT_TRUE(dj::audio::probe::updateMediaInfo(path, &exact));
    const QString exactLength = dj::dbase::columnNumberText(exact.length);
    const QString exactBitrate = dj::dbase::columnNumberText(exact.bitrate);
    ASSERT_NE(dj::dbase::columnNumberText(read.length), exactLength);  // else this test shows nothing

    const TrackPtr track = addTrack(QStringLiteral("beat.mp3"), 0, dj::dbase::mediaInfoColumns(read));
    analyze(path, 1, dj::ANALYZE_urgent);
    runUntilEnds(1);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_length), exactLength);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bitrate), exactBitrate);
    EXPECT_TRUE(track->lengthExact());
    EXPECT_NE(std::find(refreshed.begin(), refreshed.end(), path), refreshed.end());
    const QString rows = QStringLiteral("SELECT length, bitrate FROM tracks");
    const QStringList expectedRow{exactLength + QLatin1Char('|') + exactBitrate};
    while (rowTexts(library()->MainDatabasePtr(), rows) != expectedRow)
        std::this_thread::yield();

    // A later tag read brings the tags, never the headers' length back.
    library()->ProcessTracks({path}, true);
    library()->fileInfoThread()->wait();
    QCoreApplication::processEvents();
    EXPECT_TRUE(track->tagsRead());
    EXPECT_EQ(track->column(dj::dbase::COLUMN_length), exactLength);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bitrate), exactBitrate);
}

TEST_F(LibraryAnalysis, ExactLengthsChangeOnlyKnownTracksByPositiveLengths)
{
    const TrackPtr track = addTrack(QStringLiteral("a.wav"), 1.0,
                                    {{dj::dbase::COLUMN_length, QStringLiteral("0.9")},
                                     {dj::dbase::COLUMN_bitrate, QStringLiteral("350")}});
    const QString path = folder.filePath(QStringLiteral("a.wav"));
    const qint64 bytes = QFileInfo(path).size();
    struct Case {
        const char* name;
        QString path;
        double seconds;
        const char* length;
        bool refreshed;
    };
    const Case cases[] = {
        {"unknown path", folder.filePath(QStringLiteral("b.wav")), 1.0, "0.9", false},
        {"empty path", QString(), 1.0, "0.9", false},
        {"zero", path, 0.0, "0.9", false},
        {"negative", path, -1.0, "0.9", false},
        {"not a number", path, std::nan(""), "0.9", false},
        {"decoded", path, 1.0, "1", true},
        {"the same again", path, 1.0, "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refreshed.clear();
        library()->SetExactLength(c.path, c.seconds);
        EXPECT_EQ(track->column(dj::dbase::COLUMN_length), QString::fromLatin1(c.length));
        EXPECT_EQ(refreshed.size(), c.refreshed ? 1u : 0u);
    }
    EXPECT_EQ(track->column(dj::dbase::COLUMN_bitrate),
              QString::number(dj::audio::probe::bitrateKbps(double(bytes), 1.0)));
}

TEST_F(LibraryAnalysis, CleanupDuringARunStopsTheThreadFirst)
{
    const QString longTrack = addTrack(QStringLiteral("long.wav"), 240)->column(dj::dbase::COLUMN_absolute_path);
    analyze(longTrack, 1, dj::ANALYZE_urgent);
    runUntilProgressOf(longTrack);
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    EXPECT_EQ(HPlaylistDatabase::existingInstance(), nullptr);
}

// Requests from three threads while a run goes on, and a stop from the
// object's thread.
TEST_F(LibraryAnalysis, RequestsFromThreadsWhileStopping)
{
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i)
        paths.push_back(addTrack(QStringLiteral("t%1.wav").arg(i), 3)->column(dj::dbase::COLUMN_absolute_path));
    analyze(paths[0], 0, dj::ANALYZE_background);
    std::vector<std::thread> requesters;
    for (int i = 0; i < 3; ++i)
        requesters.emplace_back([this, &paths, i] {
            for (int n = 0; n < 20; ++n)
                analyze(paths[std::size_t((i + n) % 3)], i, n % 2 ? dj::ANALYZE_urgent : dj::ANALYZE_background);
        });
    library()->StopAnalyze();
    for (std::thread& t : requesters)
        t.join();
    library()->StopAnalyze();
    EXPECT_FALSE(library()->analysisRunning());
    // Stopped, or run dry on its own: then its end, posted by now, forgets
    // the requests.
    QCoreApplication::sendPostedEvents(library());
    EXPECT_TRUE(pendingPaths().isEmpty());
}

} // namespace library_analysis_test
