#pragma once
// The track table's stored column state: one option per column, "SHOWCOL%1"
// in group "BROWSER", holding "visible position width" (the library's
// default options write only "visible column").
#include <QtCore/QList>
#include <QtCore/QString>

class QAction;

namespace dj::view {

struct TrackColumnState {
    bool visible = false;
    int position = 0;
    int width = 100;

    bool operator==(const TrackColumnState&) const = default;
};

// The width a column takes when its stored value gives none.
inline constexpr int kDefaultTrackColumnWidth = 100;

// One stored value of column `column`, split at blanks: the first field
// shows the column when it is a non-zero integer; the second is the
// position (0 when it is not a number; without it the column's own
// number); the width is the third field of
// a three-field value when it is a positive integer, else the default. An
// empty or missing value takes `shownByDefault`, the own number and the
// default width.
TrackColumnState parseTrackColumnState(const QString& value, int column, bool shownByDefault);

// The value written back for a column.
QString trackColumnStateText(const TrackColumnState& state);

// The states of all columns, with their positions checked: unless they are
// 0 to n - 1 each exactly once, every column takes its own number as
// position and keeps its visibility and width.
QList<TrackColumnState> checkedTrackColumnStates(QList<TrackColumnState> states);

// A column's entry of a header menu was triggered: the column of the
// action's data changes its flag in `flags` (0 hidden, else shown), except
// the last shown column, whose entry is checked again. The column whose flag
// changed; -1 when none did.
int toggleColumnFlag(QList<int>& flags, QAction* action);

}  // namespace dj::view
