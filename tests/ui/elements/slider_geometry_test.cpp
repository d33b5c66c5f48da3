// The slider view's arithmetic: orientation and direction words, thumb
// places, knob frames, the selected part of a fader and the prepared
// pictures.
#include "ui/elements/picture_cache.h"
#include "ui/elements/slider_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace dj::view;

// Each word goes through both parsers. An orientation word leaves the direction at up, and a
// direction word leaves the orientation at horizontal.
TEST(SliderGeometry, ReadsOrientationAndDirectionWords)
{
    struct Row {
        const char* word;
        int orientation;
        int direction;
        // True for down, left and ccw only. Those are the directions that run against the widget's
        // natural axis.
        bool inverts;
    };
    const Row rows[] = {
        {"horizontal", SLIDER_horizontal, SLIDER_up, false},
        {"vertical", SLIDER_vertical, SLIDER_up, false},
        {"circle", SLIDER_circle, SLIDER_up, false},
        {"round", SLIDER_round, SLIDER_up, false},
        {"progress", SLIDER_progress, SLIDER_up, false},
        {"horizontal_double", SLIDER_horizontal_double, SLIDER_up, false},
        {"up", SLIDER_horizontal, SLIDER_up, false},
        {"down", SLIDER_horizontal, SLIDER_down, true},
        {"left", SLIDER_horizontal, SLIDER_left, true},
        {"right", SLIDER_horizontal, SLIDER_right, false},
        {"cw", SLIDER_horizontal, SLIDER_cw, false},
        {"ccw", SLIDER_horizontal, SLIDER_ccw, true},
        // Words are case-sensitive; no match gives horizontal and up.
        {"Vertical", SLIDER_horizontal, SLIDER_up, false},
        {"DOWN", SLIDER_horizontal, SLIDER_up, false},
        {" round", SLIDER_horizontal, SLIDER_up, false},
        {"", SLIDER_horizontal, SLIDER_up, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(sliderOrientationByName(QString::fromUtf8(row.word)), row.orientation);
        const int direction = sliderDirectionByName(QString::fromUtf8(row.word));
        EXPECT_EQ(direction, row.direction);
        // Inversion is asked of the parsed direction, not of the word, so any unmatched word ends
        // up as up and not inverted.
        EXPECT_EQ(sliderDirectionInverts(direction), row.inverts);
    }
}

// The scale is 0..32766, and the thumb travels over the widget length minus the thumb length. For
// 100 and 10 that is 90 px, so 16383 lands at 45.
TEST(SliderGeometry, PlacesAFaderThumb)
{
    struct Row {
        int orientation;
        bool inverted;
        QSize widget;
        QSize thumb;
        int value;
        // The rect always takes the widget's full cross size. In the crossfader rows the thumb is
        // 24 high but the rect is 26.
        QRect expected;
    };
    const Row rows[] = {
        // Horizontal, 100 x 20 with a 10 px thumb: upright grows to the right.
        {SLIDER_horizontal, false, {100, 20}, {10, 20}, 0, {0, 0, 10, 20}},
        {SLIDER_horizontal, false, {100, 20}, {10, 20}, 16383, {45, 0, 10, 20}},
        {SLIDER_horizontal, false, {100, 20}, {10, 20}, 32766, {90, 0, 10, 20}},
        {SLIDER_horizontal, true, {100, 20}, {10, 20}, 0, {90, 0, 10, 20}},
        {SLIDER_horizontal, true, {100, 20}, {10, 20}, 16383, {45, 0, 10, 20}},
        {SLIDER_horizontal, true, {100, 20}, {10, 20}, 32766, {0, 0, 10, 20}},
        // The crossfader: 133 px, a 12 px thumb, centre 6 + 8000/32766 x 121.
        {SLIDER_horizontal, false, {133, 26}, {12, 24}, 8000, {29, 0, 12, 26}},
        {SLIDER_horizontal, true, {133, 26}, {12, 24}, 8000, {92, 0, 12, 26}},
        // Vertical, the pitch fader's 24 x 108 with a 12 px thumb: upright
        // has the maximum at the top, "down" shows 0 at the top.
        {SLIDER_vertical, false, {24, 108}, {24, 12}, 0, {0, 96, 24, 12}},
        {SLIDER_vertical, false, {24, 108}, {24, 12}, 16383, {0, 48, 24, 12}},
        {SLIDER_vertical, false, {24, 108}, {24, 12}, 32766, {0, 0, 24, 12}},
        {SLIDER_vertical, false, {24, 108}, {24, 12}, 8000, {0, 73, 24, 12}},
        {SLIDER_vertical, true, {24, 108}, {24, 12}, 0, {0, 0, 24, 12}},
        {SLIDER_vertical, true, {24, 108}, {24, 12}, 16383, {0, 48, 24, 12}},
        {SLIDER_vertical, true, {24, 108}, {24, 12}, 32766, {0, 96, 24, 12}},
        {SLIDER_vertical, true, {24, 108}, {24, 12}, 8000, {0, 23, 24, 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "orientation " << row.orientation << " inverted " << row.inverted
                                        << " value " << row.value);
        EXPECT_EQ(faderThumbRect(row.orientation, row.inverted, row.widget, row.thumb, row.value), row.expected);
    }
}

// The track is 100 - 2 x 10 = 80 px. The low thumb sits at low/32766 x 80, and the high thumb 10
// px further along. So equal values put the thumbs side by side (40 and 50) rather than on top of
// each other.
TEST(SliderGeometry, PlacesTheTwoThumbsOfARangeSlider)
{
    struct Row {
        bool inverted;
        int low;
        int high;
        // With inverted set, both x values mirror about 90: 20 becomes 70 and 70 becomes 20.
        int lowX;
        int highX;
    };
    // 100 px wide, a 10 px thumb: the track is 80 px.
    const Row rows[] = {
        {false, 0, 32766, 0, 90}, {false, 8192, 24575, 20, 70}, {false, 16383, 16383, 40, 50},
        {false, 0, 0, 0, 10},     {true, 0, 32766, 90, 0},      {true, 8192, 24575, 70, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "inverted " << row.inverted << " " << row.low << ".." << row.high);
        const TwoThumbRects thumbs = twoThumbRects(row.inverted, {100, 8}, {10, 8}, row.low, row.high);
        EXPECT_EQ(thumbs.low, QRect(row.lowX, 0, 10, 8));
        EXPECT_EQ(thumbs.high, QRect(row.highX, 0, 10, 8));
    }
}

// Without snap, the index is value x (frames - 1) / 32766 cut to an integer. For example, 17552 x
// 28 / 32766 = 14.999 gives 14, and 17555 gives 15.001, so 15.
TEST(SliderGeometry, ChoosesTheKnobFrame)
{
    struct Row {
        int frames;
        int value;
        bool snap;
        // Expected frame index, which may fall outside 0..frames-1.
        int index;
    };
    const Row rows[] = {
        {29, 0, false, 0},
        {29, 16383, false, 14},
        {29, 16384, false, 14},
        {29, 17552, false, 14},
        {29, 17555, false, 15},
        {29, 32766, false, 28},
        // The centre snap leaves the middle frame for exactly half only.
        {29, 16383, true, 14},
        {29, 16384, true, 15},
        {29, 17000, true, 15},
        {29, 17552, true, 15},
        {29, 16382, true, 13},
        // An even strip: its middle frame gives way on both sides.
        {4, 12000, false, 1},
        {4, 12000, true, 0},
        {4, 20000, true, 2},
        {29, 0, true, 0},
        {29, 32766, true, 28},
        {5, 8191, false, 0},
        {5, 8192, false, 1},
        {5, 32766, false, 4},
        // Beyond the strip: the view paints its fallback.
        {29, 70000, false, 59},
        {29, -2400, false, -2},
        {0, 0, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frames << " frames at " << row.value << " snap " << row.snap);
        EXPECT_EQ(knobFrameIndex(row.frames, row.value, row.snap), row.index);
    }
}

// Each case uses 100 px and 30. The selected part is either 30 or 70 px long and always ends at
// the far edge (bottom or right).
TEST(SliderGeometry, SelectsThePartBeyondTheThumbCentre)
{
    const QSize vertical(20, 100);
    const QSize horizontal(100, 20);
    EXPECT_EQ(faderSelectedPart(SLIDER_vertical, false, vertical, 30), QRect(0, 70, 20, 30));
    EXPECT_EQ(faderSelectedPart(SLIDER_vertical, true, vertical, 30), QRect(0, 30, 20, 70));
    EXPECT_EQ(faderSelectedPart(SLIDER_horizontal, false, horizontal, 30), QRect(30, 0, 70, 20));
    EXPECT_EQ(faderSelectedPart(SLIDER_horizontal, true, horizontal, 30), QRect(70, 0, 30, 20));
}

// Every alpha of the real knob frame (smooth edges, so every level occurs)
// is divided by three; the shadow thumb has alpha 160 throughout.
TEST(SliderGeometry, PreparesDimmedFramesAndTheShadowThumb)
{
    const QImage frame = loadPicture(
        skinPicturePath(QStringLiteral("eq_pot/2d_equalizer_potentiometer_center"), QStringLiteral("_15.png")));
    // The pixel loops compare against this picture, so a missing file stops the test here.
    ASSERT_FALSE(frame.isNull());
    const QImage dimmed = dimmedSliderFrame(frame);
    ASSERT_EQ(dimmed.size(), frame.size());
    EXPECT_EQ(dimmed.format(), QImage::Format_ARGB32_Premultiplied);
    // This records whether any pixel has alpha strictly between 0 and 255. Without such pixels the
    // division would be checked only at its ends.
    bool partial = false;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const int alpha = qAlpha(frame.pixel(x, y));
            partial = partial || (alpha > 0 && alpha < 255);
            // Integer division: 255 gives 85 and 100 gives 33.
            ASSERT_EQ(qAlpha(dimmed.pixel(x, y)), alpha / 3) << x << "," << y;
        }
    }
    EXPECT_TRUE(partial);

    const QImage thumb =
        loadPicture(skinPicturePath(QStringLiteral("sliders/2d_level_slider_thumb"), QStringLiteral("_normal.png")));
    ASSERT_FALSE(thumb.isNull());
    const QImage shadow = shadowSliderThumb(thumb);
    EXPECT_EQ(shadow.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < shadow.height(); ++y) {
        for (int x = 0; x < shadow.width(); ++x)
            ASSERT_EQ(qAlpha(shadow.pixel(x, y)), 160) << x << "," << y;
    }
    // A null picture in gives a null picture out for both preparations.
    EXPECT_TRUE(dimmedSliderFrame(QImage()).isNull());
    EXPECT_TRUE(shadowSliderThumb(QImage()).isNull());
}

}  // namespace
