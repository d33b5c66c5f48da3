#pragma once
// The value a track table cell carries for the cells that are drawn rather
// than written: the rating stars, the genre badge and the cover picture.
// The table model builds it; the table's delegate paints it. A copyable
// value, carried in a QVariant under the meta type
// "dj::dbase::TrackItemPainter"; two values are equal when every field is.
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace dj::dbase {

class TrackItemPainter {
public:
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
