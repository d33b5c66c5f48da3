// The deck's tone effects on its mixer pulled offline, as the splitters pull
// it: white noise in, the response of each effect measured by FFT against the
// dry deck. The noise repeats every FFT block, so each block holds the same
// spectrum and the band levels are exact rather than estimates. The low-pass
// at the knob's left end, the high-pass at its right end and the magic fader
// at amount 1 cut what they should; a rebuilt chain cuts as much as the
// first (one set of effects attached); a pull with every effect running and
// moving allocates nothing.
#include "deck_chain_support.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "dsp/base/dsp_fft.h"
#include "dsp/base/dsp_veclib.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace orvane::test::deck;

constexpr int kFft = 8192;  // also the period of the noise
constexpr int kBlocks = 4;
constexpr double kBinHz = double(kRate) / kFft;

// Uniform noise in -0.25 .. 0.25, the same every kFft frames, independent per channel.
float periodicNoise(std::int64_t frame, int channel)
{
    std::uint32_t x = std::uint32_t(frame % kFft) * 2u + std::uint32_t(channel) + 1u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return (float(x) / 4294967296.0f - 0.5f) * 0.5f;
}

class DeckToneSound : public ChainedDeck {
protected:
    void SetUp() override
    {
        ChainedDeck::SetUp();
        dspVecLibDispatcher(-1);
        ASSERT_EQ(dspfFFTCreateInstance(fft, kFft, 1, CdspfFFT_If::kWindowRectangular), 0);
        load(writeWav("tone-noise.wav", 2, 30 * kRate, periodicNoise));
        deck.setGain(0.0f);
        ASSERT_TRUE(deck.play());
        pull(kRate / 2);  // past the fade-in of the first seek
        dry = spectrum();
    }
    void TearDown() override
    {
        if (fft)
            dspfFFTDestroyInstance(fft);
    }

    // Power per bin of the left channel, averaged over kBlocks blocks, after
    // 1.5 s for the effects' parameters and fades to settle. Pulled at the
    // decoder's pace: faster, a loaded machine's decoder would leave gaps of
    // silence in the blocks.
    std::vector<double> spectrum()
    {
        pullPaced(kRate * 3 / 2);
        std::vector<double> power(kFft / 2, 0.0);
        std::vector<float> left(kFft);
        std::vector<float> packed(kFft);
        for (int block = 0; block < kBlocks; ++block) {
            const std::vector<float> out = pullPaced(kFft);
            for (int k = 0; k < kFft; ++k)
                left[std::size_t(k)] = out[std::size_t(k) * 2];
            fft->dspfFFT(packed.data(), left.data());
            for (int k = 1; k < kFft / 2; ++k) {
                const double re = packed[std::size_t(k)];
                const double im = packed[std::size_t(kFft / 2 + k)];
                power[std::size_t(k)] += re * re + im * im;
            }
        }
        return power;
    }
    // The level of `wet` against the dry deck in `low` .. `high` Hz, in dB.
    double gainDb(const std::vector<double>& wet, double low, double high) const
    {
        double w = 0.0;
        double d = 0.0;
        for (int k = int(std::ceil(low / kBinHz)); k <= int(high / kBinHz); ++k) {
            w += wet[std::size_t(k)];
            d += dry[std::size_t(k)];
        }
        return 10.0 * std::log10(std::max(w, 1e-30) / std::max(d, 1e-30));
    }

    CdspfFFT_If* fft = nullptr;
    std::vector<double> dry;
};

TEST_F(DeckToneSound, TheFilterKnobsEndsCutWhatTheirFilterCuts)
{
    const std::vector<double> open = spectrum();
    EXPECT_NEAR(gainDb(open, 40.0, 16000.0), 0.0, 0.1) << "the dry deck repeats itself";

    deck.togglePassFiltering(1);
    deck.setPassFilterAmount(uiSet(0.0));
    const std::vector<double> lowPassed = spectrum();
    EXPECT_LT(gainDb(lowPassed, 900.0, 1100.0), -20.0);
    EXPECT_GT(gainDb(lowPassed, 30.0, 50.0), -3.0) << "the bass passes";

    deck.setPassFilterAmount(uiSet(32766.0));
    const std::vector<double> highPassed = spectrum();
    EXPECT_LT(gainDb(highPassed, 180.0, 220.0), -20.0);
    EXPECT_GT(gainDb(highPassed, 12000.0, 14000.0), -3.0) << "the treble passes";

    deck.togglePassFiltering(0);
    EXPECT_NEAR(gainDb(spectrum(), 40.0, 16000.0), 0.0, 0.1) << "switched off, the deck is dry again";
}

TEST_F(DeckToneSound, TheMagicFaderTakesTheBassAwayAndLeavesTheMids)
{
    deck.setMagicCrossfaderAmount(1.0f);
    deck.toggleMagicCrossfader();
    const std::vector<double> faded = spectrum();
    EXPECT_LT(gainDb(faded, 45.0, 55.0), -12.0);
    EXPECT_NEAR(gainDb(faded, 900.0, 1100.0), 0.0, 1.0);
}

// Attached twice, the low-pass would cut twice as deep.
TEST_F(DeckToneSound, ARebuiltChainCutsAsMuchAsTheFirst)
{
    deck.togglePassFiltering(1);
    deck.setPassFilterAmount(uiSet(4000.0));
    const double once = gainDb(spectrum(), 1500.0, 2500.0);
    ASSERT_LT(once, -6.0);
    for (int rebuild = 0; rebuild < 2; ++rebuild)
        ASSERT_TRUE(deck.init(kRate));
    pull(kRate / 2);
    EXPECT_NEAR(gainDb(spectrum(), 1500.0, 2500.0), once, 1.0);
}

TEST_F(DeckToneSound, APullWithEveryToneEffectRunningAllocatesNothing)
{
    deck.togglePassFiltering(1);
    deck.toggleMagicCrossfader();
    deck.setMagicCrossfaderAmount(0.5f);
    ASSERT_NE(deck.postFilteringEffect(), nullptr);
    std::vector<float> block(1024 * 2, 0.0f);
    pullInto(block);
    for (int step = 0; step < 40; ++step) {
        deck.setPassFilterAmount(uiSet(step % 2 ? 4000.0 : 30000.0));
        ASSERT_TRUE(deck.setBass(float(step * 20)));
        ASSERT_TRUE(deck.setTreble(float(1000 - step * 20)));
        orvane::test::AllocationWatch watch;
        pullInto(block);
        ASSERT_EQ(watch.counts(), orvane::test::AllocationCounts{}) << step;
    }
    EXPECT_TRUE(deck.lowPassEffect()->isActive() || deck.highPassEffect()->isActive());
    EXPECT_TRUE(deck.magicFaderEffect()->isActive());
}

}  // namespace
