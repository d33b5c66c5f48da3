// The automatic gain control's engine: the fast level estimate, the rise and
// fall times of the AGC preset, the four-second return to unity, the
// zero-crossing jump of short attacks, and the compressor and limiter presets.
#include "dsp/effects/agc/effect_dynamics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kAgcRate = 44100.f;

// Runs `frames` frames of the constant stereo value `level` (L = R).
void agcRunDc(CEffectDynamics& engine, float level, int frames)
{
    std::vector<float> block(2 * 441);
    for (int done = 0; done < frames;) {
        const int n = std::min(441, frames - done);
        std::fill(block.begin(), block.end(), level);
        engine.process(reinterpret_cast<float(*)[2]>(block.data()), n, 0.f);
        done += n;
    }
}

// Frames until the gain reaches the target (one frame at a time), at most `limit`.
int agcFramesToTarget(CEffectDynamics& engine, float level, int limit)
{
    float frame[1][2];
    for (int n = 1; n <= limit; ++n) {
        frame[0][0] = frame[0][1] = level;
        engine.process(frame, 1, 0.f);
        if (engine.gain() == engine.targetGain()) {
            return n;
        }
    }
    return -1;
}

TEST(AgcEngine, FastLevelFollowsTwentyLog10)
{
    float worst = 0.f;
    for (double x = 1e-6; x <= 1.0; x *= 1.001) {
        const float estimate = CEffectDynamics::levelDb(float(x));
        worst = std::max(worst, std::fabs(estimate - float(20.0 * std::log10(x))));
    }
    EXPECT_LT(worst, 0.5f);
    RecordProperty("largest_error_db", std::to_string(worst));
    std::printf("fast level: largest error over 1e-6 .. 1 is %.3f dB\n", double(worst));
}

TEST(AgcEngine, GainFallsOverTheAttackAndRisesOverTheRelease)
{
    // DC keeps the envelope, hence the target, steady. Input gain +6 dB.
    CEffectDynamics engine(nullptr, kAgcRate);
    engine.start();
    // Envelope about 0.5 (-6 dB): above the target, the gain falls to about 0.5.
    agcRunDc(engine, 0.25f, 64); // the envelope settles
    const int fall = agcFramesToTarget(engine, 0.25f, 20 * int(kAgcRate));
    const double kInputGain = 1.9952624;
    EXPECT_NEAR(engine.targetGain(), std::pow(10.0, -12.0 / 20.0) / (0.25 * kInputGain), 1e-4);
    EXPECT_NEAR(fall, 5.0 * kAgcRate, 0.03 * 5.0 * kAgcRate);
    // Envelope about 0.05 (-26 dB): above the threshold, below the target:
    // the gain rises to about ten times that.
    agcRunDc(engine, 0.025f, 64);
    const int rise = agcFramesToTarget(engine, 0.025f, 60 * int(kAgcRate));
    EXPECT_NEAR(engine.targetGain(), std::pow(10.0, -12.0 / 20.0) / (0.025 * kInputGain), 1e-3);
    // The single-precision step sets the pace within a few percent.
    EXPECT_NEAR(rise, 35.0 * kAgcRate, 0.05 * 35.0 * kAgcRate);
    std::printf("AGC: fall %.3f s, rise %.3f s at the nominal rate\n", fall / double(kAgcRate), rise / double(kAgcRate));
}

TEST(AgcEngine, FourQuietSecondsReturnTheTargetToUnity)
{
    CEffectDynamics engine(nullptr, kAgcRate);
    engine.start();
    engine.setparam(CEffectDynamics::kAttackMs, 10);
    agcRunDc(engine, 0.25f, 4410);
    ASSERT_LT(engine.targetGain(), 0.6);
    const double held = engine.targetGain();
    constexpr float kQuiet = 0.001f; // envelope 0.004: -48 dB, below -42 dB
    const int quietFrames = 4 * int(kAgcRate);
    agcRunDc(engine, kQuiet, 1000);
    agcRunDc(engine, 0.25f, 1); // a louder frame restarts the count
    agcRunDc(engine, kQuiet, 10); // the envelope falls below the threshold again
    const double afterLoud = engine.targetGain();
    agcRunDc(engine, kQuiet, quietFrames - 1000);
    EXPECT_EQ(engine.targetGain(), afterLoud); // not 4 s since the loud frame
    agcRunDc(engine, kQuiet, 1000);
    EXPECT_EQ(engine.targetGain(), 1.0);
    EXPECT_NE(held, 1.0);
}

TEST(AgcEngine, ShortAttackJumpsAtALeftZeroCrossing)
{
    for (int attackMs : {3, 10}) {
        CEffectDynamics engine(nullptr, kAgcRate);
        engine.start();
        engine.setparam(CEffectDynamics::kAttackMs, attackMs);
        // A square wave: the envelope stays, the sign flips at frame 100.
        float frame[1][2];
        for (int n = 0; n < 100; ++n) {
            frame[0][0] = frame[0][1] = 0.25f;
            engine.process(frame, 1, 0.f);
        }
        ASSERT_GT(engine.gain(), engine.targetGain()) << attackMs;
        frame[0][0] = frame[0][1] = -0.25f;
        engine.process(frame, 1, 0.f);
        if (attackMs < 5) {
            EXPECT_EQ(engine.gain(), engine.targetGain());
        } else {
            EXPECT_GT(engine.gain(), engine.targetGain());
        }
    }
}

TEST(AgcEngine, StoppedEngineLeavesFramesAlone)
{
    CEffectDynamics engine(nullptr, kAgcRate);
    float frame[1][2] = {{0.3f, -0.3f}};
    engine.process(frame, 1, 0.f);
    EXPECT_EQ(frame[0][0], 0.3f);
    engine.start();
    engine.process(frame, 1, 0.f);
    EXPECT_NEAR(frame[0][0], 0.3f * 1.9952624f, 1e-5f);
    engine.stop();
    frame[0][0] = 0.3f;
    engine.process(frame, 1, 0.f);
    EXPECT_EQ(frame[0][0], 0.3f);
}

TEST(AgcEngine, CompressorAndLimiterPresets)
{
    // Compressor: threshold -9 dB, ratio 9, make-up +8 dB. A DC envelope of
    // 1.0 (0 dB) is turned down to the curve's -8 dB and lifted back to 0 dB.
    CEffectDynamics compressor(nullptr, kAgcRate);
    compressor.setparam(CEffectDynamics::kPreset, CEffectDynamics::kCompressor);
    compressor.start();
    agcRunDc(compressor, 1.f, int(kAgcRate));
    float frame[1][2] = {{1.f, 1.f}};
    compressor.process(frame, 1, 0.f);
    EXPECT_NEAR(20.f * std::log10(frame[0][0]), 0.f, 0.05f);

    // Limiter: looks 12 frames ahead, so a step is already turned down
    // before it arrives.
    CEffectDynamics limiter(nullptr, kAgcRate);
    limiter.setparam(CEffectDynamics::kPreset, CEffectDynamics::kLimiter);
    limiter.start();
    std::vector<float> block(2 * 64, 0.01f);
    std::fill(block.begin() + 2 * 40, block.end(), 2.f);
    limiter.process(reinterpret_cast<float(*)[2]>(block.data()), 64, 0.f);
    EXPECT_LT(limiter.targetGain(), 1.0);
    EXPECT_LT(block[2 * 39], 0.01f); // turned down before the step
    // Presets outside 0 .. 2 change nothing.
    limiter.setparam(CEffectDynamics::kPreset, 3);
    EXPECT_LT(limiter.targetGain(), 1.0);
}

} // namespace
