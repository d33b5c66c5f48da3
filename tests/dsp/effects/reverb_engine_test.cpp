// The plate reverb engine through its flat interface: block limits and
// splitting, silence, hold, decay time, reset, parameters and rooms, and
// no allocation while processing.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/reverb.h"
#include "dsp/effects/reverb/reverb_interface.h"

#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numeric>
#include <vector>

namespace reverb_engine_test {

using fxreverb::CReverb;

// Sample rate in Hz for engines made without an explicit rate. It is therefore also the number of
// frames in one second of the tests' buffers, so kRate / 10 is a 4410-frame window.
constexpr int kRate = 44100;

// Deleter for Engine that destroys through the flat C entry, so teardown takes the same path as
// the create call in makeEngine.
struct EngineCloser {
    void operator()(CReverb* engine) const
    {
        // Reverb_DestroyInstance takes the handle by address, so a local copy is passed instead of
        // the pointer the unique_ptr holds.
        ReverbHandle handle = engine;
        Reverb_DestroyInstance(&handle);
    }
};
using Engine = std::unique_ptr<CReverb, EngineCloser>;

// Creates an engine through Reverb_CreateInstance and wraps it, so every test releases it through
// EngineCloser. The defaults are stereo quality, two channels and kRate.
Engine makeEngine(int quality = CReverb::kQualityStereo, int channels = 2, int rate = kRate)
{
    // Starts null so that, if creation does not set it, the returned Engine is empty rather than
    // holding an indeterminate pointer.
    ReverbHandle handle = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions returning
    // void. A failed creation is recorded and the test goes on.
    EXPECT_EQ(Reverb_CreateInstance(&handle, rate, channels, quality), kDspOk);
    return Engine(handle);
}

// Deterministic white noise in -0.5 .. 0.5.
std::vector<float> reverbNoise(std::size_t samples, std::uint32_t seed)
{
    std::vector<float> out(samples);
    for (float& x : out) {
        // Linear congruential step whose modulus 2^32 comes from unsigned wraparound, so a given
        // seed yields the same sequence on every platform.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float's mantissa exactly, and dividing by 2^24 gives 0 .. 1 -
        // 2^-24. Subtracting 0.5 centres the range, so 0 maps to -0.5 and 16777215 to just under
        // 0.5.
        x = static_cast<float>(seed >> 8) / 16777216.f - 0.5f;
    }
    return out;
}

// Runs interleaved stereo `in` through the engine in blocks of `block` frames.
std::vector<float> runStereo(CReverb* engine, std::vector<float> in, int block = 441)
{
    // Frames counts whole pairs, so a trailing odd sample would be ignored.
    const int frames = static_cast<int>(in.size() / 2);
    // The last block is whatever remains: 1000 frames at 441 run as 441, 441 and 118.
    for (int done = 0; done < frames; done += block) {
        const int n = std::min(block, frames - done);
        // Input and output are the same pointer, so this helper depends on the engine processing
        // in place.
        EXPECT_EQ(Reverb_Process(engine, in.data() + 2 * done, in.data() + 2 * done, n), kDspOk);
    }
    // `in` was taken by value, so the caller's vector is untouched and the processed copy is
    // returned.
    return in;
}

// RMS of channel 0 of interleaved stereo frames [from, from + count).
double leftRms(const std::vector<float>& stereo, int from, int count)
{
    // Summed in double to keep rounding small over tens of thousands of squared samples. `count`
    // must be positive.
    double sum = 0.0;
    for (int f = from; f < from + count; ++f) {
        sum += double(stereo[2 * f]) * stereo[2 * f];
    }
    return std::sqrt(sum / count);
}

// Converts an amplitude ratio to decibels: a ratio of 10 gives 20 dB, and 0.5 gives about -6 dB.
double dB(double ratio) { return 20.0 * std::log10(ratio); }

TEST(ReverbEngine, ANewEngineStandsAtTheMediumHall)
{
    Engine engine = makeEngine();
    EXPECT_EQ(Reverb_GetPreset(engine.get()), 0);
    EXPECT_FLOAT_EQ(Reverb_GetWetness(engine.get()), 0.2f);
    EXPECT_FLOAT_EQ(engine->dryGain(), 0.8f);
    EXPECT_FLOAT_EQ(Reverb_GetPreDelay(engine.get()), 0.01f);
    EXPECT_FLOAT_EQ(Reverb_GetReverbTime(engine.get()), 1.3333334f);
    EXPECT_EQ(Reverb_GetHold(engine.get()), CReverb::_HOLD_OFF);
    // Each row is {part, expected value}. Parts 7 and -1 lie outside 0 .. 3 and are expected to
    // give the same value as part 0.
    const int versions[][2] = {{0, 2}, {1, 0}, {2, 3}, {3, 88}, {7, 2}, {-1, 2}};
    for (const auto& [part, value] : versions) {
        EXPECT_EQ(Reverb_GetVersion(part), value) << part;
    }
    EXPECT_STREQ(Reverb_GetBuildDate(), "Feb 12 2014");
}

// With a null handle, every entry that has a result must return kDspErrNotApplicable. Destroy
// instead refuses both a null handle and a null pointer to one with kDspErrInvalidArgument.
TEST(ReverbEngine, ANullHandleIsReportedAndNothingRuns)
{
    // The buffers are valid, so only the null handle can cause a refusal. Both planar channel
    // pointers point into this one two-float frame.
    float frame[2] = {0.f, 0.f};
    float* planar[2] = {frame, frame + 1};
    EXPECT_EQ(Reverb_Process(nullptr, frame, frame, 1), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_ProcessSplit(nullptr, planar, planar, 1), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_SetWetness(nullptr, 0.5f), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_SetPreset(nullptr, 1), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_SetHold(nullptr, 0), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_GetHold(nullptr), kDspErrNotApplicable);
    EXPECT_EQ(Reverb_GetPreset(nullptr), kDspErrNotApplicable);
    // Float getters return the error code converted to float, hence the float() on the expected
    // side.
    EXPECT_EQ(Reverb_GetDiffusion(nullptr), float(kDspErrNotApplicable));
    EXPECT_EQ(Reverb_GetBuildUpSteepness(nullptr), float(kDspErrNotApplicable));
    // Reset has no result, so this only checks that a null handle is tolerated.
    Reverb_Reset(nullptr);
    ReverbHandle none = nullptr;
    EXPECT_EQ(Reverb_DestroyInstance(&none), kDspErrInvalidArgument);
    EXPECT_EQ(Reverb_DestroyInstance(nullptr), kDspErrInvalidArgument);
}

TEST(ReverbEngine, SilenceInGivesOnlyTheDenormalGuardOut)
{
    Engine engine = makeEngine();
    // 2 * 2 * kRate floats is two seconds of stereo silence, run in the default 441-frame blocks.
    const std::vector<float> out = runStereo(engine.get(), std::vector<float>(2 * 2 * kRate, 0.f));
    // max_element with an absolute-value comparison finds the sample of largest magnitude, and abs
    // of it gives the peak whatever its sign.
    const float loudest = std::abs(*std::max_element(out.begin(), out.end(), [](float a, float b) {
        return std::abs(a) < std::abs(b);
    }));
    // Tiny values from a denormal guard may appear, but nothing at or above 1e-15.
    EXPECT_LT(loudest, 1e-15f);
}

TEST(ReverbEngine, BlocksAboveTheLimitAreRefusedUntouched)
{
    Engine engine = makeEngine();
    // 8193 frames is one more than the accepted maximum of 8192.
    std::vector<float> in = reverbNoise(2 * 8193, 1);
    // Filled with 7 as a sentinel, so any write by the refused call would show.
    std::vector<float> out(in.size(), 7.f);
    EXPECT_EQ(Reverb_Process(engine.get(), in.data(), out.data(), 8193), kDspErrInvalidArgument);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return x == 7.f; }));
    // Exactly 8192 frames is accepted; the input and output buffers are distinct here.
    EXPECT_EQ(Reverb_Process(engine.get(), in.data(), out.data(), 8192), kDspOk);
    EXPECT_NE(out[0], 7.f);
    // 2 * 8191 + 1 is the right channel of the last frame in the block. The next check reads 2 *
    // 8192, the first sample past the block, which must keep its sentinel, so the engine writes
    // exactly the frames asked for.
    EXPECT_NE(out[2 * 8191 + 1], 7.f);
    EXPECT_EQ(out[2 * 8192], 7.f);
}

// On the decimated path the result depends on the block sizes, so equal
// outputs show the split into 1024, 1024 and 452 frames.
TEST(ReverbEngine, PlanarCallsRunInChunksOfTheInterleavedLimit)
{
    const int frames = 2500;
    const std::vector<float> source = reverbNoise(2 * frames, 5);
    std::vector<float> left(frames), right(frames);
    // Deinterleaves the same noise into two planar channels, so both paths see identical input.
    for (int f = 0; f < frames; ++f) {
        left[f] = source[2 * f];
        right[f] = source[2 * f + 1];
    }
    // Half-rate quality is the decimated path, where the output depends on block boundaries.
    Engine split = makeEngine(CReverb::kQualityHalfRate);
    float* planar[2] = {left.data(), right.data()};
    // Processes in place: the planar input pointers are also the output pointers.
    ASSERT_EQ(Reverb_ProcessSplit(split.get(), planar, planar, frames), kDspOk);

    Engine chunks = makeEngine(CReverb::kQualityHalfRate);
    std::vector<float> expected = source;
    int done = 0;
    // 1024 + 1024 + 452 = 2500 frames, so the interleaved run is cut exactly where the planar call
    // is expected to cut.
    for (int n : {1024, 1024, 452}) {
        ASSERT_EQ(Reverb_Process(chunks.get(), expected.data() + 2 * done, expected.data() + 2 * done, n), kDspOk);
        done += n;
    }
    Engine whole = makeEngine(CReverb::kQualityHalfRate);
    std::vector<float> wholeIn = source;
    std::vector<float> wholeOut(wholeIn.size());
    // The interleaved entry takes at most 8192 frames, so one call holds 2500.
    ASSERT_EQ(Reverb_Process(whole.get(), wholeIn.data(), wholeOut.data(), frames), kDspOk);

    // Counts frames where the planar result differs from a single 2500-frame call. A nonzero count
    // shows the split matters, so matching the chunked run identifies the 1024-frame split rather
    // than holding for any split.
    int differsFromOneCall = 0;
    for (int f = 0; f < frames; ++f) {
        // Exact float equality: both runs must give the same numbers, not merely close ones.
        ASSERT_EQ(left[f], expected[2 * f]) << f;
        ASSERT_EQ(right[f], expected[2 * f + 1]) << f;
        differsFromOneCall += left[f] != wholeOut[2 * f];
    }
    EXPECT_GT(differsFromOneCall, 0);
}

// The stereo path reads ahead four frames at a time wherever a block's reads
// all reach before it, and else goes frame by frame: whatever the block
// sizes, the output must be the same bits as one frame per call. At 8 kHz
// the reflections (the shortest with the room of low-passed reflections)
// and the diffusers reach inside the longer blocks.
TEST(ReverbEngine, EveryBlockSizeGivesTheBitsOfOneFramePerCall)
{
    struct Case {
        int rate;
        int preset; // -1: the engine's own start
    };
    // Rates from 8 kHz to 96 kHz, with room 3 and the alternative room added at chosen rates. A
    // preset of -1 keeps the engine's starting room.
    const Case cases[] = {{8000, -1},  {8000, fxreverb::kReverbAlternativeRoom2},  {11025, -1}, {22050, -1},
                          {44100, -1}, {44100, fxreverb::kReverbAlternativeRoom2}, {44100, 3},  {96000, -1}};
    // Mixes sizes below four, non-multiples of four and sizes up to 1024, cycled in order. Block
    // edges therefore fall at many offsets and both the four-frame and frame-by-frame paths are
    // reached.
    const int sizes[] = {128, 3, 129, 1024, 1, 64, 127, 500, 7};
    for (const Case& c : cases) {
        // A quarter second at each rate, for example 2000 frames at 8000 Hz.
        const int frames = c.rate / 4;
        const std::vector<float> source = reverbNoise(2 * std::size_t(frames), 11);
        Engine single = makeEngine(CReverb::kQualityStereo, 2, c.rate);
        Engine blocks = makeEngine(CReverb::kQualityStereo, 2, c.rate);
        if (c.preset >= 0) {
            ASSERT_EQ(Reverb_SetPreset(single.get(), c.preset), kDspOk);
            ASSERT_EQ(Reverb_SetPreset(blocks.get(), c.preset), kDspOk);
        }
        // The comparison target is one frame per call.
        const std::vector<float> expected = runStereo(single.get(), source, 1);
        std::vector<float> out = source;
        for (int done = 0, b = 0; done < frames; ++b) {
            // The final block is trimmed to what remains, so the cycle of sizes need not divide
            // the frame count.
            const int n = std::min(sizes[b % std::size(sizes)], frames - done);
            ASSERT_EQ(Reverb_Process(blocks.get(), out.data() + 2 * done, out.data() + 2 * done, n), kDspOk);
            done += n;
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Compares bit patterns rather than float values, so even -0 against +0 fails. i / 2
            // and i % 2 give the frame and channel of a mismatch.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(expected[i]))
                << "rate " << c.rate << " room " << c.preset << " sample " << i / 2 << " channel " << i % 2;
        }
    }
}

TEST(ReverbEngine, HoldOnFreezesTheTailAndOffRestoresTheDecay)
{
    Engine engine = makeEngine();
    // Wetness 1 removes the dry signal, so everything measured afterwards is the tail alone.
    ASSERT_EQ(Reverb_SetWetness(engine.get(), 1.f), kDspOk);
    const int burst = kRate / 2;
    const int second = kRate;
    std::vector<float> in = reverbNoise(2 * burst, 9);
    runStereo(engine.get(), in);
    // 2 * kRate / 5 floats is 0.2 s of silence, letting the tail settle before hold is switched
    // on.
    runStereo(engine.get(), std::vector<float>(2 * kRate / 5, 0.f));

    ASSERT_EQ(Reverb_SetHold(engine.get(), CReverb::_HOLD_ON), kDspOk);
    const std::vector<float> held = runStereo(engine.get(), std::vector<float>(2 * second, 0.f));
    // Ten 4410-frame windows cover the second of held output.
    const int window = kRate / 10;
    std::vector<double> levels;
    for (int w = 0; w < 10; ++w) {
        levels.push_back(leftRms(held, w * window, window));
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    // The loudest window over the quietest must stay under 1.5 dB. A free decay falls over 20 dB
    // in a similar span, as the release check below shows.
    EXPECT_LT(dB(*high / *low), 1.5) << "the held tail kept decaying";

    EXPECT_EQ(Reverb_SetHold(engine.get(), CReverb::_HOLD_ACCUMULATE), kDspOk);
    // Accumulate reports a reverberation time of 1e38, the same value a time of 1000 is stored as
    // in the parameter cases.
    EXPECT_FLOAT_EQ(Reverb_GetReverbTime(engine.get()), 1e38f);
    EXPECT_EQ(Reverb_SetHold(engine.get(), CReverb::_HOLD_OFF), kDspOk);
    // Setting off a second time, while already off, must also succeed.
    EXPECT_EQ(Reverb_SetHold(engine.get(), CReverb::_HOLD_OFF), kDspOk);
    // Switching hold off brings back the time that was in force before hold, here the default 4/3
    // s.
    EXPECT_FLOAT_EQ(Reverb_GetReverbTime(engine.get()), 1.3333334f);
    const std::vector<float> released = runStereo(engine.get(), std::vector<float>(2 * second, 0.f));
    // Once released, the first 0.1 s must be more than 20 dB louder than the window starting 0.9 s
    // later.
    EXPECT_GT(dB(leftRms(released, 0, window) / leftRms(released, 9 * window, window)), 20.0);
}

// Reverberation time from the energy decay curve (backward integration of
// the squared impulse response), fitted between -5 and -25 dB.
double measuredDecaySeconds(float reverbTime)
{
    Engine engine = makeEngine();
    EXPECT_EQ(Reverb_SetWetness(engine.get(), 1.f), kDspOk);
    EXPECT_EQ(Reverb_SetReverbTime(engine.get(), reverbTime), kDspOk);
    // Eight seconds, so the longest tested time still has room to fall below -25 dB.
    const int frames = 8 * kRate;
    std::vector<float> in(2 * frames, 0.f);
    // A unit impulse in both channels of the first frame, followed by silence.
    in[0] = 1.f;
    in[1] = 1.f;
    // 4096-frame blocks keep each call under the 8192-frame limit.
    const std::vector<float> out = runStereo(engine.get(), in, 4096);
    std::vector<double> energy(frames);
    double tail = 0.0;
    // Runs from the end, so energy[f] is the sum of squares from frame f to the last. energy[0] is
    // the total, and the curve never rises.
    for (int f = frames - 1; f >= 0; --f) {
        tail += double(out[2 * f]) * out[2 * f];
        energy[f] = tail;
    }
    int start = -1;
    int end = -1;
    for (int f = 0; f < frames; ++f) {
        // Level relative to the total energy. Because the curve never rises, the first crossing of
        // each threshold is the only one.
        const double level = 10.0 * std::log10(energy[f] / energy[0]);
        // `start` is set once, at the first frame at or below -5 dB.
        if (start < 0 && level <= -5.0) {
            start = f;
        }
        if (level <= -25.0) {
            // If -25 dB is never reached, `end` stays -1 and the check below fails.
            end = f;
            break;
        }
    }
    EXPECT_GT(end, start);
    // The 20 dB span is extrapolated to 60 dB by tripling: a span of 17640 frames (0.4 s) gives
    // 1.2 s.
    return 3.0 * double(end - start) / kRate;
}

TEST(ReverbEngine, TheDecayLengthensWithTheReverberationTime)
{
    const double shortTail = measuredDecaySeconds(0.5f);
    const double hall = measuredDecaySeconds(1.5f);
    const double cathedral = measuredDecaySeconds(4.f);
    EXPECT_LT(shortTail, hall);
    EXPECT_LT(hall, cathedral);
    // Ordering alone could pass with nearly equal decays, so the 4 s setting must also decay more
    // than 1.5 times as long as the 1.5 s one.
    EXPECT_GT(cathedral, 1.5 * hall);
}

TEST(ReverbEngine, AResetEngineStartsSilent)
{
    Engine engine = makeEngine();
    ASSERT_EQ(Reverb_SetWetness(engine.get(), 1.f), kDspOk);
    // A nonzero bass boost, so the final checks cover a setting that must survive the reset.
    ASSERT_EQ(Reverb_SetBassBoost(engine.get(), 18.f), kDspOk);
    runStereo(engine.get(), reverbNoise(2 * kRate / 2, 3));
    Reverb_Reset(engine.get());
    // Half a second of silence after the reset must stay under the denormal-guard level, so
    // nothing of the noise may remain.
    const std::vector<float> out = runStereo(engine.get(), std::vector<float>(2 * kRate / 2, 0.f));
    const float loudest = std::abs(*std::max_element(out.begin(), out.end(), [](float a, float b) {
        return std::abs(a) < std::abs(b);
    }));
    EXPECT_LT(loudest, 1e-15f);
    // Parameters and hold mode stay.
    EXPECT_FLOAT_EQ(Reverb_GetWetness(engine.get()), 1.f);
    EXPECT_FLOAT_EQ(Reverb_GetBassBoost(engine.get()), 18.f);
}

// One setter case: the setter and its matching getter, the value passed, the expected result code,
// and the value the getter must then read back.
struct ReverbClampCase {
    const char* name;
    int (*set)(ReverbHandle, float);
    float (*get)(ReverbHandle);
    float value;
    int result;
    float stored;
};

// gtest calls this to print a parameter, so a failing case shows as, for example, wetness(1.5).
void PrintTo(const ReverbClampCase& c, std::ostream* os) { *os << c.name << "(" << c.value << ")"; }

class ReverbClamp : public testing::TestWithParam<ReverbClampCase> {};

TEST_P(ReverbClamp, OutOfRangeValuesAreClampedAppliedAndReported)
{
    // Each case gets a fresh engine, so the read-back reflects the defaults plus this single call.
    const ReverbClampCase& c = GetParam();
    Engine engine = makeEngine();
    EXPECT_EQ(c.set(engine.get(), c.value), c.result);
    // A relative tolerance of 1e-5 plus 1e-6 absolute, so an expected 0 still has a margin.
    EXPECT_NEAR(c.get(engine.get()), c.stored, std::abs(c.stored) * 1e-5f + 1e-6f);
}

// Out-of-range values mostly return kDspErrInvalidArgument yet are stored at the nearest limit. A
// time of 1000 and an ER gain of -96 are altered while returning kDspOk, and NaN is refused with
// the default wetness 0.2 kept.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ReverbClamp,
    testing::Values(ReverbClampCase{"wetness", Reverb_SetWetness, Reverb_GetWetness, 1.5f, kDspErrInvalidArgument, 1.f},
                    ReverbClampCase{"wetness", Reverb_SetWetness, Reverb_GetWetness, -0.1f, kDspErrInvalidArgument, 0.f},
                    ReverbClampCase{"predelay", Reverb_SetPreDelay, Reverb_GetPreDelay, 0.5f, kDspErrInvalidArgument, 0.3f},
                    ReverbClampCase{"bass", Reverb_SetBassBoost, Reverb_GetBassBoost, -30.f, kDspErrInvalidArgument, -18.f},
                    ReverbClampCase{"highcut", Reverb_SetHighCut, Reverb_GetHighCut, 20000.f, kDspErrInvalidArgument, 18000.f},
                    ReverbClampCase{"highcut", Reverb_SetHighCut, Reverb_GetHighCut, 50.f, kDspErrInvalidArgument, 100.f},
                    ReverbClampCase{"lpamount", Reverb_SetLPAmount, Reverb_GetLPAmount, 0.f, kDspErrInvalidArgument, 0.0005f},
                    ReverbClampCase{"time", Reverb_SetReverbTime, Reverb_GetReverbTime, 4.f / 3.f, kDspOk, 1.3333334f},
                    ReverbClampCase{"time", Reverb_SetReverbTime, Reverb_GetReverbTime, -1.f, kDspErrInvalidArgument, 0.f},
                    ReverbClampCase{"time", Reverb_SetReverbTime, Reverb_GetReverbTime, 1000.f, kDspOk, 1e38f},
                    ReverbClampCase{"balance", Reverb_SetERLRBalance, Reverb_GetERLRBalance, 2.f, kDspErrInvalidArgument, 1.f},
                    ReverbClampCase{"ergain", Reverb_SetERGain, Reverb_GetERGain, -96.f, kDspOk, -60.f},
                    ReverbClampCase{"ergain", Reverb_SetERGain, Reverb_GetERGain, 6.f, kDspOk, 6.f},
                    ReverbClampCase{"lrgain", Reverb_SetLRGain, Reverb_GetLRGain, -6.f, kDspOk, -6.f},
                    ReverbClampCase{"liveness", Reverb_SetLiveness, Reverb_GetLiveness, 2.f, kDspErrInvalidArgument, 1.7235299f * 0.00030880817f / 0.00053224014f},
                    ReverbClampCase{"diffusion", Reverb_SetDiffusion, Reverb_GetDiffusion, -1.f, kDspErrInvalidArgument, 0.f},
                    ReverbClampCase{"steepness", Reverb_SetBuildUpSteepness, Reverb_GetBuildUpSteepness, 3.f, kDspErrInvalidArgument, 3.f},
                    ReverbClampCase{"nan", Reverb_SetWetness, Reverb_GetWetness, NAN, kDspErrInvalidArgument, 0.2f}));

TEST(ReverbEngine, ParameterEffectsOnTheBlocks)
{
    Engine engine = makeEngine();
    CReverb* e = engine.get();
    // Wetness 1 leaves no dry signal.
    Reverb_SetWetness(e, 1.f);
    EXPECT_FLOAT_EQ(e->dryGain(), 0.f);
    // Steepness 3 is applied as 1: factor 1.5 on every all-pass delay.
    Reverb_SetBuildUpSteepness(e, 3.f);
    EXPECT_FLOAT_EQ(e->diffuser(1, 2)->GetDelayTime(), 1.5f * 0.012734788f);
    EXPECT_FLOAT_EQ(e->tankHalf(1, 1)->m_pAllPass2->GetDelayTime(), 1.5f * 0.089244314f);
    // Diffusion 0.05: diffusers 3 and 4 at 0, tank all-passes -c and decay + 0.15 within 0.25 .. 0.5.
    Reverb_SetDiffusion(e, 0.05f);
    EXPECT_FLOAT_EQ(e->diffuser(0, 0)->GetCoeff(), 0.05f);
    EXPECT_FLOAT_EQ(e->diffuser(1, 3)->GetCoeff(), 0.f);
    EXPECT_FLOAT_EQ(e->tankHalf(1, 0)->m_pAllPass1->GetCoeff(), -0.05f);
    EXPECT_FLOAT_EQ(e->tankHalf(1, 1)->m_pAllPass2->GetCoeff(), 0.5f);
    // The cut-off limit at quality 2 is the internal rate / 2.2.
    Engine half = makeEngine(CReverb::kQualityHalfRate);
    EXPECT_EQ(Reverb_SetHighCut(half.get(), 20000.f), kDspErrInvalidArgument);
    // 22050 / 2.2 is about 10022.7 Hz, below the 20000 that was asked for.
    EXPECT_FLOAT_EQ(Reverb_GetHighCut(half.get()), 22050.f / 2.2f);
}

TEST(ReverbEngine, TheBalanceMovesEnergyBetweenReflectionsAndTail)
{
    Engine engine = makeEngine();
    CReverb* e = engine.get();
    // The reference energy at the default balance, kept to compare after the balance moves.
    const float total = e->referenceEnergy();
    // Balance 0 leaves both output gains at unity.
    EXPECT_EQ(Reverb_SetERLRBalance(e, 0.f), kDspOk);
    EXPECT_EQ(e->earlyOutputGain(), 1.f);
    EXPECT_EQ(e->lateOutputGain(), 1.f);
    EXPECT_EQ(Reverb_SetERLRBalance(e, 0.5f), kDspOk);
    EXPECT_LT(e->earlyOutputGain(), 1.f);
    EXPECT_GT(e->lateOutputGain(), 1.f);
    // Moving the balance trades gain between the two parts while the reference energy stays
    // exactly the same.
    EXPECT_EQ(e->referenceEnergy(), total);
    EXPECT_EQ(Reverb_SetERLRBalance(e, -0.5f), kDspOk);
    EXPECT_GT(e->earlyOutputGain(), 1.f);
    EXPECT_LT(e->lateOutputGain(), 1.f);
    // With the late reverberation switched off the balance cannot raise it.
    Reverb_SetLRGain(e, -100.f);
    EXPECT_EQ(Reverb_SetERLRBalance(e, 0.5f), kDspOk);
    EXPECT_EQ(e->lateOutputGain(), 0.f);
    EXPECT_FLOAT_EQ(Reverb_GetLRGain(e), -60.f);
    // This first run's output is discarded; it only brings the engine into a running state before
    // the checked block.
    runStereo(e, reverbNoise(2 * 4410, 4));  // stays finite
    std::vector<float> out = runStereo(e, reverbNoise(2 * 441, 5));
    // Every sample of the next 441 frames must be finite while the late part is switched off.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }));
}

TEST(ReverbRooms, ReverberationTimesOfTheSevenRooms)
{
    // Expected times for rooms 0 .. 6; room 0 matches a new engine's 4/3 s.
    const float times[] = {1.3333334f, 2.175802f, 1.8351762f, 4.1035786f, 2.1e-7f, 0.020945676f, 0.020945676f};
    Engine engine = makeEngine();
    for (int p = 0; p < 7; ++p) {
        ASSERT_EQ(Reverb_SetPreset(engine.get(), p), kDspOk);
        // A relative tolerance of 1e-4, plus 1e-7 absolute for room 4's tiny 2.1e-7.
        EXPECT_NEAR(Reverb_GetReverbTime(engine.get()), times[p], times[p] * 1e-4f + 1e-7f) << p;
        EXPECT_EQ(Reverb_GetPreset(engine.get()), p);
    }
}

TEST(ReverbRooms, RoomValuesReachTheBlocks)
{
    Engine engine = makeEngine();
    CReverb* e = engine.get();
    ASSERT_EQ(Reverb_SetPreset(e, 3), kDspOk);
    // The same delays CEarlyRefl gives at 44100 Hz after ScaleDelays(4), checked for both
    // reflection units.
    const int delays[] = {1413, 1942, 2471, 2648, 3882, 4941};
    for (int c = 0; c < 2; ++c) {
        for (int t = 0; t < 6; ++t) {
            EXPECT_EQ(e->earlyReflections(c)->m_aiDelay[t], delays[t]) << c << " " << t;
        }
    }
    EXPECT_FLOAT_EQ(Reverb_GetHighCut(e), 5000.f);
    ASSERT_EQ(Reverb_SetPreset(e, 2), kDspOk);
    EXPECT_FLOAT_EQ(Reverb_GetHighCut(e), 16000.f);
    EXPECT_NEAR(Reverb_GetERGain(e), 1.58f, 0.01f);
    EXPECT_FLOAT_EQ(e->earlyReflections(1)->m_afGain[5], 0.156f);
    ASSERT_EQ(Reverb_SetPreset(e, 1), kDspOk);
    EXPECT_FLOAT_EQ(e->tankHalf(0, 1)->m_pAllPass1->GetExcursion(), 1.1f * 0.00022880816f);
    ASSERT_EQ(Reverb_SetPreset(e, 4), kDspOk);
    EXPECT_NEAR(Reverb_GetLRGain(e), -6.f, 1e-4f);
    EXPECT_NEAR(Reverb_GetERGain(e), 7.96f, 0.01f);
    // Room 6's input smoothing stays with the next room.
    ASSERT_EQ(Reverb_SetPreset(e, 6), kDspOk);
    ASSERT_EQ(Reverb_SetPreset(e, 0), kDspOk);
    EXPECT_FLOAT_EQ(e->earlyReflections(0)->m_inputLP.m_fA, 0.5f);
    EXPECT_FLOAT_EQ(e->earlyReflections(0)->m_inputLP.m_fB, 0.5f);

    // At half rate, room 0 gets its 8000 Hz, but room 2's 16000 Hz exceeds 22050 / 2.2 and is
    // capped there.
    Engine half = makeEngine(CReverb::kQualityHalfRate);
    ASSERT_EQ(Reverb_SetPreset(half.get(), 0), kDspOk);
    EXPECT_FLOAT_EQ(Reverb_GetHighCut(half.get()), 8000.f);
    ASSERT_EQ(Reverb_SetPreset(half.get(), 2), kDspOk);
    EXPECT_FLOAT_EQ(Reverb_GetHighCut(half.get()), 22050.f / 2.2f);
}

TEST(ReverbRooms, AnUnknownRoomChangesOnlyTheSteepness)
{
    Engine engine = makeEngine();
    CReverb* e = engine.get();
    ASSERT_EQ(Reverb_SetPreset(e, 3), kDspOk);
    // Steepness 0.9 is set before the unknown room, so the delay times afterwards show what
    // survives.
    Reverb_SetBuildUpSteepness(e, 0.9f);
    const float time = Reverb_GetReverbTime(e);
    // Room 7 is past rooms 0 .. 6 and returns kBadPreset. The room and its time stay, and only the
    // reported steepness changes, to 0.5.
    EXPECT_EQ(Reverb_SetPreset(e, 7), CReverb::kBadPreset);
    EXPECT_EQ(Reverb_GetPreset(e), 3);
    EXPECT_FLOAT_EQ(Reverb_GetReverbTime(e), time);
    EXPECT_FLOAT_EQ(Reverb_GetBuildUpSteepness(e), 0.5f);
    // The delay times keep the steepness they were given.
    EXPECT_FLOAT_EQ(e->diffuser(0, 0)->GetDelayTime(), 1.4f * 0.0047713448f);
}

// The tank all-passes' sines advance one step per frame in both channels,
// whether the second channel's run in step with the first's or one of them
// was set apart; the sines of unmodulated all-passes keep their state.
TEST(ReverbEngine, EveryModulatedTankSineStepsOncePerFrame)
{
    struct Case {
        const char* name;
        bool apart;
        float liveness; // < 0: the room's own
    };
    // Three cases: all sines in step with the room's liveness; one sine given its own frequency;
    // and liveness 0, where every excursion is zero and no sine may move.
    const Case cases[] = {{"in step", false, -1.f}, {"one set apart", true, -1.f}, {"unmodulated", false, 0.f}};
    for (const Case& c : cases) {
        Engine e = makeEngine();
        if (c.liveness >= 0.f) {
            e->SetLiveness(c.liveness);
        }
        // Maps sine j to tankHalf(j / 4, (j / 2) & 1), using all-pass 1 for even j and all-pass 2
        // for odd j. For example, j = 5 gives tankHalf(1, 0), all-pass 2.
        const auto sineOf = [&](int j) {
            return (j & 1) == 0 ? e->tankHalf(j / 4, (j / 2) & 1)->m_pAllPass1
                                : e->tankHalf(j / 4, (j / 2) & 1)->m_pAllPass2;
        };
        if (c.apart) {
            // Sine 4, all-pass 1 of tankHalf(1, 0), gets its own frequency, so it no longer runs
            // in step with the others.
            sineOf(4)->GetLFO()->SetFreq(0.37f);
        }
        constexpr int kSines = 8;
        // Copies each sine's recursion state before processing, so it can be stepped by hand
        // afterwards.
        fxreverb::CSineLFO::Recursion expected[kSines];
        int modulated = 0;
        for (int j = 0; j < kSines; ++j) {
            expected[j] = sineOf(j)->GetLFO()->GetRecursion();
            modulated += sineOf(j)->GetExcursion() != 0.f ? 1 : 0;
        }
        EXPECT_EQ(modulated, c.liveness == 0.f ? 0 : kSines) << c.name;
        constexpr int kFrames = 2000;
        // 2000 frames in 300-frame blocks, the last of which is 200.
        runStereo(e.get(), reverbNoise(2 * kFrames, 21), 300);
        for (int j = 0; j < kSines; ++j) {
            if (sineOf(j)->GetExcursion() != 0.f) {
                // A modulated sine must equal its start state stepped once per frame; an
                // unmodulated one must not have moved at all.
                for (int f = 0; f < kFrames; ++f) {
                    expected[j].Step();
                }
            }
            const fxreverb::CSineLFO::Recursion got = sineOf(j)->GetLFO()->GetRecursion();
            // Bit-exact, so the engine's steps must match Recursion::Step with none skipped or
            // repeated.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got.c), std::bit_cast<std::uint32_t>(expected[j].c))
                << c.name << " sine " << j;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got.s), std::bit_cast<std::uint32_t>(expected[j].s))
                << c.name << " sine " << j;
        }
    }
}

TEST(ReverbEngine, ProcessingAllocatesNothing)
{
    // Three engines, so the stereo, mono and quarter-rate paths are all covered.
    Engine stereo = makeEngine();
    Engine mono = makeEngine(CReverb::kQualityMono);
    Engine quarter = makeEngine(CReverb::kQualityQuarterRate);
    std::vector<float> block = reverbNoise(2 * 4096, 8);
    std::vector<float> left(3000, 0.25f), right(3000, -0.25f);
    float* planar[2] = {left.data(), right.data()};
    // Baseline of the engine allocator's byte counter, taken after creation so the engines' own
    // allocations are excluded.
    const std::int64_t bytes = dspAllocator::getNumOfBytesAllocated();
    // From here on, counts operator new and delete on this thread.
    orvane::test::AllocationWatch watch;
    for (CReverb* e : {stereo.get(), mono.get(), quarter.get()}) {
        // One large block, 64 single-frame calls and a 3000-frame planar call, then room, hold and
        // reset changes; none of these may allocate.
        Reverb_Process(e, block.data(), block.data(), 4096);
        for (int i = 0; i < 64; ++i) {
            Reverb_Process(e, block.data() + 2 * i, block.data() + 2 * i, 1);
        }
        Reverb_ProcessSplit(e, planar, planar, 3000);
        Reverb_SetPreset(e, 2);
        Reverb_SetHold(e, CReverb::_HOLD_ON);
        Reverb_Reset(e);
    }
    // Every count must equal a default-constructed AllocationCounts.
    EXPECT_EQ(watch.counts(), orvane::test::AllocationCounts{});
    // Nothing may be taken from or returned to the engine allocator either.
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), bytes);
}

} // namespace reverb_engine_test
