/*
 * Cuts rectangles out of a texture image into fixed-size premultiplied ARGB pictures, turns such
 * cuts into 1-bit masks, scales and paints masks, and counts and cuts frame strips laid out row by
 * row. Every picture or mask made here first passes pictureSizeAllowed, so an oversized request
 * gives a null result instead of an allocation. cutFrameStrip asks framesMeetingTexture how many
 * frames to keep, then cuts each one through cutFromTexture. Position arithmetic is done in 64
 * bits and brought back into int range with boundedCoordinate or an explicit range check.
 */
#include "ui/elements/texture_cut.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <climits>

namespace dj::view {

namespace {

// How many of the first `n` columns (or rows) of `step` pixels from `origin`
// meet the span 0..`extent`.
qint64 spansMeeting(qint64 origin, qint64 step, qint64 extent, qint64 n)
{
    if (n <= 0 || step <= 0 || extent <= 0)
        return 0;
    // Index of the first span that can reach 0: with origin -25 and step 10, span 2 covers -5..5
    // and is the first to meet; with origin -20, span 2 starts exactly at 0 and span 1 ends at 0
    // without meeting.
    const qint64 first = origin >= 0 ? 0 : (-origin) / step;
    const qint64 room = extent - origin;
    // Number of spans that start before `extent`, rounded up: origin 5, step 10, extent 30 gives
    // room 25 and end 3, for spans starting at 5, 15 and 25.
    const qint64 end = room <= 0 ? 0 : (room + step - 1) / step;
    // Spans from `first` up to the smaller of `n` and `end`; clamped to 0 when the whole run lies
    // outside.
    return std::max<qint64>(0, std::min(n, end) - first);
}

}  // namespace

bool pictureSizeAllowed(QSize size)
{
    // The product is taken in 64 bits because 16384 x 16384 overflows int; the pixel cap of 2^24
    // is tighter than the two side caps together.
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide &&
           size.height() <= kMaxPictureSide && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

QImage cutFromTexture(const QImage* texture, QPoint at, QSize size)
{
    if (!texture || texture->isNull())
        return {};
    if (!pictureSizeAllowed(size)) {
        qDebug() << "skin picture of" << size << "not cut";
        return {};
    }
    QImage cut(size, QImage::Format_ARGB32_Premultiplied);
    // A failed allocation gives a null image, which is passed on as null.
    if (cut.isNull())
        return {};
    // Cleared to transparent so any part of the cut outside the texture stays 0.
    cut.fill(0);
    // The part that meets the texture, in 64 bits: a far position does not wrap.
    const qint64 left = std::max<qint64>(at.x(), 0);
    const qint64 top = std::max<qint64>(at.y(), 0);
    // Example: at (-5, 10), size 20x20 and a 12-pixel-wide texture give left 0 and right min(15,
    // 12) = 12, so 12 columns are copied and drawn at x = 5 in the cut.
    const qint64 right = std::min<qint64>(qint64(at.x()) + size.width(), texture->width());
    const qint64 bottom = std::min<qint64>(qint64(at.y()) + size.height(), texture->height());
    // No overlap still returns the cleared, non-null cut.
    if (left >= right || top >= bottom)
        return cut;
    const QRect source(int(left), int(top), int(right - left), int(bottom - top));
    QPainter painter(&cut);
    // Source mode copies the texture's pixels and alpha as they are instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The target offset is the overlap's distance from the requested corner, which is non-zero
    // only when `at` was negative.
    painter.drawImage(QPoint(int(left - at.x()), int(top - at.y())), *texture, source);
    return cut;
}

QBitmap bitmapFromTexture(const QImage* texture, QPoint at, QSize size)
{
    const QImage cut = cutFromTexture(texture, at, size);
    // Threshold dithering makes each pixel fully set or cleared rather than dithered.
    return cut.isNull() ? QBitmap() : QBitmap::fromImage(cut, Qt::ThresholdDither);
}

QBitmap scaledBitmap(const QBitmap& mask, QSize size)
{
    if (!pictureSizeAllowed(size))
        return {};
    QBitmap scaled(size);
    // Cleared to color0 before drawing, so anything the scaled mask does not cover stays unset.
    scaled.clear();
    QPainter painter(&scaled);
    painter.drawPixmap(scaled.rect(), mask);
    return scaled;
}

QBitmap paintRegion(QBitmap into, QSize size, QRect region, bool elliptic)
{
    // `size` is only used and checked when a new bitmap has to be made; a given bitmap keeps its
    // own size.
    if (into.isNull()) {
        if (!pictureSizeAllowed(size))
            return {};
        into = QBitmap(size);
        into.clear();
    }
    QPainter painter(&into);
    painter.setPen(Qt::NoPen);
    // color1 sets the mask bits; with no pen, no outline is added around `region`.
    painter.setBrush(Qt::color1);
    if (elliptic)
        painter.drawEllipse(region);
    else
        painter.drawRect(region);
    return into;
}

int framesMeetingTexture(QSize texture, QPoint origin, QSize frame, qint64 count, qint64 perRow)
{
    if (count <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return 0;
    if (perRow < 1)
        perRow = count;
    // Example: count 10 with perRow 4 gives 2 full rows and a last row of 2.
    const qint64 fullRows = count / perRow;
    const qint64 rest = count % perRow;
    const qint64 width = texture.width();
    const qint64 height = texture.height();
    // Frames of full rows meet the texture exactly when both their row and their column meet it,
    // so the count is the product of the two.
    qint64 meeting = spansMeeting(origin.y(), frame.height(), height, fullRows) *
                     spansMeeting(origin.x(), frame.width(), width, perRow);
    const qint64 lastRowTop = qint64(origin.y()) + fullRows * frame.height();
    // The partial last row counts only when its band top..top+height overlaps 0..height.
    if (rest > 0 && lastRowTop < height && lastRowTop + frame.height() > 0)
        meeting += spansMeeting(origin.x(), frame.width(), width, rest);
    // Example: a 100x50 texture, origin (0,0), 30x20 frames, count 10, 4 per row: 2 rows x 4
    // columns = 8, plus 2 in the last row at y 40, giving 10.
    return int(std::min<qint64>({meeting, count, kMaxTextureFrames}));
}

int boundedCoordinate(qint64 value) { return int(std::clamp<qint64>(value, -kMaxCoordinate, kMaxCoordinate)); }

QSize boundedSize(QSize size) { return {boundedCoordinate(size.width()), boundedCoordinate(size.height())}; }

int zoomedCoordinate(int value, float zoom)
{
    const float scaled = float(value) * zoom;
    // Only NaN compares unequal to itself; it gives 0, while infinities clamp to the bounds below.
    if (scaled != scaled)
        return 0;
    // Clamping before the conversion keeps the float within int range, where the conversion is
    // defined; the fraction is truncated toward zero.
    return int(std::clamp(scaled, -float(kMaxCoordinate), float(kMaxCoordinate)));
}

QRect zoomedGeometry(QRect geometry, float zoom_x, float zoom_y)
{
    return {zoomedCoordinate(geometry.x(), zoom_x), zoomedCoordinate(geometry.y(), zoom_y),
            zoomedCoordinate(geometry.width(), zoom_x), zoomedCoordinate(geometry.height(), zoom_y)};
}

QList<QImage> cutFrameStrip(const QImage* texture, QPoint origin, QSize size, int count, int perRow)
{
    QList<QImage> frames;
    // A negative origin coordinate yields an empty list.
    if (!texture || texture->isNull() || origin.x() < 0 || origin.y() < 0)
        return frames;
    const int row = perRow < 1 ? count : perRow;
    // The loop cuts the first `kept` frames in layout order.
    const int kept = framesMeetingTexture(texture->size(), origin, size, count, row);
    for (int k = 0; k < kept; ++k) {
        // Column k % row and row k / row, in 64 bits so that a far frame does not wrap.
        const qint64 x = origin.x() + qint64(k % row) * size.width();
        const qint64 y = origin.y() + qint64(k / row) * size.height();
        // Stops at the first frame whose position no longer fits in an int.
        if (x > INT_MAX || y > INT_MAX)
            break;
        frames.append(cutFromTexture(texture, QPoint(int(x), int(y)), size));
    }
    return frames;
}

QPoint positionInParent(const QWidget* parent, QPoint windowPosition)
{
    qint64 x = windowPosition.x();
    qint64 y = windowPosition.y();
    // Walks up from `parent`, subtracting each widget's offset, until a null parent or a widget
    // that is a window, whose own position is not subtracted.
    for (const QWidget* widget = parent; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        x -= widget->x();
        y -= widget->y();
    }
    return {boundedCoordinate(x), boundedCoordinate(y)};
}

}  // namespace dj::view
