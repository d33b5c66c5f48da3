// The window drag zone on the offscreen platform, which offers no system
// move: the zone moves the window itself.
#include "ui/skin/dragzone/resizable_drag_zone.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using dj::view::resizable_drag_zone;

struct PositionCase {
    QPoint position;
    QPoint lastGlobal;
    QPoint global;
    QPoint expected;
};

TEST(DragZoneRules, TheTopEdgeStopsAt22AndXIsFree)
{
    const PositionCase cases[] = {
        {{100, 100}, {10, 10}, {30, 5}, {120, 95}},    // plain travel
        {{100, 30}, {10, 10}, {10, 2}, {100, 22}},     // y 22 stays
        {{100, 30}, {10, 10}, {10, 1}, {100, 22}},     // y 21 becomes 22
        {{100, 30}, {10, 10}, {10, -20}, {100, 22}},   // y 0
        {{100, 30}, {10, 10}, {10, -500}, {100, 22}},  // negative y
        {{5, 30}, {10, 10}, {-200, 10}, {-205, 30}},   // off the screen at the left
        {{5, 30}, {10, 10}, {5000, 4000}, {4995, 4020}},  // no upper bound
    };
    for (const PositionCase& c : cases) {
        EXPECT_EQ(resizable_drag_zone::dragged_position(c.position, c.lastGlobal, c.global), c.expected)
            << c.position.x() << "," << c.position.y() << " to " << c.global.x() << "," << c.global.y();
    }
}

TEST(DragZoneRules, OnlyAWindowCoveringTheScreenAtTheOriginIsFullScreen)
{
    const QRect screen(0, 0, 1440, 900);
    EXPECT_TRUE(resizable_drag_zone::covers_screen(screen, QRect(0, 0, 1440, 900), {0, 0}));
    EXPECT_FALSE(resizable_drag_zone::covers_screen(screen, QRect(10, 0, 1440, 900), {10, 0}));
    EXPECT_FALSE(resizable_drag_zone::covers_screen(screen, QRect(0, 0, 1439, 900), {0, 0}));
    EXPECT_FALSE(resizable_drag_zone::covers_screen(QRect(1440, 0, 1440, 900), QRect(0, 0, 1440, 900), {0, 0}));
}

// A hidden top-level window (its position changes at once) holding a zone
// inside a plain child widget, so that the window is found through parents.
class DragZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 400, 300);
        inner = new QWidget(&window);
        zone = new resizable_drag_zone(inner);
    }

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint global)
    {
        QMouseEvent event(type, QPointF(5, 5), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(zone, &event);
    }
    void press(Qt::MouseButton button, QPoint global, Qt::MouseButtons held = {})
    {
        send(QEvent::MouseButtonPress, button, held | button, global);
    }
    void release(Qt::MouseButton button, QPoint global, Qt::MouseButtons held = {})
    {
        send(QEvent::MouseButtonRelease, button, held, global);
    }
    void moveTo(QPoint global, Qt::MouseButtons held = Qt::LeftButton)
    {
        send(QEvent::MouseMove, Qt::NoButton, held, global);
    }

    QWidget window;
    QWidget* inner = nullptr;
    resizable_drag_zone* zone = nullptr;
};

TEST_F(DragZone, ALeftDragMovesTheWindowByTheCursorTravel)
{
    press(Qt::LeftButton, {150, 150});
    EXPECT_TRUE(zone->is_dragging());
    moveTo({170, 140});
    EXPECT_EQ(window.pos(), QPoint(120, 90));
    moveTo({160, 160});
    EXPECT_EQ(window.pos(), QPoint(110, 110));
    release(Qt::LeftButton, {160, 160});
    EXPECT_FALSE(zone->is_dragging());
    moveTo({300, 300});
    EXPECT_EQ(window.pos(), QPoint(110, 110));
}

TEST_F(DragZone, TheClampHoldsTheWindowWhileTheCursorGoesOn)
{
    press(Qt::LeftButton, {150, 150});
    moveTo({150, 50});  // y would be 0
    EXPECT_EQ(window.pos(), QPoint(100, 22));
    // The last cursor position followed the cursor: coming down moves the
    // window down at once.
    moveTo({150, 60});
    EXPECT_EQ(window.pos(), QPoint(100, 32));
}

TEST_F(DragZone, ARightPressAndReleaseDuringALeftDragDoNotEndIt)
{
    press(Qt::LeftButton, {150, 150});
    press(Qt::RightButton, {150, 150}, Qt::LeftButton);
    release(Qt::RightButton, {150, 150}, Qt::LeftButton);
    EXPECT_TRUE(zone->is_dragging());
    moveTo({180, 150});
    EXPECT_EQ(window.pos(), QPoint(130, 100));
}

TEST_F(DragZone, AMoveWithoutALeftPressMovesNothing)
{
    moveTo({300, 300});
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    press(Qt::RightButton, {150, 150});
    EXPECT_FALSE(zone->is_dragging());
    moveTo({300, 300}, Qt::RightButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100));
}

TEST_F(DragZone, AWindowCoveringThePrimaryScreenIsNotDraggedUntilItIsSmaller)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.topLeft(), QPoint(0, 0));
    window.setGeometry(screen);
    press(Qt::LeftButton, {50, 50});
    moveTo({80, 90});
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    // As large as the screen but elsewhere: it can be dragged.
    window.move(0, 40);
    press(Qt::LeftButton, {50, 50});
    moveTo({60, 70});
    EXPECT_EQ(window.pos(), QPoint(10, 60));
}

TEST_F(DragZone, AZoneWithoutParentMovesNothing)
{
    resizable_drag_zone alone(nullptr);
    QMouseEvent pressEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    QCoreApplication::sendEvent(&alone, &pressEvent);
    QMouseEvent moveEvent(QEvent::MouseMove, QPointF(1, 1), QPointF(60, 60), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&alone, &moveEvent);
    EXPECT_EQ(alone.pos(), QPoint(0, 0));
}

TEST_F(DragZone, AWindowDeletedAfterTheZoneMovedAwayIsNotTouched)
{
    // The settings window moves from one main window to another while a
    // drag runs; the old window goes away before the next press.
    auto* old = new QWidget;
    old->setGeometry(50, 50, 300, 200);
    inner->setParent(old);
    press(Qt::LeftButton, {150, 150});
    inner->setParent(&window);
    delete old;
    moveTo({170, 170});
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    // The next press finds the new window.
    press(Qt::LeftButton, {150, 150});
    moveTo({160, 150});
    EXPECT_EQ(window.pos(), QPoint(110, 100));
}

TEST_F(DragZone, AShownWindowFollowsTheDragOnAPlatformWithoutSystemMove)
{
    window.show();
    QCoreApplication::processEvents();
    const QPoint start = window.pos();  // the frame's corner
    press(Qt::LeftButton, {150, 150});
    moveTo({175, 190});
    QCoreApplication::processEvents();
    EXPECT_EQ(window.pos(), start + QPoint(25, 40));
    EXPECT_TRUE(zone->is_dragging());
}

} // namespace
