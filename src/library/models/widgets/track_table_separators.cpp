/*
 * Supplies the separator pen and decides which column has no separator, by comparing header
 * positions against the last visible column. The one-argument form feeds it the library's lists.
 */
#include "library/models/widgets/track_table_separators.h"

#include "library/db/playlist_database.h"

#include <QtGui/QColor>

namespace dj::dbase {

QPen trackSeparatorPen(bool plain)
{
    // Made once: every cell of every frame asks.
    static const QPen plainPen(QColor(0x51, 0x5E, 0x67), 1);
    static const QPen pen(QColor(0x69, 0x81, 0x98), 1);
    return plain ? plainPen : pen;
}

bool hasTrackSeparator(int column, const QList<int>& visibleColumns, const QList<int>& columnPositions)
{
    if (visibleColumns.isEmpty())
        return false;
    const int last = visibleColumns.constLast();
    // Any index outside the positions list makes every column draw a separator rather than risk a
    // bad lookup.
    if (last < 0 || last >= columnPositions.size() || column < 0 || column >= columnPositions.size())
        return true;
    // The last column is matched by header position, so any column sharing that position is also
    // treated as last.
    return columnPositions.at(column) != columnPositions.at(last);
}

bool hasTrackSeparator(int column)
{
    const HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    // The library instance is asked on every call; each painted cell and header section comes
    // here.
    return hasTrackSeparator(column, library->GetVisibleColumnList(), library->columnOrder());
}

}  // namespace dj::dbase
