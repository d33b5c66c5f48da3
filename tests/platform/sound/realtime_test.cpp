// The mixing path allocates nothing: the allocation watch counts the
// allocations of a render thread once one of its DSPs has flagged it
// (and its releases).
#include "platform/sound/output_clock.h"
#include "platform/sound/sound_mixer.h"
#include "sound_test_support.h"
#include "support/allocation_watch.h"

namespace orvane::test::sound {
namespace {

void watchThisThread(snd::Handle, snd::Handle, float*, std::uint32_t, void*)
{
    static thread_local bool flagged = false;
    if (!flagged) {
        flagged = true;
        orvane::test::watchThisThread();
    }
}
void touch(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void*)
{
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        s[i] *= 0.5f;
}
void quietSync(snd::Handle, snd::Handle, std::uint32_t, void*) {}
void quietTap(snd::Handle, snd::Handle, const void*, std::uint32_t, void*) {}

class RealTimeTest : public SoundTest {
protected:
    void TearDown() override
    {
        SoundTest::TearDown();
        snd::deviceFree(snd::kNullOutputDevice);
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    }
};

TEST_F(RealTimeTest, RenderingAllocatesNothing)
{
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    ASSERT_TRUE(snd::deviceCaptureStart(snd::kNullOutputDevice, 100000));

    Ramp ramp;
    ramp.chunk = 100;
    ramp.dryEvery = 7;
    const snd::Handle user = keep(snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp));
    const snd::Handle mono = keep(snd::streamCreatePush(44100, 1, 0));  // 16-bit: converted
    std::vector<std::int16_t> pcm(30000, 1000);
    snd::streamPutData(mono, pcm.data(), std::uint32_t(pcm.size() * 2));
    for (snd::Handle h : {user, mono}) {
        snd::channelSetDSP(h, &watchThisThread, nullptr, 100);
        snd::channelSetDSP(h, &touch, nullptr, 0);
        snd::channelSetSync(h, snd::SyncType::Position, 8000, &quietSync, nullptr);
        snd::channelSetSync(h, snd::SyncType::Stall, 0, &quietSync, nullptr);
        snd::channelAddTap(h, &quietTap, nullptr);
        snd::channelSetAttribute(h, snd::Attribute::Volume, 0.7f);
        ASSERT_TRUE(snd::channelPlay(h));
    }
    clock->advance(441);  // the first block flags the render thread
    clock->waitRendered();
    const auto before = orvane::test::watchedTotals().allocations;
    clock->advance(441 * 100);  // the push stream runs dry on the way
    clock->waitRendered();
    EXPECT_EQ(orvane::test::watchedTotals().allocations, before);
    EXPECT_EQ(snd::channelIsActive(mono), snd::ActiveState::Stalled);
}

// A played mixer with a converted source, a nested decoding mixer, a split
// reader, filters and matrix and parameter changes: its render thread
// allocates nothing either.
TEST_F(RealTimeTest, MixingSplittingAndFilteringAllocateNothing)
{
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    const snd::Handle out = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kNonStop));
    ASSERT_TRUE(snd::deviceSet(snd::kNoSoundDevice));
    snd::channelSetDSP(out, &watchThisThread, nullptr, 100);

    Ramp at48;
    at48.chunk = 300;
    const snd::Handle converted = keep(snd::streamCreate(48000, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &at48));
    const snd::Handle inner = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    Ramp ramp;
    ramp.dryEvery = 5;
    const snd::Handle splitSource = decodeRamp(ramp);
    const int right[] = {1, -1};
    const snd::Handle reader = keep(snd::splitCreate(splitSource, snd::kDecode, right));
    const snd::Handle idle = keep(snd::splitCreate(splitSource, snd::kDecode, nullptr));  // never read
    const snd::Handle pad = keep(snd::streamCreatePush(22050, 1, snd::kDecode));
    std::vector<std::int16_t> pcm(22050, 3000);
    snd::streamPutData(pad, pcm.data(), std::uint32_t(pcm.size() * 2));
    ASSERT_TRUE(snd::mixerAddChannel(inner, converted, 0));
    ASSERT_TRUE(snd::mixerAddChannel(inner, pad, 0));
    ASSERT_TRUE(snd::mixerAddChannel(out, inner, 0));
    ASSERT_TRUE(snd::mixerAddChannel(out, reader, snd::kMixerMatrix));
    const snd::Handle eq = snd::channelSetFilter(inner, snd::FilterType::PeakingEq, 0);
    const snd::Handle lowPass = snd::channelSetFilter(out, snd::FilterType::Biquad, 0);
    snd::PeakingEqBand band;
    band.bandwidth = 1.0f;
    band.gainDb = -15.0f;
    snd::filterSetParameters(eq, band);
    ASSERT_TRUE(snd::channelPlay(out));

    clock->advance(441);  // the first block flags the render thread
    clock->waitRendered();
    const auto before = orvane::test::watchedTotals().allocations;
    for (int i = 0; i < 50; ++i) {
        band.band = i % 2;
        band.centre = 500.0f + float(i) * 10.0f;
        snd::filterSetParameters(eq, band);
        snd::BiquadParameters p;
        p.centre = 2000.0f + float(i) * 100.0f;
        snd::filterSetParameters(lowPass, p);
        const float matrix[2] = {float(i % 2), 1.0f};
        snd::mixerSetMatrix(reader, matrix, 2, 1);
        snd::mixerSetSourcePaused(pad, i % 3 == 0);
        if (i == 25)
            snd::channelSetPosition(pad, 0);  // a rewound pad (dropping what was buffered)
        clock->advance(441 * 3);
        clock->waitRendered();
    }
    EXPECT_EQ(orvane::test::watchedTotals().allocations, before);
    EXPECT_GT(snd::splitAvailable(idle), 0);
}

// A pad rewound from its own sync on the render thread: what was queued is
// dropped, and freed later by the pushing thread, not by the render thread.
TEST_F(RealTimeTest, RewindingAPushStreamInACallbackFreesNothing)
{
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    const snd::Handle pad = keep(snd::streamCreatePush(44100, 1, 0));
    std::vector<std::int16_t> pcm(441, 1000);
    for (int i = 0; i < 20; ++i)
        snd::streamPutData(pad, pcm.data(), std::uint32_t(pcm.size() * 2));
    struct Rewind {
        static void sync(snd::Handle, snd::Handle channel, std::uint32_t, void*)
        {
            snd::channelSetPosition(channel, 0);
        }
    };
    snd::channelSetDSP(pad, &watchThisThread, nullptr, 100);
    snd::channelSetSync(pad, snd::SyncType::Position, 441 * 2 * 3, &Rewind::sync, nullptr);
    ASSERT_TRUE(snd::channelPlay(pad));
    clock->advance(441);  // the first block flags the render thread
    clock->waitRendered();
    const auto before = orvane::test::watchedTotals().releases;
    clock->advance(441 * 5);  // the sync rewinds the pad: the rest is dropped
    clock->waitRendered();
    EXPECT_EQ(orvane::test::watchedTotals().releases, before);
    EXPECT_EQ(snd::channelGetPosition(pad), 0);
    EXPECT_EQ(snd::channelIsActive(pad), snd::ActiveState::Stalled);
    // The next push frees the dropped chunks and plays on.
    EXPECT_EQ(snd::streamPutData(pad, pcm.data(), std::uint32_t(pcm.size() * 2)), std::int64_t(pcm.size() * 2));
}

}  // namespace
}  // namespace orvane::test::sound
