/*
 * Tests the free functions that convert between a UI position on a 0..32766 scale and an audio
 * value. A centred scale is two linear halves joined at position 16383, where the audio value is
 * the centre. Without a centre, the mapping runs linearly from minimum to maximum. Forward,
 * reverse and increment conversions are checked at their ends, for single-precision rounding, and
 * for returning to the same position.
 */
#include "app/vocabulary/ui_value_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A gain-like knob: -12 dB at the left end, 0 in the middle, +6 at the right.
constexpr double kMin = -12.0;
constexpr double kMax = 6.0;
constexpr double kCentre = 0.0;

TEST(UiValueScale, CentredScaleHasItsCentreInTheMiddleAndItsEndsAtTheEnds)
{
    // The left half spans -12..0 and the right half 0..6, so position 8191 is halfway down to -12
    // and 24574 halfway up to 6. The two halves have different slopes.
    EXPECT_EQ(UIValue2AudioValue(16383, kMin, kMax, kCentre), 0.0);
    EXPECT_EQ(UIValue2AudioValue(0, kMin, kMax, kCentre), -12.0);
    EXPECT_EQ(UIValue2AudioValue(32766, kMin, kMax, kCentre), 6.0);
    EXPECT_NEAR(UIValue2AudioValue(8191, kMin, kMax, kCentre), -6.0, 1e-3);
    EXPECT_NEAR(UIValue2AudioValue(24574, kMin, kMax, kCentre), 3.0, 1e-3);
    // No clamping beyond the ends.
    EXPECT_GT(UIValue2AudioValue(40000, kMin, kMax, kCentre), 6.0);

    EXPECT_EQ(AudioValue2UIValue(0.0, kMin, kMax, kCentre), 16383.0);
    EXPECT_NEAR(AudioValue2UIValue(-6.0, kMin, kMax, kCentre), 8191.5, 1e-3);
    EXPECT_NEAR(AudioValue2UIValue(3.0, kMin, kMax, kCentre), 24574.5, 1e-3);
    EXPECT_GT(AudioValue2UIValue(7.0, kMin, kMax, kCentre), 32766.0);
    EXPECT_LT(AudioValue2UIValue(-13.0, kMin, kMax, kCentre), 0.0);
}

TEST(UiValueScale, LinearScaleMapsTheEndsAndClampsOnlyTowardTheUi)
{
    EXPECT_EQ(UIValue2AudioValue(0, 0.0, 1.0), 0.0);
    EXPECT_EQ(UIValue2AudioValue(32766, 0.0, 1.0), 1.0);
    EXPECT_NEAR(UIValue2AudioValue(16383, 0.0, 100.0), 50.0, 1e-5);
    EXPECT_GT(UIValue2AudioValue(40000, 0.0, 1.0), 1.0);

    // Toward the UI the linear result is clamped to 0..32766. A zero-width range (5..5 or 0..0)
    // gives 0, and a reversed range sends each value to one end.
    const struct {
        double value, min, max, expected;
    } cases[] = {
        {-1.0, 0.0, 1.0, 0.0},     {2.0, 0.0, 1.0, 32766.0}, {0.5, 0.0, 1.0, 16383.0},
        {0.25, 0.0, 1.0, 8191.5},  {5.0, 5.0, 5.0, 0.0},     {0.0, 0.0, 0.0, 0.0},
        // A reversed range: every value is below its minimum or above its maximum.
        {5.0, 10.0, 0.0, 0.0},     {11.0, 10.0, 0.0, 32766.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(AudioValue2UIValue(c.value, c.min, c.max), c.expected)
            << c.value << " in " << c.min << ".." << c.max;
    }
}

TEST(UiValueScale, QuotientsByTheScaleAreSinglePrecision)
{
    // differsFromDouble shows that the float quotient differs from a double one at some position.
    // The exact comparisons therefore prove single precision and do not pass by chance.
    bool differsFromDouble = false;
    for (int ui = 0; ui <= 32766; ++ui) {
        const double linear = double(float(ui) / 32766.0f) * 200.0 - 100.0;
        ASSERT_EQ(UIValue2AudioValue(ui, -100.0, 100.0), linear) << ui;
        ASSERT_EQ(UIValue2AudioValueIncrement(ui, -100.0, 100.0), double(float(ui) / 32766.0f) * 200.0)
            << ui;
        if (ui < 16383) {
            // Only the lower half is checked here; its segment width is centre minus minimum, 12.
            ASSERT_EQ(UIValue2AudioValue(ui, kMin, kMax, kCentre),
                      kMin + double(float(ui) / 16383.0f) * (kCentre - kMin))
                << ui;
        }
        differsFromDouble |= linear != ui / 32766.0 * 200.0 - 100.0;
    }
    EXPECT_TRUE(differsFromDouble);

    // The centred reverse narrows both differences before dividing.
    const double value = 1.0 / 3.0;
    EXPECT_EQ(AudioValue2UIValue(value, kMin, kMax, kCentre),
              double(float(value - kCentre) / float(kMax - kCentre)) * 16383.0 + 16383.0);
}

TEST(UiValueScale, ConversionsGoBackToTheSamePosition)
{
    // Every seventh position on both scales must come back within 0.01 despite the float rounding.
    for (int ui = 0; ui <= 32766; ui += 7) {
        EXPECT_NEAR(AudioValue2UIValue(UIValue2AudioValue(ui, kMin, kMax, kCentre), kMin, kMax,
                                       kCentre),
                    ui, 0.01)
            << ui;
        EXPECT_NEAR(AudioValue2UIValue(UIValue2AudioValue(ui, -1.0, 1.0), -1.0, 1.0), ui, 0.01)
            << ui;
    }
}

TEST(UiValueScale, CentredIncrementStepsAcrossTheCentreAndHoldsAtTheEnds)
{
    // From 0 at 16383, +8191 lands at 24574, about 3. -8192 lands at 8191, about -6.
    EXPECT_NEAR(UIValue2AudioValueIncrement(8191, 0.0, kMin, kMax, kCentre), 3.0, 1e-3);
    EXPECT_NEAR(UIValue2AudioValueIncrement(-8192, 0.0, kMin, kMax, kCentre), -6.0, 1e-3);
    // From -6 (position 8191.5) by +16383: position 24574 (truncated).
    EXPECT_EQ(UIValue2AudioValueIncrement(16383, -6.0, kMin, kMax, kCentre),
              UIValue2AudioValue(24574, kMin, kMax, kCentre));
    EXPECT_EQ(UIValue2AudioValueIncrement(100000, 5.0, kMin, kMax, kCentre), kMax);
    EXPECT_EQ(UIValue2AudioValueIncrement(-100000, -5.0, kMin, kMax, kCentre), kMin);
    // Out-of-range current values come back inside.
    EXPECT_EQ(UIValue2AudioValueIncrement(0, 50.0, kMin, kMax, kCentre), kMax);
    EXPECT_EQ(UIValue2AudioValueIncrement(0, 50.0, kMin, kCentre, kCentre), kCentre);
}

TEST(UiValueScale, LinearIncrementIsADifference)
{
    // The linear increment takes no current value. It is step / 32766 of max minus min, so a full
    // 32766 step gives the whole span, 6.
    EXPECT_EQ(UIValue2AudioValueIncrement(0, 3.0, 9.0), 0.0);
    EXPECT_EQ(UIValue2AudioValueIncrement(32766, 3.0, 9.0), 6.0);
    EXPECT_EQ(UIValue2AudioValueIncrement(-32766, 3.0, 9.0), -6.0);
}

} // namespace
