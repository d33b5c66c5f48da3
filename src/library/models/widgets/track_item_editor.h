#pragma once
// The in-cell editor of a track's rating: a row of stars on a dark radial
// background. Moving the pointer (no button held) over it lights the stars
// up to the one under the pointer; a press finishes the edit.
#include "library/models/track_item_painter.h"

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QWidget>

namespace dj::dbase {

class TrackItemEditor : public QWidget {
    Q_OBJECT
public:
    TrackItemEditor(QWidget* parent, const QModelIndex& index);

    QModelIndex index() const { return m_index; }
    // The stars being edited.
    const TrackItemPainter& trackItemPainter() const { return m_painter; }
    void setTrackItemPainter(const TrackItemPainter& painter);

    QSize sizeHint() const override;
    // The star count for a pointer at `x` (editor pixels): 0 at x = 0,
    // 1 + x / star width after it; -1 (no star) left of the editor, past
    // the last star, or when the painter has no positive maximum.
    int starAtPosition(int x) const;

signals:
    void editingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPersistentModelIndex m_index;
    TrackItemPainter m_painter;
};

}  // namespace dj::dbase
