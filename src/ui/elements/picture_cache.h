#pragma once
// The pictures of the element views, by resource path. Each resource is
// decoded once per process and converted to premultiplied ARGB; callers get
// shared copies (QImage shares its pixels until one is changed), so hundreds
// of views start fast. A missing picture is a null image: views draw no
// substitute.
#include <QtCore/QString>
#include <QtGui/QImage>

namespace dj::view {

// ":/ResSkin/res/res_skin/" + name + suffix, the skin's pictures, e.g.
// skinPicturePath("play_A", "_normal.png").
QString skinPicturePath(const QString& name, const QString& suffix);

// The picture at `resource` (":/closeDialog/res/btn_normal.png", ...);
// null when there is none. Any thread.
QImage loadPicture(const QString& resource);

}  // namespace dj::view
