#pragma once
// The column separators that the track table's cells and header sections
// share: their pen, and which column is the last visible one and so has
// none.
#include <QtCore/QList>
#include <QtGui/QPen>

namespace dj::dbase {

// "#515E67" in the plain style, else "#698198"; one pixel wide.
QPen trackSeparatorPen(bool plain);

// Whether column `column` draws a separator on its right edge, given the
// visible columns in header order and the header position of each column
// number: every column but the last visible one does. The last visible
// column is found by its position; a last visible column without a
// position makes no column the last. An empty visible list draws none.
bool hasTrackSeparator(int column, const QList<int>& visibleColumns, const QList<int>& columnPositions);

// The same against the library's visible-column list and column order.
bool hasTrackSeparator(int column);

}  // namespace dj::dbase
