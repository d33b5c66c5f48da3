// The dynamics engine: static curves of the four modes on steady sines, the
// gate's attack and release times, the limiter's ceiling, the look-ahead
// delay (also bypassed), the fade-in after Reset, the linked detector and the
// refusals.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/dynamics/dynamics_if.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr float kDynRate = 44100.f;
constexpr int kDynBlock = 441;

DspInstance<CDynamicsIf> makeDynamics(CDynamicsIf::DynMode_t mode, int channels = 2)
{
    DspInstance<CDynamicsIf> engine;
    EXPECT_EQ(dspCreateInstance(engine, kDynRate, channels), CDynamicsIf::kOk);
    EXPECT_EQ(engine->SetMode(mode), CDynamicsIf::kOk);
    return engine;
}

// Runs `input` (the same on every channel) through the engine in blocks and
// returns channel 0's output.
std::vector<float> runDynamics(CDynamicsIf& engine, const std::vector<float>& input, int channels = 2)
{
    // Each block is copied into every channel buffer and processed in place without a side chain;
    // the last block may be shorter than 441 frames.
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels), std::vector<float>(kDynBlock));
    std::vector<float*> pointers;
    for (auto& b : buffers) {
        pointers.push_back(b.data());
    }
    std::vector<float> output(input.size());
    for (std::size_t start = 0; start < input.size(); start += kDynBlock) {
        const int frames = int(std::min<std::size_t>(kDynBlock, input.size() - start));
        for (auto& b : buffers) {
            std::copy_n(input.begin() + std::ptrdiff_t(start), frames, b.begin());
        }
        EXPECT_EQ(engine.Process(pointers.data(), nullptr, pointers.data(), frames), CDynamicsIf::kOk);
        std::copy_n(buffers[0].begin(), frames, output.begin() + std::ptrdiff_t(start));
    }
    return output;
}

std::vector<float> dynSine(float amplitude, float seconds, float frequency = 1000.f)
{
    std::vector<float> s(std::size_t(seconds * kDynRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / kDynRate));
    }
    return s;
}

float peakOfTail(const std::vector<float>& s, float seconds)
{
    // Only the last `seconds` of the signal are scanned, after the gain has settled.
    const auto tail = std::ptrdiff_t(seconds * kDynRate);
    float peak = 0.f;
    for (auto it = s.end() - tail; it != s.end(); ++it) {
        peak = std::max(peak, std::fabs(*it));
    }
    return peak;
}

// A level of 0 gives minus infinity.
float dbOf(float linear) { return 20.f * std::log10(linear); }

struct CurveCase {
    const char* name;
    CDynamicsIf::DynMode_t mode;
    float threshold;
    float ratio;
    float postGain;
    float amplitude;
    float expectedPeakDb;
};

// The expander row traced through: 0.01 is -40 dB peak and -41.5 dB RMS, 21.505 dB below the
// threshold, so the expected peak is -40 - 0.5 x 21.505 ≈ -50.75 dB. The gate at 0 dB never opens
// on a full-scale sine, whose RMS level is -1.5 dB, and expects -120 dB, the closed gain of 1e-6.
TEST(DynamicsEngine, SteadySinesSettleOnTheStaticCurve)
{
    // RMS level of a sine of amplitude A in the detector: 20 log10 A - 1.5 dB.
    const CurveCase cases[] = {
        {"compressor -20 dB 4:1 on full scale", CDynamicsIf::kCompressor, -20.f, 4.f, 0.f, 1.f, -15.f},
        {"compressor with post gain", CDynamicsIf::kCompressor, -20.f, 4.f, 6.f, 1.f, -9.f},
        {"compressor ratio 1: post gain only", CDynamicsIf::kCompressor, -20.f, 1.f, 3.f, 0.5f, dbOf(0.5f) + 3.f},
        {"compressor below threshold", CDynamicsIf::kCompressor, -20.f, 4.f, 0.f, 0.05f, dbOf(0.05f)},
        {"expander -20 dB 2:1 at -40 dB", CDynamicsIf::kExpander, -20.f, 2.f, 0.f, 0.01f, -40.f - 0.5f * (20.f + 1.505f)},
        {"expander ratio 1: post gain only", CDynamicsIf::kExpander, -20.f, 1.f, -6.f, 0.01f, -46.f},
        {"limiter -6 dB", CDynamicsIf::kLimiter, -6.f, 2.f, 0.f, 1.f, -6.f},
        {"gate open above threshold", CDynamicsIf::kNoiseGate, -30.f, 2.f, 0.f, 0.1f, -20.f},
        {"gate at 0 dB stays closed", CDynamicsIf::kNoiseGate, 0.f, 2.f, 0.f, 1.f, -120.f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto engine = makeDynamics(c.mode);
        ASSERT_EQ(engine->SetParam(CDynamicsIf::kThreshold, c.threshold), 0);
        ASSERT_EQ(engine->SetParam(CDynamicsIf::kRatio, c.ratio), 0);
        ASSERT_EQ(engine->SetParam(CDynamicsIf::kPostGain, c.postGain), 0);
        // Two seconds of sine are run. Only the peak of the last 0.2 s is compared, within 0.5 dB.
        const std::vector<float> out = runDynamics(*engine, dynSine(c.amplitude, 2.f));
        EXPECT_NEAR(dbOf(peakOfTail(out, 0.2f)), c.expectedPeakDb, 0.5f);
    }
}

// Samples from the first crossing of 10 % to the first crossing of 90 % of
// the way from `from` to `to`.
int riseTime(const std::vector<float>& g, std::size_t start, float from, float to)
{
    const float low = from + 0.1f * (to - from);
    const float high = from + 0.9f * (to - from);
    auto passed = [&](float level) {
        for (std::size_t i = start; i < g.size(); ++i) {
            // The comparison follows the direction from `from` to `to`, so the same helper
            // measures a falling release.
            if ((to > from) ? g[i] >= level : g[i] <= level) {
                return int(i);
            }
        }
        return -1;
    };
    const int a = passed(low);
    const int b = passed(high);
    // Returns -1 if either level is never reached.
    return a < 0 || b < 0 ? -1 : b - a;
}

TEST(DynamicsEngine, GateOpensOverTheAttackAndClosesOverTheRelease)
{
    // Constant input: the output is the smoothed gain times the input.
    constexpr float kAttack = 0.05f;
    constexpr float kRelease = 0.08f;
    auto engine = makeDynamics(CDynamicsIf::kNoiseGate);
    engine->SetParam(CDynamicsIf::kThreshold, -30.f);
    engine->SetParam(CDynamicsIf::kAttackTime, kAttack);
    engine->SetParam(CDynamicsIf::kReleaseTime, kRelease);
    const std::size_t phase = std::size_t(kDynRate); // one second each
    std::vector<float> input(3 * phase, 0.001f);     // closed (-60 dB)
    std::fill(input.begin() + std::ptrdiff_t(phase), input.begin() + std::ptrdiff_t(2 * phase), 1.f);
    const std::vector<float> out = runDynamics(*engine, input);
    std::vector<float> gain(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The input is never 0, so each ratio is defined.
        gain[i] = out[i] / input[i];
    }
    const float closed = 1e-6f;
    EXPECT_NEAR(gain[phase - 1], closed, 1e-7f);
    EXPECT_NEAR(gain[2 * phase - 1], 1.f, 1e-4f);
    // The 10 to 90 % times must match the set times within 3 %: attack 0.05 x 44100 = 2205 ± 66
    // samples, release 0.08 x 44100 = 3528 ± 106 samples.
    EXPECT_NEAR(riseTime(gain, phase, closed, 1.f), kAttack * kDynRate, 0.03 * kAttack * kDynRate);
    EXPECT_NEAR(riseTime(gain, 2 * phase, 1.f, closed), kRelease * kDynRate, 0.03 * kRelease * kDynRate);
}

TEST(DynamicsEngine, LimiterWithPostGainNeverExceedsFullScale)
{
    for (bool link : {false, true}) {
        auto engine = makeDynamics(CDynamicsIf::kLimiter);
        engine->SetChannelLink(link);
        engine->SetParam(CDynamicsIf::kThreshold, -0.1f);
        engine->SetParam(CDynamicsIf::kPostGain, 20.f);
        // Noise up to ±4 with 20 dB of post gain and 5 ms of look-ahead. The output must never
        // exceed full scale yet must still rise above 0.9, with and without link.
        engine->SetParam(CDynamicsIf::kLookAhead, 0.005f);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-4.f, 4.f);
        std::vector<float> l(kDynBlock), r(kDynBlock);
        float* ch[2] = {l.data(), r.data()};
        float peak = 0.f;
        for (int block = 0; block < 200; ++block) {
            for (int j = 0; j < kDynBlock; ++j) {
                l[std::size_t(j)] = noise(rng);
                r[std::size_t(j)] = noise(rng);
            }
            engine->Process(ch, nullptr, ch, kDynBlock);
            for (int j = 0; j < kDynBlock; ++j) {
                peak = std::max({peak, std::fabs(l[std::size_t(j)]), std::fabs(r[std::size_t(j)])});
            }
        }
        EXPECT_LE(peak, 1.f) << "link " << link;
        EXPECT_GT(peak, 0.9f) << "link " << link;
    }
}

TEST(DynamicsEngine, LookAheadDelaysAlsoWhenBypassed)
{
    for (bool bypass : {false, true}) {
        auto engine = makeDynamics(CDynamicsIf::kCompressor);
        engine->SetParam(CDynamicsIf::kLookAhead, 0.005f);
        engine->SetParam(CDynamicsIf::kThreshold, 0.f);
        engine->SetBypass(bypass);
        std::vector<float> input(4 * kDynBlock, 0.f);
        input[100] = 0.5f;
        const std::vector<float> out = runDynamics(*engine, input);
        const auto first = std::find_if(out.begin(), out.end(), [](float v) { return v != 0.f; });
        ASSERT_NE(first, out.end()) << "bypass " << bypass;
        // 0.005 x 44100 = 220.5. The first nonzero output comes 220 samples after the impulse at
        // 100, whether bypassed or not.
        EXPECT_EQ(first - out.begin(), 100 + 220) << "bypass " << bypass;
        if (bypass) {
            EXPECT_EQ(*first, 0.5f); // level unchanged
        }
    }
}

TEST(DynamicsEngine, AfterResetASteadyInputFadesInFromSilence)
{
    auto engine = makeDynamics(CDynamicsIf::kCompressor);
    engine->SetParam(CDynamicsIf::kThreshold, 0.f);
    const std::vector<float> steady(kDynRate / 2, 0.5f);
    std::vector<float> out = runDynamics(*engine, steady);
    EXPECT_NEAR(out.back(), 0.5f, 1e-3f);
    ASSERT_EQ(engine->Reset(), 0);
    out = runDynamics(*engine, steady);
    // After Reset the same input starts near 0 and rises without falling over the first 2000
    // samples, then settles at 0.5 again.
    EXPECT_LT(std::fabs(out[0]), 0.05f);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.begin() + 2000));
    EXPECT_NEAR(out.back(), 0.5f, 1e-3f);
}

TEST(DynamicsEngine, LinkedDetectorSumsTheChannelsBeforeSquaring)
{
    // Opposite channels: the linked RMS level is that of silence, so the
    // expander pulls the gain down to the floor its ratio allows.
    auto engine = makeDynamics(CDynamicsIf::kExpander);
    engine->SetChannelLink(true);
    engine->SetParam(CDynamicsIf::kThreshold, -20.f);
    engine->SetParam(CDynamicsIf::kRatio, 1.5f);
    const std::vector<float> sine = dynSine(0.5f, 0.5f);
    std::vector<float> l(kDynBlock), r(kDynBlock);
    float* ch[2] = {l.data(), r.data()};
    // Only whole blocks are fed, with the right channel the negated left.
    for (std::size_t start = 0; start + kDynBlock <= sine.size(); start += kDynBlock) {
        for (int j = 0; j < kDynBlock; ++j) {
            l[std::size_t(j)] = sine[start + std::size_t(j)];
            r[std::size_t(j)] = -l[std::size_t(j)];
        }
        engine->Process(ch, nullptr, ch, kDynBlock);
    }
    float gainDb = 0.f, rmsDb = 0.f;
    // Reports channel 1's gain and RMS level in dB.
    ASSERT_EQ(engine->GetCurrentLevels(1, gainDb, rmsDb), 0);
    EXPECT_LT(rmsDb, -200.f);
    EXPECT_LT(gainDb, -60.f);
    EXPECT_LT(peakOfTail(std::vector<float>(l.begin(), l.end()), 0.005f), 1e-3f);

    auto limiter = makeDynamics(CDynamicsIf::kLimiter);
    limiter->SetChannelLink(true);
    // The limiter processes the expander's last output block once, and its reported RMS level must
    // be exactly 0.
    limiter->Process(ch, nullptr, ch, kDynBlock);
    ASSERT_EQ(limiter->GetCurrentLevels(0, gainDb, rmsDb), 0);
    EXPECT_EQ(rmsDb, 0.f);
}

TEST(DynamicsEngine, RefusalsAndUnknownModes)
{
    // A non-null placeholder shows that a refused creation writes nullptr.
    CDynamicsIf* raw = reinterpret_cast<CDynamicsIf*>(1);
    EXPECT_EQ(CDynamicsIf::CreateInstance(raw, kDynRate, 0), CDynamicsIf::kBadArgument);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CDynamicsIf::DestroyInstance(raw), CDynamicsIf::kBadArgument);

    auto engine = makeDynamics(CDynamicsIf::kCompressor);
    const struct {
        CDynamicsIf::DynParameter_t parameter;
        float refused;
        float accepted;
    } rows[] = {
        {CDynamicsIf::kThreshold, 0.5f, -120.f}, {CDynamicsIf::kRatio, 0.9f, 100.f},
        {CDynamicsIf::kAttackTime, 0.f, 1e-12f},  {CDynamicsIf::kReleaseTime, 4.5f, 0.001f},
        {CDynamicsIf::kPostGain, -81.f, 80.f},    {CDynamicsIf::kLookAhead, 0.011f, 0.01f},
    };
    // Each row pairs a refused value with an accepted edge value, e.g. a threshold of 0.5 is
    // refused and -120 accepted, a look-ahead of 0.011 is refused and 0.01 accepted. A refusal
    // keeps the old value; an accepted value reads back exactly.
    for (const auto& row : rows) {
        const float before = engine->GetParam(row.parameter);
        EXPECT_EQ(engine->SetParam(row.parameter, row.refused), CDynamicsIf::kBadArgument);
        EXPECT_EQ(engine->GetParam(row.parameter), before);
        EXPECT_EQ(engine->SetParam(row.parameter, row.accepted), CDynamicsIf::kOk);
        EXPECT_EQ(engine->GetParam(row.parameter), row.accepted);
    }
    EXPECT_EQ(engine->SetParam(CDynamicsIf::kThreshold, std::nanf("")), CDynamicsIf::kBadArgument);
    float gainDb = 1.f, rmsDb = 1.f;
    // Channel 2 does not exist on a stereo engine, and the output arguments keep their prior
    // values.
    EXPECT_EQ(engine->GetCurrentLevels(2, gainDb, rmsDb), CDynamicsIf::kBadArgument);
    EXPECT_EQ(gainDb, 1.f);

    // A mode above the gate writes nothing.
    engine->SetMode(CDynamicsIf::DynMode_t(4));
    // Outputs prefilled with 7 reveal any write, yet Process still returns kOk.
    std::vector<float> l(64, 0.25f), r(64, 0.25f), ol(64, 7.f), orr(64, 7.f);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    EXPECT_EQ(engine->Process(in, nullptr, out, 64), CDynamicsIf::kOk);
    EXPECT_EQ(ol, std::vector<float>(64, 7.f));
}

TEST(DynamicsEngine, SideChainDrivesTheGain)
{
    // A loud side chain compresses a quiet input that alone stays untouched.
    auto engine = makeDynamics(CDynamicsIf::kCompressor, 1);
    engine->SetParam(CDynamicsIf::kThreshold, -20.f);
    engine->SetParam(CDynamicsIf::kRatio, 4.f);
    std::vector<float> x(kDynBlock, 0.01f), key(kDynBlock, 1.f), y(kDynBlock);
    float* in[1] = {x.data()};
    float* side[1] = {key.data()};
    float* out[1] = {y.data()};
    // 100 blocks make one second. The key's +1.505 dB lies 21.505 dB above the threshold, so the
    // expected gain is -0.75 x 21.505 ≈ -16.1 dB.
    for (int block = 0; block < 100; ++block) {
        engine->Process(in, side, out, kDynBlock);
    }
    // The key's RMS level (DC: +1.5 dB) lies above its peak level (0 dB).
    EXPECT_NEAR(dbOf(y.back() / 0.01f), -0.75f * (20.f + 1.505f), 0.2f);
}

} // namespace
