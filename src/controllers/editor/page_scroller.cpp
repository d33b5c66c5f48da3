#include "controllers/editor/page_scroller.h"

#include <QtCore/QEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace dj {

namespace {

// The least change of `value` (the first shown position of a view `view`
// long) that shows the span from `start`, `length` long; its start wins when
// the span is longer than the view.
int scrolledToShow(int value, int start, int length, int view)
{
    if (start + length > value + view)
        value = start + length - view;
    return std::min(value, start);
}

}  // namespace

PageScroller::PageScroller(QWidget* page, QWidget* parent) : QAbstractScrollArea(parent), m_page(page)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::NoRole);
    m_page->setParent(viewport());
    m_page->installEventFilter(this);
    m_page->show();
    placePage();
}

QSize PageScroller::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return m_page->sizeHint() + QSize(frame, frame);
}

void PageScroller::ensureWidgetVisible(const QWidget* child)
{
    if (!child || !m_page->isAncestorOf(child))
        return;
    placePage();
    const QPoint origin = child->mapTo(m_page, QPoint(0, 0));
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    across->setValue(scrolledToShow(across->value(), origin.x(), child->width(), viewport()->width()));
    down->setValue(scrolledToShow(down->value(), origin.y(), child->height(), viewport()->height()));
}

// The page's minimum size changes when lines are shown, hidden or added.
bool PageScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_page && event->type() == QEvent::LayoutRequest)
        placePage();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void PageScroller::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placePage();
}

void PageScroller::scrollContentsBy(int, int)
{
    m_page->move(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

// Moving the focus with the keyboard brings the newly focused widget into view.
bool PageScroller::focusNextPrevChild(bool next)
{
    if (!QAbstractScrollArea::focusNextPrevChild(next))
        return false;
    ensureWidgetVisible(focusWidget());
    return true;
}

void PageScroller::placePage()
{
    const QSize view = viewport()->size();
    const QSize least = m_page->minimumSizeHint().expandedTo(m_page->minimumSize());
    QSize size = view.expandedTo(least);
    if (m_page->hasHeightForWidth())
        size.setHeight(std::max(view.height(), m_page->heightForWidth(size.width())));
    m_page->resize(size);
    horizontalScrollBar()->setRange(0, size.width() - view.width());
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, size.height() - view.height());
    verticalScrollBar()->setPageStep(view.height());
    scrollContentsBy(0, 0);
}

}  // namespace dj

#include "moc_page_scroller.cpp"
