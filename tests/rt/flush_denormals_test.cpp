// flushDenormals() makes the calling thread, and only it, turn subnormal
// results and inputs into zero; restoreFloatMode() undoes it.
#include "rt/flush_denormals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <thread>

namespace {

float halve(float value)
{
    volatile float v = value;  // keeps the division at run time
    return v / 2.f;
}

TEST(FlushDenormals, SubnormalsBecomeZeroOnTheCallingThreadOnly)
{
#if !defined(__x86_64__) && !defined(__aarch64__)
    GTEST_SKIP() << "no flush-to-zero control known on this processor";
#endif
    std::thread([] {
        EXPECT_FALSE(rt::denormalsFlushed());
        EXPECT_EQ(std::fpclassify(halve(FLT_MIN)), FP_SUBNORMAL);

        const rt::FloatMode before = rt::flushDenormals();
        EXPECT_TRUE(rt::denormalsFlushed());
        EXPECT_EQ(halve(FLT_MIN), 0.f);  // flush-to-zero on results
        rt::flushDenormals();            // a second call changes nothing
        EXPECT_TRUE(rt::denormalsFlushed());

        std::thread([] { EXPECT_TRUE(rt::denormalsFlushed()); }).join();  // a new thread inherits the mode

        rt::restoreFloatMode(before);
        EXPECT_FALSE(rt::denormalsFlushed());
        EXPECT_EQ(std::fpclassify(halve(FLT_MIN)), FP_SUBNORMAL);
        rt::flushDenormals();  // left set when the thread ends
    }).join();
    std::thread([] { EXPECT_FALSE(rt::denormalsFlushed()); }).join();  // another thread never saw it
    EXPECT_FALSE(rt::denormalsFlushed());
}

TEST(FlushDenormals, SubnormalInputsReadAsZero)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "denormals-are-zero is an x86 control";
#endif
    std::thread([] {
        volatile float tiny = FLT_MIN / 4.f;  // made before the flush: stays subnormal
        rt::flushDenormals();
        volatile float big = 1e30f;
        EXPECT_EQ(tiny * big, 0.f);  // the input reads as zero
    }).join();
}

}  // namespace
