// The reverb's tone filters: the resonant ladder low-pass and the bass shelf.
// Oracles: the shelf's analogue prototype through the bilinear transform and
// the ladder's transfer function, both in double precision.
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/bass_boost.h"
#include "dsp/effects/reverb/low_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using fxreverb::CBassBoost;
using fxreverb::CLFO;
using fxreverb::CLowPass;
using cd = std::complex<double>;
constexpr double kPi = std::numbers::pi;

double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

// Gain of a filter for a sine of f Hz (0: a constant), measured over whole
// periods after one second of settling.
template <typename Filter>
double measuredGain(Filter&& filter, double f, double fs)
{
    const int settle = static_cast<int>(fs);
    const int periods = f > 0.0 ? std::max(1, static_cast<int>(std::ceil(0.2 * f))) : 1;
    const int length = f > 0.0 ? static_cast<int>(std::lround(periods * fs / f)) : 1000;
    double sumSin = 0.0, sumCos = 0.0, sumY = 0.0;
    for (int n = 0; n < settle + length; ++n) {
        const double phase = 2.0 * kPi * f * n / fs;
        const double x = f == 0.0 ? 1.0 : std::sin(phase);
        const double y = filter(static_cast<float>(x));
        if (n >= settle) {
            sumSin += y * std::sin(phase);
            sumCos += y * std::cos(phase);
            sumY += y;
        }
    }
    if (f == 0.0) {
        return std::fabs(sumY / length);
    }
    return 2.0 * std::hypot(sumSin, sumCos) / length;
}

double alternatingGain(CBassBoost& shelf)
{
    float y = 0.f;
    for (int n = 0; n < 20000; ++n) {
        y = shelf.ProcessSample(n % 2 == 0 ? 1.f : -1.f);
    }
    return std::fabs(y);
}

// The second-order low shelf as an analogue prototype, H(p) = (p^2 + sqrt(2V) p + V) /
// (p^2 + sqrt(2) p + 1) for a boost (its inverse for a cut), p = j tan(w / 2) / tan(w0 / 2).
double shelfOracle(double gainDb, double corner, double fs, double f)
{
    const double v = std::pow(10.0, std::fabs(gainDb) / 20.0);
    const cd p(0.0, std::tan(kPi * f / fs) / std::tan(kPi * corner / fs));
    const cd lifted = p * p + std::sqrt(2.0 * v) * p + v;
    const cd plain = p * p + std::sqrt(2.0) * p + 1.0;
    return std::abs(gainDb > 0.0 ? lifted / plain : plain / lifted);
}

cd shelfResponse(const CBassBoost& s, cd z)
{
    const cd zi = 1.0 / z;
    return (double(s.m_fB0) + double(s.m_fB1) * zi + double(s.m_fB2) * zi * zi) /
           (1.0 - double(s.m_fA1) * zi - double(s.m_fA2) * zi * zi);
}

TEST(ReverbBassShelf, BoostAndCutReachTheirGainAtZeroAndUnityAtHalfTheRate)
{
    for (const double fs : {44100.0, 48000.0}) {
        for (const double gainDb : {18.0, -18.0, 9.0, 3.0}) {
            CBassBoost shelf(static_cast<float>(fs));
            shelf.m_fGain = static_cast<float>(gainDb);
            shelf.CalcCoeff();
            EXPECT_EQ(shelf.m_iCoeffsDue, 0);
            const double v = std::pow(10.0, gainDb / 20.0);
            EXPECT_NEAR(toDb(std::abs(shelfResponse(shelf, 1.0))), toDb(v), 0.01) << fs << " " << gainDb;
            EXPECT_NEAR(toDb(std::abs(shelfResponse(shelf, -1.0))), 0.0, 0.001);
            for (const double f : {0.0, 50.0, 300.0, 1000.0, 5000.0, 15000.0}) {
                CBassBoost run(static_cast<float>(fs));
                run.m_fGain = static_cast<float>(gainDb);
                run.CalcCoeff();
                const double measured = measuredGain([&](float x) { return run.ProcessSample(x); }, f, fs);
                EXPECT_NEAR(toDb(measured), toDb(shelfOracle(gainDb, 300.0, fs, f)), 0.01)
                    << fs << " Hz, " << gainDb << " dB, " << f << " Hz";
            }
            CBassBoost top(static_cast<float>(fs));
            top.m_fGain = static_cast<float>(gainDb);
            top.CalcCoeff();
            EXPECT_NEAR(toDb(alternatingGain(top)), 0.0, 0.001);
        }
    }
}

TEST(ReverbBassShelf, ZeroDbPassesTheSignalUnchanged)
{
    // Numerator and denominator are the same polynomial; only the rounding
    // of b0 (a number times its reciprocal) is left, below -80 dB.
    CBassBoost shelf(44100.f);
    shelf.m_fGain = 0.f;
    shelf.CalcCoeff();
    for (int n = 0; n < 10000; ++n) {
        const float x = static_cast<float>(std::sin(0.05 * n) + 0.3 * std::sin(1.7 * n));
        ASSERT_NEAR(shelf.ProcessSample(x), x, 1e-4) << n;
    }
}

TEST(ReverbBassShelf, IsDueAtCreationWithThreeDbAt300Hz)
{
    CBassBoost shelf(44100.f);
    EXPECT_EQ(shelf.m_iCoeffsDue, 1);
    EXPECT_EQ(shelf.m_fGain, 3.f);
    EXPECT_EQ(shelf.m_fCorner, 300.f);
}

// The ladder's transfer function at normalised cut-off fc: the tuning p
// from the table at fc x 10, four stages (1 + 0.3 z^-1) / (1 - (1 - p) z^-1),
// input gain g = 0.350127 p^4, feedback k = r / 4 (3.26 - 0.4 p^4) from the
// previous output, output 0.9999 y4.
double ladderOracle(double fc, double resonance, double fs, double f)
{
    const double table[] = {0.0015, 0.27, 0.4802, 0.6495, 0.7906, 0.9018, 0.9979, 1.0765, 1.1156, 1.1378, 1.16};
    const int i = std::min(9, static_cast<int>(fc * 10.0));
    const double p = table[i] + (fc * 10.0 - i) * (table[i + 1] - table[i]);
    const double p4 = p * p * p * p;
    const double g = 0.350127 * p4;
    const double k = resonance * 0.25 * (3.26 - 0.4 * p4);
    const cd zi = std::exp(cd(0.0, -2.0 * kPi * f / fs));
    const cd stage = (1.0 + 0.3 * zi) / (1.0 - (1.0 - p) * zi);
    const cd s4 = stage * stage * stage * stage;
    return 0.9999 * std::abs(g * s4 / (1.0 + k * g * s4 * zi));
}

TEST(ReverbLadder, AFixedCutOffFollowsTheLadderTransferFunction)
{
    // The constant oscillator with the maximum modulation at the cut-off
    // holds fc at 2 x cut-off / fs.
    const double fs = 44100.0;
    for (const double cutOff : {1000.0, 8000.0, 22050.0}) {
        for (const double resonance : {0.0, 1.0}) {
            for (const double f : {0.0, 100.0, 1000.0, 5000.0, 12000.0}) {
                DspInstance<CLowPass> lp;
                ASSERT_EQ(dspCreateInstance(lp, 44100, 1), kDspOk);
                ASSERT_EQ(lp->SetLFOType(CLFO::kLFONone), kDspOk);
                lp->SetCutOff(static_cast<float>(cutOff));
                lp->SetMaxMod(static_cast<float>(cutOff));
                lp->SetResonance(static_cast<float>(resonance));
                const double measured = measuredGain(
                    [&](float x) {
                        float y = x;
                        lp->Process(&y, &y, 1);
                        return y;
                    },
                    f, fs);
                EXPECT_NEAR(toDb(measured), toDb(ladderOracle(2.0 * cutOff / fs, resonance, fs, f)), 0.02)
                    << cutOff << " Hz, resonance " << resonance << ", " << f << " Hz";
                EXPECT_NEAR(lp->GetCurrentCutOff(0), 2.0 * cutOff / fs, 1e-6);
            }
        }
    }
}

TEST(ReverbLadder, WithTheNoiseOscillatorItRunsAtAboutHalfTheCutOff)
{
    // The reverb's settings: noise modulation (maximum modulation forced to
    // 0), resonance 1, 8000 Hz.
    DspInstance<CLowPass> lp;
    ASSERT_EQ(dspCreateInstance(lp, 44100, 1), kDspOk);
    ASSERT_EQ(lp->SetLFOType(CLFO::kLFONoise), kDspOk);
    lp->SetMaxMod(15000.f);
    lp->SetResonance(1.f);
    lp->SetCutOff(8000.f);
    EXPECT_EQ(lp->GetMaxMod(), 0.f);
    const double coefficient = 2.0 * 8000.0 / 44100.0;
    for (int n = 0; n < 100000; ++n) {
        float y = 0.25f;
        lp->Process(&y, &y, 1);
        ASSERT_NEAR(lp->GetCurrentCutOff(0), coefficient / 2.0, 0.07 * coefficient / 2.0) << n;
    }
}

TEST(ReverbLadder, SettersClampAndTheTempoSetsTheOscillator)
{
    DspInstance<CLowPass> lp;
    ASSERT_EQ(dspCreateInstance(lp, 44100, 2), kDspOk);
    EXPECT_EQ(lp->GetCutOff(), 22050.f); // at creation
    lp->SetCutOff(30000.f);
    EXPECT_EQ(lp->GetCutOff(), 22050.f);
    lp->SetCutOff(-5.f);
    EXPECT_EQ(lp->GetCutOff(), 0.f);
    lp->SetResonance(5.f);
    EXPECT_EQ(lp->GetResonance(), 4.f);
    lp->SetResonance(-1.f);
    EXPECT_EQ(lp->GetResonance(), 0.f);
    lp->SetMaxMod(1e6f);
    EXPECT_EQ(lp->GetMaxMod(), 22050.f);
    EXPECT_FLOAT_EQ(lp->GetFreq(), 0.1f);
    lp->SetBPM(120.f, 4.f);
    EXPECT_FLOAT_EQ(lp->GetFreq(), 2.f);
    EXPECT_EQ(lp->SetLFOType(static_cast<CLFO::LFOType>(5)), kDspErrInvalidArgument);
    float frame[2] = {0.5f, -0.5f}; // the oscillators are still there
    lp->Process(frame, frame, 1);
    EXPECT_TRUE(std::isfinite(frame[0]) && std::isfinite(frame[1]));

    CLowPass* none = reinterpret_cast<CLowPass*>(0x1);
    EXPECT_EQ(CLowPass::CreateInstance(none, 44100, 0), kDspErrInvalidArgument);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CLowPass::DestroyInstance(none), kDspErrInvalidArgument);
}

TEST(ReverbLadder, TheConstantOscillatorWithoutModulationClosesTheLadder)
{
    // Type 4 returns 1.0 and a maximum modulation of 0 puts fc at 0 (plus
    // the 1e-25 offset): the table's lowest point, 0.0015, a few hertz.
    for (const double f : {0.0, 100.0, 1000.0}) {
        DspInstance<CLowPass> lp;
        ASSERT_EQ(dspCreateInstance(lp, 44100, 1), kDspOk);
        ASSERT_EQ(lp->SetLFOType(CLFO::kLFONone), kDspOk);
        lp->SetCutOff(8000.f);
        const double measured = measuredGain(
            [&](float x) {
                float y = x;
                lp->Process(&y, &y, 1);
                return y;
            },
            f, 44100.0);
        EXPECT_LT(lp->GetCurrentCutOff(0), 1e-20f);
        EXPECT_NEAR(toDb(measured), toDb(ladderOracle(0.0, 0.0, 44100.0, f)), 0.05) << f;
        if (f >= 100.0) {
            EXPECT_LT(toDb(measured), -60.0) << f;
        }
    }
}

TEST(ReverbLadder, InterleavedAndPlanarChannelsRunTheirOwnLadders)
{
    // Two channels with the sine sweep a quarter period apart: the planar
    // and interleaved forms give the same samples, and the channels differ.
    auto make = [](DspInstance<CLowPass>& lp) {
        ASSERT_EQ(dspCreateInstance(lp, 44100, 2), kDspOk);
        lp->SetPhaseOffset(CLFO::kLFOPhase1);
        ASSERT_EQ(lp->SetLFOType(CLFO::kLFOSine), kDspOk);
        lp->SetFreq(3.f);
        lp->SetCutOff(2000.f);
        lp->SetMaxMod(9000.f);
        lp->SetResonance(2.f);
    };
    DspInstance<CLowPass> a;
    DspInstance<CLowPass> b;
    make(a);
    make(b);
    const int frames = 4096;
    std::vector<float> interleaved(2 * frames), left(frames), right(frames);
    for (int n = 0; n < frames; ++n) {
        const float x = static_cast<float>(std::sin(0.07 * n) + 0.5 * std::sin(0.9 * n));
        interleaved[2 * n] = interleaved[2 * n + 1] = left[n] = right[n] = x;
    }
    a->Process(interleaved.data(), interleaved.data(), frames);
    float* planar[2] = {left.data(), right.data()};
    b->Process(planar, planar, frames);
    double difference = 0.0;
    for (int n = 0; n < frames; ++n) {
        ASSERT_EQ(interleaved[2 * n], left[n]) << n;
        ASSERT_EQ(interleaved[2 * n + 1], right[n]) << n;
        difference = std::max(difference, std::fabs(double(left[n]) - right[n]));
    }
    EXPECT_GT(difference, 1e-3);
    EXPECT_NE(a->GetCurrentCutOff(0), a->GetCurrentCutOff(1));
}

} // namespace
