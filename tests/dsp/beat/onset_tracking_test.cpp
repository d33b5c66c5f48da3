// The onset tracker on signals made in the test: silence, drum-like bursts at
// every supported FFT size, independence of the block size, and Reset.
#include "dsp/base/dsp_instance.h"
#include "dsp/beat/onset_tracking_intern.h"
#include "onset_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using beattest::bursts;
using beattest::everyFrames;
using beattest::OnsetList;
using beattest::trackOnsets;

struct Tracker {
    explicit Tracker(int rate, int channels = 1)
    {
        EXPECT_EQ(dspCreateInstance(p, static_cast<float>(rate), channels), 0);
    }
    DspInstance<COnsetTracking> p;
};

class OnsetRateTest : public ::testing::TestWithParam<int> {};

TEST_P(OnsetRateTest, SilenceGivesNoOnset)
{
    const int rate = GetParam();
    Tracker t(rate);
    const std::vector<float> silence(static_cast<size_t>(rate) * 3, 0.0f);
    EXPECT_TRUE(trackOnsets(*t.p, silence, 4096).positions.empty());
}

TEST_P(OnsetRateTest, BurstsEveryHalfSecondGiveOneOnsetEachWithinOneHop)
{
    const int rate = GetParam();
    Tracker t(rate);
    const int hop = static_cast<COnsetTrackingIntern*>(t.p.get())->GetHopSize();
    const int frames = rate * 8;
    // Starts off the hop grid so that the position search matters.
    const std::vector<int> starts = everyFrames(rate / 4 + 37, rate / 2, frames - rate / 4);
    const OnsetList onsets = trackOnsets(*t.p, bursts(frames, rate, starts), 4096);
    ASSERT_EQ(onsets.positions.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_LE(std::llabs(onsets.positions[i] - starts[i]), hop) << "burst " << i << " at " << starts[i];
        EXPECT_GT(onsets.energies[i], 0.0f);
        EXPECT_LE(onsets.energies[i], 1.0f - std::exp(-3.0f) + 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, OnsetRateTest, ::testing::Values(11025, 22050, 44100, 96000));

TEST(OnsetBlockTest, BlockSizeDoesNotChangeTheOnsets)
{
    const int rate = 44100;
    const int frames = rate * 6;
    const std::vector<float> signal = bursts(frames, rate, everyFrames(3000, 20000, frames), 11);
    Tracker reference(rate, 2);
    const OnsetList expected = trackOnsets(*reference.p, signal, 4096);
    ASSERT_GT(expected.positions.size(), 5u);
    for (int block : {1, 100, 40000, 200000}) {
        Tracker t(rate, 2);
        EXPECT_EQ(trackOnsets(*t.p, signal, block), expected) << "blocks of " << block;
    }
}

TEST(OnsetBlockTest, ResetAndTheSameInputGiveTheListOfANewTracker)
{
    const int rate = 22050;
    const int frames = rate * 5;
    const std::vector<float> signal = bursts(frames, rate, everyFrames(1000, 7000, frames), 5);
    const std::vector<float> other = bursts(frames, rate, everyFrames(5000, 3000, frames), 9);
    Tracker fresh(rate);
    const OnsetList expected = trackOnsets(*fresh.p, signal, 4096);
    Tracker used(rate);
    trackOnsets(*used.p, other, 4096);
    used.p->Reset();
    used.p->ResetOnsets();
    EXPECT_EQ(trackOnsets(*used.p, signal, 4096), expected);
}

} // namespace

namespace {

struct Setting {
    int mode;
    int bands;
};

// The settings the beat trackers do not use: mode 1 (the stronger of two
// close onsets kept while processing) and several bands.
TEST(OnsetSettingsTest, OtherModesAndBandsFindEachBurst)
{
    const int rate = 44100;
    const int frames = rate * 6;
    const std::vector<int> starts = everyFrames(rate / 4 + 37, rate / 2, frames - rate / 4);
    const std::vector<float> signal = bursts(frames, rate, starts);
    const int edges[] = {2000};
    for (const Setting s : {Setting{1, 1}, Setting{0, 2}, Setting{1, 2}}) {
        COnsetTracking* tracker = nullptr;
        ASSERT_EQ(COnsetTrackingIntern::CreateInstance(tracker, rate, 1, s.mode, s.bands, edges, 0), 0);
        const OnsetList onsets = trackOnsets(*tracker, signal, 4096);
        COnsetTracking::DestroyInstance(tracker);
        ASSERT_EQ(onsets.positions.size(), starts.size()) << "mode " << s.mode << ", " << s.bands << " band(s)";
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_LE(std::llabs(onsets.positions[i] - starts[i]), 256) << "burst " << i;
            EXPECT_GT(onsets.energies[i], 0.0f);
            EXPECT_LE(onsets.energies[i], 1.0f);
        }
    }
}

} // namespace

namespace {

// Seeded noise through a one-pole filter: y = x + pole * y. A positive pole
// tilts the spectrum down (energy low), a negative one up (energy high).
std::vector<float> tiltedNoise(int frames, float pole, float gain, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> s(static_cast<size_t>(frames));
    float y = 0.0f;
    for (float& v : s) {
        y = noise(gen) + pole * y;
        v = gain * y;
    }
    return s;
}

struct AutoTracker {
    explicit AutoTracker(int rate)
    {
        COnsetTracking* made = nullptr;
        EXPECT_EQ(COnsetTrackingIntern::CreateInstance(made, rate, 1, 0, 0, nullptr, 0), 0);
        p = static_cast<COnsetTrackingIntern*>(made);
    }
    ~AutoTracker() { COnsetTracking* q = p; COnsetTracking::DestroyInstance(q); }
    AutoTracker(const AutoTracker&) = delete;
    AutoTracker& operator=(const AutoTracker&) = delete;
    void feed(const std::vector<float>& signal)
    {
        std::vector<float> copy(signal);
        for (size_t at = 0; at < copy.size(); at += 4096) {
            float* channels[1] = {copy.data() + at};
            p->Process(channels, static_cast<int>(std::min<size_t>(4096, copy.size() - at)));
        }
    }
    COnsetTrackingIntern* p = nullptr;
};

constexpr int kAutoRate = 44100;  // FFT of 2048: bins 0..1023, 21 Hz each, lowest edge 11
const std::vector<int> kOneBand = {0, 1024};

// Bands start as one; once a statistics interval (6 s) has passed they are
// searched in the spectrum averaged over it: a spectrum that falls with
// frequency gets edges walking down its centroid, and the next interval
// searches anew: energy moved lower moves the top edge down.
TEST(OnsetAutomaticBandsTest, BandsFollowTheSpectrumOfEachInterval)
{
    AutoTracker t(kAutoRate);
    ASSERT_TRUE(t.p->HasAutomaticBands());
    t.feed(tiltedNoise(kAutoRate * 5, 0.5f, 0.1f, 3));
    EXPECT_EQ(t.p->GetBandEdges(), kOneBand) << "before the first interval has passed";

    t.feed(tiltedNoise(kAutoRate * 2, 0.5f, 0.1f, 4));
    const std::vector<int> broad = t.p->GetBandEdges();
    t.feed(tiltedNoise(kAutoRate * 6, 0.95f, 0.1f, 5));
    const std::vector<int> low = t.p->GetBandEdges();
    for (const std::vector<int>& edges : {broad, low}) {
        SCOPED_TRACE(::testing::PrintToString(edges));
        ASSERT_GE(edges.size(), 4u);
        EXPECT_EQ(edges.front(), 0);
        EXPECT_EQ(edges.back(), 1024);
        EXPECT_TRUE(std::is_sorted(edges.begin(), edges.end()));
        EXPECT_GE(edges[1], 11);
        EXPECT_LT(edges[edges.size() - 2], 512);
    }
    EXPECT_LT(low[low.size() - 2], broad[broad.size() - 2]);
}

// Reset clears the averaged spectrum, the dB spectrum and the spread with
// the rest: a loud lower spectrum before it leaves no trace in the bands found
// after it, which are those of a new tracker.
TEST(OnsetAutomaticBandsTest, ResetForgetsTheSpectrumSoFar)
{
    const std::vector<float> later = tiltedNoise(kAutoRate * 7, 0.5f, 0.1f, 6);
    AutoTracker fresh(kAutoRate);
    fresh.feed(later);
    AutoTracker used(kAutoRate);
    used.feed(tiltedNoise(kAutoRate * 5, 0.95f, 1.0f, 7));
    used.p->Reset();
    used.feed(later);
    EXPECT_GE(fresh.p->GetBandEdges().size(), 4u);
    EXPECT_EQ(used.p->GetBandEdges(), fresh.p->GetBandEdges());
}

// With several automatic bands every burst is still found near its start.
TEST(OnsetAutomaticBandsTest, BurstsOverALowBackgroundAreFoundInSeveralBands)
{
    const int frames = kAutoRate * 13;
    const std::vector<int> starts = everyFrames(kAutoRate / 4 + 37, kAutoRate / 2, frames - kAutoRate / 4);
    std::vector<float> signal = bursts(frames, kAutoRate, starts);
    const std::vector<float> background = tiltedNoise(frames, 0.8f, 0.02f, 8);
    for (size_t i = 0; i < signal.size(); ++i) {
        signal[i] += background[i];
    }
    AutoTracker t(kAutoRate);
    const OnsetList onsets = trackOnsets(*t.p, signal, 4096);
    EXPECT_GT(t.p->GetBandEdges().size(), 2u);
    for (const int start : starts) {
        EXPECT_TRUE(std::any_of(onsets.positions.begin(), onsets.positions.end(),
                                [start](int64_t p) { return std::llabs(p - start) <= 256; }))
            << "burst at " << start;
    }
}

} // namespace
