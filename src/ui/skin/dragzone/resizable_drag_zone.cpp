#include "ui/skin/dragzone/resizable_drag_zone.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace dj::view {

resizable_drag_zone::resizable_drag_zone(QWidget* parent)
    : QWidget(parent)
{
}

resizable_drag_zone::~resizable_drag_zone() = default;

QPoint resizable_drag_zone::dragged_position(QPoint position, QPoint lastGlobal, QPoint global)
{
    QPoint moved = position + (global - lastGlobal);
    if (moved.y() < kMinimumTop)
        moved.setY(kMinimumTop);
    return moved;
}

bool resizable_drag_zone::covers_screen(const QRect& screen, const QRect& geometry, QPoint position)
{
    return screen.topLeft() == QPoint(0, 0) && geometry.size() == screen.size() && position == QPoint(0, 0);
}

// Follows the parent links from the zone's parent to the object without a
// parent; a zone without a parent has no window.
QWidget* resizable_drag_zone::find_window() const
{
    QWidget* window = parentWidget();
    while (window && window->parentWidget())
        window = window->parentWidget();
    return window;
}

bool resizable_drag_zone::start_system_move()
{
    QWindow* handle = m_window->windowHandle();
    return handle && handle->startSystemMove();
}

void resizable_drag_zone::mousePressEvent(QMouseEvent* event)
{
    m_window = find_window();
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastGlobal = event->globalPosition().toPoint();
        event->accept();
    }
}

void resizable_drag_zone::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
    }
}

void resizable_drag_zone::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_window)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && covers_screen(screen->geometry(), m_window->geometry(), m_window->pos()))
        return;
    if (!m_dragging)
        return;
    // The window system moves the window itself until the button is released;
    // the release may never reach the zone, so the drag ends here.
    if (start_system_move()) {
        m_dragging = false;
        event->accept();
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    m_window->move(dragged_position(m_window->pos(), m_lastGlobal, global));
    m_lastGlobal = global;
    event->accept();
}

} // namespace dj::view

#include "moc_resizable_drag_zone.cpp"
