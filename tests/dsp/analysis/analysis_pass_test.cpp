// One full analysis pass through the queue, with the real engines on files
// written here: the order of the signals, tempo, beats, key and loudness; the
// loudness against libebur128 fed the decoded samples; the ends of a track
// (whole blocks, a non-finite sample, mono); the same answers for a signal
// and its inverted copy, and for one piece as WAV, FLAC, Ogg Vorbis and MP3.
#include "analysis_queue_harness.h"
#include "dsp/beat/drum_pattern.h"
#include "dsp/key/key_signals.h"
#include "platform/sound/file_fixtures.h"
#include "platform/sound/handle_owner.h"
#include "waveform_files.h"

#include <cmath>
#include <limits>
#include <map>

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

// The file decoded as the queue decodes it (32-bit floats), every frame.
using Decoded = orvane::test::sound::FloatDecoded;
Decoded decode(const fs::path& path) { return orvane::test::sound::decodeFloats(path); }

// Integrated loudness of the decoded file (a non-finite sample counts as 0);
// NaN without the reference library.
double referenceLoudness(const fs::path& path)
{
#if ORVANE_HAVE_LIBEBUR128
    Decoded d = decode(path);
    for (float& x : d.samples)
        x = std::isfinite(x) ? x : 0.0f;
    ebur128_state* state = ebur128_init(unsigned(d.channels), unsigned(d.rate), EBUR128_MODE_I);
    ebur128_add_frames_float(state, d.samples.data(), std::size_t(d.frames()));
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


// What the queue found for each file of a run.
struct Answer {
    dj::AUDIOBPMResults tempo;
    int key = -1;
    float loudness = 0.0f;
};

std::map<std::string, Answer> analyse(const std::vector<fs::path>& files)
{
    QSet<dj::stAnalyzeTracksPriority> tracks;
    for (const fs::path& file : files)
        tracks.insert(request(file.string()));
    std::map<std::string, Answer> answers;
    for (const Received& r : AnalysisQueueHarness(tracks).runToEnd()) {
        Answer& a = answers[payloadPath(r)];
        if (r.signal == Sent::Bpm)
            a.tempo = r.tempo();
        else if (r.signal == Sent::Key)
            a.key = r.key().key;
        else if (r.message().state == 2)
            a.loudness = r.message().loudness;
    }
    return answers;
}

// The engines see the signal's polarity as decoded: a piece and its inverted
// copy get the same loudness, tempo, beats and key.
TEST(AnalysisQueuePass, AnInvertedCopyGetsTheSameAnswers)
{
    const fs::path file = drumsAndChords(20.0);
    const Decoded d = decode(file);
    ASSERT_EQ(d.channels, 2);
    const fs::path inverted = writeWav("pass-inverted.wav", {d.rate, 2, true}, d.frames(),
                                       [&](std::int64_t f, int c) { return -d.samples[std::size_t(2 * f + c)]; });
    std::map<std::string, Answer> answers = analyse({file, inverted});
    const Answer& a = answers[file.string()];
    const Answer& b = answers[inverted.string()];
    EXPECT_NEAR(a.tempo.bpm, 120.0, 0.5);
    EXPECT_EQ(a.key, 3);
    EXPECT_NEAR(b.loudness, a.loudness, 0.01);
    EXPECT_NEAR(b.tempo.bpm, a.tempo.bpm, 0.01);
    EXPECT_EQ(b.key, a.key);
    ASSERT_EQ(b.tempo.beats.size(), a.tempo.beats.size());
    for (int i = 0; i < a.tempo.beats.size(); ++i)
        EXPECT_NEAR(b.tempo.beats[i].time, a.tempo.beats[i].time, 0.001) << "beat " << i;
    expectLoudnessOf(inverted, b.loudness);
}

// Frames by which `coded` lags `original` (a decoder's delay), from the
// cross-correlation of the first channel over +-0.1 s.
int delayFrames(const Decoded& original, const Decoded& coded)
{
    const std::int64_t start = original.rate * 2;
    const std::int64_t length = original.rate / 2;
    const int range = original.rate / 10;
    int best = 0;
    double bestSum = -std::numeric_limits<double>::infinity();
    for (int lag = -range; lag <= range; ++lag) {
        double sum = 0.0;
        for (std::int64_t f = start; f < start + length; ++f) {
            const std::int64_t g = f + lag;
            if (g >= 0 && g < coded.frames())
                sum += double(original.samples[std::size_t(f * original.channels)]) *
                       coded.samples[std::size_t(g * coded.channels)];
        }
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

// The beat grid does not depend on the file's encoding: the same piece as
// WAV, FLAC, MP3 and Ogg Vorbis gets one beat grid, once each decoder's delay
// is taken off, and the same key. The lossless copy gets the very same beats
// and the MP3 copy beats within 5 ms; Vorbis changes the signal enough for the
// straight grid's tempo to differ by about 0.04 BPM, which moves the beats at
// the ends of the 30 s by up to 12 ms (with the rectified input, grids of the
// same piece lay a quarter to half a beat apart).
TEST(AnalysisQueuePass, OnePieceInFourEncodingsGetsOneBeatGridAndKey)
{
    const fs::path wav = drumsAndChords(30.0);
    struct Coded {
        fs::path file;
        double tolerance;  // seconds
    };
    const std::vector<Coded> coded = {{wav, 0.0},
                                      {encodeWith(wav, "pass-coded.flac", "-codec:a flac"), 0.0},
                                      {encodeWith(wav, "pass-coded.mp3", "-codec:a libmp3lame -b:a 192k"), 0.005},
                                      {encodeWith(wav, "pass-coded.ogg", "-codec:a libvorbis -q:a 5"), 0.012}};
    std::vector<fs::path> files;
    for (const Coded& c : coded)
        files.push_back(c.file);
    std::map<std::string, Answer> answers = analyse(files);
    const Decoded original = decode(wav);
    const Answer& reference = answers[wav.string()];
    EXPECT_NEAR(reference.tempo.bpm, 120.0, 0.5);
    EXPECT_EQ(reference.key, 3);
    ASSERT_GE(reference.tempo.beats.size(), 50);
    for (const Coded& c : coded) {
        SCOPED_TRACE(c.file.filename().string());
        const Answer& a = answers[c.file.string()];
        const double delay = double(delayFrames(original, decode(c.file))) / original.rate;
        EXPECT_LT(std::fabs(delay), 0.06);
        EXPECT_EQ(a.key, reference.key);
        EXPECT_NEAR(a.tempo.bpm, reference.tempo.bpm, 0.1);
        // Every beat away from the ends has a partner within the tolerance.
        for (const dj::BeatInfo& beat : reference.tempo.beats) {
            if (beat.time < 1.0 || beat.time > 29.0)
                continue;
            double nearest = std::numeric_limits<double>::infinity();
            for (const dj::BeatInfo& other : a.tempo.beats)
                nearest = std::min(nearest, std::fabs(other.time - delay - beat.time));
            EXPECT_LE(nearest, c.tolerance + 1e-6) << "beat at " << beat.time;
        }
    }
}

} // namespace
} // namespace orvane::test::analysis
