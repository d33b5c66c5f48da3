#pragma once
// The data of a track drag: the tracks' files as a URL list in the given
// order, and as text the base name (the file name up to its first dot) of
// the first file. A table that starts the drag adds its own mark, by which
// it knows its drags when they come back.
#include <QtCore/QByteArray>
#include <QtCore/QStringList>

class QMimeData;
class QMouseEvent;
class QObject;
class QPoint;

namespace dj::view {

// The format of the mark that names the table a drag came from.
inline constexpr char kTrackTableDragMark[] = "application/x-orvane-track-table";

// A new MIME data object (the caller owns it) for the files at `paths`;
// `sourceMark`, when not empty, is stored under kTrackTableDragMark.
QMimeData* trackDragMimeData(const QStringList& paths, const QByteArray& sourceMark = QByteArray());

// The mark stored in `data`; empty when there is none.
QByteArray trackDragSourceMark(const QMimeData* data);

// A move with the left button alone held, further than the start-drag
// distance from where that button was pressed.
bool startsTrackDrag(const QMouseEvent* move, QPoint pressedAt);

// Runs a drag of `data` (taken over) from `source`, offered as Copy only: a
// file manager offered Move would take the files away.
void execTrackCopyDrag(QObject* source, QMimeData* data);

}  // namespace dj::view
