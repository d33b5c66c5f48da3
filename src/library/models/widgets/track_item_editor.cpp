/*
 * A rating editor widget that holds a copy of a cell's TrackItemPainter. It changes the copy's
 * star count as the pointer moves and paints it over a gradient background. Any press emits
 * editingFinished, after which the delegate reads the painter back.
 */
#include "library/models/widgets/track_item_editor.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <cmath>

namespace dj::dbase {

TrackItemEditor::TrackItemEditor(QWidget* parent, const QModelIndex& index) : QWidget(parent), m_index(index)
{
    // Without mouse tracking, moves with no button held would not arrive, and the stars would not
    // follow the pointer.
    setMouseTracking(true);
    QRadialGradient gradient(QPointF(0, 0), 0.8);
    gradient.setColorAt(0.5, QColor(64, 64, 63, 255));
    gradient.setColorAt(1.0, QColor(47, 86, 94, 255));
    QPalette shades = palette();
    shades.setBrush(QPalette::All, QPalette::Window, QBrush(gradient));
    setPalette(shades);
    setAutoFillBackground(true);
}

void TrackItemEditor::setTrackItemPainter(const TrackItemPainter& painter)
{
    m_painter = painter;
    update();
}

QSize TrackItemEditor::sizeHint() const { return m_painter.sizeHint(); }

int TrackItemEditor::starAtPosition(int x) const
{
    const int width = m_painter.starWidth();
    if (width <= 0 || x < 0)
        return -1;
    if (x == 0)
        return 0;
    // With a star width of 20: x = 1…19 gives 1 and x = 20 gives 2. With a maximum of 5, x = 100
    // gives 6, which is out of range, so −1.
    const int star = x / width + 1;
    return star > m_painter.maxStars() ? -1 : star;
}

void TrackItemEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    m_painter.paint(&painter, rect(), palette(), TrackItemPainter::Stars);
}

void TrackItemEditor::mouseMoveEvent(QMouseEvent* event)
{
    const int star = starAtPosition(int(std::floor(event->position().x())));
    // Positions outside the stars leave the count unchanged, and an unchanged count causes no
    // repaint.
    if (star != -1 && star != m_painter.stars()) {
        m_painter.setStars(star);
        update();
    }
}

void TrackItemEditor::mousePressEvent(QMouseEvent*) { emit editingFinished(); }

// Releases are taken here and do nothing; the edit already finished on the press.
void TrackItemEditor::mouseReleaseEvent(QMouseEvent*) {}

}  // namespace dj::dbase

#include "moc_track_item_editor.cpp"
