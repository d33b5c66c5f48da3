// The crossfader curve canvas on a 200 x 200 widget, offscreen, driven by
// QTest mouse events: removing, inserting and dragging points, the edges and
// the pins, overlapping markers, editing switched off, and what a repaint
// draws and rebuilds.
#include "settings/hover_points.h"
#include "settings/mixer_widget.h"

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a fresh 200 x 200 canvas for each test. It waits until the canvas is exposed, so mouse
// positions land on it, and empties deck B, so every click reaches deck A alone.
class CurveCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = std::make_unique<MixerWidget>();
        canvas->setFixedSize(200, 200);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        canvas->deckBEditor()->setPoints({});  // deck B out of the way of the clicks
        // The start curve is flat at y 150 from x 0 to 100, rises to y 50 at x 150 and stays there
        // up to x 200.
        use({{0, 150}, {100, 150}, {150, 50}, {200, 50}});
    }
    // Deck A's editable curve, its ends pinned as the mixer page pins them.
    void use(const QPolygonF& points)
    {
        a()->setPoints(points);
        a()->setPointLock(0, HoverPoints::LockToLeft);
        // The last index is the point count minus one, which is 3 for the four start points.
        // Editing is switched on only after the pins are set.
        a()->setPointLock(int(points.size()) - 1, HoverPoints::LockToRight);
        a()->setEditable(true);
    }
    HoverPoints* a() const { return canvas->deckAEditor(); }
    QPolygonF points() const { return a()->points(); }
    // The move is built by hand so that it carries LeftButton in its held buttons, which a drag
    // needs. QTest presses and releases at its two ends.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas.get(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &move);
        QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, to);
    }

    // Each test gets its own canvas, which the fixture owns.
    std::unique_ptr<MixerWidget> canvas;
};

TEST_F(CurveCanvas, ClicksRemoveAndInsertPointsAsTheRulesSay)
{
    const QPolygonF start = {{0, 150}, {100, 150}, {150, 50}, {200, 50}};
    struct Case {
        const char* what;
        Qt::MouseButton button;
        QPoint at;
        QPolygonF expected;
        int changes;
    };
    // A right click on a pinned end removes nothing but still emits pointsChanged once. A left
    // click 4 px from the flat segment inserts a point sorted by x, while 5 px inserts nothing, so
    // the limit lies between 4 and 5. Clicks beyond the segment or at a point's exact x add
    // nothing.
    const Case cases[] = {
        {"right click on the pinned first point", Qt::RightButton, {0, 150}, start, 1},
        {"right click on the pinned last point", Qt::RightButton, {200, 50}, start, 1},
        {"right click on a middle point", Qt::RightButton, {100, 150}, {{0, 150}, {150, 50}, {200, 50}}, 1},
        {"left click 4 px above a horizontal segment",
         Qt::LeftButton,
         {50, 146},
         {{0, 150}, {50, 146}, {100, 150}, {150, 50}, {200, 50}},
         1},
        {"left click 5 px above it", Qt::LeftButton, {50, 145}, start, 0},
        {"left click beyond the segment", Qt::LeftButton, {110, 150}, start, 0},
        {"left click at a point's exact x", Qt::LeftButton, {100, 143}, start, 0},
        {"right click on no point", Qt::RightButton, {60, 60}, start, 0},
    };
    for (const Case& c : cases) {
        // Each case starts over from the start curve with a new spy, so changes counts only that
        // case's click.
        use(start);
        QSignalSpy changes(a(), &HoverPoints::pointsChanged);
        QTest::mouseClick(canvas.get(), c.button, {}, c.at);
        EXPECT_EQ(points(), c.expected) << c.what;
        EXPECT_EQ(changes.count(), c.changes) << c.what;
    }
    // Repeated removals leave the two pinned ends alone.
    use(start);
    // The two middle points go; the click on the pinned first point then changes nothing.
    QTest::mouseClick(canvas.get(), Qt::RightButton, {}, QPoint(100, 150));
    QTest::mouseClick(canvas.get(), Qt::RightButton, {}, QPoint(150, 50));
    QTest::mouseClick(canvas.get(), Qt::RightButton, {}, QPoint(0, 150));
    EXPECT_EQ(points(), (QPolygonF{{0, 150}, {200, 50}}));
}

TEST_F(CurveCanvas, DraggingKeepsPinsEdgesAndTheDraggedPoint)
{
    // Its pin holds x at 0, so only the y of (30, 120) is taken.
    drag({0, 150}, {30, 120});  // the first point moves only up and down
    EXPECT_EQ(points()[0], QPointF(0, 120));

    // The target (250, -30) is clamped to the canvas, giving (200, 0). The point stays ahead of
    // the pinned last point at the same x.
    drag({150, 50}, {250, -30});  // past the corner: onto the edges
    EXPECT_EQ(points(), (QPolygonF{{0, 120}, {100, 150}, {200, 0}, {200, 50}}));

    use({{0, 150}, {100, 150}, {150, 50}, {200, 50}});
    // Pressing on (100, 150) picks index 1. The move to x 170 carries the point past (150, 50), so
    // the list is re-sorted.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(100, 150));
    QMouseEvent move(QEvent::MouseMove, QPointF(170, 100), canvas->mapToGlobal(QPointF(170, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas.get(), &move);
    EXPECT_EQ(points(), (QPolygonF{{0, 150}, {150, 50}, {170, 100}, {200, 50}}));  // re-ordered by x
    EXPECT_EQ(a()->currentIndex(), 2);                                             // still the dragged point
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(170, 100));
    // Releasing the button clears the current point.
    EXPECT_EQ(a()->currentIndex(), -1);
}

TEST_F(CurveCanvas, OverlappingMarkersHitTheLowerPosition)
{
    // The markers at x 100 and 104 overlap. A press at 102 lies as close to one as to the other
    // and picks index 1, the point at the lower x.
    use({{0, 100}, {100, 100}, {104, 100}, {200, 100}});
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(102, 100));
    EXPECT_EQ(a()->currentIndex(), 1);
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(102, 100));
}

TEST_F(CurveCanvas, WithEditingOffAPressIsTakenButNothingMoves)
{
    a()->setEditable(false);
    const QPolygonF before = points();
    // Calls the filter directly to read its return value: true means the press was consumed and
    // does not reach the canvas.
    const auto press = [&](Qt::MouseButton button, QPointF at) {
        QMouseEvent event(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), button, button, Qt::NoModifier);
        return a()->eventFilter(canvas.get(), &event);
    };
    EXPECT_TRUE(press(Qt::LeftButton, {100, 150}));  // on a point: consumed
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), canvas->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // With editing off, a move with the button held does not drag the point that was pressed.
    a()->eventFilter(canvas.get(), &move);
    EXPECT_EQ(points(), before);
    EXPECT_FALSE(press(Qt::LeftButton, {50, 146}));  // elsewhere: the canvas gets it
    EXPECT_FALSE(press(Qt::RightButton, {100, 150}));
    EXPECT_EQ(points(), before);
}

TEST_F(CurveCanvas, PaintingDrawsFrameAndCurveAndKeepsTheShade)
{
    // The curve is flat at y 0 up to x 120 and falls to y 200 at x 166. Pixel (143, 100) sits
    // halfway along both axes of that fall, so it lies on the line.
    use({{0, 0}, {120, 0}, {166, 200}, {200, 200}});
    const QImage first = canvas->grab().toImage();
    EXPECT_EQ(QColor(first.pixel(0, 100)), QColor(146, 146, 146));  // the frame
    const QColor line(first.pixel(143, 100));                       // on deck A's falling segment
    EXPECT_GT(line.red(), 180);
    EXPECT_LT(line.green(), 80);
    EXPECT_LT(line.blue(), 80);
    // shadeBuilds counts how often the shade was rebuilt; the first grab has built it at least
    // once.
    const int builds = canvas->shadeBuilds();
    EXPECT_GE(builds, 1);

    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(120, 0));
    // A hundred moves, each followed by a synchronous repaint, so painting runs during the drag
    // and not only after it.
    for (int k = 0; k < 100; ++k) {
        const QPointF to(120, k);
        QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &move);
        canvas->repaint();
    }
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(120, 99));
    // The last move went to y 99, and the release leaves the point there.
    EXPECT_EQ(points()[1], QPointF(120, 99));
    EXPECT_EQ(canvas->shadeBuilds(), builds);  // no rebuild while dragging
}

TEST(CurveDistance, MeasuresFromTheLineThroughTwoPoints)
{
    // (50, 146) lies 4 from the horizontal line y 150, and (3, 4) lies 3 from the vertical line x
    // 0. x_less_than compares only x and y_less_than only y, as the crossed pairs show.
    EXPECT_FLOAT_EQ(distance({50, 146}, {0, 150}, {100, 150}), 4.0f);
    EXPECT_FLOAT_EQ(distance({3, 4}, {0, 0}, {0, 10}), 3.0f);
    EXPECT_TRUE(x_less_than({1, 9}, {2, 0}));
    EXPECT_TRUE(y_less_than({9, 1}, {0, 2}));
}

}  // namespace
