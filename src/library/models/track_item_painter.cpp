/*
 * Holds the values for the drawn track cells: either star and badge fields or a cover picture.
 * Registration lets a QVariant carry the value between the table model and its delegate.
 */
#include "library/models/track_item_painter.h"

#include <utility>

namespace dj::dbase {

// m_hasType is derived from the type, so a value built with match level 0 reports no type.
TrackItemPainter::TrackItemPainter(int stars, int maxStars, int type, QString picturePath, QColor color, QString text)
    : m_type(type),
      m_hasType(type != 0),
      m_stars(stars),
      m_maxStars(maxStars),
      m_color(color),
      m_text(std::move(text)),
      m_picturePath(std::move(picturePath))
{
}

TrackItemPainter::TrackItemPainter(QImage picture) : m_picture(std::move(picture)) {}

bool operator==(const TrackItemPainter& a, const TrackItemPainter& b)
{
    return a.m_type == b.m_type && a.m_hasType == b.m_hasType && a.m_stars == b.m_stars &&
           a.m_maxStars == b.m_maxStars && a.m_color == b.m_color && a.m_text == b.m_text &&
           a.m_picturePath == b.m_picturePath && a.m_picture == b.m_picture;
}

void registerTrackItemPainter() { qRegisterMetaType<TrackItemPainter>("dj::dbase::TrackItemPainter"); }

}  // namespace dj::dbase
