#pragma once
// The pictures of the element views, by resource path. Each resource is
// decoded once per process and converted to premultiplied ARGB; callers get
// shared copies (QImage shares its pixels until one is changed), so hundreds
// of views start fast. A missing picture is a null image: views draw no
// substitute.
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QBitmap>
#include <QtGui/QImage>

namespace dj::view {

// ":/ResSkin/res/res_skin/" + name + suffix, the skin's pictures, e.g.
// skinPicturePath("play_A", "_normal.png").
QString skinPicturePath(const QString& name, const QString& suffix);

// The picture at `resource` (":/closeDialog/res/btn_normal.png", ...);
// null when there is none. Any thread.
QImage loadPicture(const QString& resource);

// A picture of `size` in the deck colour of `channel` (the skin's deck 1 and
// deck 2 colours, white for any other channel), cut out by `mask` scaled over
// it; null for a size outside the bounds of texture_cut.h. GUI thread.
QImage deckTintedMask(const QBitmap& mask, QSize size, int channel);

}  // namespace dj::view
