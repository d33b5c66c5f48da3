// The painting and size of the track table's drawn cells.
#include "library/db/playlist_database.h"
#include "library/models/track_item_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <algorithm>
#include <climits>
#include <cmath>

namespace dj::dbase {

namespace {

// Side of one star in pixels; sizeHint rounds maxStars × 16, so 5 stars give an 80 × 80 square.
constexpr double kStarSide = 16.0;
constexpr int kBadgeSide = 10;
constexpr int kBadgeTop = 3;
constexpr int kBadgeTextOffset = 15;
constexpr double kBadgeRadius = 3.0;
// Levels 0 to 5 pick the skin picture SKIN_advisor0 plus the level; any other level draws nothing.
constexpr int kMatchLevels = 6;

// Each call asks the playlist database's single instance for the picture.
QImage skinPicture(skinImage which) { return HPlaylistDatabase::getInstance()->GetSkinImg(which); }

}  // namespace

int TrackItemPainter::shownStars() const
{
    if (m_maxStars <= 0)
        return 0;
    return std::clamp(m_stars, 0, m_maxStars);
}

QSize TrackItemPainter::sizeHint() const
{
    if (!m_picturePath.isEmpty())
        return QImage(m_picturePath).size();
    if (m_maxStars <= 0)
        return QSize(20, 20);
    // The product is rounded as a double and capped at INT_MAX before narrowing, so a huge maximum
    // cannot overflow int.
    const int side = int(std::min(std::lround(m_maxStars * kStarSide), long(INT_MAX)));
    return QSize(side, side);
}

int TrackItemPainter::starWidth() const
{
    if (m_maxStars <= 0)
        return 0;
    // With a picture path the width comes from the file; without one, the default 5 stars give 80
    // / 5 = 16 pixels per star.
    return sizeHint().width() / m_maxStars;
}

void TrackItemPainter::paint(QPainter* painter, const QRect& rect, const QPalette& palette, EditMode mode) const
{
    Q_UNUSED(palette);
    // save and restore bracket every change below (clip, pen, brush, render hint), so the caller's
    // painter is left as it came.
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    switch (mode) {
    case Stars: {
        const int count = shownStars();
        if (count > 0) {
            const QImage star = skinPicture(SKIN_rating_star);
            const int width = starWidth();
            for (int k = 0; k < count; ++k)
                painter->drawImage(QPoint(rect.left() + k * width, rect.top()), star);
        }
        break;
    }
    case Match:
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (m_type >= 0 && m_type < kMatchLevels)
            painter->drawImage(QPoint(int(rect.left() + rect.width() / 2.5), rect.top()),
                               skinPicture(static_cast<skinImage>(SKIN_advisor0 + m_type)));
        break;
    case Badge: {
        // The incoming pen is kept so the text is written in the caller's pen, not in the badge
        // colour.
        const QPen textPen = painter->pen();
        painter->setPen(m_color);
        painter->setBrush(QBrush(m_color, Qt::SolidPattern));
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->drawRoundedRect(QRectF(rect.left(), rect.top() + kBadgeTop, kBadgeSide, kBadgeSide), kBadgeRadius,
                                 kBadgeRadius, Qt::AbsoluteSize);
        painter->setPen(textPen);
        painter->drawText(rect.adjusted(kBadgeTextOffset, 0, 0, 0), int(Qt::AlignLeft), m_text);
        break;
    }
    case Picture:
        if (!m_picture.isNull())
            painter->drawImage(rect.topLeft(), m_picture);
        break;
    }
    painter->restore();
}

}  // namespace dj::dbase
