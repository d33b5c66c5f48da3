#pragma once
// A plain container that moves the top-level window holding it: a left-button
// drag on the zone (or on a child that leaves the press to it) moves that
// window by the cursor's travel. Where the window system offers a system move
// (Wayland, X11), the drag is handed to it; elsewhere the zone moves the
// window itself and keeps its top edge at y >= 22. A window that exactly
// covers the primary screen at (0, 0) is not moved.
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

namespace dj::view {

class resizable_drag_zone : public QWidget {
    Q_OBJECT
public:
    explicit resizable_drag_zone(QWidget* parent);
    ~resizable_drag_zone() override;

    // The smallest y a drag gives the window's top edge.
    static constexpr int kMinimumTop = 22;

    // The window position a drag step gives: `position` plus the cursor's
    // travel from `lastGlobal` to `global`, with y raised to kMinimumTop.
    static QPoint dragged_position(QPoint position, QPoint lastGlobal, QPoint global);
    // True when a window at `position` with the size of `geometry` exactly
    // covers `screen`, which begins at (0, 0): such a window is not dragged.
    static bool covers_screen(const QRect& screen, const QRect& geometry, QPoint position);

    bool is_dragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* find_window() const;
    bool start_system_move();

    bool m_dragging = false;
    QPoint m_lastGlobal;
    // The window found at the last press; guarded, since the zone may move to
    // another window and the old one be deleted before the next press.
    QPointer<QWidget> m_window;
};

} // namespace dj::view
