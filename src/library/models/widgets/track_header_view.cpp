/*
 * Paints each header section of the track tables. When the shared separator rule gives the
 * section's column a separator, it first draws a line in the shared pen down the section's right
 * edge, restoring the previous pen afterwards, and then lets Qt paint the section.
 */
#include "library/models/widgets/track_header_view.h"

#include "library/models/widgets/track_table_separators.h"

#include <QtGui/QPainter>

namespace dj::dbase {

TrackHeaderView::TrackHeaderView(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

void TrackHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (hasTrackSeparator(logicalIndex)) {
        const QPen previous = painter->pen();
        painter->setPen(trackSeparatorPen(m_plain));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->setPen(previous);
    }
    // The base painting runs between save and restore, so any pen, brush or clip it sets does not
    // carry over into the next section.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
}

}  // namespace dj::dbase

#include "moc_track_header_view.cpp"
