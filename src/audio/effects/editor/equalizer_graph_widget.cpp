/*
 * Paints the parametric EQ response. drawGraph stores a curve and a centre frequency and asks for
 * a repaint. paintEvent maps the curve's bounding box onto the widget with QPainter::setWindow, so
 * curve points are drawn in their own units. The vertical window is symmetric around 0, keeping
 * the 0 dB axis in the middle, except for a flat curve, which gets a fixed window two units tall
 * around its level. The window is then reset to pixels for the legend.
 */
#include "audio/effects/editor/equalizer_graph_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

// Smallest half height of the window in dB, so small curves are not stretched to fill the widget.
constexpr int kMinHalfSpanDb = 24;
// The window reaches 20% beyond the curve's largest magnitude.
constexpr double kSpanHeadroom = 1.2;
constexpr int kMarkWidthHz = 1000;
constexpr int kLegendX = 30;
constexpr int kLegendBaseLine = 10;
// Curves reaching beyond this (in Hz or dB) cannot be mapped onto integer
// window coordinates; they are treated like curves without width.
constexpr double kLargestCoordinate = 1.0e8;

// A one-pixel pen whatever the window's scaling.
QPen hairline(const QBrush& brush)
{
    QPen pen(brush, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    return pen;
}

// setWindow takes ints, so a box with NaN, infinity or coordinates past kLargestCoordinate is
// rejected before any int conversion.
bool mappable(const QRectF& box)
{
    for (double v : {box.left(), box.top(), box.right(), box.bottom()}) {
        if (!std::isfinite(v) || std::abs(v) > kLargestCoordinate)
            return false;
    }
    return true;
}

} // namespace

EqualizerGraphWidget::EqualizerGraphWidget(QWidget* parent)
    : QWidget(parent)
    , _curveBrush(Qt::red)
    , _centreFrequency(0.0f)
{
    // paintEvent fills the whole rect with white first, so Qt can skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EqualizerGraphWidget::drawGraph(const QPainterPath& curve, float centreFrequency)
{
    _curve = curve;
    _centreFrequency = centreFrequency;
    update();
}

void EqualizerGraphWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = _curve.boundingRect();
    if (!mappable(box))
        return;
    const int left = int(box.x());
    // Truncated, so a curve narrower than 1 Hz has width 0.
    const int width = int(box.width());
    if (width == 0)
        return;  // no point, one point, or less than 1 Hz: the white background alone
    double span = 0.0;
    if (box.height() == 0.0) {
        // Flat curve: the window spans one unit above and one below. Example: level 3 gives window
        // y 2, height 2, with the curve in the middle and no legend.
        painter.setWindow(left, int(box.y() - 1.0), width, 2);
        painter.setPen(hairline(Qt::black));
    } else {
        // Largest magnitude of the top and bottom edges. Example: y -6, height 9 gives edges -6
        // and 3, span 6, headroom 7.2 ≤ 24, so half 24 and window -24..24. A span of 30 gives
        // headroom 36 and window -36..36.
        span = std::max(std::abs(box.y()), std::abs(box.y() + box.height()));
        const double headroom = kSpanHeadroom * span;
        const int half = headroom <= kMinHalfSpanDb ? kMinHalfSpanDb : int(float(headroom));
        painter.setWindow(left, -half, width, 2 * half);
        const int mark = int(span);
        painter.setPen(hairline(Qt::blue));
        // The marks run from the curve's left edge over kMarkWidthHz of frequency at +span and
        // -span, truncated to whole dB.
        painter.drawLine(left, -mark, int(box.x() + kMarkWidthHz), -mark);
        painter.drawLine(left, mark, int(box.x() + kMarkWidthHz), mark);
        if (_centreFrequency > 0.0f) {
            painter.setPen(hairline(Qt::green));
            // Truncated to whole Hz, then drawn across the full unrounded span.
            const double centre = int(_centreFrequency);
            painter.drawLine(QLineF(centre, -span, centre, span));
        }
        painter.setPen(hairline(Qt::black));
    }
    painter.drawLine(QLineF(box.x(), 0.0, box.x() + box.width(), 0.0));
    painter.setPen(hairline(_curveBrush));
    painter.drawPath(_curve);
    // Back to widget pixels, so the legend text is drawn unscaled at a fixed position.
    painter.setWindow(rect());
    painter.setPen(hairline(Qt::black));
    // span stays 0 only in the flat-curve branch, which gets no legend.
    if (span != 0.0) {
        painter.drawText(kLegendX, kLegendBaseLine,
                         QStringLiteral("green line represents Fc blue lines mean +/-") +
                             QString::number(span, 'f', 2) + QStringLiteral(" dB"));
    }
}

} // namespace dj::audio
