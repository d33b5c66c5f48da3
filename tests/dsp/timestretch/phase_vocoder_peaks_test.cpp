// Peak picking, transient detection and channel synchronisation of the phase
// vocoder, on prepared analysis data and on signals.
#include "vocoder_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>

using orvane::test::timestretch::Signal;
using orvane::test::timestretch::VocoderDriver;

namespace {

// Frame length used by every test here; kHalf is the index of the Nyquist bin, so bins 0 to
// kHalf-1 are the ones the peak arrays cover.
constexpr int kN = 4096;
constexpr int kHalf = kN / 2;

double wrapped(double x)
{
    // std::remainder maps a phase into [-pi, pi], so phases that differ by a whole number of turns
    // compare as zero.
    return std::remainder(x, 2.0 * std::numbers::pi);
}

// ---- peak picking ------------------------------------------------------------

struct PeakCase {
    const char* name;
    float edgeMagnitude;      // magnitude at the upper edge of the candidate at 300
    std::vector<int> upperPeaks;  // expected peaks above the unconditional ones
    // Peak that bin 500 must be assigned to in binToPeak.
    int peakOfBin500;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const PeakCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhaseVocoderPeakPicking : public ::testing::TestWithParam<PeakCase> {};

// Targets: bins 1..15 themselves, 16..199 -> 100, 200..399 -> 300,
// 400..799 -> 600, 800.. -> 1000; so the candidates are 1..15 (always),
// 100, 300 (region rule), 600 and 1000 (neighbour rule).
TEST_P(PhaseVocoderPeakPicking, PrunesCandidatesAndAssignsBinsToTheNearestPeak)
{
    const PeakCase tc = GetParam();
    // Arguments are frame size, channel count, input hop and output hop, so hop N/4 in and out
    // gives stretch 1.
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    stPVData* d = pv.data();
    auto target = [](int i) { return i < 16 ? i : i < 200 ? 100 : i < 400 ? 300 : i < 800 ? 600 : 1000; };
    // Phase advance of one bin per hop, 2*pi*hop/N = 2*pi*1024/4096 = pi/2; advance[i] =
    // target(i)*pi/2 makes bin i look as if its instantaneous frequency is bin target(i), e.g. bin
    // 250 gets 150*pi and so points at 300.
    const float perBin = 2.0f * static_cast<float>(std::numbers::pi) * (kN / 4) / kN;
    float* mag = d->magnitude[0];
    for (int i = 0; i < kHalf; ++i) {
        d->advance[i] = static_cast<float>(target(i)) * perBin;
        // A uniform low floor, so that only the raised bins can stand out as peaks.
        mag[i] = 0.001f;
    }
    mag[100] = 1.0f;
    mag[300] = 0.5f;
    // In RegionEdgeHigher the edge bin at 0.6 exceeds the candidate's own 0.5, so 300 is pruned
    // and bin 500 is expected to go to 1000 instead of 300.
    mag[399] = tc.edgeMagnitude;
    mag[600] = 0.1f;   // below its neighbour candidate 300: dropped
    mag[1000] = 0.3f;  // above its neighbour candidate 600: kept

    // Returns the number of entries written to d->peaks.
    const int n = InstFreqProc(d);
    std::vector<int> expected;
    for (int i = 1; i < 16; ++i) {
        expected.push_back(i);
    }
    expected.insert(expected.end(), tc.upperPeaks.begin(), tc.upperPeaks.end());
    expected.push_back(kHalf - 1);  // the top bin closes the list
    // ASSERT rather than EXPECT, so the map checks below only run against the expected peak list.
    ASSERT_EQ(std::vector<int>(d->peaks, d->peaks + n), expected);

    const int* map = d->binToPeak;
    // The DC bin has no target of its own here and is expected on the lowest peak, 1.
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[7], 7);
    EXPECT_EQ(map[16], 100);
    EXPECT_EQ(map[199], 100);
    EXPECT_EQ(map[500], tc.peakOfBin500);
    EXPECT_EQ(map[900], 1000);
    EXPECT_EQ(map[kHalf - 1], 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseVocoderPeakPicking,
    ::testing::Values(PeakCase{"RegionEdgeLower", 0.001f, {100, 300, 1000}, 300},
                      PeakCase{"RegionEdgeHigher", 0.6f, {100, 1000}, 1000}),
    [](const ::testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.name); });

// Runs real noise through the driver and checks, for each cut-off, that the peak list ends at the
// cut-off and nothing maps to a bin above it.
TEST(PhaseVocoderPeakPickingCutOff, PeaksStayBelowTheCutOffBin)
{
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    std::vector<Signal> out(1);
    const std::vector<Signal> in = {orvane::test::timestretch::noise(4 * kN, 21, 0.5f)};
    // One hop before the cut-off is set, so the later hops work on a filled history.
    pv.hop(in, out);
    stPVData* d = pv.data();
    // kHalf is the uncut case, where the closing peak is the top bin as in the test above.
    for (int cutOff : {10, 300, kHalf}) {
        PVSetCutOffBin(d, cutOff);
        pv.hop(in, out);
        ASSERT_GE(d->peakCount, 1);
        // The bin just below the cut-off closes the list, as kHalf-1 does without a cut-off.
        EXPECT_EQ(d->peaks[d->peakCount - 1], cutOff - 1);
        for (int i = 1; i < d->peakCount; ++i) {
            ASSERT_LT(d->peaks[i - 1], d->peaks[i]);
        }
        for (int k = 0; k < cutOff; ++k) {
            ASSERT_LT(d->binToPeak[k], cutOff);
        }
    }
}

// ---- transient measure -----------------------------------------------------

struct TransientCase {
    const char* name;
    // Input and output hop of the instance; both are set to this value.
    int anaHop;
    // Stretch already applied; with the hop it decides which earlier frame is the reference.
    float applied;
    int referenceFrame;  // 1: one hop back, 2: two hops back
    float factor;        // current = factor x reference over bins 10..99
    float measure;       // expected, -1 for "huge"
    // Expected transient flag for every peak: 1 for a transient, -1 otherwise.
    float flag;
};

void PrintTo(const TransientCase& c, std::ostream* os)
{
    *os << c.name << " (hop " << c.anaHop << ", factor " << c.factor << ")";
}

class PhaseVocoderTransient : public ::testing::TestWithParam<TransientCase> {};

TEST_P(PhaseVocoderTransient, MeasuresTheRiseOfEachPeakRegion)
{
    const TransientCase tc = GetParam();
    VocoderDriver pv(kN, 1, tc.anaHop, tc.anaHop);
    stPVData* d = pv.data();
    d->appliedStretch = tc.applied;
    // TransientProc is expected to take over this pending factor, checked at the end.
    d->pendingStretch = 1.25f;
    // Three peaks whose regions are bins 0-29, 30-99 and 100 to kHalf-1, written directly instead
    // of by peak picking.
    d->peakCount = 3;
    d->peaks[0] = 10;
    d->peaks[1] = 50;
    d->peaks[2] = kHalf - 1;
    for (int k = 0; k < kHalf; ++k) {
        d->binToPeak[k] = k < 30 ? 10 : k < 100 ? 50 : kHalf - 1;
    }
    std::vector<float> reference(kHalf + 1);
    for (int k = 0; k <= kHalf; ++k) {
        // A negative factor selects a silent reference; otherwise the values cycle through 0.010
        // to 0.026 with k % 17 so that bins differ.
        reference[k] = tc.factor < 0.0f ? 0.0f : 0.01f + 0.001f * static_cast<float>(k % 17);
    }
    for (int f = 0; f < 3; ++f) {
        // All three magnitude frames are cleared, so the frame not used as reference holds zeros.
        std::fill(d->magnitude[f], d->magnitude[f] + kHalf + 1, 0.0f);
    }
    // Frame 0 is the current frame; the reference goes one or two frames back, as the case
    // demands.
    std::copy(reference.begin(), reference.end(), d->magnitude[tc.referenceFrame]);
    std::copy(reference.begin(), reference.end(), d->magnitude[0]);
    for (int k = 10; k < 100; ++k) {
        // The cases pair factor f with measure (f-1)^2 (2 gives 1, 3 gives 4, 1 gives 0), the same
        // for all three peaks; a silent reference under 0.02 gives a huge measure.
        d->magnitude[0][k] = tc.factor < 0.0f ? 0.02f : reference[k] * tc.factor;
    }

    TransientProc(d);
    for (int i = 0; i < 3; ++i) {
        if (tc.measure < 0.0f) {
            EXPECT_GT(d->transientMeasure[i], 1e6f) << "peak " << i;
        } else {
            EXPECT_NEAR(d->transientMeasure[i], tc.measure, 1e-5f) << "peak " << i;
        }
        EXPECT_EQ(d->transient[i], tc.flag) << "peak " << i;
    }
    // The pending factor has become the applied one after the call.
    EXPECT_FLOAT_EQ(d->appliedStretch, 1.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PhaseVocoderTransient,
    ::testing::Values(TransientCase{"Doubled", kN / 8, 1.0f, 2, 2.0f, 1.0f, -1.0f},
                      TransientCase{"Tripled", kN / 8, 1.0f, 2, 3.0f, 4.0f, 1.0f},
                      TransientCase{"Unchanged", kN / 8, 1.0f, 2, 1.0f, 0.0f, -1.0f},
                      TransientCase{"FromSilence", kN / 8, 1.0f, 2, -1.0f, -1.0f, 1.0f},
                      // Stretching with the quarter hop compares with one hop back.
                      TransientCase{"OneBackDoubled", kN / 4, 1.5f, 1, 2.0f, 1.0f, -1.0f},
                      TransientCase{"TwoBackAtStretchOne", kN / 4, 1.0f, 2, 3.0f, 4.0f, 1.0f},
                      TransientCase{"TwoBackWithSmallHop", kN / 8, 1.5f, 2, 3.0f, 4.0f, 1.0f}),
    [](const ::testing::TestParamInfo<TransientCase>& info) { return std::string(info.param.name); });

// ---- phase propagation on a running instance ---------------------------------

class PhaseVocoderPropagation : public ::testing::Test {
protected:
    // Runs some hops of independent stereo noise, then the next hop's stages 0
    // to 2 of the first channel.
    void SetUp() override
    {
        // Independent noise per channel (seeds 31 and 32), so the channels' phases differ.
        input = {orvane::test::timestretch::noise(16 * kN, 31, 0.5f), orvane::test::timestretch::noise(16 * kN, 32, 0.5f)};
        for (int h = 0; h < 5; ++h) {
            pv.hop(input, output);
        }
        for (int c = 0; c < 2; ++c) {
            // An N/4-sample slice of each channel starting at 9N/2 serves as the input of the
            // steps run by hand.
            chunk[c] = Signal(input[c].begin() + 9 * kN / 2, input[c].begin() + 9 * kN / 2 + kN / 4);
            in[c] = chunk[c].data();
            out[c] = result[c].data();
        }
        // Steps 0 to 2 leave stage 3 to each test, so a test can alter the analysis data before
        // propagation.
        for (int step = 0; step < 3; ++step) {
            PVProcess(d, in, out, step);
        }
    }

    VocoderDriver pv{kN, 2, kN / 4, kN / 4};
    // Initialised from pv, which is declared first and so is already constructed.
    stPVData* d = pv.data();
    std::vector<Signal> input;
    std::vector<Signal> output{2};
    Signal chunk[2];
    // Output buffers of one hop for the steps driven by PVProcess.
    Signal result[2] = {Signal(kN / 4), Signal(kN / 4)};
    float* in[2] = {};
    float* out[2] = {};
};

TEST_F(PhaseVocoderPropagation, ATransientPeakKeepsItsAnalysisPhase)
{
    // A reference frame of silence makes every peak region a transient (a
    // peak whose own bin went to a neighbour has an empty region and is not).
    std::fill(d->magnitude[2], d->magnitude[2] + kHalf + 1, 0.0f);
    // Stage 3 of channel 0 runs the transient measure and phase propagation on the silenced
    // reference.
    PVProcess(d, in, out, 3);
    ASSERT_GT(d->peakCount, 10);
    int transients = 0;
    for (int i = 0; i < d->peakCount; ++i) {
        const int b = d->peaks[i];
        // A negative flag marks a non-transient peak.
        if (d->transient[i] < 0.0f) {
            continue;
        }
        ++transients;
        // At a transient the new phase is the analysis phase itself, up to whole turns, and the
        // rotation is zero.
        EXPECT_NEAR(wrapped(d->newPhase[b] - d->phase[b]), 0.0, 1e-5) << "peak " << b;
        EXPECT_NEAR(wrapped(d->rotation[b]), 0.0, 1e-5) << "peak " << b;
    }
    EXPECT_GT(transients, d->peakCount * 3 / 4);
    // Bins of those peaks are synthesised as analysed.
    const float* bins = d->spectrum[0];
    const float* synth = d->outSpectrum[0];
    for (int k = 1; k < kHalf; ++k) {
        const int r = d->binToPeak[k];
        // Index of the peak owning bin k, needed because transient[] is indexed by peak position,
        // not bin.
        const int i = static_cast<int>(std::find(d->peaks, d->peaks + d->peakCount, r) - d->peaks);
        if (d->transient[i] < 0.0f) {
            continue;
        }
        // Real parts sit at k and imaginary parts at kHalf+k; the tolerance is relative with a
        // floor of 1e-3 so near-zero bins do not fail on rounding.
        ASSERT_NEAR(synth[k], bins[k], 1e-5f * (std::fabs(bins[k]) + 1e-3f)) << "bin " << k;
        ASSERT_NEAR(synth[kHalf + k], bins[kHalf + k], 1e-5f * (std::fabs(bins[kHalf + k]) + 1e-3f)) << "bin " << k;
    }
}

TEST_F(PhaseVocoderPropagation, FurtherChannelsTurnEachPeakByTheFirstChannelsAngle)
{
    PVProcess(d, in, out, 3);
    // Stages 3 and 4 finish channel 0; its rotation at each peak is recorded before channel 1
    // runs.
    PVProcess(d, in, out, 4);
    std::vector<std::pair<int, float>> firstRotation;
    for (int i = 0; i < d->peakCount; ++i) {
        firstRotation.emplace_back(d->peaks[i], d->rotation[d->peaks[i]]);
    }
    for (int step = 5; step < 9; ++step) {
        // Steps 5 to 8 are stages 0 to 3 of channel 1.
        PVProcess(d, in, out, step);
    }
    for (const auto& [b, rot] : firstRotation) {
        // Channel 1 keeps channel 0's rotation at every peak, so its new phase is its own analysis
        // phase turned by that angle.
        EXPECT_NEAR(wrapped(d->rotation[b] - rot), 0.0, 1e-5) << "peak " << b;
        EXPECT_NEAR(wrapped(d->newPhase[b] - d->phase[b] - rot), 0.0, 1e-5) << "peak " << b;
    }
}

} // namespace
