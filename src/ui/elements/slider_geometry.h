#pragma once
// The arithmetic of the slider view, apart from the widget: its orientation
// and direction words, where its thumbs sit, which knob frame a position
// shows, and the prepared copies of its pictures (dimmed knob frames, the
// translucent shadow thumb). Positions are on the user-interface scale
// 0..kSliderMaximum.
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace dj::view {

inline constexpr int kSliderMaximum = 32766;

// `v` cut towards zero; NaN gives 0 and values beyond int's range its ends.
int sliderWholePart(double v);

// Rows of dj::UIOrientations.
enum SliderOrientation : int {
    SLIDER_horizontal = 0,
    SLIDER_vertical = 1,
    SLIDER_circle = 2,
    SLIDER_round = 3,
    SLIDER_progress = 4,
    SLIDER_horizontal_double = 5,
};

// Rows of dj::UIDirections.
enum SliderDirection : int {
    SLIDER_up = 0,
    SLIDER_down = 1,
    SLIDER_left = 2,
    SLIDER_right = 3,
    SLIDER_cw = 4,
    SLIDER_ccw = 5,
};

// The row whose word equals `name` exactly; horizontal, or up, when none does.
int sliderOrientationByName(const QString& name);
int sliderDirectionByName(const QString& name);
// Down, left and ccw turn the appearance over: a vertical slider then grows
// downwards, a horizontal or two-thumb one to the left.
bool sliderDirectionInverts(int direction);

// The thumb's centre along a track of `length` pixels for a thumb of
// `thumb` pixels at `value`: thumb/2 + value/max x (length - thumb), in single
// precision, cut towards zero.
int sliderThumbCentre(int value, int length, int thumb);
// The thumb of a horizontal or vertical fader of `widget` size: a thumb-wide
// column (horizontal) or thumb-high row (vertical) across the widget.
// Upright, the maximum is at the right or the top.
QRect faderThumbRect(int orientation, bool inverted, QSize widget, QSize thumb, int value);

// The two thumbs of a range slider; the track is the width less two thumbs,
// so the thumbs never overlap.
struct TwoThumbRects {
    QRect low;
    QRect high;
};
TwoThumbRects twoThumbRects(bool inverted, QSize widget, QSize thumb, int low, int high);

// The frame of a strip of `frames` pictures that `value` shows. With the
// centre snap, a value off the exact middle never shows the middle frame.
// May lie outside 0..frames-1 (the view then paints its fallback).
int knobFrameIndex(int frames, int value, bool centreSnap);

// The part of a fader that shows the selected background: right of (or
// below) the thumb's centre `centre`, sliderThumbCentre of the shown value
// counted from the upright track's start.
QRect faderSelectedPart(int orientation, bool inverted, QSize widget, int centre);

// A copy of a knob frame at a third of its opacity (every alpha / 3),
// premultiplied.
QImage dimmedSliderFrame(const QImage& frame);
// A copy of a thumb with every alpha set to 160, premultiplied.
QImage shadowSliderThumb(const QImage& thumb);
// A copy of a thumb with every alpha halved, premultiplied (the shadow thumb
// of a slider built from the skin model).
QImage halvedSliderThumb(const QImage& thumb);

}  // namespace dj::view
