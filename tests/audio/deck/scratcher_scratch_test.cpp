// The scratch path: the smoothed chase of the jog target, silence at the end,
// the six-point interpolator and a fast scratch over the ring buffer's window.
#include "scratcher_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane::test::deck;

// Starts scratching where the rig stands and runs the first block (which
// resets the path at the current position).
void beginScratch(ScratchRig& rig)
{
    rig.scratcher->BeganScratching(rig.ring.get());
    rig.render(64, 64);
}

double scratchPosition(ScratchRig& rig)
{
    return double(rig.scratcher->pendingPosition());
}

TEST(ScratcherScratch, ATargetOneSecondAheadMovesSixteenFramesPerFrame)
{
    ScratchRig rig(writeWav("scratch-chase.wav", 2, 40 * kRate, [](std::int64_t f, int) { return sineSample(f, 200.0); }));
    rig.scratcher->setPendingPosition(kRate);
    // The chase stays inside the decoded window: no read waits for the
    // decoder (a retried frame would move the average).
    settle(*rig.ring);
    beginScratch(rig);
    // Keep the target one second ahead while the 2000-frame average fills.
    const qint64 block = 16;
    for (int i = 0; i < 4000 / block; ++i) {
        rig.scratcher->SetTimeOffset(scratchPosition(rig) / kRate + 1.0);
        rig.render(block, block);
    }
    rig.scratcher->SetTimeOffset(scratchPosition(rig) / kRate + 1.0);
    const double before = scratchPosition(rig);
    rig.render(block, block);
    // (The target moves once per block, so the averaged distance is a little
    // under one second.)
    EXPECT_NEAR((scratchPosition(rig) - before) / double(block), 16.0, 0.25);
}

TEST(ScratcherScratch, ATargetWithinOneFrameStaysPut)
{
    ScratchRig rig(writeWav("scratch-still.wav", 2, 4 * kRate, [](std::int64_t f, int) { return sineSample(f, 200.0); }));
    rig.scratcher->setPendingPosition(30000);
    beginScratch(rig);
    const double start = scratchPosition(rig);
    rig.scratcher->SetTimeOffset((start + 0.9) / kRate);
    rig.render(6000);
    EXPECT_EQ(scratchPosition(rig), start);
    EXPECT_EQ(rig.scratcher->getPosition(false), qint64(start));
}

TEST(ScratcherScratch, WithinFourFramesOfTheEndTheOutputIsSilent)
{
    const qint64 length = 2 * B;
    ScratchRig rig(writeWav("scratch-end.wav", 2, length, [](std::int64_t, int) { return 0.5f; }));
    float frame[2] = {1.0f, 1.0f};
    EXPECT_TRUE(rig.scratcher->do_interpolation(rig.ring.get(), frame, double(length - 4)));
    EXPECT_EQ(frame[0], 0.0f);
    EXPECT_EQ(frame[1], 0.0f);

    rig.scratcher->setPendingPosition(length - 3);
    beginScratch(rig);
    rig.scratcher->SetTimeOffset(double(length + kRate) / kRate);
    const auto out = rig.render(3000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(rig.scratcher->pendingPosition(), length - 4);
}

struct InterpolationCase {
    const char* name;
    std::function<float(std::int64_t)> signal;
    std::function<double(double)> exact;
    double tolerance;
};

class ScratcherInterpolation : public ::testing::TestWithParam<InterpolationCase> {};

TEST_P(ScratcherInterpolation, MatchesTheSignalBetweenFrames)
{
    const InterpolationCase& c = GetParam();
    ScratchRig rig(writeWav(std::string("interp-") + c.name + ".wav", 2, 3 * B,
                            [&](std::int64_t f, int) { return c.signal(f); }));
    double worst = 0.0;
    for (double pos = 1000.0; pos < 1000.0 + 441.0; pos += 0.37) {
        float frame[2] = {};
        ASSERT_TRUE(waitUntil([&] { return rig.scratcher->do_interpolation(rig.ring.get(), frame, pos); }));
        worst = std::max(worst, std::abs(double(frame[0]) - c.exact(pos)));
    }
    EXPECT_LT(worst, c.tolerance);
}

TEST(ScratcherScratch, BelowFrameTwoTheInterpolatorUsesTheFramesAroundFrameTwo)
{
    // A ramp is a straight line, which the polynomial continues exactly.
    ScratchRig rig(writeIndexWav("interp-low.wav", 2, 2 * B));
    float frame[2] = {};
    ASSERT_TRUE(waitUntil([&] { return rig.scratcher->do_interpolation(rig.ring.get(), frame, 0.3); }));
    EXPECT_NEAR(frame[0], 0.3f, 1e-3f);
    EXPECT_NEAR(frame[1], 0.8f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Scratcher, ScratcherInterpolation,
    ::testing::Values(
        InterpolationCase{"constant", [](std::int64_t) { return 0.25f; }, [](double) { return 0.25; }, 1e-6},
        InterpolationCase{"ramp", [](std::int64_t f) { return float(f); }, [](double x) { return x; }, 1e-3},
        InterpolationCase{"sine", [](std::int64_t f) { return sineSample(f, 100.0); },
                          [](double x) { return 0.5 * std::sin(2.0 * std::numbers::pi * 100.0 * x / kRate); },
                          1e-3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScratcherScratch, AFastScratchAcrossTheWindowResumesWhenTheDecoderCatchesUp)
{
    ScratchRig rig(writeIndexWav("scratch-fast.wav", 2, 10 * B));
    rig.scratcher->setPendingPosition(B / 2);
    beginScratch(rig);
    // 16x: the target stays one second ahead; the window of four blocks
    // has to move on several times. Blocks may end early, never for ever.
    std::vector<float> out(2 * 512);
    const double goal = double(BassCircularBuffer::kWindowFrames + 2 * B);
    ASSERT_TRUE(waitUntil([&] {
        rig.scratcher->SetTimeOffset(scratchPosition(rig) / kRate + 1.0);
        rig.call(out.data(), 512);
        return scratchPosition(rig) > goal;
    }));
    // What came is the source around the position, not stale frames.
    const unsigned got = rig.call(out.data(), 64);
    if (got > 0) {
        EXPECT_NEAR(out[2 * (got - 1)], float(scratchPosition(rig)), 32.0f);
    }
}

}  // namespace
