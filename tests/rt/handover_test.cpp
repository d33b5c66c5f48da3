// The try-lock hand-over, deferred destruction and the invariant check.
#include "rt/handover.h"
#include "rt/retired_list.h"
#include "rt/rt_assert.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace orvane::test::rt {
namespace {

struct Coefficients {
    std::array<double, 5> c{};
};

TEST(Handover, TheRealTimeSideKeepsItsValueWhileAWriterHoldsTheLock)
{
    ::rt::Handover<Coefficients> h;
    h.update([](Coefficients& v) { v.c[0] = 1.0; });
    EXPECT_EQ(h.take().c[0], 1.0);
    h.update([](Coefficients& v) { v.c[0] = 2.0; });  // pending, not taken yet
    // A second writer in the middle of its edit holds the lock: take() does
    // not wait and keeps the value in force.
    std::atomic<bool> inside{false};
    std::atomic<bool> go{false};
    std::thread writer([&] {
        h.update([&](Coefficients& v) {
            v.c[0] = 3.0;
            inside = true;
            while (!go)
                std::this_thread::yield();
        });
    });
    while (!inside)
        std::this_thread::yield();
    EXPECT_EQ(h.take().c[0], 1.0);
    go = true;
    writer.join();
    EXPECT_EQ(h.take().c[0], 3.0);  // the latest value, one block later
    EXPECT_EQ(h.read([](const Coefficients& v) { return v.c[0]; }), 3.0);
}

TEST(RetiredList, DestroysOnlyWhatNobodyElseHolds)
{
    ::rt::RetiredList<int> list;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> heldWatch = held;
    auto dropped = std::make_shared<int>(2);
    std::weak_ptr<int> droppedWatch = dropped;
    list.add(held);  // an audio thread still holds this one
    list.add(std::move(dropped));
    list.reap();
    EXPECT_TRUE(droppedWatch.expired());
    EXPECT_FALSE(heldWatch.expired());
    held.reset();  // the audio thread lets go; the object waits for the next reap
    EXPECT_FALSE(heldWatch.expired());
    list.reap();
    EXPECT_TRUE(heldWatch.expired());
}

#ifndef NDEBUG
TEST(RtAssertDeathTest, AFailedInvariantAbortsWithItsCondition)
{
    const int frames = 2048;
    EXPECT_DEATH(RT_ASSERT(frames <= 1024), "invariant failed: frames <= 1024");
}
#else
TEST(RtAssert, IsCompiledOutOfReleaseBuilds)
{
    int evaluated = 0;
    RT_ASSERT(++evaluated < 0);
    EXPECT_EQ(evaluated, 0);
}
#endif

}  // namespace
}  // namespace orvane::test::rt
