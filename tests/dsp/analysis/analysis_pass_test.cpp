// One full analysis pass through the queue, with the real engines on files
// written here: the order of the signals, tempo, beats, key and loudness; the
// loudness against libebur128 fed the same prepared blocks; and the ends of
// a track (whole blocks, a non-finite sample, mono).
#include "analysis_queue_harness.h"
#include "dsp/beat/drum_pattern.h"
#include "dsp/key/key_signals.h"
#include "waveform_files.h"

#include "analysis_input.h"

#include <cmath>
#include <limits>

#if ORVANE_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

namespace orvane::test::analysis {
namespace {

constexpr int kRate = 44100;

// 120 BPM drums (beats from 0.2 s) under a C major cadence whose chords
// change with the bars, stereo 16-bit.
fs::path drumsAndChords(double seconds)
{
    constexpr double kFirstBeat = 0.2;
    const beattest::DrumPattern drums = beattest::drumPattern(kRate, 120.0, seconds, kFirstBeat);
    const std::vector<float> chords = key_test::render(key_test::majorCadence(60), seconds, kRate, 2, 440.0, 2.0);
    const auto shift = std::int64_t(kFirstBeat * kRate);
    return writeWav("pass-drums-chords.wav", {kRate, 2, false}, std::int64_t(drums.samples.size()),
                    [&](std::int64_t f, int c) {
                        const float chord = f >= shift ? chords[std::size_t(2 * (f - shift) + c)] : 0.0f;
                        return 0.8f * drums.samples[std::size_t(f)] + 0.5f * chord;
                    });
}

// Integrated loudness of the file as the queue's engines see it: decoded in
// 4096-frame blocks, every value below 0.000001 set to 0; NaN without the
// reference library.
double referenceLoudness(const fs::path& path)
{
#if ORVANE_HAVE_LIBEBUR128
    analysisinput::AnalysisInput input;
    if (!input.open(path.string(), dspbeat::SampleFloor::Standard)) {
        ADD_FAILURE() << input.error();
        return 0.0;
    }
    const int channels = input.channelCount();
    ebur128_state* state = ebur128_init(unsigned(channels), unsigned(input.rate()), EBUR128_MODE_I);
    std::vector<float> interleaved;
    while (const int frames = input.next()) {
        interleaved.resize(std::size_t(frames * channels));
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                interleaved[std::size_t(f * channels + c)] = input.channels()[c][f];
        ebur128_add_frames_float(state, interleaved.data(), std::size_t(frames));
    }
    double loudness = 0.0;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
#else
    (void)path;
    return std::numeric_limits<double>::quiet_NaN();
#endif
}

void expectLoudnessOf(const fs::path& path, float loudness)
{
    const double reference = referenceLoudness(path);
    if (std::isnan(reference))
        GTEST_SKIP() << "libebur128 is not installed";
    EXPECT_NEAR(loudness, reference, 0.1) << path;
}

TEST(AnalysisQueuePass, DrumsAndChordsGiveTempoBeatsKeyAndLoudnessInOrder)
{
    const fs::path file = drumsAndChords(30.0);
    auto track = request(file.string(), dj::ANALYZE_urgent, 1);
    track.force = true;
    AnalysisQueueHarness h({track});
    const std::vector<Received> got = h.runToEnd();

    // Progress first, rising to 99; then tempo, beats, key and the outcome.
    ASSERT_GE(got.size(), 6u);
    const std::size_t results = got.size() - 4;
    float percent = -1.0f;
    for (std::size_t i = 0; i < results; ++i) {
        ASSERT_EQ(got[i].signal, Sent::Message) << i;
        const dj::AudioAnalyzeData m = got[i].message();
        EXPECT_EQ(m.state, 1);
        EXPECT_EQ(m.path.toStdString(), file.string());
        EXPECT_GE(m.percent, percent);
        EXPECT_EQ(m.trackNumber, 1);
        EXPECT_EQ(m.trackCount, 1);
        percent = m.percent;
    }
    EXPECT_EQ(percent, 99.0f);
    EXPECT_EQ(got[results].signal, Sent::Bpm);
    EXPECT_EQ(got[results + 1].signal, Sent::Beats);
    EXPECT_EQ(got[results + 2].signal, Sent::Key);
    EXPECT_EQ(got[results + 3].signal, Sent::Message);
    for (const Received& r : got)
        EXPECT_EQ(r.channel, 1);

    const dj::AUDIOBPMResults tempo = got[results].tempo();
    EXPECT_EQ(got[results].property, dj::AUDIO_bpm_results);
    EXPECT_EQ(got[results + 1].tempo(), tempo);
    EXPECT_NEAR(tempo.bpm, 120.0, 0.5);
    EXPECT_EQ(tempo.path.toStdString(), file.string());
    EXPECT_TRUE(tempo.force);
    EXPECT_EQ(tempo.gridOffset, 0.0);
    ASSERT_GE(tempo.beats.size(), 50);
    for (int i = 1; i < tempo.beats.size(); ++i)
        EXPECT_NEAR(tempo.beats[i].time - tempo.beats[i - 1].time, 0.5, 0.02) << "beat " << i;
    // Kept beats lie on the drums' beats, not between them.
    for (const dj::BeatInfo& b : tempo.beats) {
        const double offBeat = std::remainder(b.time - 0.2, 0.5);
        EXPECT_LT(std::fabs(offBeat), 0.05) << b.time;
    }

    const dj::AUDIOKeyResults key = got[results + 2].key();
    EXPECT_EQ(got[results + 2].property, dj::AUDIO_key_results);
    EXPECT_EQ(key.key, 3);  // C major
    EXPECT_GT(key.tuningHz, 430.0f);
    EXPECT_LT(key.tuningHz, 450.0f);
    EXPECT_TRUE(key.force);
    EXPECT_EQ(key.path.toStdString(), file.string());

    const dj::AudioAnalyzeData outcome = got[results + 3].message();
    EXPECT_EQ(got[results + 3].property, dj::AUDIO_analyze_status);
    EXPECT_EQ(outcome.state, 2);
    EXPECT_EQ(outcome.percent, 100.0f);
    EXPECT_EQ(outcome.path.toStdString(), file.string());
    EXPECT_EQ(outcome.bpm, float(tempo.bpm));
    EXPECT_EQ(outcome.key, 3);
    EXPECT_TRUE(outcome.force);
    EXPECT_EQ(outcome.trackNumber, 1);
    EXPECT_EQ(outcome.trackCount, 1);
    expectLoudnessOf(file, outcome.loudness);
}

struct TrackEnd {
    const char* name;
    std::function<fs::path()> write;
};

class AnalysisQueueTrackEnd : public ::testing::TestWithParam<TrackEnd> {};

// Every track ends with a finished message: a track of whole blocks (whose
// last read meets the end of the stream), a float track with one NaN and a
// mono track.
TEST_P(AnalysisQueueTrackEnd, FinishesWithItsLoudness)
{
    const fs::path file = GetParam().write();
    const std::vector<Received> got = AnalysisQueueHarness({request(file.string())}).runToEnd();

    EXPECT_TRUE(messagesOfState(got, 3).empty());
    const std::vector<dj::AudioAnalyzeData> finished = messagesOfState(got, 2);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].path.toStdString(), file.string());
    EXPECT_TRUE(std::isfinite(finished[0].loudness));
    expectLoudnessOf(file, finished[0].loudness);
}

float musicWithNaN(std::int64_t frame, int channel)
{
    if (frame == 30000 && channel == 1)
        return std::numeric_limits<float>::quiet_NaN();
    return musicSample(frame, channel, kRate);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AnalysisQueueTrackEnd,
    ::testing::Values(
        TrackEnd{"WholeBlocks",
                 [] {
                     return writeWav("pass-whole-blocks.wav", {kRate, 2, false}, 4096 * 50,
                                     [](std::int64_t f, int c) { return musicSample(f, c, kRate); });
                 }},
        TrackEnd{"FloatWithNaN", [] { return writeWav("pass-nan.wav", {kRate, 2, true}, 3 * kRate, musicWithNaN); }},
        TrackEnd{"Mono", [] { return writeMusicWav("pass-mono.wav", 48000, 1, 3.3); }}),
    [](const ::testing::TestParamInfo<TrackEnd>& info) { return std::string(info.param.name); });

} // namespace
} // namespace orvane::test::analysis
