// The source tree's keys, mouse presses and drops.
#include "ui/browser/explorer_tree_view.h"

#include "library/models/browser_model.h"

#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>

namespace dj::view {

namespace {

// What the tree answers to a drag's source: Copy whenever the drag offers
// it (a file manager that hears Move may delete the dropped files).
void answerCopy(QDropEvent* original, const QDropEvent& handled)
{
    if (!handled.isAccepted()) {
        original->ignore();
        return;
    }
    original->setDropAction((original->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : handled.dropAction());
    original->accept();
}

}  // namespace

void ExplorerTreeView::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Delete)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const QModelIndex current = currentIndex();
    switch (current.data(dbase::BrowserModel::CategoryRole).toInt()) {
    case dbase::CATEGORY_playlist_file: DeletePlaylist(current, false); break;
    case dbase::CATEGORY_favourite_folder: DeleteFavoriteFolder(current); break;
    default: break;
    }
    event->accept();
}

void ExplorerTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex under = indexAt(at);
    if (under.isValid() && !isExpanded(under)) {
        // The branch-arrow zone: the indentation left of the node's edge,
        // both bounds excluded.
        const int edge = visualRect(under).left() - visualRect(rootIndex()).left();
        if (at.x() > edge - indentation() && at.x() < edge)
            addIndexToBeExpanded(under);
    }
    if (event->button() == Qt::RightButton) {
        m_rightClickIndex = under;
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ExplorerTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    addIndexToBeExpanded(indexAt(event->position().toPoint()));
    QTreeView::mouseDoubleClickEvent(event);
}

// The model takes drops as Move only (tracks onto playlists, favourite
// folders among themselves), whatever the drag offers: the base handling
// sees the event with Move offered and chosen.
void ExplorerTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    QDragEnterEvent moved(event->position().toPoint(), event->possibleActions() | Qt::MoveAction, event->mimeData(),
                          event->buttons(), event->modifiers());
    moved.setDropAction(Qt::MoveAction);
    moved.ignore();
    QTreeView::dragEnterEvent(&moved);
    answerCopy(event, moved);
}

void ExplorerTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    QDragMoveEvent moved(event->position().toPoint(), event->possibleActions() | Qt::MoveAction, event->mimeData(),
                         event->buttons(), event->modifiers());
    moved.setDropAction(Qt::MoveAction);
    moved.ignore();
    QTreeView::dragMoveEvent(&moved);
    answerCopy(event, moved);
}

void ExplorerTreeView::dropEvent(QDropEvent* event)
{
    QDropEvent moved(event->position(), event->possibleActions() | Qt::MoveAction, event->mimeData(), event->buttons(),
                     event->modifiers());
    moved.setDropAction(Qt::MoveAction);
    moved.ignore();
    QTreeView::dropEvent(&moved);
    answerCopy(event, moved);
}

}  // namespace dj::view
