// Filters run among the channel's DSPs by priority, and new parameters take
// effect from the next block.
#include "mixer_test_support.h"

namespace orvane::test::sound {
namespace {

class FilterOrderTest : public SoundTest {};

// Replaces every block by a constant (DC) level.
void constantOne(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void*)
{
    std::fill_n(s, bytes / 4, 1.0f);
}

// Keeps the last sample it saw.
void lastSample(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void* user)
{
    *static_cast<float*>(user) = s[bytes / 4 - 1];
}

TEST_F(FilterOrderTest, AFilterRunsBetweenHigherAndLowerPriorityDsps)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    float seen = -1.0f;
    snd::channelSetDSP(h, &lastSample, &seen, 0);      // after the filter
    snd::channelSetDSP(h, &constantOne, nullptr, 10);  // before it
    const snd::Handle f = snd::channelSetFilter(h, snd::FilterType::Biquad, 5);
    snd::BiquadParameters p;
    p.kind = snd::BiquadKind::HighPass;
    p.centre = 1000.0f;
    ASSERT_TRUE(snd::filterSetParameters(f, p));
    ASSERT_EQ(readFrames(h, 2, 4096).size(), 2u * 4096u);
    EXPECT_NEAR(seen, 0.0f, 1e-4f);  // the high-pass removed the DC the earlier DSP made

    p.kind = snd::BiquadKind::LowPass;  // changed between two reads: applies to the next block
    ASSERT_TRUE(snd::filterSetParameters(f, p));
    ASSERT_EQ(readFrames(h, 2, 4096).size(), 2u * 4096u);
    EXPECT_NEAR(seen, 1.0f, 1e-4f);

    p.kind = snd::BiquadKind::HighPass;
    ASSERT_TRUE(snd::filterSetParameters(f, p));
    ASSERT_EQ(readFrames(h, 2, 4096).size(), 2u * 4096u);
    EXPECT_NEAR(seen, 0.0f, 1e-4f);
    ASSERT_TRUE(snd::channelRemoveFilter(h, f));  // gone: the DC passes untouched
    ASSERT_EQ(readFrames(h, 2, 1024).size(), 2u * 1024u);
    EXPECT_FLOAT_EQ(seen, 1.0f);
}

}  // namespace
}  // namespace orvane::test::sound
