// The simpler per-track analysis that the queue's run does not use, driven
// through the queue by a thread whose run takes it instead, on files decoded
// by the sound layer: progress at every whole percent, no results, and an
// outcome that is the error message whenever the track was not read to its
// end. Also the input it reads: tiny samples as decoded.
#include "analysis_queue_harness.h"
#include "waveform_files.h"

#include "dsp/analysis/input/analysis_input.h"

#include <future>
#include <limits>
#include <set>

namespace orvane::test::analysis {
namespace {

class SimpleAnalysisThread : public BassDetectBPMThread {
public:
    using BassDetectBPMThread::BassDetectBPMThread;
    ~SimpleAnalysisThread() override { stop(); }

protected:
    void run() override { runQueue(&SimpleAnalysisThread::simpleAnalyze); }
};

AnalysisQueueHarness simpleHarness(const std::vector<std::string>& paths)
{
    QSet<dj::stAnalyzeTracksPriority> set;
    for (const std::string& p : paths)
        set.insert(request(p, dj::ANALYZE_background, 4));
    return AnalysisQueueHarness(std::make_unique<SimpleAnalysisThread>(set));
}

std::vector<Received> messagesFor(const std::vector<Received>& got, const std::string& path)
{
    std::vector<Received> out;
    for (const Received& r : got)
        if (payloadPath(r) == path)
            out.push_back(r);
    return out;
}

dj::AudioAnalyzeData finishedWithPathAlone(const std::string& path)
{
    dj::AudioAnalyzeData m;
    m.state = 2;
    m.percent = 100.0f;
    m.path = QString::fromStdString(path);
    return m;
}

// 25 s of music as WAV and as MP3: about 0.4 per cent per block, so every
// whole percent is sent; no tempo, beats or key leave the thread.
TEST(SimpleAnalysis, EveryWholePercentThenTheFinishedMessageWithoutResults)
{
    const fs::path wav = writeMusicWav("simple-music.wav", 44100, 2, 25.0);
    const fs::path mp3 = encodeWith(wav, "simple-music.mp3", "-codec:a libmp3lame -b:a 192k");
    AnalysisQueueHarness h = simpleHarness({wav.string(), mp3.string()});
    const std::vector<Received> got = h.runToEnd();

    for (const fs::path& file : {wav, mp3}) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<Received> mine = messagesFor(got, file.string());
        ASSERT_GE(mine.size(), 2u);
        std::set<int> percents;
        float last = -1.0f;
        for (std::size_t i = 0; i + 1 < mine.size(); ++i) {
            ASSERT_EQ(mine[i].signal, Sent::Message) << i;
            const dj::AudioAnalyzeData m = mine[i].message();
            EXPECT_EQ(m.state, 1);
            EXPECT_GE(m.percent, last);
            EXPECT_LE(m.percent, 99.0f);
            EXPECT_EQ(m.trackCount, 2);
            EXPECT_EQ(mine[i].channel, 4);
            last = m.percent;
            percents.insert(int(m.percent));
        }
        EXPECT_EQ(percents.size(), 100u);
        EXPECT_EQ(*percents.begin(), 0);
        EXPECT_EQ(*percents.rbegin(), 99);
        ASSERT_EQ(mine.back().signal, Sent::Message);
        EXPECT_EQ(mine.back().message(), finishedWithPathAlone(file.string()));
    }
}

// A file that cannot be opened ends with the error message (the queue's own
// analysis sends nothing for it); the next track is analysed.
TEST(SimpleAnalysis, UnreadableFileEndsWithTheErrorMessage)
{
    const fs::path text = scratchDir() / "simple-not-audio.wav";
    {
        std::ofstream out(text);
        out << "this is not a sound file\n";
    }
    const fs::path good = writeMusicWav("simple-short.wav", 44100, 2, 2.0);
    AnalysisQueueHarness h = simpleHarness({text.string()});
    h.thread->UpdateTracksToAnalyze(request(good.string(), dj::ANALYZE_background, 4));
    const std::vector<Received> got = h.runToEnd();

    ASSERT_FALSE(got.empty());
    const dj::AudioAnalyzeData error = got.front().message();
    EXPECT_EQ(error.state, 3);
    EXPECT_EQ(error.path.toStdString(), text.string());
    EXPECT_EQ(error.error.kind, 4);
    EXPECT_EQ(error.error.priority, 50);
    EXPECT_EQ(error.error.text.toStdString(), "Error analyzing " + text.string() + " ...");
    EXPECT_EQ(messagesFor(got, text.string()).size(), 1u);
    EXPECT_EQ(got.back().message(), finishedWithPathAlone(good.string()));
}

// A stop cuts the decoding short: the track was not read to its end, so the
// outcome is the error message.
TEST(SimpleAnalysis, StopWhileDecodingEndsWithTheErrorMessage)
{
    const fs::path longTrack = writeMusicWav("simple-long.wav", 22050, 1, 120.0);
    AnalysisQueueHarness h = simpleHarness({longTrack.string()});
    h.stopWhileDecoding();
    const std::vector<Received> got = h.takeReceived();

    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message().state, 1);
    EXPECT_EQ(got[1].message().state, 3);
    EXPECT_EQ(got[1].message().path.toStdString(), longTrack.string());
}

// The simple pass reads the samples without the floor: tiny values arrive as
// decoded, non-finite ones as 0; the queue's own input sets the tiny ones to 0.
TEST(SimpleAnalysis, InputWithoutTheFloorKeepsTinySamples)
{
    const float values[] = {1e-7f, -5e-7f, std::numeric_limits<float>::quiet_NaN(), 0.25f, -0.5f};
    const fs::path file = writeWav("simple-tiny.wav", {44100, 1, true}, 5,
                                   [&](std::int64_t f, int) { return values[f]; });
    for (const bool floor : {false, true}) {
        SCOPED_TRACE(floor ? "with the floor" : "without the floor");
        analysisinput::AnalysisInput input;
        input.setSampleFloor(floor);
        ASSERT_TRUE(input.open(file.string())) << input.error();
        ASSERT_EQ(input.next(), 5);
        const float* got = input.channels()[0];
        EXPECT_EQ(got[0], floor ? 0.0f : 1e-7f);
        EXPECT_EQ(got[1], floor ? 0.0f : -5e-7f);
        EXPECT_EQ(got[2], 0.0f);
        EXPECT_EQ(got[3], 0.25f);
        EXPECT_EQ(got[4], -0.5f);
        EXPECT_EQ(input.next(), 0);
        EXPECT_TRUE(input.error().empty());
    }
}

} // namespace
} // namespace orvane::test::analysis
