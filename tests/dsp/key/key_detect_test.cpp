// Key detection: result codes, names and the answer's edge cases, then the
// key and tuning of chord progressions made here.
#include "dsp/key/key_scan_if.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/key/key_analysis_v2.h"
#include "dsp/key/key_detect.h"
#include "dsp/key/key_names.h"
#include "dsp/key/key_recognition.h"
#include "dsp/key/key_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using key_test::majorCadence;
using key_test::minorCadence;
using key_test::render;

// MIDI note numbers of the tonics; keyOf turns 60 into key 3, and 57 in minor into key 12.
constexpr int kC4 = 60;
constexpr int kA3 = 57;
constexpr int kG4 = 67;  // the bass then plays G3

using Detector = DspInstance<CKeyScan_If>;

// A concert pitch of 0 leaves the choice to the detector, which the concert-pitch test expects to
// be 440 Hz.
Detector makeDetector(int rate, int channels, float concertPitch = 0.f, bool fast = false)
{
    Detector detector;
    // EXPECT rather than ASSERT because gtest's ASSERT macros only work in void functions; on
    // failure the test goes on with whatever instance came back.
    EXPECT_EQ(dspCreateInstance(detector, rate, channels, concertPitch, fast), kDspOk);
    return detector;
}

// Probabilities are indexed like key indices: 0 to 11 are the majors from A, 12 to 23 the minors.
struct Answer {
    CKeyScan_If::Results_t_tag result{};
    float chroma[12] = {};
    float probabilities[24] = {};
};

// Feeds interleaved audio in calls of `block` frames and asks for the answer.
Answer detect(CKeyScan_If& detector, const std::vector<float>& audio, int channels, int block = 4096)
{
    // Frames are whole interleaved frames; the last call carries the remainder, e.g. 24 s at 44100
    // Hz is 1058400 frames, 258 calls of 4096 and one of 1632.
    const int frames = static_cast<int>(audio.size() / channels);
    for (int pos = 0; pos < frames; pos += block) {
        const int n = std::min(block, frames - pos);
        // The offset is widened to size_t before multiplying, so long stereo tracks cannot
        // overflow int.
        EXPECT_EQ(detector.Process(audio.data() + static_cast<size_t>(pos) * channels, n), kDspOk);
    }
    Answer a;
    // Asked once, after all the audio, so the answer covers the whole track.
    EXPECT_EQ(detector.GetOverallResults(&a.result, a.chroma, a.probabilities), kDspOk);
    return a;
}

// Builds a fresh detector for each call, so no state carries over between cases.
Answer detect(const std::vector<float>& audio, int rate, int channels, int block = 4096, float pitch = 0.f,
              bool fast = false)
{
    Detector d = makeDetector(rate, channels, pitch, fast);
    return detect(*d, audio, channels, block);
}

int keyOf(int midiTonic, bool minor)
{
    // Semitones above A, folded into 0..11 even for notes below A, plus 12 for minor: 60 gives -9,
    // then 3 (C major); 67 gives -2, then 10 (G major).
    return ((midiTonic - 69) % 12 + 12) % 12 + (minor ? 12 : 0);
}

// ---- result codes, names and the edge cases of the answer

TEST(KeyDetect, NamesFollowTheIndexFromA)
{
    struct Row {
        int index;
        const char* name;
    };
    // Majors are capitalised and minors lower case, with the tonic padded to two characters; -1
    // and 24 lie outside 0..23 and get "-".
    for (const Row& row : {Row{0, "A  Maj"}, Row{3, "C  Maj"}, Row{7, "E  Maj"}, Row{11, "G# Maj"},
                           Row{12, "a  min"}, Row{19, "e  min"}, Row{23, "g# min"}, Row{-1, "-"}, Row{24, "-"}}) {
        EXPECT_STREQ(dspKeyScan::GetKeyName(row.index), row.name) << row.index;
    }
}

TEST(KeyDetect, CreationAndProcessRefuseBadArguments)
{
    // A non-null start value shows that a failed CreateInstance writes nullptr back.
    CKeyScan_If* raw = reinterpret_cast<CKeyScan_If*>(0x1);
    EXPECT_EQ(CKeyScan_If::CreateInstance(raw, 8000, 2, 440.f, false), kDspErrSampleRate);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CKeyScan_If::CreateInstance(raw, 44100, 0, 440.f, false), kDspErrChannels);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CKeyScan_If::DestroyInstance(raw), kDspErrInvalidArgument);

    Detector d = makeDetector(44100, 2);
    // 16385 frames is one more than the 16384 that the call at the end of this test accepts, so
    // that is the per-call limit.
    std::vector<float> audio(2 * 16385, 0.1f);
    EXPECT_EQ(d->Process(audio.data(), 16385), kDspErrInvalidArgument);
    EXPECT_EQ(d->Process(audio.data(), 0), kDspErrInvalidArgument);
    EXPECT_EQ(d->Process(static_cast<const float*>(nullptr), 100), kDspErrInvalidArgument);
    EXPECT_EQ(d->Process(static_cast<const float* const*>(nullptr), 100), kDspErrInvalidArgument);
    // A planar array with one null channel is refused as well, not only a null array.
    const float* planar[2] = {audio.data(), nullptr};
    EXPECT_EQ(d->Process(planar, 100), kDspErrInvalidArgument);
    EXPECT_EQ(d->Process(audio.data(), 16384), kDspOk);
    EXPECT_EQ(CKeyScan_If::GetVersion(3), 397);
    EXPECT_EQ(CKeyScan_If::GetVersion(1), 1);
    EXPECT_EQ(CKeyScan_If::GetVersion(0), 2);
    EXPECT_STREQ(CKeyScan_If::GetBuildDate(), "Jan 25 2014");
}

TEST(KeyDetect, ConcertPitchAtOrBelow400StartsAt440)
{
    // Zero, exactly 400, a negative value and NaN are all expected to fall back to 440 Hz, while
    // 432 is kept.
    for (float pitch : {0.f, 400.f, -5.f, std::nanf("")}) {
        Detector d = makeDetector(44100, 1, pitch);
        CKeyScan_If::Results_t_tag r{};
        // Null chroma and probability pointers are allowed, and the frequency is reported before
        // any audio.
        d->GetOverallResults(&r, nullptr, nullptr);
        EXPECT_FLOAT_EQ(r.frequency, 440.f) << pitch;
    }
    Detector d = makeDetector(44100, 1, 432.f);
    CKeyScan_If::Results_t_tag r{};
    d->GetOverallResults(&r, nullptr, nullptr);
    EXPECT_FLOAT_EQ(r.frequency, 432.f);
}

TEST(KeyDetect, ShorterThanOneBlockAnswersNoKey)
{
    // 0.45 s gives no complete block, so every field keeps its no-key value.
    const auto audio = render(majorCadence(kC4), 0.45, 44100, 2);
    const Answer a = detect(audio, 44100, 2);
    EXPECT_EQ(a.result.keyIndex, -1);
    EXPECT_STREQ(a.result.keyName, "-");
    EXPECT_EQ(a.result.secondKeyIndex, -1);
    EXPECT_FLOAT_EQ(a.result.strength, 0.f);
}

TEST(KeyAnalysis, BandsStayInsideTheSpectrumWhateverTheConcertPitch)
{
    // At 3000 Hz the upper bands would reach bin 12000 of a 4096-bin spectrum.
    for (float pitch : {440.f, 3000.f, 1e9f}) {
        dspKeyScan::CKeyAnalysisIf* raw = nullptr;
        ASSERT_EQ(dspKeyScan::CKeyAnalysisIf::CreateInstance(raw, 8192, 4096, 4, pitch), kDspOk);
        // The function-pointer deleter runs DestroyInstance even when an assertion leaves the loop
        // early.
        std::unique_ptr<dspKeyScan::CKeyAnalysisIf, void (*)(dspKeyScan::CKeyAnalysisIf*)> analysis(
            raw, [](dspKeyScan::CKeyAnalysisIf* p) { dspKeyScan::CKeyAnalysisIf::DestroyInstance(p); });
        std::vector<float> magnitudes(4096);
        for (size_t i = 0; i < magnitudes.size(); ++i) {
            // A repeating pattern of 1 to 7, never zero, so every band the analysis reads has
            // energy.
            magnitudes[i] = 1.f + static_cast<float>(i % 7);
        }
        float chroma[12];
        // The downcast reaches ChromaOfMagnitudes and relies on CreateInstance returning a
        // CKeyAnalysisV2.
        static_cast<dspKeyScan::CKeyAnalysisV2&>(*analysis).ChromaOfMagnitudes(magnitudes.data(), chroma);
        for (float c : chroma) {
            EXPECT_TRUE(std::isfinite(c)) << pitch;
            EXPECT_GE(c, 0.f) << pitch;
        }
    }
}

TEST(KeyRecognition, AProfileRotatedToATonicIsAtDistanceZero)
{
    dspKeyScan::CKeyRecognition* raw = nullptr;
    ASSERT_EQ(dspKeyScan::CKeyRecognition::CreateInstance(raw), kDspOk);
    std::unique_ptr<dspKeyScan::CKeyRecognition, void (*)(dspKeyScan::CKeyRecognition*)> rec(
        raw, [](dspKeyScan::CKeyRecognition* p) { dspKeyScan::CKeyRecognition::DestroyInstance(p); });
    for (int t = 0; t < 4; ++t) {
        const auto tmpl = static_cast<dspKeyScan::CKeyRecognition::KeyTemplates_t>(t);
        // Each profile holds 24 values: the major mode at 0..11 and the minor at 12..23, each
        // summing to 1.
        const float* profile = rec->GetProfile(tmpl);
        for (int mode = 0; mode < 2; ++mode) {
            float sum = 0.f;
            for (int k = 0; k < 12; ++k) {
                sum += profile[mode * 12 + k];
            }
            EXPECT_NEAR(sum, 1.f, 1e-5f);
            for (int tonic : {0, 5, 11}) {
                float chroma[12];
                // Rotating by the tonic puts profile entry 0 at the tonic's pitch class, so the
                // matching key should score exactly 1 and the other mode on the same tonic less.
                for (int j = 0; j < 12; ++j) {
                    chroma[j] = profile[mode * 12 + (j - tonic + 12) % 12];
                }
                float out[24];
                rec->GetKeySimilarity(chroma, out, tmpl);
                EXPECT_NEAR(out[mode * 12 + tonic], 1.f, 1e-5f) << t << " " << mode << " " << tonic;
                EXPECT_LT(out[(1 - mode) * 12 + tonic], 1.f);
            }
        }
    }
    // Template 0's major profile widened by the harmonics: 2.75 T[k] +
    // 0.2 T[k - 4] + 0.5 T[k - 7], over a sum of 3.45 x 7.
    const float* p0 = rec->GetProfile(dspKeyScan::CKeyRecognition::kTemplate0);
    // The expected values read T as seven scale steps set to 1 (3.45 x 7 = 24.15): k = 0 gets 2.75
    // plus 0.5 from k - 7, while k = 1 gets only the 0.2 from k - 4.
    EXPECT_NEAR(p0[0], 3.25f / 24.15f, 1e-6f);
    EXPECT_NEAR(p0[1], 0.2f / 24.15f, 1e-6f);
    EXPECT_NEAR(p0[2], 3.25f / 24.15f, 1e-6f);
}

TEST(KeyRecognition, FourSourcesForFourKeysGiveTheLowestIndex)
{
    struct Row {
        int keys[8];
        float confidences[8];
        int key;
        float strength;
    };
    // The expected keys show that only sources 1, 2, 5 and 6 vote; in the second row those give 6,
    // 2, 6, 9, so 6 wins with two votes over the lower 2.
    const Row rows[] = {
        // four different keys among sources 1, 2, 5 and 6
        {{9, 14, 7, 0, 0, 3, 20, 1}, {0.5f, 0.25f, 1.f, 0.75f, 1.f, 1.f, 1.f, 1.f}, 3, 2.5f / 16.f},
        // two votes win over a lower key with one
        {{0, 6, 2, 0, 0, 6, 9, 0}, {1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f}, 6, 4.f * 2.f / 16.f},
        // unanimous
        {{1, 5, 5, 1, 1, 5, 5, 1}, {1.f, 0.5f, 0.5f, 1.f, 0.f, 0.f, 0.f, 0.f}, 5, 3.f * 4.f / 16.f},
    };
    for (const Row& row : rows) {
        float strength = -1.f;
        EXPECT_EQ(dspKeyScan::CKeyRecognition::Vote(row.keys, row.confidences, &strength), row.key);
        EXPECT_FLOAT_EQ(strength, row.strength);
    }
}

// ---- progressions in a known key

TEST(KeyDetect, CadencesInCMajorAMinorAndGMajor)
{
    struct Row {
        std::vector<key_test::Chord> chords;
        int key;
        const char* name;
    };
    const Row rows[] = {
        {majorCadence(kC4), 3, "C  Maj"},
        {minorCadence(kA3), 12, "a  min"},
        {majorCadence(kG4), 10, "G  Maj"},
    };
    for (const Row& row : rows) {
        // 24 s of stereo in 4096-frame calls; keys 3, 12 and 10 are what keyOf gives for C4, A3
        // minor and G4.
        const Answer a = detect(render(row.chords, 24.0, 44100, 2), 44100, 2);
        EXPECT_EQ(a.result.keyIndex, row.key) << row.name;
        EXPECT_STREQ(a.result.keyName, row.name);
        EXPECT_GT(a.result.strength, 0.f);
        EXPECT_LE(a.result.strength, 1.f);
        EXPECT_NEAR(a.result.frequency, 440.f, 2.f);
        float sum = 0.f;
        for (float p : a.probabilities) {
            sum += p;
        }
        // The 24 probabilities form a distribution whose largest entry is the reported key.
        EXPECT_NEAR(sum, 1.f, 1e-4f);
        EXPECT_EQ(std::max_element(a.probabilities, a.probabilities + 24) - a.probabilities, row.key) << row.name;
    }
}

TEST(KeyDetect, EveryTonicInBothModes)
{
    for (int minor = 0; minor < 2; ++minor) {
        for (int tonic = kA3; tonic < kA3 + 12; ++tonic) {
            const auto chords = minor ? minorCadence(tonic) : majorCadence(tonic);
            // Mono in 16384-frame calls, the largest a single Process call accepts, covering all
            // 24 keys.
            const Answer a = detect(render(chords, 20.0, 44100, 1), 44100, 1, 16384);
            EXPECT_EQ(a.result.keyIndex, keyOf(tonic, minor != 0))
                << "tonic " << tonic << (minor ? " minor" : " major") << ": " << a.result.keyName;
        }
    }
}

TEST(KeyDetect, TuningAt445KeepsTheKeyAndIsTracked)
{
    // The same cadence rendered with A at 445 Hz; the tracked frequency must land within about 2.5
    // Hz of it.
    const Answer a = detect(render(majorCadence(kC4), 24.0, 44100, 2, 445.0), 44100, 2);
    EXPECT_EQ(a.result.keyIndex, 3);
    EXPECT_GT(a.result.frequency, 442.5f);
    EXPECT_LT(a.result.frequency, 448.f);
}

TEST(KeyDetect, OtherRatesAndTheCubicResamplerGiveTheSameKey)
{
    struct Row {
        int rate;
        bool fast;
    };
    for (const Row& row : {Row{22050, false}, Row{48000, false}, Row{44100, true}}) {
        // The fast flag is only tried at 44100 Hz, beside two other rates without it.
        const Answer a = detect(render(majorCadence(kC4), 24.0, row.rate, 2), row.rate, 2, 4096, 0.f, row.fast);
        EXPECT_EQ(a.result.keyIndex, 3) << row.rate << (row.fast ? " fast" : "");
        EXPECT_NEAR(a.result.frequency, 440.f, 2.f) << row.rate;
    }
}

TEST(KeyDetect, LargeCallsAtALowRateLoseNothing)
{
    // At 9000 Hz a call of 16384 frames resamples to about 14900 samples,
    // more than the sample queue has room for after a partial block.
    const int rate = 9000;
    // kA3 + 5 is MIDI 62, which keyOf maps to minor index 17.
    const auto audio = render(minorCadence(kA3 + 5), 24.0, rate, 2);
    Detector small = makeDetector(rate, 2);
    Detector large = makeDetector(rate, 2);
    const Answer a = detect(*small, audio, 2, 4096);
    const Answer b = detect(*large, audio, 2, 16384);
    // The cast reaches GetNumBlocks; ASSERT stops the test if the instance is not a CKeyDetect.
    auto* ds = dynamic_cast<dspKeyScan::CKeyDetect*>(small.get());
    auto* dl = dynamic_cast<dspKeyScan::CKeyDetect*>(large.get());
    ASSERT_TRUE(ds && dl);
    // Equal block counts and chroma within 1e-3 show that the large calls dropped no samples.
    EXPECT_EQ(dl->GetNumBlocks(), ds->GetNumBlocks());
    EXPECT_EQ(b.result.keyIndex, a.result.keyIndex);
    EXPECT_EQ(a.result.keyIndex, keyOf(kA3 + 5, true));
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(b.chroma[i], a.chroma[i], 1e-3f) << i;
    }
}

TEST(KeyDetect, PlanarAndInterleavedInputAgree)
{
    // A D major cadence (index 5), split into left and right planes below.
    const auto audio = render(majorCadence(kC4 + 2), 12.0, 44100, 2);
    const int frames = static_cast<int>(audio.size() / 2);
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = audio[2 * i];
        right[i] = audio[2 * i + 1];
    }
    Detector planar = makeDetector(44100, 2);
    // Same 4096-frame calls as detect uses, so both paths see identical blocks and the results
    // must match exactly.
    for (int pos = 0; pos < frames; pos += 4096) {
        const float* ch[2] = {left.data() + pos, right.data() + pos};
        ASSERT_EQ(planar->Process(ch, std::min(4096, frames - pos)), kDspOk);
    }
    Answer p;
    planar->GetOverallResults(&p.result, p.chroma, p.probabilities);
    const Answer i = detect(audio, 44100, 2);
    EXPECT_EQ(p.result.keyIndex, i.result.keyIndex);
    EXPECT_FLOAT_EQ(p.result.strength, i.result.strength);
    for (int k = 0; k < 12; ++k) {
        EXPECT_FLOAT_EQ(p.chroma[k], i.chroma[k]);
    }
}

TEST(KeyDetect, BlocksTakeNoMemoryUntilTheBlockListIsFull)
{
    // 9 s: 18 blocks at most, fewer than the 20 entries the block list starts with.
    const auto audio = render(majorCadence(kC4), 9.0, 44100, 2);
    Detector d = makeDetector(44100, 2);
    // The allocator's byte count must not move across all Process calls and the final answer.
    const std::int64_t before = dspAllocator::getNumOfBytesAllocated();
    detect(*d, audio, 2);
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
    // The resampler holds its look-ahead back, so the last block is still open.
    EXPECT_EQ(dynamic_cast<dspKeyScan::CKeyDetect&>(*d).GetNumBlocks(), 17);
}

// Records what GetResult hands over, in order.
class RecordingSink : public CKeyScanResultIf {
public:
    // `result` 0 is the overall key and 1 the second key; the -2 start value tells "never called"
    // apart from the -1 no-key answer.
    void SetKey(int result, int key, float strength) override
    {
        calls.push_back("key" + std::to_string(result));
        keys[result] = key;
        strengths[result] = strength;
    }
    void SetChroma(const float*) override { calls.push_back("chroma"); }
    void SetKeyProbabilities(const float*) override { calls.push_back("probabilities"); }
    void SetFrequency(float hz) override
    {
        calls.push_back("frequency");
        frequency = hz;
    }
    void SetNumEntries(int count) override
    {
        calls.push_back("entries");
        entries = count;
    }
    // The entry's strength is ignored; only position, time and key are recorded.
    void SetEntry(int position, float time, int key, float) override
    {
        positions.push_back(position);
        times.push_back(time);
        entryKeys.push_back(key);
    }

    std::vector<std::string> calls;
    int keys[2] = {-2, -2};
    float strengths[2] = {};
    float frequency = 0.f;
    int entries = -1;
    std::vector<int> positions;
    std::vector<float> times;
    std::vector<int> entryKeys;
};

TEST(KeyDetect, GetResultHandsOverTheAnswerAndEveryBlock)
{
    // 30 s: 60 blocks, so the block list grows past its first 20 entries.
    Detector d = makeDetector(44100, 2);
    const Answer a = detect(*d, render(majorCadence(kC4), 30.0, 44100, 2), 2);
    EXPECT_EQ(d->GetResult(nullptr), kDspErrInvalidArgument);
    RecordingSink sink;
    ASSERT_EQ(d->GetResult(&sink), kDspOk);
    // GetResult must call the sink in exactly this order, with the per-block entries last.
    const std::vector<std::string> order = {"key0", "key1", "chroma", "probabilities", "frequency", "entries"};
    EXPECT_EQ(sink.calls, order);
    EXPECT_EQ(sink.keys[0], a.result.keyIndex);
    EXPECT_EQ(sink.keys[1], a.result.secondKeyIndex);
    EXPECT_EQ(sink.keys[1], 3);  // the histogram agrees on a plain cadence
    EXPECT_GT(sink.strengths[1], 0.f);
    EXPECT_FLOAT_EQ(sink.frequency, a.result.frequency);
    const int blocks = dynamic_cast<dspKeyScan::CKeyDetect&>(*d).GetNumBlocks();
    EXPECT_GE(blocks, 58);
    ASSERT_EQ(sink.entries, blocks);
    ASSERT_EQ(static_cast<int>(sink.times.size()), blocks);
    for (int i = 0; i < blocks; ++i) {
        EXPECT_EQ(sink.positions[i], i);
        // Entries are 0.5 s apart and start at -4 s, so block 8 sits at time 0.
        EXPECT_FLOAT_EQ(sink.times[i], 0.5f * i - 4.f);
    }
    // Once the window is full, the per-block answers settle on the key.
    EXPECT_EQ(sink.entryKeys.back(), 3);
}

// 16-bit TPDF dither: two uniform values of half a step each way, summed.
std::vector<float> sixteenBitDither(size_t samples, unsigned seed)
{
    // Deterministic per seed, so every run feeds the same dither.
    std::vector<float> out(samples);
    unsigned state = seed;
    const auto uniform = [&state] {
        // An unsigned linear congruential step that wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give [0, 1), shifted to [-0.5, 0.5).
        return static_cast<float>(state >> 8) / 16777216.f - 0.5f;
    };
    for (float& x : out) {
        // The sum of two uniforms is triangular in [-1, 1); dividing by 32768 scales it to one
        // 16-bit step each way.
        x = (uniform() + uniform()) / 32768.f;
    }
    return out;
}

// A track without tonal content (no block reaches the level the analysis
// needs) has no key, not the key of an all-zero chroma; quiet music keeps its
// key. The per-block answers follow the same rule.
TEST(KeyDetect, SilenceAndDitherHaveNoKeyQuietMusicKeepsIt)
{
    constexpr int kRate = 44100;
    constexpr double kSeconds = 12.0;
    // Interleaved stereo: 2 x 44100 x 12 = 1058400 values.
    const size_t samples = static_cast<size_t>(2 * kRate * kSeconds);
    std::vector<float> quiet = render(majorCadence(kC4), kSeconds, kRate, 2);
    for (float& x : quiet) {
        x *= 0.01f;  // 40 dB down: near -56 dBFS RMS
    }
    std::vector<float> quietDithered = sixteenBitDither(samples, 7);
    for (size_t i = 0; i < samples; ++i) {
        quietDithered[i] += quiet[i];
    }
    struct Case {
        const char* name;
        std::vector<float> audio;
        int key;
    };
    const Case cases[] = {
        {"digital silence", std::vector<float>(samples, 0.f), -1},
        {"16-bit dither", sixteenBitDither(samples, 1), -1},
        {"a quiet cadence", quiet, keyOf(kC4, false)},
        {"a quiet cadence under dither", quietDithered, keyOf(kC4, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detector d = makeDetector(kRate, 2);
        const Answer a = detect(*d, c.audio, 2);
        EXPECT_EQ(a.result.keyIndex, c.key);
        RecordingSink sink;
        ASSERT_EQ(d->GetResult(&sink), kDspOk);
        // Even without a key, GetResult still reports one entry per block.
        ASSERT_FALSE(sink.entryKeys.empty());
        if (c.key >= 0) {
            EXPECT_GT(a.result.strength, 0.f);
            EXPECT_EQ(sink.entryKeys.back(), c.key);
            // Tonal cases stop here; the checks below apply only to the no-key cases.
            continue;
        }
        EXPECT_STREQ(a.result.keyName, "-");
        EXPECT_FLOAT_EQ(a.result.strength, 0.f);
        EXPECT_EQ(a.result.secondKeyIndex, -1);
        // Without a key, every probability and chroma value is zero rather than a spread over
        // keys.
        for (float p : a.probabilities) {
            EXPECT_FLOAT_EQ(p, 0.f);
        }
        for (float chroma : a.chroma) {
            EXPECT_FLOAT_EQ(chroma, 0.f);
        }
        EXPECT_EQ(sink.keys[0], -1);
        EXPECT_EQ(sink.keys[1], -1);
        // Every per-block key must be -1, not only the last one.
        EXPECT_EQ(std::count(sink.entryKeys.begin(), sink.entryKeys.end(), -1),
                  static_cast<std::ptrdiff_t>(sink.entryKeys.size()));
    }
}

} // namespace
