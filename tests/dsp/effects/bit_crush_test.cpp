// The bit crusher engine: the worked numbers, the output levels of a sweep,
// the downsample counter shared by the channels, the refusals and the
// widest bit depths.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

namespace {

// Creates a 44100 Hz stereo crusher and sets all four parameters. EXPECT rather than ASSERT lets a
// failed step be reported while the test goes on with whatever the engine holds.
DspInstance<CBitCrushIf> makeCrusher(float bits, float factor, float thresholdDb, float overflow)
{
    DspInstance<CBitCrushIf> engine;
    EXPECT_EQ(dspCreateInstance(engine, 44100.f, 2), CBitCrushIf::kOk);
    EXPECT_EQ(engine->SetParam(CBitCrushIf::kBitDepth, bits), 0);
    EXPECT_EQ(engine->SetParam(CBitCrushIf::kDownsample, factor), 0);
    EXPECT_EQ(engine->SetParam(CBitCrushIf::kClipThreshold, thresholdDb), 0);
    EXPECT_EQ(engine->SetParam(CBitCrushIf::kOverflow, overflow), 0);
    return engine;
}

// Feeds one frame through the engine in place, with the same value on both channels, and returns
// the left result. Each call advances the engine by one frame, so with a downsample factor above 1
// successive calls depend on each other.
float crushOne(CBitCrushIf& engine, float x)
{
    float l = x, r = x;
    float* ch[2] = {&l, &r};
    EXPECT_EQ(engine.Process(ch, ch, 1), 0);
    return l;
}

TEST(BitCrushEngine, WorkedNumbers)
{
    // The expected values fit a grid of -1 + 2i/L with i truncated. At 8 bits (L = 256), (0.3 + 1)
    // x 128 = 166.4 gives i = 166 and 0.296875. At 3.9 bits the 8 levels give 1.3 x 4 = 5.2, so i
    // = 5 and the result is 0.25. With overflow 1 the input 1.5 wraps by 2 to -0.5; with overflow
    // 0 it clips to 1. The last row expects the threshold's linear level, 10^(-6/20) ≈ 0.501.
    const struct {
        const char* name;
        float bits, thresholdDb, overflow, input, expected;
    } rows[] = {
        {"0.3 at 8 bits", 8.f, 0.f, 0.f, 0.3f, 0.296875f},
        {"1.5 wraps", 8.f, 0.f, 1.f, 1.5f, -0.5f},
        {"1.5 clips", 8.f, 0.f, 0.f, 1.5f, 1.f},
        {"-0.5 dB acts as 0 dB", 8.f, -0.5f, 0.f, 0.3f, 0.296875f},
        {"3.9 bits uses 8 levels", 3.9f, 0.f, 0.f, 0.3f, 0.25f},
        {"-6 dB threshold clips at its level", 16.f, -6.f, 0.f, 0.9f, 2.f * std::pow(10.f, -6.f / 20.f) * 0.5f},
    };
    for (const auto& row : rows) {
        // Downsample factor 1 keeps every sample, so only quantisation, threshold and overflow
        // shape the result.
        auto engine = makeCrusher(row.bits, 1.f, row.thresholdDb, row.overflow);
        EXPECT_NEAR(crushOne(*engine, row.input), row.expected, 1e-4f) << row.name;
    }
}

TEST(BitCrushEngine, SweepComesOutOnTheLevelGrid)
{
    for (int bits : {1, 2, 3, 5, 8}) {
        auto engine = makeCrusher(float(bits), 1.f, 0.f, 0.f);
        std::vector<float> l(8192), r(8192);
        for (std::size_t i = 0; i < l.size(); ++i) {
            // Amplitude 1.2 overshoots full scale in both directions over three cycles, so the
            // clipped ends -1 and +1 both appear.
            l[i] = r[i] = 1.2f * float(std::sin(2.0 * std::numbers::pi * 3.0 * double(i) / double(l.size())));
        }
        float* ch[2] = {l.data(), r.data()};
        ASSERT_EQ(engine->Process(ch, ch, int(l.size())), 0);
        const int levels = 1 << bits;
        std::set<int> seen;
        for (float y : l) {
            const float i = (y + 1.f) * float(levels) / 2.f; // -1 + 2i/L
            // Every output must sit within 1e-3 of a whole grid index.
            ASSERT_NEAR(i, std::round(i), 1e-3f) << bits << " bits";
            seen.insert(int(std::lround(i)));
        }
        // L + 1 distinct indices from 0 to L mean that +1 itself is a reachable output alongside
        // the L steps up from -1, and that the sweep skips no level.
        EXPECT_EQ(int(seen.size()), levels + 1) << bits << " bits";
        EXPECT_EQ(*seen.begin(), 0);
        EXPECT_EQ(*seen.rbegin(), levels);
    }
}

TEST(BitCrushEngine, CounterRunsOnAcrossChannelsAndBlocks)
{
    auto engine = makeCrusher(16.f, 3.f, 0.f, 0.f); // counter 3: the next sample is kept
    std::vector<float> l(4, 0.5f), r(4, 0.5f);
    float* ch[2] = {l.data(), r.data()};
    ASSERT_EQ(engine->Process(ch, ch, 4), 0);
    // A sample counts as kept when it is nonzero. At 16 bits 0.5 stays nonzero, and the
    // expectations show that samples between kept ones come out as 0.
    auto kept = [](const std::vector<float>& v) {
        std::vector<int> k;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] != 0.f) {
                k.push_back(int(i));
            }
        }
        return k;
    };
    // One counter runs through channel 0's four frames and then channel 1's. Positions 0, 3 and 6
    // of that sequence are kept, which are left frames 0 and 3 and right frame 2.
    EXPECT_EQ(kept(l), (std::vector<int>{0, 3}));
    EXPECT_EQ(kept(r), (std::vector<int>{2}));
    // The next block starts with counter 2: frame 1 of channel 0.
    std::fill(l.begin(), l.end(), 0.5f);
    std::fill(r.begin(), r.end(), 0.5f);
    ASSERT_EQ(engine->Process(ch, ch, 4), 0);
    // Right frame 2 was the last sample kept, so right frame 3 and the new block's left frame 0
    // are skipped, and left frame 1 is kept.
    EXPECT_EQ(kept(l), (std::vector<int>{1}));
    // Reset puts the counter back on the factor.
    ASSERT_EQ(engine->Reset(), 0);
    // Only l is refilled; r still holds its last output, which is harmless because only l is
    // checked.
    std::fill(l.begin(), l.end(), 0.5f);
    ASSERT_EQ(engine->Process(ch, ch, 4), 0);
    EXPECT_EQ(kept(l), (std::vector<int>{0, 3}));
}

TEST(BitCrushEngine, Refusals)
{
    // A non-null placeholder shows that a refused creation writes nullptr into the pointer it was
    // given.
    CBitCrushIf* raw = reinterpret_cast<CBitCrushIf*>(1);
    EXPECT_EQ(CBitCrushIf::CreateInstance(raw, 44100.f, 0), CBitCrushIf::kBadArgument);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(CBitCrushIf::DestroyInstance(raw), CBitCrushIf::kBadArgument);

    auto engine = makeCrusher(8.f, 2.f, -3.f, 0.f);
    const struct {
        CBitCrushIf::BitCrushParameter_t parameter;
        float value;
    } refused[] = {
        {CBitCrushIf::kDownsample, 200.f}, {CBitCrushIf::kBitDepth, 0.5f},   {CBitCrushIf::kBitDepth, 33.f},
        {CBitCrushIf::kClipThreshold, 1.f}, {CBitCrushIf::kClipThreshold, -101.f}, {CBitCrushIf::kOverflow, 2.f},
        {CBitCrushIf::kOverflow, std::nanf("")},
    };
    // Each refused value must leave the stored value as it was, NaN included.
    for (const auto& row : refused) {
        const float before = engine->GetParam(row.parameter);
        EXPECT_EQ(engine->SetParam(row.parameter, row.value), CBitCrushIf::kBadArgument) << row.value;
        EXPECT_EQ(engine->GetParam(row.parameter), before);
    }
    EXPECT_EQ(engine->SetParam(CBitCrushIf::kBitDepth, 7.5f), 0);
    EXPECT_EQ(engine->GetParam(CBitCrushIf::kBitDepth), 7.5f); // as set, not truncated

    float l = 0.f;
    float* ch[1] = {&l};
    // A null input, a null output and a frame count of 0 are each refused.
    EXPECT_EQ(engine->Process(nullptr, ch, 1), CBitCrushIf::kBadArgument);
    EXPECT_EQ(engine->Process(ch, nullptr, 1), CBitCrushIf::kBadArgument);
    EXPECT_EQ(engine->Process(ch, ch, 0), CBitCrushIf::kBadArgument);
}

TEST(BitCrushEngine, BypassCopiesInputToOutput)
{
    auto engine = makeCrusher(2.f, 4.f, 0.f, 0.f);
    // Even at 2 bits and factor 4, bypass must copy the input bit for bit into separate output
    // buffers.
    engine->SetBypass(true);
    std::vector<float> l{0.1f, -0.2f, 0.3f}, r{0.4f, 0.5f, -0.6f}, ol(3), orr(3);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ASSERT_EQ(engine->Process(in, out, 3), 0);
    EXPECT_EQ(ol, l);
    EXPECT_EQ(orr, r);
}

TEST(BitCrushEngine, WidestBitDepthsKeepTheSignal)
{
    // 2^31 and 2^32 levels: the count and the truncation do not overflow;
    // the result is the input to float precision, also for what is not finite.
    for (float bits : {31.f, 32.f}) {
        auto engine = makeCrusher(bits, 1.f, 0.f, 0.f);
        for (float x : {-1.f, -0.3f, 0.f, 0.3f, 0.999f, 1.f}) {
            EXPECT_NEAR(crushOne(*engine, x), x, 1e-6f) << bits << " bits, " << x;
        }
        // Above full scale the output clips to 1 at these depths too, infinity included; NaN only
        // has to come out finite.
        EXPECT_EQ(crushOne(*engine, 5.f), 1.f);
        EXPECT_EQ(crushOne(*engine, std::numeric_limits<float>::infinity()), 1.f);
        EXPECT_TRUE(std::isfinite(crushOne(*engine, std::nanf(""))));
    }
}

} // namespace
