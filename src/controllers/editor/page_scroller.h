#pragma once
// A scrolled frame around one page (a tab page of the mapping editor): the
// page fills the frame when there is room and keeps its minimum size when
// there is not, so that its lines never squeeze into each other on a low
// screen; scroll bars reach the rest. Unlike a QScrollArea it keeps the look
// that style sheets give to the buttons of a QScrollArea's contents away from
// the page's own buttons. Its size hint is the page's, so that layouts with
// room to spare place the page as if it stood on its own.
#include <QtWidgets/QAbstractScrollArea>

namespace dj {

class PageScroller : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Takes `page` as its contents (a child of the viewport from then on).
    explicit PageScroller(QWidget* page, QWidget* parent = nullptr);

    QWidget* page() const { return m_page; }
    // Scrolls the least that shows `child` (a widget inside the page) whole,
    // or its top left part when it is larger than the viewport.
    void ensureWidgetVisible(const QWidget* child);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The page's size for the viewport's, the scroll ranges and the page's place.
    void placePage();

    QWidget* m_page = nullptr;
};

}  // namespace dj
