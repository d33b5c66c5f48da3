// The parametric equaliser engine against textbook responses: the magnitude
// query, the oracle and the sine gain measured through Process agree over
// every shape; in-place processing, bypass, the refusals, the version query.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/parametric_eq/fx_version.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"
#include "dsp/effects/eq_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Eq = DspInstance<CParametricEqIf>;

// Failures are reported with EXPECT rather than ASSERT, because a helper that returns a value
// cannot stop the test. Denormal noise is turned off so measured gains and identity checks see the
// filter alone; tests that want the noise turn it back on.
Eq makeEq(float fs, int channels, int type, float fc, float q, float gainDb)
{
    CParametricEqIf* raw = nullptr;
    EXPECT_EQ(CParametricEqIf::CreateInstance(raw, fs, channels), 0);
    Eq eq(raw);
    EXPECT_EQ(eq->SetType(CParametricEqIf::EqType_t(type)), 0);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kFrequency, fc), 0);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kQ, q), 0);
    EXPECT_EQ(eq->SetParam(CParametricEqIf::kGain, gainDb), 0);
    eq->SetAddDenormalNoise(false);
    return eq;
}

// The steady-state gain in dB of a mono engine for a sine at f, measured
// over whole periods after the response has settled.
double measuredGainDb(CParametricEqIf& eq, double fs, double f)
{
    // The first 16384 samples let the response settle. The window covers at least 4 periods and
    // about 4096 samples, rounded to a whole sample. For example, at fs 44100 and f 1000: periods
    // = ceil(92.88) = 93, window = round(4101.3) = 4101.
    const int settle = 16384;
    const int periods = std::max(4, int(std::ceil(4096.0 * f / fs)));
    const int window = int(std::lround(periods * fs / f));
    std::vector<float> x(std::size_t(settle + window));
    for (std::size_t n = 0; n < x.size(); ++n) {
        x[n] = float(std::sin(2.0 * std::numbers::pi * f * double(n) / fs));
    }
    float* channel = x.data();
    // The engine is reset so each call starts from the same state; one engine is measured at
    // several frequencies in turn.
    eq.Reset();
    EXPECT_EQ(eq.Process(&channel, &channel, int(x.size())), 0);
    double s = 0.0, c = 0.0;
    for (int n = 0; n < window; ++n) {
        const double phase = 2.0 * std::numbers::pi * f * double(settle + n) / fs;
        s += x[std::size_t(settle + n)] * std::sin(phase);
        c += x[std::size_t(settle + n)] * std::cos(phase);
    }
    // Projecting onto sine and cosine over the window and scaling by 2 / window gives the output
    // amplitude for the unit-amplitude input, whatever the phase shift.
    const double amplitude = 2.0 * std::hypot(s, c) / window;
    return 20.0 * std::log10(amplitude);
}

struct EqSetting {
    float fc;
    float q;
    float gainDb;
};

TEST(ParametricEq, MagnitudeOracleAndMeasuredGainAgreeForEveryShape)
{
    // Three settings: a Butterworth Q with a 6 dB boost at 100 Hz, a narrow 12 dB cut at 1 kHz,
    // and a wide 9 dB boost at 5 kHz. The gain matters only for shapes that use it.
    const EqSetting settings[] = {{100.f, 0.70710677f, 6.f}, {1000.f, 2.f, -12.f}, {5000.f, 0.5f, 9.f}};
    for (float fs : {44100.f, 48000.f}) {
        for (int type = 0; type < CParametricEqIf::kNumOfTypes; ++type) {
            for (const EqSetting& s : settings) {
                Eq eq = makeEq(fs, 1, type, s.fc, s.q, s.gainDb);
                const eq_oracle::Section oracle = eq_oracle::design(type, fs, s.fc, s.q, s.gainDb);
                // Each setting is probed below, at and above its corner. For example, fc 5000
                // gives 1850, 5000 and 11500 Hz.
                for (double f : {s.fc * 0.37, double(s.fc), s.fc * 2.3}) {
                    SCOPED_TRACE(testing::Message() << "fs " << fs << " type " << type << " fc " << s.fc << " f " << f);
                    const double expected = eq_oracle::magnitudeDb(oracle, fs, f);
                    // The magnitude query is checked down to -60 dB within 0.02 dB. The
                    // measurement through float samples is checked only above -40 dB, within 0.05
                    // dB.
                    if (expected < -60.0) {
                        continue; // deep stop bands: float coefficients decide the floor
                    }
                    EXPECT_NEAR(eq->GetMagnitudeInDb(float(f)), expected, 0.02);
                    if (expected > -40.0) {
                        EXPECT_NEAR(measuredGainDb(*eq, fs, f), expected, 0.05);
                    }
                }
            }
        }
    }
}

TEST(ParametricEq, InPlaceEqualsOutOfPlace)
{
    // A fixed seed makes the input, and so the exact comparison, repeat from run to run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    std::vector<float> l(1000), r(1000);
    for (std::size_t i = 0; i < l.size(); ++i) {
        l[i] = dist(rng);
        r[i] = dist(rng);
    }
    Eq inPlace = makeEq(44100.f, 2, 9, 800.f, 1.5f, 8.f);
    Eq outOfPlace = makeEq(44100.f, 2, 9, 800.f, 1.5f, 8.f);
    std::vector<float> ol(l.size()), orr(r.size());
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // The out-of-place engine must run first, because the in-place call overwrites l and r, which
    // both calls read as input.
    ASSERT_EQ(outOfPlace->Process(in, out, int(l.size())), 0);
    ASSERT_EQ(inPlace->Process(in, in, int(l.size())), 0);
    // The comparison is exact, not within a tolerance: both paths must produce the same bits.
    EXPECT_EQ(l, ol);
    EXPECT_EQ(r, orr);
}

TEST(ParametricEq, BypassLeavesTheBufferAndKeepsTheState)
{
    std::vector<float> a(300, 0.5f), b(200), c(300, -0.25f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = float(i) * 0.01f;
    }
    // paused filters a, is bypassed for b, then filters c. straight filters only a then c. Equal c
    // outputs show that bypassed blocks leave the filter state unchanged.
    Eq paused = makeEq(48000.f, 1, 1, 500.f, 0.9f, 0.f);
    Eq straight = makeEq(48000.f, 1, 1, 500.f, 0.9f, 0.f);
    std::vector<float> a2 = a, c2 = c, bCopy = b;
    float* p = a.data();
    paused->Process(&p, &p, int(a.size()));
    paused->SetBypass(true);
    p = b.data();
    EXPECT_EQ(paused->Process(&p, &p, int(b.size())), 0);
    EXPECT_EQ(b, bCopy);
    std::vector<float> copied(b.size());
    float* q = copied.data();
    // An out-of-place bypass copies the input into the output buffer.
    EXPECT_EQ(paused->Process(&p, &q, int(b.size())), 0);
    EXPECT_EQ(copied, bCopy);
    paused->SetBypass(false);
    p = c.data();
    paused->Process(&p, &p, int(c.size()));
    p = a2.data();
    straight->Process(&p, &p, int(a2.size()));
    p = c2.data();
    straight->Process(&p, &p, int(c2.size()));
    EXPECT_EQ(c, c2);
}

TEST(ParametricEq, FirstOrderLowPassPassesZeroHertzWithUnityGain)
{
    // The corners span a pole near 1 at 10 Hz and one near the top of the range. At the oracle's
    // DC point, (1 - e)(1 + 0.12) / 1.12 over 1 - e is exactly 1. At 10 Hz the time constant is
    // about 702 samples, so the 200000 samples of DC cover about 285 of them.
    for (float fc : {10.f, 440.f, 15000.f}) {
        Eq eq = makeEq(44100.f, 1, 0, fc, 1.f, 0.f);
        EXPECT_NEAR(eq->GetMagnitudeInDb(0.f), 0.f, 1e-5f) << fc;
        std::vector<float> x(200000, 1.f);
        float* p = x.data();
        eq->Process(&p, &p, int(x.size()));
        // Single-precision recursion: the pole near 1 at 10 Hz amplifies rounding.
        EXPECT_NEAR(x.back(), 1.f, 1e-4f) << fc;
    }
}

TEST(ParametricEq, ZeroGainShelvesAndPeakAreTheIdentity)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    // With 0 dB gain, the oracle's shelves and peak reduce to the identity. For example, the low
    // shelf's pole and zero are both e, and the peak's alpha·A equals alpha / A.
    for (int type : {5, 6, 7, 8, 9}) {
        Eq eq = makeEq(44100.f, 1, type, 1200.f, 0.8f, 0.f);
        std::vector<float> x(2000);
        for (float& v : x) {
            v = dist(rng);
        }
        std::vector<float> y = x;
        float* p = y.data();
        eq->Process(&p, &p, int(y.size()));
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_NEAR(y[i], x[i], 1e-5f) << "type " << type << " sample " << i;
        }
    }
}

// The bass stage of the beat tracker: mono, in place, second-order low-pass
// at 100 Hz with the Butterworth Q; the bilinear Butterworth response is
// 1 / (1 + (tan(w/2) / tan(w0/2))^4).
TEST(ParametricEq, BassStageIsAButterworthLowPass)
{
    const double fs = 44100.0;
    Eq eq = makeEq(float(fs), 1, 1, 100.f, 0.70710677f, 0.f);
    // Denormal noise is switched back on after makeEq turned it off, so this gain is measured with
    // the noise added.
    eq->SetAddDenormalNoise(true);
    for (double f : {25.0, 50.0, 100.0, 200.0, 400.0}) {
        // The ratio of prewarped frequencies gives the bilinear Butterworth magnitude. At 100 Hz
        // the ratio is 1, giving -3.01 dB; at 200 Hz it is about 2, giving about -12.3 dB.
        const double ratio = std::tan(std::numbers::pi * f / fs) / std::tan(std::numbers::pi * 100.0 / fs);
        const double butterworth = -10.0 * std::log10(1.0 + std::pow(ratio, 4.0));
        EXPECT_NEAR(measuredGainDb(*eq, fs, f), butterworth, 0.05) << f;
    }
}

TEST(ParametricEq, CutOffAboveTheUsableRangeStaysBounded)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    for (int type = 0; type < CParametricEqIf::kNumOfTypes; ++type) {
        // At fs 32000 the limit is 0.49 × 32000 = 15680 Hz. The parameter still reads back 20000,
        // yet the response equals that of an engine set to 15680, so the limit is applied in the
        // design, not to the stored value.
        Eq high = makeEq(32000.f, 1, type, 20000.f, 4.f, 12.f);
        Eq limited = makeEq(32000.f, 1, type, 0.49f * 32000.f, 4.f, 12.f);
        EXPECT_FLOAT_EQ(high->GetParam(CParametricEqIf::kFrequency), 20000.f);
        EXPECT_FLOAT_EQ(high->GetMagnitudeInDb(3000.f), limited->GetMagnitudeInDb(3000.f)) << type;
        std::vector<float> x(32000);
        for (float& v : x) {
            v = dist(rng);
        }
        float* p = x.data();
        high->Process(&p, &p, int(x.size()));
        float peak = 0.f;
        for (float v : x) {
            ASSERT_TRUE(std::isfinite(v)) << type;
            peak = std::max(peak, std::fabs(v));
        }
        // Uniform noise in [-1, 1] through Q 4 and a 12 dB gain must stay finite and below 100 for
        // every shape.
        EXPECT_LT(peak, 100.f) << type;
    }
}

TEST(ParametricEq, NotchAtItsCentreIsSilent)
{
    // The notch's numerator places its zero on the unit circle at the centre frequency, so the
    // exact response is minus infinity. The engine's finite float result only has to fall below
    // -100 dB.
    Eq eq = makeEq(44100.f, 1, 10, 1000.f, 2.f, 0.f);
    EXPECT_LT(eq->GetMagnitudeInDb(1000.f), -100.f);
}

TEST(ParametricEq, RefusedArgumentsKeepThePreviousValues)
{
    Eq eq = makeEq(44100.f, 2, 9, 1000.f, 1.f, 3.f);
    struct Case {
        CParametricEqIf::EqParameter_t parameter;
        float value;
        int result;
        float kept;
    };
    // The rows run in order, and each kept value is the last accepted one. Gain 30 is refused and
    // keeps 3. Q 24 is accepted and 24.5 refused. Frequency 9.99 and NaN are refused, keeping 1000
    // and then 20000.
    const Case cases[] = {
        {CParametricEqIf::kGain, 30.f, 2, 3.f},      {CParametricEqIf::kGain, -24.f, 0, -24.f},
        {CParametricEqIf::kQ, 0.1f, 0, 0.1f},        {CParametricEqIf::kQ, 24.f, 0, 24.f},
        {CParametricEqIf::kQ, 24.5f, 2, 24.f},       {CParametricEqIf::kFrequency, 9.99f, 2, 1000.f},
        {CParametricEqIf::kFrequency, 20000.f, 0, 20000.f}, {CParametricEqIf::kFrequency, NAN, 2, 20000.f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eq->SetParam(c.parameter, c.value), c.result) << c.parameter << " " << c.value;
        EXPECT_FLOAT_EQ(eq->GetParam(c.parameter), c.kept) << c.parameter << " " << c.value;
    }
    // An unknown parameter index, and types 13 and -1, are refused with 2, and the type set by
    // makeEq (9, kPeak2) stays.
    EXPECT_EQ(eq->SetParam(CParametricEqIf::EqParameter_t(3), 1.f), 2);
    EXPECT_EQ(eq->SetType(CParametricEqIf::EqType_t(13)), 2);
    EXPECT_EQ(eq->SetType(CParametricEqIf::EqType_t(-1)), 2);
    EXPECT_EQ(eq->GetType(), CParametricEqIf::kPeak2);
    float sample = 0.f;
    float* channels[2] = {&sample, &sample};
    // A null input or output array, or zero frames, is refused with 2.
    EXPECT_EQ(eq->Process(nullptr, channels, 1), 2);
    EXPECT_EQ(eq->Process(channels, nullptr, 1), 2);
    EXPECT_EQ(eq->Process(channels, channels, 0), 2);

    // none starts non-null so the test can see that a failed creation with zero channels writes
    // nullptr into it. Destroying that null pointer is then refused with 2.
    CParametricEqIf* none = reinterpret_cast<CParametricEqIf*>(&sample);
    EXPECT_EQ(CParametricEqIf::CreateInstance(none, 44100.f, 0), 2);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CParametricEqIf::DestroyInstance(none), 2);
}

TEST(ParametricEq, CreationValues)
{
    CParametricEqIf* raw = nullptr;
    ASSERT_EQ(CParametricEqIf::CreateInstance(raw, 44100.f, 1), 0);
    Eq eq(raw);
    // Defaults after creation: second-order low-pass, 1000 Hz, Q 1, 0 dB, denormal noise on,
    // bypass off.
    EXPECT_EQ(eq->GetType(), CParametricEqIf::kLowPass2);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kFrequency), 1000.f);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kQ), 1.f);
    EXPECT_FLOAT_EQ(eq->GetParam(CParametricEqIf::kGain), 0.f);
    EXPECT_TRUE(eq->GetAddDenormalNoise());
    EXPECT_FALSE(eq->GetBypass());
}

// With noise on, silence comes out as the filtered noise: tiny, not zero,
// and the same in every block (the table restarts).
TEST(ParametricEq, DenormalNoiseInSilence)
{
    CParametricEqIf* raw = nullptr;
    ASSERT_EQ(CParametricEqIf::CreateInstance(raw, 44100.f, 1), 0);
    Eq eq(raw);
    // Bypass is turned on and off again before any processing. The 600 zero samples then go
    // through the first-order all-pass with noise on.
    eq->SetType(CParametricEqIf::kAllPass1);
    eq->SetBypass(true);
    std::vector<float> block(600, 0.f);
    float* p = block.data();
    eq->SetBypass(false);
    eq->Process(&p, &p, int(block.size()));
    bool anyNonZero = false;
    for (float v : block) {
        // The bound is three times the amplitude passed to FillNoiseTable below.
        ASSERT_LE(std::fabs(v), 3e-20f);
        anyNonZero = anyNonZero || v != 0.f;
    }
    EXPECT_TRUE(anyNonZero);

    // The table is filled directly at amplitude 1e-20. Every entry must stay within that
    // amplitude, and more than 400 neighbouring pairs must differ, so the noise is not flat.
    std::vector<float> table(fxpack::kNoiseTableLength);
    fxpack::FillNoiseTable(table.data(), int(table.size()), 1e-20f);
    int distinct = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_LE(std::fabs(table[i]), 1e-20f);
        distinct += i > 0 && table[i] != table[i - 1];
    }
    EXPECT_GT(distinct, 400);
}

TEST(ParametricEq, VersionQuery)
{
    EXPECT_EQ(fxGetVersion(kFxVersionMajor), 1);
    EXPECT_EQ(fxGetVersion(kFxVersionMinor), 0);
    EXPECT_EQ(fxGetVersion(kFxVersionRevision), 17);
    EXPECT_EQ(fxGetVersion(kFxVersionBuild), 114);
    // A selector outside the named ones returns 1.
    EXPECT_EQ(fxGetVersion(fxVersion_t(9)), 1);
    EXPECT_STREQ(fxGetBuildDate(), "Jan 25 2014");
}

} // namespace
