#pragma once
// Pictures cut out of a skin's texture for the views built from the skin
// model, and the size bounds that every picture, mask and overlay of those
// views keeps: a side of 1 to 16384 pixels and at most 2^24 pixels (64 MiB
// at 32 bits). A larger picture is not made; the view goes without it.
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QBitmap>
#include <QtGui/QImage>

class QWidget;

namespace dj::view {

inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 24;
// The most frames a knob strip or a visual's frame list holds.
inline constexpr int kMaxTextureFrames = 1024;

// True when a picture of `size` may be made.
bool pictureSizeAllowed(QSize size);

// The rectangle of `size` at `at` of `texture`: an image of that size in
// premultiplied ARGB holding the part that meets the texture, 0 elsewhere. A
// null image, with one debug line, for a null texture or a size outside the
// bounds.
QImage cutFromTexture(const QImage* texture, QPoint at, QSize size);
// The same cut turned into a 1-bit mask; null when the cut is null.
QBitmap bitmapFromTexture(const QImage* texture, QPoint at, QSize size);
// `mask` drawn scaled over a bitmap of `size` cleared to 0; null when the
// size is outside the bounds.
QBitmap scaledBitmap(const QBitmap& mask, QSize size);
// A bitmap of `size` cleared to 0 with `region` painted in opaque black, as
// the ellipse inscribed in it when `elliptic` is set; painted into `into`
// when that is not null. Null when the size is outside the bounds.
QBitmap paintRegion(QBitmap into, QSize size, QRect region, bool elliptic);

// How many of `count` frames of `frame` size, laid out row by row from
// `origin` with `perRow` to a row (below 1: all in one row), keep: those whose
// rectangles meet a texture of `texture` size, at most kMaxTextureFrames.
int framesMeetingTexture(QSize texture, QPoint origin, QSize frame, qint64 count, qint64 perRow);

// Positions and sizes of the views built from the skin model are held
// within +-2^28, so that no edge of their rectangles overflows.
inline constexpr int kMaxCoordinate = 1 << 28;
int boundedCoordinate(qint64 value);
QSize boundedSize(QSize size);

// The integer part of `value` x `zoom` in single precision, held within
// +-kMaxCoordinate (a far position scaled does not wrap).
int zoomedCoordinate(int value, float zoom);
// `geometry` with each of x, y, width and height so scaled by its axis.
QRect zoomedGeometry(QRect geometry, float zoom_x, float zoom_y);

// The frames of `size` laid out row by row from `origin` of `texture`,
// `perRow` to a row (below 1: all in one row): the first
// framesMeetingTexture of `count` of them. None for a null texture or an
// absent origin (a negative coordinate).
QList<QImage> cutFrameStrip(const QImage* texture, QPoint origin, QSize size, int count, int perRow);

// A position given in window coordinates made relative to `parent`: the
// positions of `parent` and of its ancestors up to, not including, the first
// window are subtracted (the result held within +-kMaxCoordinate).
QPoint positionInParent(const QWidget* parent, QPoint windowPosition);

}  // namespace dj::view
