// The phase vocoder on whole signals: reconstruction at stretch 1, frequency
// and duration of stretched tones, attacks of stretched clicks, band limit.
#include "vocoder_driver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

using orvane::test::timestretch::Signal;
using orvane::test::timestretch::VocoderDriver;

namespace {

constexpr int kN = 4096;

struct HopCase {
    int anaHop;
    int synHop;
};

void PrintTo(const HopCase& c, std::ostream* os)
{
    *os << "hops " << c.anaHop << "/" << c.synHop;
}

// ---- identity -------------------------------------------------------------

class PhaseVocoderIdentity : public ::testing::TestWithParam<int> {};

TEST_P(PhaseVocoderIdentity, ReproducesStereoInputAfterLatency)
{
    const int hop = GetParam();
    const size_t len = 16 * kN;
    // Left: two tones off the bin centres. Right: noise around a negative
    // offset, so that the DC bin is negative in every frame.
    Signal left = orvane::test::timestretch::sine(len, 440.0 / 44100.0, 0.4);
    const Signal second = orvane::test::timestretch::sine(len, 3001.3 / 44100.0, 0.2, 0.7);
    for (size_t i = 0; i < len; ++i) {
        left[i] += second[i];
    }
    Signal right = orvane::test::timestretch::noise(len, 7, 0.5f);
    for (float& v : right) {
        v -= 0.25f;
    }
    VocoderDriver pv(kN, 2, hop, hop);
    ASSERT_TRUE(pv.ok());
    const auto out = pv.run({left, right}, len);
    const size_t lat = static_cast<size_t>(pv.latency());
    const size_t from = kN;                 // all overlapping frames present
    const size_t count = len - 2 * kN;      // stop before the input ends
    // Single-precision arithmetic reconstructs to about 120 dB.
    EXPECT_GT(orvane::test::timestretch::snrDb(left, from - lat, out[0], from, count), 100.0);
    EXPECT_GT(orvane::test::timestretch::snrDb(right, from - lat, out[1], from, count), 100.0);
}

INSTANTIATE_TEST_SUITE_P(Hops, PhaseVocoderIdentity, ::testing::Values(kN / 4, kN / 8, kN / 64));

// ---- stationary sine ------------------------------------------------------

struct SineCase {
    HopCase hops;
    double bin;  // frequency in bins of N
};

void PrintTo(const SineCase& c, std::ostream* os)
{
    *os << "hops " << c.hops.anaHop << "/" << c.hops.synHop << ", bin " << c.bin;
}

class PhaseVocoderStretchedSine : public ::testing::TestWithParam<SineCase> {};

TEST_P(PhaseVocoderStretchedSine, KeepsFrequencyAndAmplitudeAndScalesDuration)
{
    const SineCase tc = GetParam();
    const double stretch = static_cast<double>(tc.hops.synHop) / tc.hops.anaHop;
    const double freq = tc.bin / kN;
    const size_t lead = 2 * kN;
    const size_t toneLen = 12 * kN;
    Signal in(lead + toneLen + 4 * kN, 0.0f);
    const Signal tone = orvane::test::timestretch::sine(toneLen, freq, 0.5);
    std::copy(tone.begin(), tone.end(), in.begin() + static_cast<long>(lead));

    VocoderDriver pv(kN, 1, tc.hops.anaHop, tc.hops.synHop);
    ASSERT_TRUE(pv.ok());
    const size_t outLen = static_cast<size_t>(static_cast<double>(in.size()) * stretch) + kN;
    const auto out = pv.run({in}, outLen);

    // Frequency and amplitude in the middle of the stretched tone.
    const size_t mid = static_cast<size_t>((lead + toneLen / 2) * stretch) + kN / 2;
    const size_t span = 4 * kN;
    const double amplitude = orvane::test::timestretch::toneAmplitude(out[0], mid - span / 2, span, freq);
    double best = 0.0;
    double bestFreq = 0.0;
    for (int d = -40; d <= 40; ++d) {
        const double f = freq + d * 0.05 / kN;
        const double a = orvane::test::timestretch::toneAmplitude(out[0], mid - span / 2, span, f);
        if (a > best) {
            best = a;
            bestFreq = f;
        }
    }
    EXPECT_NEAR(bestFreq * kN, tc.bin, 0.051);
    EXPECT_NEAR(20.0 * std::log10(amplitude / 0.5), 0.0, 0.5);

    // Duration: blocks whose level is above half the steady level.
    const size_t block = 256;
    size_t first = 0;
    size_t last = 0;
    for (size_t b = 0; b + block <= out[0].size(); b += block) {
        double peak = 0.0;
        for (size_t i = b; i < b + block; ++i) {
            peak = std::max(peak, std::fabs(static_cast<double>(out[0][i])));
        }
        if (peak > 0.25) {
            if (first == 0) {
                first = b;
            }
            last = b + block;
        }
    }
    const double measured = static_cast<double>(last - first);
    EXPECT_NEAR(measured, toneLen * stretch, kN / 2);
    EXPECT_NEAR(static_cast<double>(first), lead * stretch + kN / 2, kN / 2);
}

INSTANTIATE_TEST_SUITE_P(Factors, PhaseVocoderStretchedSine,
                         ::testing::Values(SineCase{{kN / 8, kN / 4}, 93.0},
                                           SineCase{{kN / 8, kN / 4}, 93.37},
                                           SineCase{{kN / 16, 3 * kN / 16}, 240.0},
                                           SineCase{{kN / 4, 3 * kN / 8}, 30.5}));

// ---- tones at the smallest hop ------------------------------------------------

struct SmallHopCase {
    double bin;
    float noiseAmplitude;
};

void PrintTo(const SmallHopCase& c, std::ostream* os)
{
    *os << "bin " << c.bin << ", noise " << c.noiseAmplitude;
}

class PhaseVocoderSmallHop : public ::testing::TestWithParam<SmallHopCase> {};

// At the largest factors (input hop N/64) a steady tone must keep its level:
// its peak must survive the peak picking even when nothing but rounding noise
// lies above it, and its bins must stay with it when noise bins around have
// instantaneous frequencies far off their own.
TEST_P(PhaseVocoderSmallHop, ToneKeepsItsLevelAtFactorFive)
{
    const SmallHopCase tc = GetParam();
    const double freq = tc.bin / kN;
    Signal in = orvane::test::timestretch::sine(30 * kN, freq, 0.5);
    const Signal floor = orvane::test::timestretch::noise(in.size(), 17, tc.noiseAmplitude);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] += floor[i];
    }
    VocoderDriver pv(kN, 1, kN / 64, 5 * kN / 64);
    ASSERT_TRUE(pv.ok());
    const auto out = pv.run({in}, 24 * kN);
    for (size_t b = 2 * kN; b + kN / 2 <= out[0].size(); b += kN / 4) {
        const double level = orvane::test::timestretch::toneAmplitude(out[0], b, kN / 2, freq);
        ASSERT_NEAR(20.0 * std::log10(level / 0.5), 0.0, 0.5) << "at " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Tones, PhaseVocoderSmallHop,
                         ::testing::Values(SmallHopCase{50.25, 0.0f}, SmallHopCase{93.37, 0.0f},
                                           SmallHopCase{50.5, 1e-3f}, SmallHopCase{20.5, 1e-3f}));

// ---- clicks ---------------------------------------------------------------

class PhaseVocoderStretchedClicks : public ::testing::TestWithParam<HopCase> {};

// Each click must come out at least once as an undistorted copy (the same
// two-sample shape), which only a phase reset at the transient gives; without
// it the click's phases are propagated and its waveform is dispersed.
TEST_P(PhaseVocoderStretchedClicks, ClicksComeOutUndistorted)
{
    const HopCase tc = GetParam();
    const double stretch = static_cast<double>(tc.synHop) / tc.anaHop;
    const size_t period = 6000;
    const int clicks = 8;
    Signal in(period * (clicks + 2), 0.0f);
    for (int k = 1; k <= clicks; ++k) {
        in[period * k] = 1.0f;
        in[period * k + 1] = -0.5f;
    }
    VocoderDriver pv(kN, 1, tc.anaHop, tc.synHop);
    ASSERT_TRUE(pv.ok());
    const auto out = pv.run({in}, static_cast<size_t>(static_cast<double>(in.size()) * stretch) + kN);
    const Signal& x = out[0];
    for (int k = 1; k <= clicks; ++k) {
        const auto expected = static_cast<long>(static_cast<double>(period * k) * stretch) + kN / 2;
        const long reach = kN / 4;
        double clean = 0.0;
        for (long p = expected - reach; p < expected + reach; ++p) {
            const double a = std::fabs(x[p]);
            if (a < 0.05) {
                continue;
            }
            const double shapeError = std::fabs(x[p + 1] / x[p] + 0.5) + std::fabs(x[p - 1] / x[p]);
            if (shapeError < 0.05) {
                clean = std::max(clean, a);
            }
        }
        EXPECT_GT(clean, 0.45) << "click " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, PhaseVocoderStretchedClicks,
                         ::testing::Values(HopCase{kN / 8, kN / 4}, HopCase{kN / 16, 3 * kN / 16},
                                           HopCase{kN / 4, 3 * kN / 8}));

// ---- band limit -----------------------------------------------------------

// Mean power per bin of Hann-windowed blocks of N frames over [from, to).
std::vector<double> powerSpectrum(const Signal& x, size_t from, size_t to)
{
    CdspfFFT_If* fft = nullptr;
    dspfFFTCreateInstance(fft, kN, 1, CdspfFFT_If::kWindowHann);
    std::vector<double> power(kN / 2 + 1, 0.0);
    Signal bins(kN);
    for (size_t b = from; b + kN <= to; b += kN / 2) {
        fft->dspfFFT(bins.data(), x.data() + b);
        power[0] += bins[0] * bins[0];
        power[kN / 2] += bins[kN / 2] * bins[kN / 2];
        for (int k = 1; k < kN / 2; ++k) {
            power[k] += bins[k] * bins[k] + bins[kN / 2 + k] * bins[kN / 2 + k];
        }
    }
    dspfFFTDestroyInstance(fft);
    return power;
}

double sumRange(const std::vector<double>& v, int from, int to)
{
    double s = 0.0;
    for (int k = from; k < to; ++k) {
        s += v[k];
    }
    return s;
}

TEST(PhaseVocoderBandLimit, CutOffBinRemovesEnergyAboveIt)
{
    const size_t len = 24 * kN;
    const int cutOff = 100;
    VocoderDriver pv(kN, 2, kN / 4, kN / 4);
    ASSERT_TRUE(pv.ok());
    PVSetCutOffBin(pv.instance(), cutOff);
    const Signal left = orvane::test::timestretch::noise(len, 3, 0.5f);
    const Signal right = orvane::test::timestretch::noise(len, 4, 0.5f);
    const auto out = pv.run({left, right}, len);
    for (int c = 0; c < 2; ++c) {
        const auto power = powerSpectrum(out[c], 2 * kN, len - 2 * kN);
        const double below = sumRange(power, 1, cutOff - 4);
        const double above = sumRange(power, cutOff + 4, kN / 2 + 1);
        EXPECT_LT(10.0 * std::log10(above / below), -60.0) << "channel " << c;
        EXPECT_GT(below, 0.0);
    }
}

// A component at the Nyquist frequency passes only while no bin is cut off:
// the stretch engine band-limits the vocoder ahead of a resampler that does
// not low-pass, so a lowered cut-off must silence the Nyquist bin too.
class PhaseVocoderNyquist : public ::testing::TestWithParam<std::pair<int, double>> {};

TEST_P(PhaseVocoderNyquist, PassesOnlyWithoutCutOff)
{
    const auto [cutOff, expected] = GetParam();
    const size_t len = 12 * kN;
    Signal in = orvane::test::timestretch::sine(len, 200.5 / kN, 0.3);
    for (size_t i = 0; i < len; ++i) {
        in[i] += (i % 2 == 0) ? 0.25f : -0.25f;
    }
    VocoderDriver pv(kN, 1, kN / 4, kN / 4);
    ASSERT_TRUE(pv.ok());
    PVSetCutOffBin(pv.instance(), cutOff);
    const auto out = pv.run({in}, len);
    EXPECT_NEAR(orvane::test::timestretch::toneAmplitude(out[0], 2 * kN, 4 * kN, 0.5), expected, 1e-3);
    EXPECT_NEAR(orvane::test::timestretch::toneAmplitude(out[0], 2 * kN, 4 * kN, 200.5 / kN), 0.3, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(CutOffs, PhaseVocoderNyquist,
                         ::testing::Values(std::make_pair(kN / 2, 0.5), std::make_pair(kN / 2 - 8, 0.0),
                                           std::make_pair(1000, 0.0)));

} // namespace
