#pragma once
// The value a track table cell carries for the cells that are drawn rather
// than written: the rating stars, the genre badge and the cover picture.
// The table model builds it; the table's delegate paints it, and knows its
// size, from the value (track_item_painter_paint.cpp). A copyable value,
// carried in a QVariant under the meta type "dj::dbase::TrackItemPainter";
// two values are equal when every field is.
#include <QtCore/QMetaType>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;
class QPalette;

namespace dj::dbase {

class TrackItemPainter {
public:
    // What paint() draws. The fixed underlying type makes every int a value
    // of the type, so a mode outside these four is well defined (and draws
    // nothing).
    enum EditMode : int { Stars = 0, Match = 1, Badge = 2, Picture = 3 };

    // Stars to draw, their maximum, the match level (0 for anything but the
    // match indicator), a picture whose size gives the cell's size, the
    // badge colour and the badge text.
    TrackItemPainter(int stars = 0, int maxStars = 5, int type = 0, QString picturePath = QString(),
                     QColor color = QColor(Qt::black), QString text = QString());
    // A cover picture.
    explicit TrackItemPainter(QImage picture);

    int type() const { return m_type; }
    bool hasType() const { return m_hasType; }
    int stars() const { return m_stars; }
    int maxStars() const { return m_maxStars; }
    QColor color() const { return m_color; }
    QString text() const { return m_text; }
    QString picturePath() const { return m_picturePath; }
    QImage picture() const { return m_picture; }
    // The star count within 0 to the maximum (0 when the maximum is not
    // positive): a rating read from outside may hold any number.
    int shownStars() const;
    void setStars(int stars) { m_stars = stars; }

    // The picture file's size when there is a picture path; else 20 x 20
    // without a positive maximum; else a square of 16 pixels per star.
    QSize sizeHint() const;
    // The pixels one star takes: the size hint's width / the maximum stars;
    // 0 without a positive maximum.
    int starWidth() const;
    // Draws the value into `rect`, clipped to it: the stars (one star
    // picture per shown star, starWidth() apart), the match picture of
    // levels 0 to 5 two fifths into the cell, the genre badge (a rounded
    // square in the colour, the text 15 pixels right of the cell's left
    // edge in the painter's pen) or the picture at its own size. Modes
    // outside 0 to 3 draw nothing. The painter's state is kept.
    void paint(QPainter* painter, const QRect& rect, const QPalette& palette, EditMode mode) const;

    friend bool operator==(const TrackItemPainter& a, const TrackItemPainter& b);
    friend bool operator!=(const TrackItemPainter& a, const TrackItemPainter& b) { return !(a == b); }

private:
    int m_type = 0;
    bool m_hasType = false;
    int m_stars = 0;
    int m_maxStars = 5;
    QColor m_color = QColor(Qt::black);
    QString m_text;
    QString m_picturePath;
    QImage m_picture;
};

// Registers "dj::dbase::TrackItemPainter" (any number of calls).
void registerTrackItemPainter();

}  // namespace dj::dbase

Q_DECLARE_METATYPE(dj::dbase::TrackItemPainter)
