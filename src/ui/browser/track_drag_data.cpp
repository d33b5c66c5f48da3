/*
 * Builds and reads the MIME data of a track drag, decides when a mouse move starts one, and runs
 * it. A table builds the data with its own mark and runs it through execTrackCopyDrag. On a drop
 * it compares the stored mark with its own, so it accepts only its own drags.
 */
#include "ui/browser/track_drag_data.h"

#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace dj::view {

QMimeData* trackDragMimeData(const QStringList& paths, const QByteArray& sourceMark)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // With no paths, neither URLs nor text are set; only the mark is, when given.
    if (!paths.isEmpty()) {
        data->setUrls(urls);
        data->setText(QFileInfo(paths.front()).baseName());
    }
    if (!sourceMark.isEmpty())
        data->setData(QString::fromLatin1(kTrackTableDragMark), sourceMark);
    return data;
}

QByteArray trackDragSourceMark(const QMimeData* data)
{
    return data ? data->data(QString::fromLatin1(kTrackTableDragMark)) : QByteArray();
}

bool startsTrackDrag(const QMouseEvent* move, QPoint pressedAt)
{
    return move->buttons() == Qt::LeftButton
        && (move->position().toPoint() - pressedAt).manhattanLength() > QApplication::startDragDistance();
}

void execTrackCopyDrag(QObject* source, QMimeData* data)
{
    // The drag is parented to source, and exec blocks until a drop or a cancel.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

}  // namespace dj::view
