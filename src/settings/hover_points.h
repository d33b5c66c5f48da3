#pragma once
// One editable curve drawn over a widget: an event filter on the widget that
// paints the points and the line through them after the widget has painted,
// and, while editable, lets the mouse drag, add (left click near a segment)
// and remove (right click on a point) points. Positions in the list may be
// pinned to an edge; the pins belong to positions, not to points.
#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QVector>
#include <QtGui/QBrush>
#include <QtGui/QPen>
#include <QtGui/QPolygonF>

class QWidget;

class HoverPoints : public QObject {
    Q_OBJECT
public:
    // 0: round markers and a red line (deck A); any other value: square
    // markers and a blue line (deck B).
    enum ChannelShape { CircleShape = 0, RectangleShape = 1 };
    enum SortType { NoSort = 0, XSort = 1, YSort = 2 };
    enum ConnectionType { NoConnection = 0, LineConnection = 1, CurveConnection = 2 };
    enum LockType { LockToLeft = 0x01, LockToRight = 0x02, LockToTop = 0x04, LockToBottom = 0x08 };

    HoverPoints(QWidget* widget, ChannelShape shape);

    bool eventFilter(QObject* object, QEvent* event) override;

    void paintPoints();

    QRectF boundingRect() const;
    void setBoundingRect(const QRectF& rect) { m_bounds = rect; }

    QPolygonF points() const { return m_points; }
    // Replaces the curve, each point held within the bounds; every position
    // unpinned. Emits nothing.
    void setPoints(const QPolygonF& points);

    QSizeF pointSize() const { return m_pointSize; }
    void setPointSize(const QSizeF& size) { m_pointSize = size; }

    int sortType() const { return m_sortType; }
    void setSortType(int sortType) { m_sortType = sortType; }

    int connectionType() const { return m_connectionType; }
    void setConnectionType(int connectionType) { m_connectionType = connectionType; }

    void setConnectionPen(const QPen& pen) { m_connectionPen = pen; }
    void setShapePen(const QPen& pen) { m_pointPen = pen; }
    void setShapeBrush(const QBrush& brush) { m_pointBrush = brush; }

    // The pins of each position (LockType bits).
    void setPointLock(int pos, unsigned int lock);
    QVector<unsigned int> locks() const { return m_locks; }

    bool editable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isEnabled() const { return m_enabled; }
    int currentIndex() const { return m_currentIndex; }

    // Moves one point within the bounds and its position's pins.
    void movePoint(int index, const QPointF& point, bool emitUpdate = true);
    // Re-sorts the points (keeping the dragged one current) and emits pointsChanged.
    void firePointChange();

public slots:
    void setEnabled(bool enabled);
    void setDisabled(bool disabled) { setEnabled(!disabled); }
    void Update();

signals:
    void pointsChanged(const QPolygonF& points);

private:
    QRectF markerRect(const QPointF& point) const;
    int hitPoint(const QPointF& position) const;
    bool pressLeft(const QPointF& position, bool onPoint, int hit);
    bool pressRight(int hit);
    QPointF bounded(const QPointF& point, unsigned int lock) const;

    QWidget* m_widget;
    QRectF m_bounds;
    ChannelShape m_shape;
    int m_sortType = NoSort;
    int m_connectionType = CurveConnection;
    QVector<unsigned int> m_locks;
    QSizeF m_pointSize{11, 11};
    int m_currentIndex = -1;
    bool m_editable = true;
    bool m_enabled = true;
    QPen m_pointPen;
    QBrush m_pointBrush;
    QPen m_connectionPen;
    QPolygonF m_points;
};

bool x_less_than(const QPointF& a, const QPointF& b);
bool y_less_than(const QPointF& a, const QPointF& b);
// The distance of p from the straight line through a and b, as the insertion
// of a point measures it.
float distance(QPointF p, QPointF a, QPointF b);
