// The analysis queue's rules with real files and the real engines: the order
// in which requests are taken, the track numbers and counts, stopping, files
// that cannot be read, the run-dry flag and requests from several threads.
#include "analysis_queue_harness.h"
#include "waveform_files.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <thread>

namespace orvane::test::analysis {
namespace {

// A short track (2 s of stereo "music") per name, written once.
std::string shortTrack(const std::string& name)
{
    const fs::path path = scratchDir() / ("queue-" + name + ".wav");
    if (!fs::exists(path))
        writeMusicWav(path.filename().string(), 44100, 2, 2.0);
    return path.string();
}

QSet<dj::stAnalyzeTracksPriority> requests(const std::vector<std::string>& paths)
{
    QSet<dj::stAnalyzeTracksPriority> set;
    for (const std::string& p : paths)
        set.insert(request(p));
    return set;
}

// The order the queue starts with: the set's own order.
std::vector<std::string> setOrder(const QSet<dj::stAnalyzeTracksPriority>& set)
{
    std::vector<std::string> out;
    for (const dj::stAnalyzeTracksPriority& r : set)
        out.push_back(r.path.toStdString());
    return out;
}

// Every message of a track carries the run's number of that track.
void expectNumbersFollowTracks(const std::vector<Received>& got)
{
    int number = 0;
    std::string path;
    for (const Received& r : got) {
        if (r.signal != Sent::Message)
            continue;
        const dj::AudioAnalyzeData m = r.message();
        if (m.path.toStdString() != path) {
            path = m.path.toStdString();
            ++number;
        }
        EXPECT_EQ(m.trackNumber, number) << path << " state " << m.state;
    }
}

TEST(AnalysisQueueOrder, FiveTracksReadOneOfFiveToFiveOfFive)
{
    const auto set = requests({shortTrack("a"), shortTrack("b"), shortTrack("c"), shortTrack("d"), shortTrack("e")});
    AnalysisQueueHarness h(set);
    const std::vector<Received> got = h.runToEnd();

    EXPECT_EQ(finishedPaths(got), setOrder(set));
    expectNumbersFollowTracks(got);
    for (const Received& r : got)
        if (r.signal == Sent::Message) {
            EXPECT_EQ(r.message().trackCount, 5);
        }
    EXPECT_TRUE(messagesOfState(got, 3).empty());
}

// An urgent request comes right after the track being analysed, a background
// request last; each raises the count to the number of tracks then pending,
// while the numbers go on counting.
TEST(AnalysisQueueOrder, UrgentRequestComesNextAndBackgroundLastRaisingTheCount)
{
    const auto set = requests({shortTrack("a"), shortTrack("b"), shortTrack("c")});
    const std::vector<std::string> initial = setOrder(set);
    const std::string urgent = shortTrack("urgent");
    const std::string background = shortTrack("background");
    AnalysisQueueHarness h(set);
    bool queued = false;
    h.hook = [&](const dj::AudioAnalyzeData&) {
        if (std::exchange(queued, true))
            return;
        h.thread->UpdateTracksToAnalyze(request(background, dj::ANALYZE_background));
        h.thread->UpdateTracksToAnalyze(request(urgent, dj::ANALYZE_urgent, 2));
    };
    const std::vector<Received> got = h.runToEnd();

    EXPECT_EQ(finishedPaths(got), (std::vector<std::string>{initial[0], urgent, initial[1], initial[2], background}));
    expectNumbersFollowTracks(got);
    const std::vector<dj::AudioAnalyzeData> progress = messagesOfState(got, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().trackCount, 3);  // sent before the requests
    for (const dj::AudioAnalyzeData& m : messagesOfState(got, 2))
        EXPECT_EQ(m.trackCount, 5) << m.path.toStdString();
    // The urgent track's signals go out on its own channel.
    for (const Received& r : got)
        if (r.signal == Sent::Message && r.message().path.toStdString() == urgent) {
            EXPECT_EQ(r.channel, 2);
        }
}

TEST(AnalysisQueueOrder, DuplicatePathsAreIgnoredTheCurrentTrackIncluded)
{
    const auto set = requests({shortTrack("a"), shortTrack("b")});
    const std::vector<std::string> initial = setOrder(set);
    AnalysisQueueHarness h(set);
    bool queued = false;
    h.hook = [&](const dj::AudioAnalyzeData&) {
        if (std::exchange(queued, true))
            return;
        h.thread->UpdateTracksToAnalyze(request(initial[0], dj::ANALYZE_urgent, 1));  // the current track
        h.thread->UpdateTracksToAnalyze(request(initial[1], dj::ANALYZE_urgent, 1));
        h.thread->UpdateTracksToAnalyze(request(initial[1], dj::ANALYZE_background, 2));
    };
    const std::vector<Received> got = h.runToEnd();

    EXPECT_EQ(finishedPaths(got), initial);
    for (const Received& r : got) {
        EXPECT_EQ(r.channel, 0);
        if (r.signal == Sent::Message) {
            EXPECT_EQ(r.message().trackCount, 2);
        }
    }
}

// Files that cannot be opened as audio leave the queue without a signal; the
// next track is analysed.
TEST(AnalysisQueueOrder, UnreadableFilesSendNothingAndTheNextTrackIsAnalysed)
{
    const fs::path text = scratchDir() / "not-audio.wav";
    {
        std::ofstream out(text);
        out << "this is not a sound file\n";
    }
    const std::string missing = (scratchDir() / "missing.wav").string();
    const std::string good = shortTrack("good");
    AnalysisQueueHarness h(requests({text.string()}));
    h.thread->UpdateTracksToAnalyze(request(missing));
    h.thread->UpdateTracksToAnalyze(request(good));
    const std::vector<Received> got = h.runToEnd();

    ASSERT_FALSE(got.empty());
    for (const Received& r : got)
        EXPECT_EQ(payloadPath(r), good);
    EXPECT_EQ(finishedPaths(got), std::vector<std::string>{good});
    // The good track is the third of the run.
    EXPECT_EQ(messagesOfState(got, 2).front().trackNumber, 3);
}

// A stop while a track decodes: no further progress, no results, a finished
// message with an empty path; the next track never starts; the run has not
// run dry.
TEST(AnalysisQueueStop, StopWhileDecodingSendsOnlyTheEmptyFinishedMessage)
{
    const fs::path longTrack = writeMusicWav("queue-long.wav", 22050, 1, 120.0);
    const std::string next = shortTrack("next");
    AnalysisQueueHarness h(requests({longTrack.string()}));
    h.thread->UpdateTracksToAnalyze(request(next));
    h.stopWhileDecoding();
    EXPECT_TRUE(h.thread->isFinished());
    const std::vector<Received> got = h.takeReceived();

    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message().state, 1);
    EXPECT_LT(got[0].message().percent, 1.0f);
    EXPECT_EQ(got[0].message().path.toStdString(), longTrack.string());
    const dj::AudioAnalyzeData last = got[1].message();
    EXPECT_EQ(got[1].signal, Sent::Message);
    EXPECT_EQ(last.state, 2);
    EXPECT_EQ(last.percent, 100.0f);
    EXPECT_TRUE(last.path.isEmpty());
    EXPECT_EQ(last.trackNumber, 0);
    EXPECT_FALSE(h.thread->hasRunDry());
    EXPECT_EQ(h.thread->GetCurrentChannel(), 0);
}

// The run-dry flag: set when the queue ran empty, cleared with the stop
// request; a refilled thread runs again; a stopped run is not dry, and a
// stopped thread does not run until its stop request is cleared.
TEST(AnalysisQueueRestart, RunDryFlagAndRestart)
{
    const std::string a = shortTrack("a");
    const std::string b = shortTrack("b");
    AnalysisQueueHarness h(requests({a}));
    EXPECT_FALSE(h.thread->hasRunDry());
    EXPECT_EQ(finishedPaths(h.runToEnd()), std::vector<std::string>{a});
    EXPECT_TRUE(h.thread->hasRunDry());

    // A request that reaches the finished thread waits for the restart.
    h.thread->UpdateTracksToAnalyze(request(b, dj::ANALYZE_urgent, 1));
    EXPECT_TRUE(h.thread->hasRunDry());
    h.thread->clearStopRequest();
    EXPECT_FALSE(h.thread->hasRunDry());
    const std::vector<Received> second = h.runToEnd();
    EXPECT_EQ(finishedPaths(second), std::vector<std::string>{b});
    EXPECT_EQ(messagesOfState(second, 2).front().trackNumber, 1);
    EXPECT_EQ(messagesOfState(second, 2).front().trackCount, 1);
    EXPECT_EQ(h.thread->GetCurrentChannel(), 1);
    EXPECT_TRUE(h.thread->hasRunDry());

    h.thread->clearStopRequest();
    h.thread->stop();
    h.thread->UpdateTracksToAnalyze(request(a));
    EXPECT_TRUE(h.runToEnd().empty());
    EXPECT_FALSE(h.thread->hasRunDry());
    h.thread->clearStopRequest();
    EXPECT_EQ(finishedPaths(h.runToEnd()), std::vector<std::string>{a});
}

// Requests from three threads while the queue runs: none is lost or
// analysed twice (a request that arrives after the run has run dry is taken
// by the restart). Then a stop from another thread while requests go on.
TEST(AnalysisQueueThreads, RequestsFromThreeThreadsAndAStopFromAnother)
{
    const std::string first = shortTrack("first");
    constexpr int kThreads = 3;
    constexpr int kPerThread = 12;
    // Every third request names the 2 s track (each under another spelling
    // of its path), the others missing files.
    std::vector<std::vector<std::string>> paths(kThreads);
    std::vector<std::string> real{first};
    std::string spelling = scratchDir().string();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i) {
            std::string p = (scratchDir() / ("missing-" + std::to_string(t) + "-" + std::to_string(i) + ".wav")).string();
            if (i % 3 == 0) {
                spelling += "/.";
                p = spelling + "/queue-first.wav";
                real.push_back(p);
            }
            paths[std::size_t(t)].push_back(p);
        }

    AnalysisQueueHarness h(requests({first}));
    std::promise<void> started;
    std::shared_future<void> running = started.get_future().share();
    bool once = true;
    h.hook = [&](const dj::AudioAnalyzeData&) {
        if (std::exchange(once, false))
            started.set_value();
    };
    h.thread->start(QThread::LowestPriority);
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back([&, t] {
            running.wait();
            for (const std::string& p : paths[std::size_t(t)]) {
                h.thread->UpdateTracksToAnalyze(request(p, t == 0 ? dj::ANALYZE_urgent : dj::ANALYZE_background, t));
                h.thread->GetCurrentChannel();
            }
        });
    for (std::thread& a : adders)
        a.join();
    h.thread->wait();
    std::vector<Received> got = h.takeReceived();
    if (h.thread->hasRunDry()) {
        h.thread->clearStopRequest();
        const std::vector<Received> more = h.runToEnd();
        got.insert(got.end(), more.begin(), more.end());
    }
    std::vector<std::string> finished = finishedPaths(got);
    std::sort(finished.begin(), finished.end());
    std::sort(real.begin(), real.end());
    EXPECT_EQ(finished, real);

    // A stop from another thread while requests keep coming: the stopped
    // queue holds at most what came after the stop, all of it missing files.
    h.thread->clearStopRequest();
    h.thread->UpdateTracksToAnalyze(request(first));
    h.thread->start(QThread::LowestPriority);
    std::thread stopper([&] { h.thread->stop(); });
    for (int i = 0; i < 20; ++i)
        h.thread->UpdateTracksToAnalyze(request((scratchDir() / ("late-" + std::to_string(i) + ".wav")).string()));
    stopper.join();
    EXPECT_TRUE(h.thread->isFinished());
    for (const std::string& p : finishedPaths(h.takeReceived()))
        EXPECT_TRUE(p.empty() || p == first) << p;
    h.thread->clearStopRequest();
    EXPECT_TRUE(h.runToEnd().empty());
}

} // namespace
} // namespace orvane::test::analysis
