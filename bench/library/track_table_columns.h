#pragma once
// Stores the track table's column layout in the library as the table view
// does: every column at its own header position (the column order) and the
// "SHOWCOL%1" option of each column shown or hidden, from which the library
// makes its visible-column list. Shared by the benchmarks, the tests and the
// library gallery.
#include "library/db/playlist_database.h"

#include <QtCore/QList>

#include <algorithm>

namespace orvane::bench {

// `positions` holds the header position of each column number; true when
// the library's visible-column list now holds the shown columns in header
// order.
inline bool storeTrackTableColumns(const QList<int>& positions, const QList<int>& shown)
{
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    library->setColumnOrder(positions);
    for (int column = 0; column < dj::dbase::ColumnCount; ++column)
        library->SetSettingsKeyValues(QStringLiteral("SHOWCOL%1").arg(column),
                                      QStringLiteral("%1 %2").arg(shown.contains(column) ? 1 : 0).arg(column),
                                      QStringLiteral("BROWSER"));
    QList<int> expected = shown;
    std::sort(expected.begin(), expected.end(), [&positions](int a, int b) {
        return positions.value(a) < positions.value(b);
    });
    return library->GetVisibleColumnList() == expected;
}

// Every column at the position of its own number.
inline QList<int> trackTableColumnsInOrder()
{
    QList<int> positions;
    for (int column = 0; column < dj::dbase::ColumnCount; ++column)
        positions.append(column);
    return positions;
}

}  // namespace orvane::bench
