// Key recognition: the probability steps on their own, the options, and the
// recent-window and overall answers of the stages driven by hand on chord
// progressions made here.
#include "dsp/key/key_recognition.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/key/key_analysis_v2.h"
#include "dsp/key/key_detect.h"
#include "dsp/key/key_pre_process.h"
#include "dsp/key/key_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

namespace {

using dspKeyScan::CKeyAnalysisIf;
using dspKeyScan::CKeyAnalysisV2;
using dspKeyScan::CKeyPreProcess;
using dspKeyScan::CKeyRecognition;

DspInstance<CKeyRecognition> makeRecognition()
{
    DspInstance<CKeyRecognition> rec;
    EXPECT_EQ(dspCreateInstance(rec), kDspOk);
    return rec;
}

float sumOf(const float* v, int n)
{
    return std::accumulate(v, v + n, 0.f);
}

// ---- the small helpers

TEST(KeyRecognition, StepHelpersMoveTheWeightsTheyShould)
{
    struct Row {
        const char* name;
        std::vector<std::pair<int, float>> in;        // the other values are 0
        std::function<void(float*)> step;             // on 24 values
        std::vector<std::pair<int, float>> expected;  // the other values stay 0
    };
    const auto tonicChordOf = [](int pitchClass) {
        return [pitchClass](float* v) {
            float chroma[12] = {};
            chroma[pitchClass] = 1.f;
            CKeyRecognition::IncreaseTonicChordProbability(chroma, v);
        };
    };
    const Row rows[] = {
        // C is the tonic of C major and c minor, the fifth of F major and f
        // minor, the major third of G# major and the minor third of a minor.
        {"a lone C raises the keys whose tonic chord holds it", {}, tonicChordOf(3),
         {{3, 0.75f}, {8, 0.5f}, {11, 0.5f}, {15, 0.75f}, {20, 0.5f}, {12, 0.5f}}},
        {"the boost adds to what is there", {{3, 1.f}}, tonicChordOf(3),
         {{3, 1.75f}, {8, 0.5f}, {11, 0.5f}, {15, 0.75f}, {20, 0.5f}, {12, 0.5f}}},
        // C major shares with F major and G major (its fourth and fifth hold
        // C major as their fifth and fourth) and with its relative a minor.
        {"C major shares with F, G and a minor", {{3, 1.f}}, CKeyRecognition::SmoothOutRelatedKeys,
         {{3, 0.8f}, {8, 0.08f}, {10, 0.08f}, {12, 0.04f}}},
        {"a minor shares with d, e and C major", {{12, 1.f}}, CKeyRecognition::SmoothOutRelatedKeys,
         {{12, 0.8f}, {17, 0.08f}, {19, 0.08f}, {3, 0.04f}}},
        {"the observation weight scales every key", {{0, 0.25f}, {17, 0.5f}},
         [](float* v) { CKeyRecognition::ScaleWithObservationWeight(v, 3.f); }, {{0, 0.75f}, {17, 1.5f}}},
        {"pitch values to sum 1", {{0, 1.f}, {7, 3.f}},
         [](float* v) { CKeyAnalysisV2::NormPitchResults(v, CKeyAnalysisV2::kNormSum); },
         {{0, 0.25f}, {7, 0.75f}}},
        {"pitch values to length 1", {{2, 3.f}, {11, 4.f}},
         [](float* v) { CKeyAnalysisV2::NormPitchResults(v, CKeyAnalysisV2::kNormEuclidean); },
         {{2, 0.6f}, {11, 0.8f}}},
        {"zero pitch values stay zero", {},
         [](float* v) { CKeyAnalysisV2::NormPitchResults(v, CKeyAnalysisV2::kNormEuclidean); }, {}},
        {"only the 12 pitch values are scaled", {{0, 2.f}, {12, 5.f}},
         [](float* v) { CKeyAnalysisV2::NormPitchResults(v, CKeyAnalysisV2::kNormSum); }, {{0, 1.f}, {12, 5.f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        float v[24] = {};
        float expected[24] = {};
        for (const auto& [i, x] : row.in) {
            v[i] = x;
        }
        for (const auto& [i, x] : row.expected) {
            expected[i] = x;
        }
        row.step(v);
        for (int i = 0; i < 24; ++i) {
            EXPECT_NEAR(v[i], expected[i], 1e-6f) << "key " << i;
        }
    }
}

TEST(KeyRecognition, KeyFromProbabilityIsTheFirstLargestWithItsGapAsConfidence)
{
    struct Row {
        std::vector<std::pair<int, float>> values;  // the other values are 0
        int key;
        float confidence;  // min(1, 50 x sqrt(largest - second largest))
    };
    const Row rows[] = {
        {{}, 0, 0.f},
        {{{4, 0.5f}, {9, 0.5f}}, 4, 0.f},
        {{{17, 0.25f}, {2, 0.25f + 1.f / 4096.f}}, 2, 50.f / 64.f},
        {{{20, 0.9f}, {1, 0.1f}}, 20, 1.f},
    };
    for (const Row& row : rows) {
        float v[24] = {};
        for (const auto& [i, x] : row.values) {
            v[i] = x;
        }
        int key = -2;
        float confidence = -1.f;
        EXPECT_EQ(CKeyRecognition::GetKeyFromProbability(v, &key, &confidence), kDspOk);
        EXPECT_EQ(key, row.key);
        EXPECT_FLOAT_EQ(confidence, row.confidence) << row.key;
    }
}

// ---- the options

TEST(KeyRecognition, OptionsStartAtTheirDefaultsAndShapeTheProbabilities)
{
    const auto rec0 = makeRecognition();
    EXPECT_EQ(rec0->GetDistanceMode(), CKeyRecognition::kDistance);
    EXPECT_TRUE(rec0->GetHarmonics());
    EXPECT_TRUE(rec0->GetTonicChordBoost());
    EXPECT_TRUE(rec0->GetRelatedKeySmoothing());
    EXPECT_FALSE(rec0->GetConfidenceScaling());
    EXPECT_FALSE(rec0->GetObservationWeighting());
    EXPECT_TRUE(rec0->GetParametersChanged());
    EXPECT_EQ(rec0->GetTimeWindowLength(), 20);

    // A C major chord with an A below, as a block's chroma before normalising (sum 5).
    const float chroma[12] = {0.5f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 1.5f, 0.f};
    const auto probabilitiesOf = [&chroma](CKeyRecognition& rec, float* out) {
        float c[12];
        std::copy(chroma, chroma + 12, c);
        rec.GetKeyProbability(c, out, CKeyRecognition::kTemplate1);
    };
    float plain[24];
    probabilitiesOf(*rec0, plain);
    EXPECT_NEAR(sumOf(plain, 24), 1.f, 1e-5f);
    const long best = std::max_element(plain, plain + 24) - plain;
    EXPECT_EQ(best, 3);
    float sorted[24];
    std::partial_sort_copy(plain, plain + 24, sorted, sorted + 2, std::greater<>());
    const float gap = sorted[0] - sorted[1];

    struct Row {
        const char* name;
        std::function<void(CKeyRecognition&)> set;
        float scale;  // of the default probabilities
    };
    const Row rows[] = {
        {"observation weighting: x (1 + the chroma's sum)", [](CKeyRecognition& r) { r.SetObservationWeighting(true); },
         6.f},
        {"confidence scaling: x (largest - second largest)", [](CKeyRecognition& r) { r.SetConfidenceScaling(true); },
         gap},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto rec = makeRecognition();
        row.set(*rec);
        float out[24];
        probabilitiesOf(*rec, out);
        for (int i = 0; i < 24; ++i) {
            EXPECT_NEAR(out[i], plain[i] * row.scale, 1e-6f) << "key " << i;
        }
    }

    // Without the boost and the smoothing the probabilities are the
    // similarities alone, normalised; in the correlation mode the similarity
    // is the chroma's product with the rotated profile.
    for (const auto mode : {CKeyRecognition::kDistance, CKeyRecognition::kCorrelation}) {
        SCOPED_TRACE(mode);
        auto rec = makeRecognition();
        rec->SetTonicChordBoost(false);
        rec->SetRelatedKeySmoothing(false);
        rec->SetDistanceMode(mode);
        float out[24];
        probabilitiesOf(*rec, out);
        const float* profile = rec->GetProfile(CKeyRecognition::kTemplate1);
        float normalised[12];
        std::copy(chroma, chroma + 12, normalised);
        std::transform(normalised, normalised + 12, normalised, [](float x) { return x / 5.f; });
        float similarity[24];
        float total = 0.f;
        for (int k = 0; k < 24; ++k) {
            const float* p = profile + (k / 12) * 12;
            float dot = 0.f;
            float d2 = 0.f;
            for (int j = 0; j < 12; ++j) {
                const float c = normalised[(k % 12 + j) % 12];
                dot += c * p[j];
                d2 += (c - p[j]) * (c - p[j]);
            }
            similarity[k] = mode == CKeyRecognition::kCorrelation ? dot : std::pow(1.f - std::sqrt(d2), 2.f);
            EXPECT_NEAR(rec->GetVectorSimilarity(normalised, p, k % 12), similarity[k], 1e-6f) << k;
            total += similarity[k];
        }
        for (int k = 0; k < 24; ++k) {
            EXPECT_NEAR(out[k], similarity[k] / total, 1e-6f) << k;
        }
    }
}

TEST(KeyRecognition, HarmonicsAndWindowLengthTakeEffectAtTheNextBlock)
{
    auto rec = makeRecognition();
    float chroma[12] = {};
    chroma[3] = 1.f;
    rec->Process(chroma, CKeyRecognition::kModeBlock);
    EXPECT_FALSE(rec->GetParametersChanged());
    const float* major0 = rec->GetProfile(CKeyRecognition::kTemplate0);
    EXPECT_NEAR(major0[1], 0.2f / 24.15f, 1e-6f);  // a harmonic of the major third below

    rec->SetHarmonics(false);
    EXPECT_TRUE(rec->GetParametersChanged());
    for (int block = 0; block < 3; ++block) {
        rec->Process(chroma, CKeyRecognition::kModeBlock);
    }
    EXPECT_FALSE(rec->GetParametersChanged());
    // The scale's seven tones alone.
    for (int k = 0; k < 12; ++k) {
        const bool inScale = k == 0 || k == 2 || k == 4 || k == 5 || k == 7 || k == 9 || k == 11;
        EXPECT_NEAR(major0[k], inScale ? 1.f / 7.f : 0.f, 1e-6f) << k;
    }

    for (int blocks : {0, -3}) {
        EXPECT_EQ(rec->SetTimeWindowLength(blocks), kDspErrInvalidArgument);
        EXPECT_EQ(rec->GetTimeWindowLength(), 20);
        EXPECT_FALSE(rec->GetParametersChanged());
    }
    // A new length restarts the per-block averages: the next block is the
    // only one behind the long-term sources (4 .. 7).
    EXPECT_EQ(rec->SetTimeWindowLength(8), kDspOk);
    EXPECT_EQ(rec->GetTimeWindowLength(), 8);
    EXPECT_TRUE(rec->GetParametersChanged());
    float minorChroma[12] = {};
    minorChroma[0] = 1.f;  // A
    minorChroma[3] = 0.8f;  // C
    minorChroma[7] = 0.9f;  // E
    rec->Process(minorChroma, CKeyRecognition::kModeBlock);
    EXPECT_FALSE(rec->GetParametersChanged());
    int keys[8];
    float confidences[8];
    ASSERT_EQ(rec->GetResult(keys, confidences, nullptr), kDspOk);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(keys[4 + s], keys[s]) << "source " << s;
        EXPECT_NEAR(confidences[4 + s], confidences[s], 1e-4f) << "source " << s;
    }
}

// ---- the recent-window and overall answers

// The detector's stages driven by hand over interleaved stereo audio at 44.1 kHz.
struct Stages {
    DspInstance<CKeyPreProcess> pre;
    DspInstance<CRingBuffer<float>> queue;
    DspInstance<CKeyAnalysisIf> analysis;
    DspInstance<CKeyRecognition> rec;
    std::vector<int> tempKeys;  // GetTempResult after every block

    Stages()
    {
        EXPECT_EQ(dspCreateInstance(pre, 44100, 8192, 2, 16384, 0), kDspOk);
        EXPECT_EQ(dspCreateInstance(queue, 16384u), kDspOk);
        EXPECT_EQ(dspCreateInstance(analysis, 8192, 4096, 4, 440.f), kDspOk);
        rec = makeRecognition();
    }

    void feed(const std::vector<float>& audio)
    {
        const int frames = static_cast<int>(audio.size() / 2);
        std::vector<float> block(4096);
        for (int pos = 0; pos < frames; pos += 4096) {
            int n = std::min(4096, frames - pos);
            ASSERT_EQ(pre->Process(audio.data() + 2 * static_cast<size_t>(pos), queue.get(), &n), kDspOk);
            while (queue->Get(block.data(), 4096)) {
                float chroma[12];
                analysis->Process(block.data(), 4096, chroma);
                rec->Process(chroma, CKeyRecognition::kModeBlock);
                float windowed[12];
                analysis->GetRtResult(windowed);
                int key = -2;
                float strength = -1.f;
                EXPECT_EQ(rec->GetTempResult(windowed, &key, &strength), kDspOk);
                tempKeys.push_back(key);
            }
        }
    }
};

TEST(KeyRecognition, TempAndV2ResultsOfChordProgressions)
{
    Stages idle;
    int key = -7;
    float strength = -1.f;
    float probabilities[24] = {};
    EXPECT_EQ(idle.rec->GetV2Result(&key, &strength, probabilities), kDspErrNotApplicable);
    EXPECT_EQ(key, -7);
    EXPECT_FLOAT_EQ(strength, -1.f);
    float silent[12] = {};
    EXPECT_EQ(idle.rec->GetTempResult(silent, &key, &strength), kDspOk);
    EXPECT_EQ(key, -1);
    EXPECT_FLOAT_EQ(strength, 0.f);

    struct Row {
        std::vector<key_test::Chord> chords;
        int key;
    };
    const Row rows[] = {
        {key_test::majorCadence(60), 3},   // C major
        {key_test::minorCadence(57), 12},  // a minor
        {key_test::majorCadence(67), 10},  // G major
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        const auto audio = key_test::render(row.chords, 20.0, 44100, 2);
        Stages stages;
        stages.feed(audio);
        ASSERT_GE(stages.tempKeys.size(), 30u);
        // The first window holds silence before the music; once it is full
        // the recent answer is the key.
        EXPECT_EQ(stages.tempKeys.back(), row.key);

        float overall[12];
        stages.analysis->GetOverallResult(overall);
        stages.rec->Process(overall, CKeyRecognition::kModeOverall);
        ASSERT_EQ(stages.rec->GetV2Result(&key, &strength, probabilities), kDspOk);
        EXPECT_EQ(key, row.key);
        EXPECT_GT(strength, 0.f);
        EXPECT_LE(strength, 1.f);
        EXPECT_NEAR(sumOf(probabilities, 24), 1.f, 1e-5f);
        EXPECT_EQ(std::max_element(probabilities, probabilities + 24) - probabilities, row.key);

        // The detector, fed the same calls, gives the same answers: its
        // final answer is the overall result, its per-block list the recent
        // one. A fresh block size changes nothing.
        DspInstance<CKeyScan_If> detector;
        ASSERT_EQ(dspCreateInstance(detector, 44100, 2, 0.f, false), kDspOk);
        auto& d = dynamic_cast<dspKeyScan::CKeyDetect&>(*detector);
        EXPECT_EQ(d.InitBlockSize(), kDspOk);
        const int frames = static_cast<int>(audio.size() / 2);
        for (int pos = 0; pos < frames; pos += 4096) {
            ASSERT_EQ(d.Process(audio.data() + 2 * static_cast<size_t>(pos), std::min(4096, frames - pos)), kDspOk);
        }
        CKeyScan_If::Results_t_tag r{};
        d.GetOverallResults(&r, nullptr, nullptr);
        EXPECT_EQ(r.keyIndex, key);
        EXPECT_FLOAT_EQ(r.strength, strength);
        const auto* list = d.GetKeyArray();
        ASSERT_EQ(list->count, static_cast<int>(stages.tempKeys.size()));
        for (int i = 0; i < list->count; ++i) {
            EXPECT_EQ(list->entries()[i].keyIndex, stages.tempKeys[i]) << "block " << i;
        }
    }
}

// ---- the pre-processor's target rate

TEST(KeyPreProcess, TargetRateSetLaterResamplesAndFiltersAtThatRate)
{
    constexpr int kInputRate = 44100;
    constexpr int kFrames = 16384;
    // One call of a sine at `hz`: the frames it gives and their RMS after
    // the start-up of the resampler and the filter.
    const auto run = [](CKeyPreProcess& pre, double hz, float* rms) {
        DspInstance<CRingBuffer<float>> queue;
        EXPECT_EQ(dspCreateInstance(queue, 65536u), kDspOk);
        std::vector<float> sine(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            sine[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * i / kInputRate));
        }
        int n = kFrames;
        EXPECT_EQ(pre.Process(sine.data(), queue.get(), &n), kDspOk);
        std::vector<float> out(n);
        queue->Get(out.data(), n);
        double energy = 0.0;
        for (int i = n / 2; i < n; ++i) {
            energy += double(out[i]) * out[i];
        }
        *rms = static_cast<float>(std::sqrt(energy / (n - n / 2)));
        return n;
    };
    struct Row {
        int rate;
        int result;
        int expectedRate;
        float gainAt150;  // of the 75 Hz high-pass at that rate
    };
    // Above 15000 Hz the cut-off lies below 0.005 x the rate, where the
    // filter passes its input unchanged.
    const Row rows[] = {
        {0, kDspErrInvalidArgument, 8192, 0.97f},
        {4096, kDspOk, 4096, 0.97f},
        {8192, kDspOk, 8192, 0.97f},
        {22050, kDspOk, 22050, 1.f},
        {48000, kDspOk, 48000, 1.f},  // more output than the buffers made for 8192 Hz hold
    };
    // The level of a unit sine after the resampler: 1 % below sqrt(1/2).
    constexpr float kLevel = 0.7f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        DspInstance<CKeyPreProcess> pre;
        ASSERT_EQ(dspCreateInstance(pre, kInputRate, 8192, 1, kFrames, 0), kDspOk);
        EXPECT_EQ(pre->SetParamTargetSampleRate(row.rate), row.result);
        EXPECT_EQ(pre->GetTargetSampleRate(), row.expectedRate);
        float rms = 0.f;
        const int frames = run(*pre, 1000.0, &rms);
        EXPECT_NEAR(frames, kFrames * static_cast<double>(row.expectedRate) / kInputRate, 64.0);
        EXPECT_NEAR(rms, kLevel, 0.01f);
        // The high-pass is made for the new rate: one made for 8192 Hz would
        // pass 0.998 of 150 Hz at 4096 Hz and 0.12 at 48000 Hz.
        DspInstance<CKeyPreProcess> low;
        ASSERT_EQ(dspCreateInstance(low, kInputRate, 8192, 1, kFrames, 0), kDspOk);
        low->SetParamTargetSampleRate(row.rate);
        run(*low, 150.0, &rms);
        EXPECT_NEAR(rms, row.gainAt150 * kLevel, 0.008f);
    }
}

} // namespace
