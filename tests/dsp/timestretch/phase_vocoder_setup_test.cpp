// Set-up, settings and step handling of the phase vocoder: window and overlap
// normalisation, hop changes, cut-off bin, reset, speech option, steps and
// failures.
#include "vocoder_driver.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <numbers>
#include <ostream>

using orvane::test::timestretch::Signal;
using orvane::test::timestretch::VocoderDriver;

namespace {

// Frame length used by every test here.
constexpr int kN = 4096;

double hammingCoefficient(int j)
{
    // Symmetric Hamming window over N-1 with coefficients 0.53836 and 0.46164; the tests raise it
    // to a power that depends on the hop.
    return 0.53836 - 0.46164 * std::cos(2.0 * j * std::numbers::pi / (kN - 1));
}

// ---- window and normalisation --------------------------------------------

struct WindowCase {
    int hop;
    // Expected power of the Hamming window: 1 at hop N/2, 2 at N/4, 3 at N/8 and smaller.
    int exponent;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << "hop " << c.hop << ", exponent " << c.exponent;
}

class PhaseVocoderWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PhaseVocoderWindow, ExponentAndNormalisationFollowTheHop)
{
    const WindowCase tc = GetParam();
    VocoderDriver pv(kN, 1, tc.hop, tc.hop);
    ASSERT_TRUE(pv.ok());
    const stPVData* d = pv.data();
    // Positions in the first half only; the next check covers the mirrored half.
    for (int j : {0, 1, 100, kN / 4, kN / 2 - 1}) {
        const double expected = std::pow(hammingCoefficient(j), tc.exponent);
        EXPECT_NEAR(d->window[j], expected, 1e-6 * expected) << "j " << j;
        // Exact equality: the window must be symmetric bit for bit.
        EXPECT_EQ(d->window[kN - 1 - j], d->window[j]);
    }
    // Every frame overlapping a position contributes its squared window; a
    // frame that reaches position N counts as position 0.
    for (int i : {0, 1, tc.hop / 2, tc.hop - 1}) {
        double sum = 0.0;
        // The bound is inclusive, so for i = 0 at hop N/4 the positions are 0, N/4, N/2, 3N/4 and
        // N, five terms, with N folded to 0 below.
        for (int m = 0; i + m * tc.hop <= kN; ++m) {
            // Positions in the upper half are mirrored with N-1-j so that only first-half
            // coefficients are computed.
            const double w = std::pow(hammingCoefficient((i + m * tc.hop) % kN < kN / 2
                                                             ? (i + m * tc.hop) % kN
                                                             : kN - 1 - (i + m * tc.hop) % kN),
                                      tc.exponent);
            sum += w * w;
        }
        // The normalisation is the reciprocal of the overlap sum, checked with a relative
        // tolerance.
        EXPECT_NEAR(d->norm[i], 1.0 / sum, 1e-5 / sum) << "i " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Hops, PhaseVocoderWindow,
                         ::testing::Values(WindowCase{kN / 2, 1}, WindowCase{kN / 4, 2}, WindowCase{kN / 8, 3},
                                           WindowCase{kN / 16, 3}, WindowCase{kN / 32, 3},
                                           WindowCase{kN / 64, 3}));

// The same sums for hop N/4 written out by hand from the instance's own window.
TEST(PhaseVocoderWindowSums, QuarterHopSumsAtTheFirstPositions)
{
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    const float* w = pv.data()->window;
    auto sq = [w](int i) { return static_cast<double>(w[i]) * w[i]; };
    // sq(0) appears twice because the frame that reaches position N counts as position 0.
    const double at0 = sq(0) + sq(kN / 4) + sq(kN / 2) + sq(3 * kN / 4) + sq(0);
    // Position 1 has only four terms, as 1 + 4*N/4 = N+1 lies beyond N.
    const double at1 = sq(1) + sq(kN / 4 + 1) + sq(kN / 2 + 1) + sq(3 * kN / 4 + 1);
    EXPECT_NEAR(pv.data()->norm[0], 1.0 / at0, 1e-5 / at0);
    EXPECT_NEAR(pv.data()->norm[1], 1.0 / at1, 1e-5 / at1);
}

// ---- stretch factor changes ------------------------------------------------

class PhaseVocoderStretchChange : public ::testing::Test {
protected:
    // Runs a few hops of noise at stretch 1 (hop N/4).
    void SetUp() override
    {
        // Different seeds per channel; six hops fill the accumulators before the hops change.
        input = {orvane::test::timestretch::noise(16 * kN, 11, 0.5f), orvane::test::timestretch::noise(16 * kN, 12, 0.5f)};
        for (int h = 0; h < 6; ++h) {
            pv.hop(input, output);
        }
    }

    VocoderDriver pv{kN, 2, kN / 4, kN / 4};
    std::vector<Signal> input;
    std::vector<Signal> output{2};
};

TEST_F(PhaseVocoderStretchChange, NewHopsRebuildTablesAndRescaleTheAccumulators)
{
    stPVData* d = pv.data();
    // Copies taken before the change, to check the rescaling of the accumulators against them.
    const std::vector<float> oldNorm(d->norm, d->norm + kN);
    const std::vector<float> oldAcc(d->accum[1], d->accum[1] + kN);
    // Input hop becomes N/8 and output hop stays N/4, so the factor is 2 and the window becomes
    // cubed.
    ASSERT_EQ(PVSetStretchFactor(d, kN, kN / 4, kN / 8, kN / 4, 2.0f), 0);

    EXPECT_NEAR(d->window[kN / 4], std::pow(hammingCoefficient(kN / 4), 3), 1e-6);
    // omega is the phase advance per input hop of a bin: 10 * 2*pi * 512 / 4096 = 10 * 2*pi / 8.
    EXPECT_NEAR(d->omega[10], 10.0 * 2.0 * std::numbers::pi / 8.0, 1e-5);
    EXPECT_FLOAT_EQ(d->pendingStretch, 2.0f);
    // The next frame lies N/8 after the last one in the input and N/4 in the
    // output.
    EXPECT_FLOAT_EQ(d->appliedStretch, 2.0f);
    // The normalisation now belongs to the cubed window; the accumulated
    // partial sums are carried over to it.
    double sum = 0.0;
    // The overlap sum runs over positions N/4 apart, the output hop that stayed unchanged.
    for (int m = 0; m * kN / 4 < kN; ++m) {
        sum += std::pow(d->window[m * kN / 4], 2);
    }
    // Adds the frame reaching position N, counted at position 0.
    sum += std::pow(d->window[0], 2);
    EXPECT_NEAR(d->norm[0], 1.0 / sum, 1e-5 / sum);
    for (int i : {0, 5, kN / 3, kN - 1}) {
        // Each accumulated value is rescaled by old norm / new norm, so accum * norm stays as it
        // was.
        EXPECT_NEAR(d->accum[1][i], oldAcc[i] * oldNorm[i] / d->norm[i], 1e-6) << "i " << i;
    }
}

TEST_F(PhaseVocoderStretchChange, UnchangedHopsAreIgnoredOnceRunning)
{
    stPVData* d = pv.data();
    const std::vector<float> acc(d->accum[0], d->accum[0] + kN);
    // The third and fourth arguments equal the running hops, so the call returns 0 and changes
    // nothing although the second argument and the factor differ.
    EXPECT_EQ(PVSetStretchFactor(d, kN, kN / 4 + 2, kN / 4, kN / 4, 1.5f), 0);
    EXPECT_FLOAT_EQ(d->pendingStretch, 1.0f);
    EXPECT_EQ(d->synHop, kN / 4);
    // Byte-wise comparison: the accumulator is not even rewritten.
    EXPECT_EQ(std::memcmp(acc.data(), d->accum[0], sizeof(float) * kN), 0);
}

TEST_F(PhaseVocoderStretchChange, PropagationTakesANewOutputHopInTheNextHop)
{
    // Only the output hop changes: the next frame still lies one old output
    // hop after the last, so the old factor serves for one more hop.
    stPVData* d = pv.data();
    // Ratio of the new output hop 1084 to the input hop 1024.
    const float factor = 1084.0f / 1024.0f;
    ASSERT_EQ(PVSetStretchFactor(d, kN, 1084, kN / 4, 1084, factor), 0);
    // A constant chunk of one input hop for each channel; its content does not matter for the
    // factor.
    std::vector<Signal> chunk(2, Signal(kN / 4, 0.1f));
    float* in[2] = {chunk[0].data(), chunk[1].data()};
    Signal o0(1084), o1(1084);
    float* out[2] = {o0.data(), o1.data()};
    for (int step = 0; step < 3; ++step) {
        // Each stage already returns the new output hop of 1084 samples.
        EXPECT_EQ(PVProcess(d, in, out, step), 1084);
    }
    // After stages 0 to 2 the old factor still holds; stage 3 takes over the new one.
    EXPECT_FLOAT_EQ(d->appliedStretch, 1.0f);
    PVProcess(d, in, out, 3);
    EXPECT_FLOAT_EQ(d->appliedStretch, factor);
}

struct TransitionCase {
    // Input and output hops before and after the change.
    int fromAna, fromSyn, toAna, toSyn;
};

void PrintTo(const TransitionCase& c, std::ostream* os)
{
    *os << "hops " << c.fromAna << "/" << c.fromSyn << " -> " << c.toAna << "/" << c.toSyn;
}

class PhaseVocoderTransition : public ::testing::TestWithParam<TransitionCase> {};

// A tone through a change of the factor across the hop thresholds the stretch
// engine uses: the level may not dip or swell where the hops change. (Without
// carrying the accumulated sums over to the new normalisation, or with the
// old factor for the frame after a change of the input hop, it moves by 3 to
// 7 dB; the carried-over sums leave up to about 1.7 dB for one window.)
TEST_P(PhaseVocoderTransition, KeepsAToneSteady)
{
    const TransitionCase tc = GetParam();
    // Frequency halfway between bins 50 and 51, the worst case for bin leakage.
    const double freq = 50.5 / kN;
    VocoderDriver pv(kN, 1, tc.fromAna, tc.fromSyn);
    const std::vector<Signal> tone = {orvane::test::timestretch::sine(60 * kN, freq, 0.5)};
    std::vector<Signal> out(1);
    // At least 8N output samples are produced at the old hops before the change.
    while (out[0].size() < static_cast<size_t>(8 * kN)) {
        pv.hop(tone, out);
    }
    // The change falls at 8N output samples or a little later; the level checks start at 2N, so
    // they cover both sides of it.
    pv.setHops(tc.toAna, tc.toSyn);
    while (out[0].size() < static_cast<size_t>(16 * kN)) {
        pv.hop(tone, out);
    }
    // Windows of N/2 samples every N/4 must stay within 2 dB of the tone's 0.5 amplitude.
    for (size_t b = 2 * kN; b + kN / 2 <= out[0].size(); b += kN / 4) {
        const double level = orvane::test::timestretch::toneAmplitude(out[0], b, kN / 2, freq);
        EXPECT_NEAR(20.0 * std::log10(level / 0.5), 0.0, 2.0) << "at " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, PhaseVocoderTransition,
                         ::testing::Values(TransitionCase{kN / 4, kN / 4, kN / 8, kN / 4},
                                           TransitionCase{kN / 8, kN / 4, kN / 4, kN / 4},
                                           TransitionCase{kN / 4, kN / 4, kN / 4, 1084},
                                           TransitionCase{kN / 4, 1536, kN / 8, 792},
                                           TransitionCase{kN / 8, 1126, kN / 16, 576},
                                           TransitionCase{kN / 32, 537, kN / 64, 272},
                                           TransitionCase{kN / 64, 272, kN / 32, 537}));

// ---- cut-off bin, reset, speech option, steps -----------------------------

TEST(PhaseVocoderCutOff, BinsFromTheCutOffUpAreNotSynthesised)
{
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    const std::vector<Signal> in = {orvane::test::timestretch::noise(4 * kN, 5, 0.5f)};
    std::vector<Signal> out(1);
    // One hop before the cut-off is set, so the checked hop has a full history.
    pv.hop(in, out);
    PVSetCutOffBin(pv.instance(), 100);
    pv.hop(in, out);
    const float* bins = pv.data()->outSpectrum[0];
    // Bin 99 is the last one kept; both its real and imaginary parts must still carry noise.
    EXPECT_NE(bins[99], 0.0f);
    EXPECT_NE(bins[kN / 2 + 99], 0.0f);
    for (int k = 100; k < kN / 2; ++k) {
        ASSERT_EQ(bins[k], 0.0f) << "re " << k;
        ASSERT_EQ(bins[kN / 2 + k], 0.0f) << "im " << k;
    }
    // Index N/2 holds the Nyquist bin, which the cut-off removes as well.
    EXPECT_EQ(bins[kN / 2], 0.0f);
}

TEST(PhaseVocoderCutOff, IsKeptWithinTheSpectrum)
{
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    // A cut-off of 0 is raised to 1 and one of N is lowered to N/2.
    PVSetCutOffBin(pv.instance(), 0);
    EXPECT_EQ(pv.data()->cutOffBin, 1);
    PVSetCutOffBin(pv.instance(), kN);
    EXPECT_EQ(pv.data()->cutOffBin, kN / 2);
    // A single remaining bin still processes without touching other memory.
    PVSetCutOffBin(pv.instance(), 1);
    std::vector<Signal> out(1);
    pv.hop({orvane::test::timestretch::noise(kN, 2, 0.5f)}, out);
    // One output hop of N/4 samples is produced even with the single bin.
    EXPECT_EQ(out[0].size(), static_cast<size_t>(kN / 4));
}

TEST(PhaseVocoderDcBin, KeepsTheSignOfDcAndNyquist)
{
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    Signal in(4 * kN);
    for (size_t i = 0; i < in.size(); ++i) {
        // DC of -0.3 plus an alternating 0.2 gives a negative DC bin and a Nyquist bin whose sign
        // is checked below.
        in[i] = -0.3f + ((i % 2 == 0) ? -0.2f : 0.2f);
    }
    std::vector<Signal> out(1);
    for (int h = 0; h < 3; ++h) {
        pv.hop({in}, out);
    }
    const stPVData* d = pv.data();
    ASSERT_LT(d->spectrum[0][0], 0.0f);
    ASSERT_LT(d->spectrum[0][kN / 2], 0.0f);
    // DC and Nyquist are passed through with their sign, not as a magnitude with propagated phase.
    EXPECT_FLOAT_EQ(d->outSpectrum[0][0], d->spectrum[0][0]);
    EXPECT_FLOAT_EQ(d->outSpectrum[0][kN / 2], d->spectrum[0][kN / 2]);
}

TEST(PhaseVocoderReset, ClearsSignalStateAndKeepsCountersAndPendingFactor)
{
    VocoderDriver pv(kN, 2, kN / 4, kN / 4);
    std::vector<Signal> out(2);
    const std::vector<Signal> in = {orvane::test::timestretch::noise(8 * kN, 1, 0.5f), orvane::test::timestretch::noise(8 * kN, 2, 0.5f)};
    for (int h = 0; h < 4; ++h) {
        pv.hop(in, out);
    }
    stPVData* d = pv.data();
    PVSetCutOffBin(d, 300);
    // Sets a pending factor of 1.5 (hops N/4 and 3N/8) that reset must keep.
    PVSetStretchFactor(d, kN, 3 * kN / 8, kN / 4, 3 * kN / 8, 1.5f);
    const int frames = d->framesAnalysed;
    ASSERT_GT(frames, 0);
    EXPECT_EQ(PVReset(d), 0);
    // Reset keeps the frame counter and the pending factor but returns the applied factor to 1 and
    // the cut-off to N/2.
    EXPECT_EQ(d->framesAnalysed, frames);
    EXPECT_FLOAT_EQ(d->pendingStretch, 1.5f);
    EXPECT_FLOAT_EQ(d->appliedStretch, 1.0f);
    EXPECT_EQ(d->cutOffBin, kN / 2);
    for (int c = 0; c < 2; ++c) {
        // History and accumulator blocks are 2N samples per channel; phases cover bins 0 to N/2-1.
        for (int i = 0; i < 2 * kN; ++i) {
            ASSERT_EQ(d->history[c][i], 0.0f);
            ASSERT_EQ(d->accumBlock[c][i], 0.0f);
        }
        for (int k = 0; k < kN / 2; ++k) {
            ASSERT_EQ(d->synPhase[c][k], 0.0f);
            ASSERT_EQ(d->prevPhase[c][k], 0.0f);
        }
    }
    for (int k = 0; k <= kN / 2; ++k) {
        // All three magnitude frames are cleared; their sum is zero only if each is, as magnitudes
        // are not negative.
        ASSERT_EQ(d->magnitude[0][k] + d->magnitude[1][k] + d->magnitude[2][k], 0.0f);
    }
}

TEST(PhaseVocoderSpeechOption, ZeroesTheSynthesisPhasesBelowTheCutOffWhenChanged)
{
    VocoderDriver pv(kN, 2, kN / 4, kN / 4);
    std::vector<Signal> out(2);
    const std::vector<Signal> in = {orvane::test::timestretch::noise(4 * kN, 1, 0.5f), orvane::test::timestretch::noise(4 * kN, 2, 0.5f)};
    pv.hop(in, out);
    stPVData* d = pv.data();
    PVSetCutOffBin(d, 500);
    // A bin above the cut-off, used to show that only bins below it are cleared.
    const float above = d->synPhase[1][600];
    ASSERT_NE(d->synPhase[0][10], 0.0f);
    PVSetSpeechOpt(d, 0);  // unchanged: nothing happens
    EXPECT_NE(d->synPhase[0][10], 0.0f);
    // Switching the option to 1 clears the synthesis phases below the cut-off in every channel.
    PVSetSpeechOpt(d, 1);
    for (int c = 0; c < 2; ++c) {
        for (int k = 0; k < 500; ++k) {
            ASSERT_EQ(d->synPhase[c][k], 0.0f);
        }
    }
    EXPECT_EQ(d->synPhase[1][600], above);
    EXPECT_EQ(d->speechOpt, 1);
}

TEST(PhaseVocoderSteps, PrimingAndEmptyStagesTouchOnlyWhatTheyShould)
{
    VocoderDriver pv(kN, 2, kN / 4, kN / 4);
    stPVData* d = pv.data();
    Signal a(kN / 4, 0.5f), b(kN / 4, -0.5f);
    float* in[2] = {a.data(), b.data()};

    // Step -1: channel 0's history moves by one hop, nothing else happens.
    PVProcess(d, in, nullptr, -1);
    // The new hop lands at the end of the history; the sample just before the last N/4 is still
    // zero.
    EXPECT_EQ(d->history[0][kN - 1], 0.5f);
    EXPECT_EQ(d->history[0][kN - kN / 4 - 1], 0.0f);
    // Channel 1 is primed only by step -2.
    EXPECT_EQ(d->history[1][kN - 1], 0.0f);
    EXPECT_EQ(d->spectrum[0][0], 0.0f);
    PVProcess(d, in, nullptr, -2);
    EXPECT_EQ(d->history[1][kN - 1], -0.5f);

    // Steps -512 and below, and channels beyond the count, do nothing.
    const std::vector<float> hist0(d->history[0], d->history[0] + 2 * kN);
    PVProcess(d, in, nullptr, -512);
    // Step -3 primes a third channel, which this two-channel instance does not have.
    PVProcess(d, in, nullptr, -3);
    PVProcess(d, in, nullptr, 10);
    EXPECT_EQ(std::memcmp(hist0.data(), d->history[0], sizeof(float) * 2 * kN), 0);

    // Step 7 (stage 2 of channel 1) leaves the peak structure alone.
    for (int step = 0; step < 3; ++step) {
        PVProcess(d, in, nullptr, step);
    }
    const int frames = d->framesAnalysed;
    const int peaks = d->peakCount;
    const std::vector<int> map(d->binToPeak, d->binToPeak + kN / 2);
    PVProcess(d, in, nullptr, 5);
    PVProcess(d, in, nullptr, 6);
    PVProcess(d, in, nullptr, 7);
    // Steps 5 to 7 leave the frame count, the peak count and the bin map exactly as channel 0 set
    // them.
    EXPECT_EQ(d->framesAnalysed, frames);
    EXPECT_EQ(d->peakCount, peaks);
    EXPECT_EQ(std::memcmp(map.data(), d->binToPeak, sizeof(int) * kN / 2), 0);
}

// ---- creation and failures -------------------------------------------------

TEST(PhaseVocoderLifecycle, RefusesUnusableSizes)
{
    void* pv = nullptr;
    // Allocates the record only; it stays uninitialised until PVInitInstance succeeds.
    ASSERT_EQ(PVCreateInstance(&pv), 0);
    // The last argument is the channel count; 0 and kPVMaxChannels+1 are refused.
    EXPECT_EQ(PVInitInstance(pv, kN, kN / 4, kN / 4, kN / 4, 1, 100.0f, 0), kDspErrInvalidArgument);
    EXPECT_EQ(PVInitInstance(pv, kN, kN / 4, kN / 4, kN / 4, 1, 100.0f, kPVMaxChannels + 1),
              kDspErrInvalidArgument);
    EXPECT_EQ(PVInitInstance(pv, 3000, 750, 750, 750, 1, 100.0f, 2), kDspErrInvalidArgument);
    // An input hop of 2N is longer than the frame; the next call gives a zero hop.
    EXPECT_EQ(PVInitInstance(pv, kN, 2 * kN, kN / 4, kN / 4, 1, 100.0f, 2), kDspErrInvalidArgument);
    EXPECT_EQ(PVInitInstance(pv, kN, kN / 4, 0, kN / 4, 1, 100.0f, 2), kDspErrInvalidArgument);
    // Not initialised: the other calls do nothing.
    EXPECT_EQ(PVReset(pv), kDspErrNotApplicable);
    EXPECT_EQ(PVSetStretchFactor(pv, kN, kN / 4, kN / 4, kN / 4, 1.0f), kDspErrNotApplicable);
    PVSetCutOffBin(pv, 10);
    PVSetSpeechOpt(pv, 1);
    EXPECT_EQ(PVProcess(pv, nullptr, nullptr, 0), 0);

    ASSERT_EQ(PVInitInstance(pv, kN, kN / 4, kN / 4, kN / 4, 1, 100.0f, kPVMaxChannels), 0);
    EXPECT_EQ(static_cast<stPVData*>(pv)->M, kN);
    // A fresh instance has no cut-off, i.e. N/2, and applies the factor given at initialisation.
    EXPECT_EQ(static_cast<stPVData*>(pv)->cutOffBin, kN / 2);
    EXPECT_FLOAT_EQ(static_cast<stPVData*>(pv)->appliedStretch, 100.0f);
    // A second initialisation replaces the first.
    ASSERT_EQ(PVInitInstance(pv, 2048, 512, 512, 512, 2, 100.0f, 1), 0);
    EXPECT_EQ(static_cast<stPVData*>(pv)->M, 4096);
    EXPECT_EQ(PVSetStretchFactor(pv, kN, 512, 512, 512, 1.0f), kDspErrInvalidArgument);
    EXPECT_EQ(PVDeleteInstance(pv), 0);
    // Deleting a null instance is accepted and returns 0.
    EXPECT_EQ(PVDeleteInstance(nullptr), 0);
}

// Allocator that refuses 16-byte aligned blocks (the float arrays) or every block.
std::atomic<int> g_refuse{0};  // 0 none, 1 float arrays, 2 all
// Mode 1 refuses only 16-byte aligned requests, mode 2 every request; all others go to the default
// allocator.
void* refusingMalloc(int size, dspAlloc::MemoryAlignment_t alignment)
{
    const int mode = g_refuse.load();
    if (mode == 2 || (mode == 1 && alignment == dspAlloc::kAlign16)) {
        return nullptr;
    }
    return dspAllocator::defaultMalloc(size, alignment);
}

class PhaseVocoderMemory : public ::testing::Test {
protected:
    // Installed for each test of this fixture; TearDown clears the mode before restoring the
    // default so later tests allocate normally.
    void SetUp() override { dspAllocatorIf::setCustomAllocator(&refusingMalloc); }
    void TearDown() override
    {
        g_refuse = 0;
        dspAllocatorIf::setCustomAllocator(&dspAllocator::defaultMalloc);
    }
};

TEST_F(PhaseVocoderMemory, FloatArrayFailureIsReportedAndTheRecordCanBeFreed)
{
    void* pv = nullptr;
    ASSERT_EQ(PVCreateInstance(&pv), 0);
    g_refuse = 1;
    // A refused float array makes initialisation fail with kDspErrMemory.
    EXPECT_EQ(PVInitInstance(pv, kN, kN / 4, kN / 4, kN / 4, 1, 100.0f, 2), kDspErrMemory);
    g_refuse = 0;
    // The failed initialisation leaves the record uninitialised, yet it can still be deleted.
    EXPECT_EQ(PVReset(pv), kDspErrNotApplicable);
    EXPECT_EQ(PVDeleteInstance(pv), 0);
}

TEST_F(PhaseVocoderMemory, RecordFailureThrows)
{
    g_refuse = 2;
    void* pv = nullptr;
    // A refused record allocation is thrown as std::bad_alloc instead of returned as an error
    // code, and PVmalloc throws the same way.
    EXPECT_THROW(PVCreateInstance(&pv), std::bad_alloc);
    EXPECT_THROW(PVmalloc(16), std::bad_alloc);
}

} // namespace
