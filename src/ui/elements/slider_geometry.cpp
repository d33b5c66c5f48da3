/*
 * Geometry and image helpers for skin sliders and knobs, with no state of their own. They map a
 * value in 0..kSliderMaximum to a fader thumb rectangle, a pair of two-thumb rectangles, a knob
 * frame index or the selected part of a fader track. They look up orientation and direction ids by
 * keyword in the vocabulary tables, falling back to a default. They derive dimmed, shadow and
 * halved images by rewriting each pixel's alpha.
 */
#include "ui/elements/slider_geometry.h"

#include "app/vocabulary/vocabulary.h"

#include <cmath>
#include <limits>

namespace dj::view {

namespace {

// The first row whose keyword equals the name wins.
template <typename Table>
int rowByKeyword(const Table& table, const QString& name, int fallback)
{
    for (const auto& row : table) {
        if (name == QLatin1String(row.keyword))
            return row.id;
    }
    return fallback;
}

// The image with its alpha bytes rewritten by `alpha`, premultiplied.
template <typename Alpha>
QImage withAlpha(const QImage& source, Alpha alpha)
{
    if (source.isNull())
        return {};
    // Converted to non-premultiplied so that the colour channels survive the alpha change; they
    // are premultiplied again after the loop.
    QImage copy = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha(qAlpha(line[x])));
    }
    copy.convertTo(QImage::Format_ARGB32_Premultiplied);
    return copy;
}

// Where a thumb of `thumb` pixels starts along the track for a two-thumb
// position: the quotient in single precision, the rounding in double.
int twoThumbOffset(int track, int value)
{
    // Example: a share of 0.255 on a track of 100 gives floor(25.5 + 0.5) = 26.
    const float share = float(value) / float(kSliderMaximum);
    return int(std::floor(double(track) * double(share) + 0.5));
}

}  // namespace

// Truncates toward zero, saturates at the int limits, and maps NaN to 0.
int sliderWholePart(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

int sliderOrientationByName(const QString& name) { return rowByKeyword(UIOrientations, name, SLIDER_horizontal); }

int sliderDirectionByName(const QString& name) { return rowByKeyword(UIDirections, name, SLIDER_up); }

bool sliderDirectionInverts(int direction)
{
    return direction == SLIDER_down || direction == SLIDER_left || direction == SLIDER_ccw;
}

int sliderThumbCentre(int value, int length, int thumb)
{
    // Example: length 200, thumb 20 and a value at half the maximum give 10 + 0.5 × 180 = 100.
    return int(float(thumb / 2) + float(value) / float(kSliderMaximum) * float(length - thumb));
}

QRect faderThumbRect(int orientation, bool inverted, QSize widget, QSize thumb, int value)
{
    const int width = widget.width();
    const int height = widget.height();
    if (orientation == SLIDER_vertical) {
        const int top = sliderThumbCentre(value, height, thumb.height()) - thumb.height() / 2;
        // Unless inverted, a vertical thumb is measured from the bottom.
        return {0, inverted ? top : height - thumb.height() - top, width, thumb.height()};
    }
    const int left = sliderThumbCentre(value, width, thumb.width()) - thumb.width() / 2;
    return {inverted ? width - thumb.width() - left : left, 0, thumb.width(), height};
}

TwoThumbRects twoThumbRects(bool inverted, QSize widget, QSize thumb, int low, int high)
{
    const int width = widget.width();
    const int tw = thumb.width();
    // The track leaves room for both thumbs, and the high thumb sits after the low thumb's width.
    // Example: width 120 and thumb 10 put the high thumb at most at 110.
    const int track = width - 2 * tw;
    const int lowOffset = twoThumbOffset(track, low);
    const int highOffset = twoThumbOffset(track, high);
    const int lowX = inverted ? width - tw - lowOffset : lowOffset;
    const int highX = inverted ? width - 2 * tw - highOffset : tw + highOffset;
    return {{lowX, 0, tw, widget.height()}, {highX, 0, tw, widget.height()}};
}

int knobFrameIndex(int frames, int value, bool centreSnap)
{
    int index = int(float(frames - 1) * (float(value) / float(kSliderMaximum)));
    // Only an exact half shows the middle frame. Example: with five frames, a value of 0.6 of the
    // maximum gives index 2, which is moved to 3.
    if (centreSnap && index == (frames - 1) / 2) {
        const float half = float(kSliderMaximum) * 0.5f;
        if (float(value) > half)
            ++index;
        else if (float(value) < half)
            --index;
    }
    return index;
}

QRect faderSelectedPart(int orientation, bool inverted, QSize widget, int centre)
{
    const int width = widget.width();
    const int height = widget.height();
    if (orientation == SLIDER_vertical)
        return inverted ? QRect(0, centre, width, height - centre) : QRect(0, height - centre, width, centre);
    return inverted ? QRect(width - centre, 0, centre, height) : QRect(centre, 0, width - centre, height);
}

QImage dimmedSliderFrame(const QImage& frame)
{
    // Alpha is divided by three here, set to 160 for the shadow, and halved for the halved thumb.
    return withAlpha(frame, [](int alpha) { return alpha / 3; });
}

QImage shadowSliderThumb(const QImage& thumb)
{
    return withAlpha(thumb, [](int) { return 160; });
}

QImage halvedSliderThumb(const QImage& thumb)
{
    return withAlpha(thumb, [](int alpha) { return alpha / 2; });
}

}  // namespace dj::view
