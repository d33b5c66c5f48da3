// The triple slider: its form, how setValues places the markers, what it
// signals to its owner while the user drags, whole-number mode and the band
// it paints.
#include "triple_slider_fixture.h"

#include "ui_float_triple_slider.h"

#include <QtWidgets/QVBoxLayout>

namespace {

using orvane::test::Change;
using orvane::test::TripleSliderTest;

// Builds the generated form on a bare widget, so the size, title and name come from the form
// alone, and then checks a triple slider made by the fixture.
TEST_F(TripleSliderTest, FormStacksMaximumValueAndMinimumBars)
{
    QWidget plain;
    Ui_FloatTripleSlider form;
    form.setupUi(&plain);
    EXPECT_EQ(plain.objectName(), QStringLiteral("FloatTripleSlider"));
    EXPECT_EQ(plain.size(), QSize(445, 57));
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("Form"));
    // Asserted rather than expected, because the loop below reads items 0 to 2 and would fail
    // badly on a shorter layout.
    ASSERT_EQ(form.verticalLayout_5->count(), 3);
    EXPECT_EQ(form.verticalLayout_5->spacing(), 0);
    EXPECT_EQ(form.verticalLayout_5->contentsMargins(), QMargins(0, 0, 0, 0));
    // Top to bottom the layout holds the maximum bar, then the value bar, then the minimum bar;
    // each widget is compared by pointer with the item at the same index.
    const CustomSlider* order[] = {form._maxFloatSlider, form._valFloatSlider, form._minFloatSlider};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form.verticalLayout_5->itemAt(i)->widget(), order[i]) << i;
        // 16777215 is Qt's QWIDGETSIZE_MAX, so only the height is capped, at 8 px per bar, and the
        // width is free to follow the form.
        EXPECT_EQ(order[i]->maximumSize(), QSize(16777215, 8)) << i;
        EXPECT_EQ(order[i]->orientation(), Qt::Horizontal) << i;
        EXPECT_EQ(order[i]->parentWidget(), &plain) << i;
    }

    // A new triple slider: 0..10000 steps over the slider's first float
    // range (0 to 99), the value marker limited, nothing signalled.
    FloatTripleSlider* slider = addSlider();
    // All three markers share one step range and one float range, so a position means the same
    // float on every bar.
    for (const CustomSlider* marker : {minOf(slider), maxOf(slider), valOf(slider)}) {
        EXPECT_EQ(marker->minimum(), 0);
        EXPECT_EQ(marker->maximum(), 10000);
        EXPECT_EQ(marker->minRangeValue(), 0.0f);
        EXPECT_EQ(marker->maxRangeValue(), 99.0f);
    }
    // Only the value marker is limited; the range markers move freely, which is what lets the
    // minimum and maximum cross in the drag tests.
    EXPECT_TRUE(valOf(slider)->_limited);
    EXPECT_FALSE(minOf(slider)->_limited);

    // enableMinMax touches only the two range markers; the value marker stays enabled either way.
    slider->enableMinMax(false);
    EXPECT_FALSE(minOf(slider)->isEnabled());
    EXPECT_FALSE(maxOf(slider)->isEnabled());
    EXPECT_TRUE(valOf(slider)->isEnabled());
    slider->enableMinMax(true);
    EXPECT_TRUE(minOf(slider)->isEnabled());
}

// Each case gives setValues a float range, two range markers and a value, and then reads the
// handle positions and the floats read back from them.
TEST_F(TripleSliderTest, SetValuesPlacesTheMarkers)
{
    // Traces: "decibels" maps -6 on -12..12 to (−6+12)/24·10000 = 2500; "value below the markers"
    // raises 0.1 to the minimum 0.4, which is position 4000; "reversed, value outside" raises 0.1
    // to 0.3, the lower of the reversed pair; in whole-number mode the positions are the rounded
    // numbers, halves going up (2.5→3, 4.5→5, -2.5→-2), and 7.4 gives 7.
    const struct {
        const char* what;
        bool wholeNumbers;
        float lowest, highest, min, max, value;
        int minAt, maxAt, valAt;         // handle positions
        float minIs, maxIs, valIs;        // getValue()
    } cases[] = {
        {"middle", false, 0, 1, 0.2f, 0.8f, 0.5f, 2000, 8000, 5000, 0.2f, 0.8f, 0.5f},
        {"decibels", false, -12, 12, -6, 6, 0, 2500, 7500, 5000, -6, 6, 0},
        {"one point", false, 5, 5, 5, 5, 5, 0, 0, 0, 5, 5, 5},
        {"ends clamped", false, 0, 1, -0.5f, 1.5f, 0.5f, 0, 10000, 5000, 0, 1, 0.5f},
        {"value below the markers", false, 0, 1, 0.4f, 0.6f, 0.1f, 4000, 6000, 4000, 0.4f, 0.6f, 0.4f},
        {"value above the markers", false, 0, 1, 0.4f, 0.6f, 0.9f, 4000, 6000, 6000, 0.4f, 0.6f, 0.6f},
        {"reversed", false, 0, 1, 0.7f, 0.3f, 0.5f, 7000, 3000, 5000, 0.7f, 0.3f, 0.5f},
        {"reversed, value outside", false, 0, 1, 0.7f, 0.3f, 0.1f, 7000, 3000, 3000, 0.7f, 0.3f, 0.3f},
        {"whole numbers", true, 0, 10, 2.5f, 7.4f, 4.5f, 3, 7, 5, 3, 7, 5},
        {"whole numbers, negative", true, -8, 8, -2.5f, 2.5f, 0.4f, -2, 3, 0, -2, 3, 0},
    };
    for (const auto& c : cases) {
        // A fresh slider with no parent for each case, so no state carries over from the previous
        // case.
        FloatTripleSlider slider;
        // returnInt comes before setValues, so the values are placed as whole numbers and not as
        // steps of 0..10000.
        if (c.wholeNumbers)
            slider.returnInt(true);
        slider.setValues(c.lowest, c.highest, c.min, c.max, c.value);
        EXPECT_EQ(minOf(&slider)->value(), c.minAt) << c.what;
        EXPECT_EQ(maxOf(&slider)->value(), c.maxAt) << c.what;
        EXPECT_EQ(valOf(&slider)->value(), c.valAt) << c.what;
        EXPECT_FLOAT_EQ(minOf(&slider)->getValue(), c.minIs) << c.what;
        EXPECT_FLOAT_EQ(maxOf(&slider)->getValue(), c.maxIs) << c.what;
        EXPECT_FLOAT_EQ(valOf(&slider)->getValue(), c.valIs) << c.what;
    }
}

// The first setValues on a new slider is silent; any later call reports the new markers to the
// owner.
TEST_F(TripleSliderTest, OnlyLaterSetValuesSignal)
{
    FloatTripleSlider* slider = addSlider();
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
    EXPECT_EQ(spy.count(), 0);

    slider->setValues(0, 1, 0.3f, 0.8f, 0.6f);
    ASSERT_FALSE(spy.isEmpty());
    // Only the last change is checked, because the second call may signal more than once.
    const Change last = changes(spy).back();
    EXPECT_FLOAT_EQ(last.value, 0.6f);
    EXPECT_FLOAT_EQ(last.min, 0.3f);
    EXPECT_FLOAT_EQ(last.max, 0.8f);
}

// The minimum handle is dragged to 70% of the bar's width. The value at 0.5 lies in its way and is
// pushed along, so both move in a single change.
TEST_F(TripleSliderTest, DraggingTheMinimumPastTheValuePushesItAlong)
{
    FloatTripleSlider* slider = addSlider();
    slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
    showHost();
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);

    // 7/10 of the width lands near 0.7; pixel rounding is why the bounds below are 0.6 and 0.8 and
    // not an exact value.
    drag(minOf(slider), minOf(slider)->width() * 7 / 10);
    const float min = minOf(slider)->getValue();
    EXPECT_GT(min, 0.6f);
    EXPECT_LT(min, 0.8f);
    // Exact equality: the value takes the minimum's own float, not a float recomputed from its
    // position.
    EXPECT_EQ(valOf(slider)->getValue(), min);
    const std::vector<Change> seen = changes(spy);
    ASSERT_EQ(seen.size(), 1u);
    // Going by the masks of the other drags, 1 marks the value and 4 the maximum, so 3 reports the
    // value and the minimum together.
    EXPECT_EQ(seen[0].mask, 3);
    EXPECT_EQ(seen[0].value, min);
    EXPECT_EQ(seen[0].min, min);
    EXPECT_FLOAT_EQ(seen[0].max, 0.8f);

    // The maximum pulled below the value takes the value down with it.
    spy.clear();
    // 65% of the width puts the maximum near 0.65, below the minimum near 0.7, so the two range
    // markers are now reversed.
    drag(maxOf(slider), maxOf(slider)->width() * 65 / 100);
    const float max = maxOf(slider)->getValue();
    EXPECT_LT(max, min);
    EXPECT_EQ(valOf(slider)->getValue(), min);  // the reversed range is [max, min]
    ASSERT_EQ(changes(spy).size(), 1u);
    // Only the maximum is reported; the value stays put because it already lies inside the
    // reversed range.
    EXPECT_EQ(changes(spy)[0].mask, 4);
}

TEST_F(TripleSliderTest, TheValueStopsAtEachMarkerWithItsExactValue)
{
    // Marker values that no handle position gives exactly; the first fill
    // has the same maximum, so only the minimum marker changes later.
    const float low = 0.123457f;
    // 0.876543 scaled to 10000 steps gives 8765.43, which is not a whole position, so a value read
    // back from a handle position would differ from it.
    const float high = 0.876543f;
    FloatTripleSlider* slider = addSlider();
    slider->setValues(0, 1, 0.1f, high, 0.5f);
    slider->setValues(0, 1, low, high, 0.5f);
    showHost();
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    CustomSlider* centre = valOf(slider);

    for (const float marker : {low, high}) {
        spy.clear();
        // Dragging 50 px past either end of the bar pushes the value handle against the marker on
        // that side, the minimum on the left and the maximum on the right.
        drag(centre, marker == low ? -50 : centre->width() + 50);
        EXPECT_EQ(centre->value(), marker == low ? minOf(slider)->value() : maxOf(slider)->value());
        // The handle position equals the marker's position, yet the float is the marker's exact
        // value and not the value of the rounded position.
        EXPECT_EQ(centre->getValue(), marker);
        const std::vector<Change> seen = changes(spy);
        ASSERT_EQ(seen.size(), 1u) << marker;
        EXPECT_EQ(seen[0].mask, 1);
        EXPECT_EQ(seen[0].value, marker);
        // The signal carries the markers' exact floats as well, for both the low and the high
        // drag.
        EXPECT_EQ(seen[0].min, low);
        EXPECT_EQ(seen[0].max, high);
    }
}

TEST_F(TripleSliderTest, AFillWithSignalsBlockedKeepsTheValueMarkerWithinTheNewMarkers)
{
    // The panes refill their sliders (presets) with the signals blocked.
    FloatTripleSlider* slider = addSlider();
    // The first fill goes through unblocked and unspied, so the blocked fill below is a later
    // setValues whose signals are the only ones suppressed.
    slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
    showHost();
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    slider->blockSignals(true);
    slider->setValues(0, 1, 0.5f, 0.9f, 0.85f);
    slider->blockSignals(false);
    EXPECT_EQ(spy.count(), 0);
    // 0.85 lies between the new markers 0.5 and 0.9, so the value is kept unchanged and not
    // clamped.
    EXPECT_FLOAT_EQ(valOf(slider)->getValue(), 0.85f);

    // A drag past the right end stops at the new maximum 0.9 and a drag past the left end at the
    // new minimum 0.5, so the limits were updated during the blocked fill.
    drag(valOf(slider), valOf(slider)->width() + 50);
    EXPECT_EQ(valOf(slider)->getValue(), 0.9f);
    drag(valOf(slider), -50);
    EXPECT_EQ(valOf(slider)->getValue(), 0.5f);
    // One change per drag and none from the blocked fill; the second drag moves only the value, so
    // its mask is 1.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(changes(spy)[1].mask, 1);
}

TEST_F(TripleSliderTest, WholeNumberModeOffKeepsMarkersWithinTheStepRange)
{
    const struct {
        float lowest, highest, min, max, value;
        float minAfter, maxAfter, valAfter;
    } cases[] = {
        // Every position (20, 80, 50) lies within 0..10000: all stay.
        {0, 100, 20, 80, 50, 20, 80, 50},
        // Position -20 is pulled to 0, the lower end of the float range.
        {-50, 50, -20, 30, 0, -50, 30, 0},
    };
    for (const auto& c : cases) {
        FloatTripleSlider slider;
        // setValues runs first in float mode, so returnInt then converts markers that were already
        // placed.
        slider.setValues(c.lowest, c.highest, c.min, c.max, c.value);
        slider.returnInt(true);
        for (const CustomSlider* marker : {minOf(&slider), maxOf(&slider), valOf(&slider)}) {
            // In whole-number mode the step range is the float range cut to int, so the second
            // case gives -50..50, and the step size shrinks to 1.
            EXPECT_EQ(marker->minimum(), int(c.lowest));
            EXPECT_EQ(marker->maximum(), int(c.highest));
            EXPECT_EQ(marker->pageStep(), 1);
            EXPECT_TRUE(marker->_integer);
        }
        EXPECT_EQ(minOf(&slider)->value(), int(c.min));
        // The positions become the whole numbers themselves: -20 for the minimum and 0 for the
        // value in the second case.
        EXPECT_EQ(valOf(&slider)->value(), int(c.value));

        // Switching back restores the 0..10000 steps with page step 10; the positions are kept, or
        // raised to 0 where they fall below it, and read back as floats.
        slider.returnInt(false);
        for (const CustomSlider* marker : {minOf(&slider), maxOf(&slider), valOf(&slider)}) {
            EXPECT_EQ(marker->minimum(), 0);
            EXPECT_EQ(marker->maximum(), 10000);
            EXPECT_EQ(marker->pageStep(), 10);
            EXPECT_FALSE(marker->_integer);
        }
        EXPECT_FLOAT_EQ(minOf(&slider)->getValue(), c.minAfter) << c.lowest;
        EXPECT_FLOAT_EQ(maxOf(&slider)->getValue(), c.maxAfter) << c.lowest;
        EXPECT_FLOAT_EQ(valOf(&slider)->getValue(), c.valAfter) << c.lowest;
    }
}

TEST_F(TripleSliderTest, WholeNumberModeKeepsTheValueMarkerWithinTheMarkers)
{
    FloatTripleSlider* slider = addSlider();
    // The range 0..20000 is wider than the 10000 float steps, so switching to whole numbers
    // changes the step scale under the markers.
    slider->setValues(0, 20000, 5000, 15000, 10000);
    slider->returnInt(true);
    showHost();
    // The drag ends on the maximum marker, whose position did not change
    // when the steps became whole numbers.
    drag(valOf(slider), valOf(slider)->width() + 50);
    // The drag stops on the maximum marker; the position and the float are both the whole number
    // 15000.
    EXPECT_EQ(valOf(slider)->value(), 15000);
    EXPECT_EQ(valOf(slider)->getValue(), 15000.0f);
}

TEST_F(TripleSliderTest, PaintsTheBandBetweenTheRangeMarkers)
{
    const struct {
        float min, max;
        QRgb band;
    } cases[] = {
        {0.2f, 0.8f, qRgb(144, 238, 144)},
        {0.8f, 0.2f, qRgb(142, 229, 183)},
    };
    // One slider serves both cases, so the second case paints over the band left by the first.
    FloatTripleSlider* slider = addSlider();
    // Shown before grabbing so the widget has its laid-out size and the pixel columns below fall
    // on the intended places.
    showHost();
    for (const auto& c : cases) {
        // The value 0.5 lies between the markers in both cases; only the order of the minimum and
        // the maximum differs, and that order selects the band colour.
        slider->setValues(0, 1, c.min, c.max, 0.5f);
        const QImage image = slider->grab().toImage();
        // The top bar holds only the maximum handle (at 0.2 or 0.8).
        const int y = 3;
        // Alpha is masked off, so only the RGB channels are compared. Columns 150 and 300 lie
        // between 0.2 and 0.8 of the roughly 445 px width, while 40 and 430 lie outside the band
        // and must show the background colour.
        EXPECT_EQ(image.pixel(150, y) & 0xffffff, c.band & 0xffffff);
        EXPECT_EQ(image.pixel(300, y) & 0xffffff, c.band & 0xffffff);
        EXPECT_EQ(image.pixel(40, y) & 0xffffff, qRgb(0x59, 0x59, 0x59) & 0xffffff);
        EXPECT_EQ(image.pixel(430, y) & 0xffffff, qRgb(0x59, 0x59, 0x59) & 0xffffff);
        // Below the bars, the band spans the whole height.
        EXPECT_EQ(image.pixel(150, 50) & 0xffffff, c.band & 0xffffff);
    }
}

}  // namespace
