// The onset tracker on signals made in the test: silence, drum-like bursts at
// every supported FFT size, independence of the block size, and Reset.
#include "dsp/base/dsp_instance.h"
#include "dsp/beat/onset_tracking_intern.h"
#include "onset_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
