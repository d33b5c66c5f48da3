#pragma once
// The next popup menu or modal window of a gallery scene drawn over the
// widget it opened from, at its place, for the gallery tools.
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>

namespace orvane::gallery {

// `open` runs the action that shows the window; once it shows, `back` with
// the window over it is the picture, and `close` answers the window.
inline QPixmap grabModalOver(QWidget* back, const std::function<void()>& open,
                             const std::function<void(QWidget*)>& close)
{
    QPixmap picture;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        watch.stop();
        QApplication::processEvents();
        const QPixmap under = back->grab();
        const QPixmap front = shown->grab();
        const QPoint at = back->mapFromGlobal(shown->mapToGlobal(QPoint(0, 0)));
        const QRect area = QRect(QPoint(0, 0), under.size()).united(QRect(at, front.size()));
        picture = QPixmap(area.size());
        picture.fill(Qt::black);
        QPainter painter(&picture);
        painter.drawPixmap(-area.topLeft(), under);
        painter.drawPixmap(at - area.topLeft(), front);
        close(shown);
    });
    watch.start(20);
    open();
    watch.stop();
    return picture;
}

}  // namespace orvane::gallery
