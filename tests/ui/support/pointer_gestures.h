#pragma once
// Mouse gestures on a view as a person makes them: the cursor goes to the
// point first, then the event arrives there (views that read the cursor's
// position see the same point as the event).
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace orvane::test::views {

inline void pressAt(QWidget* view, Qt::MouseButton button, QPoint local)
{
    QCursor::setPos(view->mapToGlobal(local));
    QTest::mousePress(view, button, {}, local);
}

inline void moveTo(QWidget* view, QPoint local)
{
    QCursor::setPos(view->mapToGlobal(local));
    QTest::mouseMove(view, local);
}

inline void releaseAt(QWidget* view, Qt::MouseButton button, QPoint local)
{
    QCursor::setPos(view->mapToGlobal(local));
    QTest::mouseRelease(view, button, {}, local);
}

// What a person's double click delivers: press, release, double click,
// release.
inline void doubleClickAt(QWidget* view, QPoint local)
{
    pressAt(view, Qt::LeftButton, local);
    releaseAt(view, Qt::LeftButton, local);
    QCursor::setPos(view->mapToGlobal(local));
    QTest::mouseDClick(view, Qt::LeftButton, {}, local);
    releaseAt(view, Qt::LeftButton, local);
}

}  // namespace orvane::test::views
