/*
 * Draws the checked outline for one loop-length frame and relays its button's checked state up to
 * the row.
 */
#include "ui/skin/containers/loop_item_highlight.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace dj::view {

loop_item_highlight::loop_item_highlight(QWidget* parent) : QWidget(parent) {}

loop_item_highlight::~loop_item_highlight() = default;

QColor loop_item_highlight::outlineColour() { return QColor(142, 10, 141); }

void loop_item_highlight::setChecked(bool state)
{
    m_checked = state;
    // repaint draws at once instead of queueing an update, so the outline has changed before
    // listeners react.
    repaint();
    emit send_value_checked(state);
}

// Only relays the state: m_checked and the outline stay as they are.
void loop_item_highlight::child_checked(bool state) { emit send_value_checked(state); }

void loop_item_highlight::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (!m_checked)
        return;
    QPainter painter(this);
    QPen pen(outlineColour());
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Minus one keeps the one-pixel outline on the last column and row.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace dj::view

#include "moc_loop_item_highlight.cpp"
