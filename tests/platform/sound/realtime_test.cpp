// The mixing path allocates nothing: operator new counts the allocations of
// a render thread once one of its DSPs has flagged it.
#include "platform/sound/output_clock.h"
#include "sound_test_support.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_watched = false;
std::atomic<int> g_allocationsOnWatchedThreads{0};
}  // namespace

void* operator new(std::size_t size)
{
    if (t_watched)
        ++g_allocationsOnWatchedThreads;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace orvane::test::sound {
namespace {

void watchThisThread(snd::Handle, snd::Handle, float*, std::uint32_t, void*) { t_watched = true; }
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
    const int before = g_allocationsOnWatchedThreads.load();
    clock->advance(441 * 100);  // the push stream runs dry on the way
    clock->waitRendered();
    EXPECT_EQ(g_allocationsOnWatchedThreads.load(), before);
    EXPECT_EQ(snd::channelIsActive(mono), snd::ActiveState::Stalled);
}

}  // namespace
}  // namespace orvane::test::sound
