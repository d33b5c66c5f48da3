// The effects' fractional delay line: its power-of-two length, the two
// steps of a tap read and a push, and taps limited to the line.
#include "dsp/base/dsp_result.h"
#include "dsp/effects/common/frac_delay.h"

#include <gtest/gtest.h>

using fxpack::CFracDelay;

namespace {

struct LineOwner {
    CFracDelay* line = nullptr;
    LineOwner(float rate, float seconds) { CFracDelay::CreateInstance(line, rate, seconds); }
    ~LineOwner() { CFracDelay::DestroyInstance(line); }
};

TEST(EffectFracDelay, QuarterSecondAt44100HoldsAPowerOfTwo)
{
    LineOwner owner(44100.f, 0.25f);
    ASSERT_NE(owner.line, nullptr);
    EXPECT_EQ(owner.line->GetCapacity(), 16384);
    EXPECT_FLOAT_EQ(owner.line->GetLength(), 0.37151927f);
}

TEST(EffectFracDelay, ReadsTheNewestSamplesAndInterpolates)
{
    LineOwner owner(1000.f, 0.016f);
    CFracDelay& line = *owner.line;
    for (int k = 1; k <= 20; ++k) {
        line.Push(float(k));
    }
    EXPECT_EQ(line.Read(1.f), 20.f);
    EXPECT_EQ(line.GetLastOutput(), 20.f);
    EXPECT_EQ(line.Read(1.5f), 19.5f);
    EXPECT_EQ(line.Read(4.25f), 16.75f);
    // 16 samples of line: a tap asking for more stays on the oldest.
    EXPECT_EQ(line.Read(15.f), 6.f);
    EXPECT_EQ(line.Read(16.f), 6.f);
    EXPECT_EQ(line.Read(40.f), 6.f);

    line.Reset();
    EXPECT_EQ(line.Read(1.f), 0.f);
    line.Push(3.f);
    EXPECT_EQ(line.Read(1.f), 3.f);
}

TEST(EffectFracDelay, DestroyingNothingIsRefused)
{
    CFracDelay* none = nullptr;
    EXPECT_EQ(CFracDelay::DestroyInstance(none), kDspErrInvalidArgument);
}

} // namespace
