/*
 * Implements HoverPoints, an event filter that overlays an editable point curve on its widget.
 * eventFilter re-sends each paint event so the widget paints itself first, then paintPoints draws
 * the connection and the markers. A left press starts a drag or inserts a point, mouse moves go
 * through movePoint, which clamps with bounded, and a right press removes an unpinned point.
 * firePointChange re-sorts the points when a sort type is set and emits pointsChanged, which the
 * constructor wires to the widget's update.
 */
#include "settings/hover_points.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInsertDistance = 5;  // pixels from a segment that still insert a point

bool nearlyEqual(const QPointF& a, const QPointF& b)
{
    // Finds the dragged point again after sorting by its coordinates, since sorting moves it to a
    // new index.
    return std::abs(a.x() - b.x()) < 1e-12 && std::abs(a.y() - b.y()) < 1e-12;
}

}  // namespace

bool x_less_than(const QPointF& a, const QPointF& b) { return a.x() < b.x(); }

bool y_less_than(const QPointF& a, const QPointF& b) { return a.y() < b.y(); }

float distance(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // The cross product, truncated to a whole number, divided by the length of ab gives the
    // perpendicular distance; for p=(5,3), a=(0,0), b=(10,0): cross = (0-3)*10 - (0-5)*0 = -30,
    // and 30/10 = 3.
    const double cross = std::trunc((a.y() - p.y()) * dx - (a.x() - p.x()) * dy);
    return float(std::abs(cross) / std::sqrt(dx * dx + dy * dy));
}

HoverPoints::HoverPoints(QWidget* widget, ChannelShape shape) : QObject(widget), m_widget(widget), m_shape(shape)
{
    widget->installEventFilter(this);
    connect(this, &HoverPoints::pointsChanged, m_widget, qOverload<>(&QWidget::update));
    m_pointPen = QPen(QColor(255, 255, 255, 191), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_pointBrush = QBrush(QColor(191, 191, 191, 127));
    const QColor line = shape == CircleShape ? QColor(255, 0, 0, 220) : QColor(0, 0, 255, 220);
    m_connectionPen = QPen(line, 4, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QRectF HoverPoints::boundingRect() const
{
    // Only a rectangle with positive width and height counts; otherwise the widget's own size is
    // the bound.
    if (m_bounds.width() > 0 && m_bounds.height() > 0)
        return m_bounds;
    // m_widget is null while the widget paints itself inside eventFilter, so the parent, which the
    // constructor set to that same widget, stands in.
    const QWidget* widget = m_widget ? m_widget : qobject_cast<const QWidget*>(parent());
    return widget ? QRectF(0, 0, widget->width(), widget->height()) : QRectF();
}

void HoverPoints::setPointLock(int pos, unsigned int lock)
{
    if (pos >= 0 && pos < m_locks.size())
        m_locks[pos] = lock;
}

QRectF HoverPoints::markerRect(const QPointF& point) const
{
    return QRectF(point.x() - m_pointSize.width() / 2, point.y() - m_pointSize.height() / 2, m_pointSize.width(),
                  m_pointSize.height());
}

// The first point whose marker holds the position, or -1.
int HoverPoints::hitPoint(const QPointF& position) const
{
    for (int i = 0; i < m_points.size(); ++i) {
        // Hit-testing uses the marker's real shape, so a click on the corner of a round marker's
        // box does not hit it.
        QPainterPath area;
        if (m_shape == CircleShape)
            area.addEllipse(markerRect(m_points.at(i)));
        else
            area.addRect(markerRect(m_points.at(i)));
        if (area.contains(position))
            return i;
    }
    return -1;
}

bool HoverPoints::eventFilter(QObject* object, QEvent* event)
{
    if (object != m_widget || !m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QWidget* widget = m_widget;
        // With m_widget cleared, this filter sees object != m_widget for the re-sent event and
        // lets the widget's own paint handler run instead of recursing; the overlay then paints on
        // top and the original event is consumed.
        m_widget = nullptr;
        QCoreApplication::sendEvent(widget, event);
        m_widget = widget;
        paintPoints();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPointF position = press->position();
        const int hit = hitPoint(position);
        if (press->button() == Qt::LeftButton)
            return pressLeft(position, hit >= 0, hit);
        if (press->button() == Qt::RightButton)
            return pressRight(hit);
        return false;
    }
    // A release ends any drag, and the event still reaches the widget.
    case QEvent::MouseButtonRelease: m_currentIndex = -1; return false;
    case QEvent::MouseMove:
        if (m_editable && m_currentIndex >= 0)
            movePoint(m_currentIndex, static_cast<QMouseEvent*>(event)->position(), true);
        return false;
    default: return false;
    }
}

bool HoverPoints::pressLeft(const QPointF& position, bool onPoint, int hit)
{
    if (onPoint) {
        m_currentIndex = hit;
        // Pressing a marker selects it for dragging even when the curve is not editable; moving it
        // still requires m_editable.
        return true;
    }
    if (!m_editable)
        return false;
    int insertAt = 0;
    // insertAt becomes the index of the first point beyond the click on the sort axis; if there is
    // none, or with NoSort, it stays 0.
    if (m_sortType == XSort || m_sortType == YSort) {
        for (int i = 0; i < m_points.size(); ++i) {
            const bool after =
                m_sortType == XSort ? m_points.at(i).x() > position.x() : m_points.at(i).y() > position.y();
            if (after) {
                insertAt = i;
                break;
            }
        }
    }
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const QPointF a = m_points.at(i);
        const QPointF b = m_points.at(i + 1);
        // A point is inserted only when the click lies within 5 px of some segment and strictly
        // between its end x values; for a=(0,0), b=(10,0) and a click at (5,3), the distance is 3
        // < 5 and 0 < 5 < 10.
        if (distance(position, a, b) < kInsertDistance && a.x() < position.x() && position.x() < b.x()) {
            m_points.insert(insertAt, position);
            // The new position gets no pins, and inserting here keeps m_locks the same length as
            // m_points.
            m_locks.insert(insertAt, 0);
            m_currentIndex = insertAt;
            firePointChange();
            return true;
        }
    }
    return false;
}

bool HoverPoints::pressRight(int hit)
{
    if (hit < 0 || !m_editable)
        return false;
    // A pinned position (any lock bit set) keeps its point, yet pointsChanged still fires.
    if (m_locks.value(hit) == 0) {
        m_points.remove(hit);
        m_locks.remove(hit);
    }
    firePointChange();
    return true;
}

void HoverPoints::paintPoints()
{
    if (!m_widget)
        return;
    QPainter painter(m_widget);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_connectionPen.style() != Qt::NoPen && m_connectionType != NoConnection) {
        painter.setPen(m_connectionPen);
        if (m_connectionType == CurveConnection && !m_points.isEmpty()) {
            QPainterPath path;
            path.moveTo(m_points.at(0));
            for (int i = 1; i < m_points.size(); ++i) {
                const QPointF p1 = m_points.at(i - 1);
                const QPointF p2 = m_points.at(i);
                // Both control points sit at the x halfway between the two points, each at its own
                // end's height, so every segment leaves and arrives horizontally; (0,10) to
                // (20,30) gives the controls (10,10) and (10,30).
                const double half = p1.x() + (p2.x() - p1.x()) / 2;
                path.cubicTo(half, p1.y(), half, p2.y(), p2.x(), p2.y());
            }
            painter.drawPath(path);
        } else {
            painter.drawPolyline(m_points);
        }
    }
    painter.setPen(m_pointPen);
    painter.setBrush(m_pointBrush);
    for (const QPointF& point : std::as_const(m_points)) {
        if (m_shape == CircleShape)
            painter.drawEllipse(markerRect(point));
        else
            painter.drawRect(markerRect(point));
    }
}

QPointF HoverPoints::bounded(const QPointF& point, unsigned int lock) const
{
    const QRectF bounds = boundingRect();
    const double left = bounds.left();
    const double right = left + bounds.width();
    const double top = bounds.top();
    const double bottom = top + bounds.height();
    double x = point.x();
    double y = point.y();
    // A lock bit overrides the coordinate on its axis, with left winning over right and top over
    // bottom; with bounds 0..100 and LockToRight, x=30 becomes 100.
    if (x < left || (lock & LockToLeft))
        x = left;
    else if (x > right || (lock & LockToRight))
        x = right;
    if (y < top || (lock & LockToTop))
        y = top;
    else if (y > bottom || (lock & LockToBottom))
        y = bottom;
    return QPointF(x, y);
}

void HoverPoints::setPoints(const QPolygonF& points)
{
    m_points.clear();
    for (const QPointF& point : points)
        m_points.append(bounded(point, 0));
    m_locks = QVector<unsigned int>(m_points.size(), 0);
}

void HoverPoints::movePoint(int index, const QPointF& point, bool emitUpdate)
{
    if (index < 0 || index >= m_points.size())
        return;
    // m_locks.value yields 0, meaning no pins, for an index past the lock list.
    m_points[index] = bounded(point, m_locks.value(index));
    if (emitUpdate)
        firePointChange();
}

void HoverPoints::firePointChange()
{
    if (m_sortType != NoSort) {
        // The dragged point's coordinates are captured before sorting so that its new index can be
        // found afterwards.
        const bool dragging = m_currentIndex >= 0 && m_currentIndex < m_points.size();
        const QPointF current = dragging ? m_points.at(m_currentIndex) : QPointF();
        // Stable: two points of equal x keep their order, and so their pins.
        std::stable_sort(m_points.begin(), m_points.end(), m_sortType == XSort ? x_less_than : y_less_than);
        if (dragging) {
            for (int i = 0; i < m_points.size(); ++i) {
                if (nearlyEqual(m_points.at(i), current)) {
                    m_currentIndex = i;
                    break;
                }
            }
        }
    }
    emit pointsChanged(m_points);
}

void HoverPoints::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (m_widget)
        m_widget->update();
}

void HoverPoints::Update()
{
    if (m_widget)
        m_widget->update();
}

#include "moc_hover_points.cpp"
