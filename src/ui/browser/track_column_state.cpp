/*
 * Converts a column's stored text to a TrackColumnState and back. It also resets a set of
 * positions that is not a permutation, and applies a header-menu toggle to the visibility flags.
 * When the table loads, parsing and checking run in that order; the text form is written back
 * after each change.
 */
#include "ui/browser/track_column_state.h"

#include <QtCore/QStringList>
#include <QtGui/QAction>

#include <algorithm>
#include <vector>

namespace dj::view {

TrackColumnState parseTrackColumnState(const QString& value, int column, bool shownByDefault)
{
    const QStringList fields = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starting from the defaults lets a shorter value keep the rest: "1" gives a shown column at
    // its own position with width 100.
    TrackColumnState state{shownByDefault, column, kDefaultTrackColumnWidth};
    if (fields.isEmpty())
        return state;
    state.visible = fields.at(0).toInt() != 0;
    if (fields.size() >= 2)
        state.position = fields.at(1).toInt();  // 0 when not a number; a second 0 falls back to column order
    // A width is read only when there are exactly three fields, so "1 4 250 x" keeps the default
    // width.
    if (fields.size() == 3) {
        const int width = fields.at(2).toInt();
        if (width > 0)
            state.width = width;
    }
    return state;
}

QString trackColumnStateText(const TrackColumnState& state)
{
    return QStringLiteral("%1 %2 %3").arg(state.visible ? 1 : 0).arg(state.position).arg(state.width);
}

QList<TrackColumnState> checkedTrackColumnStates(QList<TrackColumnState> states)
{
    const qsizetype count = states.size();
    // One flag per position. Any position outside 0..count-1, or any position seen twice, resets
    // them all: with count 3, positions 0,2,2 become 0,1,2.
    std::vector<bool> taken(size_t(count), false);
    bool valid = true;
    for (const TrackColumnState& state : states) {
        if (state.position < 0 || state.position >= count || taken[size_t(state.position)]) {
            valid = false;
            break;
        }
        taken[size_t(state.position)] = true;
    }
    if (!valid) {
        for (qsizetype column = 0; column < count; ++column)
            states[column].position = int(column);
    }
    return states;
}

int toggleColumnFlag(QList<int>& flags, QAction* action)
{
    if (!action)
        return -1;
    const int column = action->data().toInt();
    if (column < 0 || column >= flags.size())
        return -1;
    const auto shown = std::count_if(flags.cbegin(), flags.cend(), [](int flag) { return flag != 0; });
    // The only shown column cannot be hidden, so its action, which has just been unchecked, is
    // checked again.
    if (shown <= 1 && flags.at(column) != 0) {
        action->setChecked(true);
        return -1;
    }
    flags[column] = flags.at(column) != 0 ? 0 : 1;
    return column;
}

}  // namespace dj::view
