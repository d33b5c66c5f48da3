// The loop graphics of the visuals built from the skin model: the track's
// length in circles, the loop's share of the loop circles and of the segment
// ring, what clears them, the drag of a loop by mouse and by touch onto a
// sample slot's drop zone, and the scaling. The views come from the test's
// skin file (model_skin.h: six ring-shaped length circles and six loop
// circles, each in a colour of its own) and reach the window only through
// connectModelView; the engine's reports come through the window's relay.
#include "model_views_fixture.h"

#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "ui/elements/dropzone_view.h"
#include "ui/elements/visual_view.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

namespace mt = orvane::test::views::model_texture;
using dj::view::dropzone_view;
using dj::view::visual_view;
using orvane::test::views::ModelViewsFixture;

// A share of a circle, in degrees clockwise from twelve o'clock.
struct Sector {
    double from = 0.0;
    double to = 0.0;
    bool holds(double clock) const { return clock >= from && clock < to; }
};
constexpr Sector kNone{};
constexpr Sector kWhole{0.0, 360.0};
using Sectors = std::array<Sector, mt::kCircles>;

// The angles looked at on each ring, well away from the shares' edges.
constexpr double kAngles[] = {20.0, 80.0, 160.0, 200.0, 250.0, 340.0};

// The pixel in the middle of circle k's ring at `clock` degrees clockwise
// from twelve o'clock, in a view `scale` times the circles' size.
QPoint ringPoint(int k, double clock, double scale = 1.0)
{
    const double a = clock * M_PI / 180.0;
    const double r = mt::ringRadius(k) * scale;
    const double centre = mt::kCircle.width() * scale / 2.0;
    return {int(std::floor(centre + r * std::sin(a))), int(std::floor(centre - r * std::cos(a)))};
}

// The drop a platform makes at the end of a drag: each drag `source` starts
// is taken once, its text kept and its data dropped by `drop`; a drag that
// runs an event loop of its own is ended from a timer.
class DropHandler {
public:
    DropHandler(QObject* source, std::function<void(const QMimeData*)> drop) : m_source(source), m_drop(std::move(drop))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (take())
                QDrag::cancel();
        });
        m_timer.start(1);
    }

    // Takes the drags started since the last call; true when there was one.
    bool take()
    {
        bool found = false;
        for (QDrag* drag : m_source->findChildren<QDrag*>(Qt::FindDirectChildrenOnly)) {
            if (std::any_of(m_seen.begin(), m_seen.end(), [drag](const QPointer<QDrag>& seen) { return seen == drag; }))
                continue;
            m_seen.push_back(drag);
            texts.push_back(drag->mimeData()->text());
            m_drop(drag->mimeData());
            found = true;
        }
        return found;
    }

    std::vector<QString> texts;

private:
    QObject* m_source;
    std::function<void(const QMimeData*)> m_drop;
    std::vector<QPointer<QDrag>> m_seen;
    QTimer m_timer;
};

class VisualLoop : public ModelViewsFixture {
protected:
    // The sample visuals (with `lengthCircles` length circles) and `extra`
    // on the test's skin file, connected to the window.
    void buildVisuals(int lengthCircles = mt::kCircles, const QByteArray& extra = {})
    {
        QByteArray visuals = orvane::test::views::sampleModelVisuals();
        visuals.replace(R"(nb-length="6")", QByteArray(R"(nb-length=")") + QByteArray::number(lengthCircles) + '"');
        views = build(orvane::test::views::sampleModelSkin(visuals + extra));
        for (QWidget* view : views)
            dj::view::connectModelView(view, &window);
        for (int n = 0; auto* visual = find<visual_view>(views, n); ++n) {
            if (visual->type() == visual_view::kLengthInCircles)
                circles = visual;
            if (visual->type() == visual_view::kLengthInSegments)
                segments = visual;
        }
        ASSERT_NE(circles, nullptr);
        ASSERT_NE(segments, nullptr);
        ASSERT_EQ(circles->lengthCircles().size(), lengthCircles);
        ASSERT_EQ(circles->loopCircles().size(), mt::kCircles);
    }

    void length(double seconds)
    {
        dj::AUDIOLength track;
        track.length = seconds;
        engine.report(dj::AUDIO_length, 1, QVariant::fromValue(track));
    }
    // A new track: loaded, then its length.
    void load(double seconds)
    {
        engine.report(dj::AUDIO_track_loaded, 1, QVariant(QStringLiteral("/music/track.mp3")));
        length(seconds);
    }
    void loop(double start, double seconds)
    {
        engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{start, seconds, 8.0}));
    }

    static QImage shown(QWidget* view) { return view->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
    static QRgb ground(QWidget* view) { return view->palette().color(QPalette::Window).rgba(); }

    // Each ring of the circles visual at each of kAngles: the loop circle
    // where the loop covers it, else the length circle, else nothing.
    void expectRings(const Sectors& lengthShare, const Sectors& loopShare, double scale = 1.0)
    {
        const QImage picture = shown(circles);
        for (int k = 0; k < mt::kCircles; ++k) {
            for (double clock : kAngles) {
                const QRgb expected = loopShare[std::size_t(k)].holds(clock)     ? mt::loopColour(k).rgba()
                                      : lengthShare[std::size_t(k)].holds(clock) ? mt::lengthColour(k).rgba()
                                                                                 : ground(circles);
                EXPECT_EQ(QColor(picture.pixel(ringPoint(k, clock, scale))), QColor(expected))
                    << "circle " << k << " at " << clock << " degrees";
            }
        }
    }

    std::vector<QWidget*> views;
    visual_view* circles = nullptr;
    visual_view* segments = nullptr;
};

// ------------------------------------------------------------ length in circles

TEST_F(VisualLoop, LengthCirclesShowOneCirclePerMinuteAndTheShareOfTheNext)
{
    struct Row {
        const char* name;
        double seconds;
        int circles;
        Sectors share;
    };
    const Row rows[] = {
        {"150 s: two whole, half of the third from twelve to six",
         150.0,
         6,
         {kWhole, kWhole, Sector{0, 180}, kNone, kNone, kNone}},
        {"45 s: three quarters of the first", 45.9, 6, {Sector{0, 270}, kNone, kNone, kNone, kNone, kNone}},
        {"400 s: six whole, nothing partial", 400.0, 6, {kWhole, kWhole, kWhole, kWhole, kWhole, kWhole}},
        {"250 s: four whole and a sixth of the fifth", 250.0, 6, {kWhole, kWhole, kWhole, kWhole, Sector{0, 60}, kNone}},
        {"250 s with four circles: the four whole, no partial picture",
         250.0,
         4,
         {kWhole, kWhole, kWhole, kWhole, kNone, kNone}},
        {"330 s with four circles: five minutes above the count, nothing", 330.0, 4, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        circles = nullptr;
        buildVisuals(row.circles);
        length(row.seconds);
        expectRings(row.share, {});
        qDeleteAll(stage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
}

// ------------------------------------------------------------ loop circles

TEST_F(VisualLoop, LoopCirclesShowTheLoopsShareFromItsStartClockwise)
{
    struct Row {
        const char* name;
        double track;
        double start;
        double seconds;
        Sectors length;
        Sectors loop;
    };
    const Row rows[] = {
        {"30 s lasting 45 s: circle 0 from the half-way mark, a quarter of circle 1",
         150.0,
         30.0,
         45.0,
         {kWhole, kWhole, Sector{0, 180}, kNone, kNone, kNone},
         {Sector{180, 360}, Sector{0, 90}, kNone, kNone, kNone, kNone}},
        {"400 s: 66 s a circle, 33 s lasting 33 s is the second half of circle 0",
         400.0,
         33.0,
         33.0,
         {kWhole, kWhole, kWhole, kWhole, kWhole, kWhole},
         {Sector{180, 360}, kNone, kNone, kNone, kNone, kNone}},
        {"400 s: 75 s lasting 150 s, from 9 s into circle 1, a whole circle, then 150 mod 66 s",
         400.0,
         75.0,
         150.0,
         {kWhole, kWhole, kWhole, kWhole, kWhole, kWhole},
         {kNone, Sector{49.1, 360}, kWhole, Sector{0, 98.2}, kNone, kNone}},
        {"a start below 0 draws no loop",
         150.0,
         -5.0,
         40.0,
         {kWhole, kWhole, Sector{0, 180}, kNone, kNone, kNone},
         {}},
        {"a loop past the last circle draws nothing", 150.0, 365.0, 30.0, {kWhole, kWhole, Sector{0, 180}}, {}},
    };
    buildVisuals();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        load(row.track);
        loop(row.start, row.seconds);
        expectRings(row.length, row.loop);
    }
}

TEST_F(VisualLoop, ALoopShorterThanASecondIsDrawnAndKeptAsOneSecond)
{
    buildVisuals();
    length(360.0);
    loop(300.0, 1.0);
    shown(circles);
    const QImage oneSecond = circles->loopComposite();
    ASSERT_FALSE(oneSecond.isNull());

    loop(300.0, 0.4);
    EXPECT_TRUE(circles->loopComposite().isNull());
    const QImage picture = shown(circles);
    EXPECT_EQ(circles->loopLength(), 1.0);
    EXPECT_EQ(circles->loopComposite(), oneSecond);
    // Six degrees of circle 5 from twelve o'clock.
    EXPECT_EQ(QColor(picture.pixel(ringPoint(5, 3.0))), mt::loopColour(5));
    EXPECT_EQ(QColor(picture.pixel(ringPoint(5, 10.0))), mt::lengthColour(5));
}

TEST_F(VisualLoop, ALoopReportOfAnotherTypeAndTrackChangesClearTheGraphics)
{
    buildVisuals();
    const auto drawn = [this] {
        length(150.0);
        loop(30.0, 45.0);
        shown(circles);
        return !circles->lengthComposite().isNull() && !circles->lengthCopy().isNull() &&
               !circles->loopComposite().isNull() && !circles->loopCopy().isNull();
    };
    const auto cleared = [this](bool lengthToo) {
        EXPECT_TRUE(circles->loopComposite().isNull());
        EXPECT_TRUE(circles->loopCopy().isNull());
        EXPECT_EQ(circles->lengthComposite().isNull(), lengthToo);
        EXPECT_EQ(circles->lengthCopy().isNull(), lengthToo);
        EXPECT_EQ(circles->loopStart(), -1.0);
        EXPECT_EQ(circles->loopLength(), 0.0);
        EXPECT_EQ(circles->loopBeats(), 1.0);
    };

    ASSERT_TRUE(drawn());
    engine.report(dj::AUDIO_loop, 1, QVariant(QStringLiteral("30;45")));
    cleared(false);
    expectRings({kWhole, kWhole, Sector{0, 180}}, {});

    ASSERT_TRUE(drawn());
    engine.report(dj::AUDIO_loop, 2, QVariant(QStringLiteral("30;45")));  // another deck's
    EXPECT_FALSE(circles->loopComposite().isNull());

    engine.report(dj::AUDIO_track_loaded, 1, QVariant(QStringLiteral("/music/next.mp3")));
    cleared(true);
    expectRings({}, {});

    ASSERT_TRUE(drawn());
    engine.report(dj::AUDIO_track_unloaded, 1, QVariant(QStringLiteral("/music/next.mp3")));
    cleared(true);

    // A segments visual forgets its loop on a load only.
    length(150.0);
    loop(30.0, 45.0);
    engine.report(dj::AUDIO_track_unloaded, 1, QVariant(QStringLiteral("/music/next.mp3")));
    EXPECT_EQ(segments->loopLength(), 45.0);
    engine.report(dj::AUDIO_track_loaded, 1, QVariant(QStringLiteral("/music/next.mp3")));
    EXPECT_EQ(segments->loopLength(), 0.0);
    EXPECT_EQ(segments->loopStart(), -1.0);
}

// ------------------------------------------------------------ segments

TEST(VisualSegmentPie, TheLoopsShareInStepsOfThreeDegreesThreeQuarters)
{
    struct Row {
        const char* name;
        double start;
        double seconds;
        double track;
        std::optional<std::pair<int, int>> pie;
    };
    const Row rows[] = {
        {"a loop at 0 s starts at 1470", 0.0, 60.0, 240.0, std::pair{1470, -1440}},
        {"a share below a step is one step", 7.0, 1.0, 240.0, std::pair{1350, -60}},
        {"a loop shorter than a second is one step", 0.0, 0.5, 3600.0, std::pair{1470, -60}},
        {"a share is cut to whole steps", 0.0, 100.0, 3600.0, std::pair{1470, -120}},
        {"a start between steps moves on", 10.0, 100.0, 240.0, std::pair{1200, -2400}},
        {"a loop past the end stops at twelve o'clock", 120.0, 240.0, 240.0, std::pair{-1440, -2880}},
        {"fractions are cut before the division", 7.9, 1.9, 240.9, std::pair{1350, -60}},
        {"a track shorter than a second has none", 0.0, 0.3, 0.5, std::nullopt},
        {"a start of 10^12 s stays within a turn", 1.0e12, 10.0, 1.0, std::pair{1440, -5760}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto pie = visual_view::segmentPie(row.start, row.seconds, row.track);
        if (!row.pie) {
            EXPECT_FALSE(pie.has_value());
        } else {
            ASSERT_TRUE(pie.has_value());
            const auto turn = [](int angle) { return (angle % 5760 + 5760) % 5760; };
            EXPECT_EQ(turn(pie->first), turn(row.pie->first));
            EXPECT_EQ(pie->second, row.pie->second);
        }
    }
}

TEST_F(VisualLoop, SegmentsShowTheLoopsShareOfTheTrackClockwiseFromTwelve)
{
    buildVisuals();
    const auto ring = [this](double clock) {
        const double a = clock * M_PI / 180.0;
        const QPointF centre(mt::kSegments.width() / 2.0, mt::kSegments.height() / 2.0);
        return QPoint(int(std::floor(centre.x() + 71.0 * std::sin(a))), int(std::floor(centre.y() - 71.0 * std::cos(a))));
    };
    const auto lit = [this](QPoint at) { return QColor(shown(segments).pixel(at)) == mt::kSegmentColour; };
    EXPECT_FALSE(lit(ring(90.0)));  // no track yet

    length(240.0);
    loop(0.0, 60.0);
    // From 1470: just left of twelve o'clock (the ring's pixel there lies
    // 0.4 degrees past twelve), clockwise a quarter turn.
    EXPECT_TRUE(lit(QPoint(79, 9)));
    EXPECT_TRUE(lit(ring(45.0)));
    EXPECT_TRUE(lit(ring(75.0)));
    EXPECT_FALSE(lit(ring(135.0)));
    EXPECT_FALSE(lit(ring(270.0)));
    EXPECT_FALSE(lit(ring(-15.0)));

    // A sample of half a second with a loop: nothing, and no division by 0.
    length(0.5);
    loop(0.0, 0.3);
    EXPECT_FALSE(lit(QPoint(79, 9)));
    EXPECT_FALSE(lit(ring(2.0)));
    length(240.0);
    loop(-1.0, 60.0);  // no place on the track
    EXPECT_FALSE(lit(ring(45.0)));
}

// ------------------------------------------------------------ loop drag

class VisualLoopDrag : public VisualLoop {
protected:
    // Circles 0 to 3 whole and most of circle 4 (400 s: 66 s a circle): a
    // loop covering the radii 8 to 36 below twelve o'clock.
    void SetUp() override
    {
        buildVisuals(mt::kCircles, R"(<dropzone chann="1001"><size width="100" height="40"/><pos x="620" y="300"/></dropzone>)");
        slot = find<dropzone_view>(views, 1);
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->channel(), 1001);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 120000));
        length(400.0);
        loop(0.0, 300.0);
        shown(circles);
        ASSERT_FALSE(circles->loopComposite().isNull());
        ASSERT_TRUE(onLoop(kOnLoop));
        ASSERT_TRUE(onLoop(kOnLoop + QPoint(0, QApplication::startDragDistance())));
        ASSERT_FALSE(onLoop(kCentre));
        handler = std::make_unique<DropHandler>(circles, [this](const QMimeData* data) {
            orvane::test::views::dragAndDrop(slot, data, slot->rect().center());
        });
    }

    bool onLoop(QPoint p) const { return circles->loopComposite().pixel(p) != 0; }

    // What reached the engine: the loop-sample commands.
    std::vector<orvane::test::views::Command> loopSamples()
    {
        engine.settle();
        return engine.commands(dj::ACTION_drag2sample);
    }

    void hover(QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, circles->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(circles, &move);
    }

    static constexpr QPoint kOnLoop{50, 22};  // circle 2 at twelve o'clock
    static constexpr QPoint kCentre{50, 50};   // inside the innermost circle
    dropzone_view* slot = nullptr;
    std::unique_ptr<DropHandler> handler;
};

TEST_F(VisualLoopDrag, TheMouseDragsTheLoopOntoASampleSlot)
{
    const int distance = QApplication::startDragDistance();
    hover(kOnLoop);
    EXPECT_EQ(circles->cursor().shape(), Qt::OpenHandCursor);
    hover(kCentre);
    EXPECT_EQ(circles->cursor().shape(), Qt::ArrowCursor);
    hover(kOnLoop + QPoint(0, 5));
    EXPECT_EQ(circles->cursor().shape(), Qt::OpenHandCursor);

    // A press on a clear pixel, and a move far onto the loop: no drag.
    QTest::mousePress(circles, Qt::LeftButton, {}, kCentre);
    QTest::mouseMove(circles, kOnLoop);
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance));
    EXPECT_FALSE(handler->take());
    QTest::mouseRelease(circles, Qt::LeftButton, {}, kOnLoop + QPoint(0, distance));

    // A press on the loop: one pixel short of the drag distance is no drag,
    // the distance starts one.
    QTest::mousePress(circles, Qt::LeftButton, {}, kOnLoop);
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance - 1));
    EXPECT_FALSE(handler->take());
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance));
    EXPECT_TRUE(handler->take());
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance + 2));  // the drag is over
    EXPECT_FALSE(handler->take());
    QTest::mouseRelease(circles, Qt::LeftButton, {}, kOnLoop + QPoint(0, distance + 2));
    EXPECT_EQ(handler->texts, std::vector<QString>{QStringLiteral("1")});

    const auto sent = loopSamples();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().channel, 1);
    EXPECT_EQ(sent.front().value.value, 1001.0);

    // Without a loop the arrow shows and nothing drags.
    loop(0.0, 0.0);
    hover(kOnLoop);
    EXPECT_EQ(circles->cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(circles, Qt::LeftButton, {}, kOnLoop);
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance));
    QTest::mouseRelease(circles, Qt::LeftButton, {}, kOnLoop + QPoint(0, distance));
    EXPECT_FALSE(handler->take());
    EXPECT_TRUE(loopSamples().empty());
}

TEST_F(VisualLoopDrag, TouchDragsTheLoopAndTheMouseWaitsForTheTouchToEnd)
{
    const int distance = QApplication::startDragDistance();
    std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    const auto touch = [&](auto step) {
        QTest::QTouchEventWidgetSequence sequence = QTest::touchEvent(circles, device.get(), false);
        step(sequence);
        sequence.commit(false);
    };

    // From a clear pixel far onto the loop: no drag.
    touch([&](auto& s) { s.press(0, kCentre); });
    touch([&](auto& s) { s.move(0, kOnLoop); });
    touch([&](auto& s) { s.move(0, kOnLoop + QPoint(0, distance)); });
    touch([&](auto& s) { s.release(0, kOnLoop + QPoint(0, distance)); });
    EXPECT_FALSE(handler->take());

    // From the loop by the drag distance: one drag.
    touch([&](auto& s) { s.press(0, kOnLoop); });
    touch([&](auto& s) { s.move(0, kOnLoop + QPoint(0, distance - 1)); });
    EXPECT_FALSE(handler->take());
    touch([&](auto& s) { s.move(0, kOnLoop + QPoint(0, distance)); });
    EXPECT_TRUE(handler->take());
    touch([&](auto& s) { s.release(0, kOnLoop + QPoint(0, distance)); });
    EXPECT_EQ(handler->texts, std::vector<QString>{QStringLiteral("1")});
    ASSERT_EQ(loopSamples().size(), 1u);

    // While a touch lasts, the mouse does nothing.
    touch([&](auto& s) { s.press(0, kCentre); });
    QTest::mousePress(circles, Qt::LeftButton, {}, kOnLoop);
    QTest::mouseMove(circles, kOnLoop + QPoint(0, distance));
    QTest::mouseRelease(circles, Qt::LeftButton, {}, kOnLoop + QPoint(0, distance));
    touch([&](auto& s) { s.release(0, kCentre); });
    EXPECT_FALSE(handler->take());
    EXPECT_TRUE(loopSamples().empty());
}

// ------------------------------------------------------------ zoom

TEST_F(VisualLoop, ZoomRescalesTheLoopGraphicsAndKeepsTheMarkersFactors)
{
    buildVisuals(mt::kCircles, R"(
        <visual source="arranger_selected_position" type="linear" chann="1" orientation="vertical" factor="4">
          <size width="24" height="20"/><pos x="600" y="40"/></visual>
        <visual source="level" type="linear" chann="0" orientation="vertical"><size width="24" height="120"/>
          <pos x="640" y="40"/><up-graph-pos x="300" y="80"/><deck-mask x="390" y="80"/></visual>)");
    length(150.0);
    loop(30.0, 45.0);
    shown(circles);
    ASSERT_EQ(circles->loopComposite().size(), mt::kCircle);

    circles->resize_received(1.5f, 1.5f);
    EXPECT_EQ(circles->geometry(), QRect(int(395 * 1.5f), int(73 * 1.5f), 150, 150));
    EXPECT_EQ(circles->lengthCopy().size(), QSize(150, 150));
    EXPECT_EQ(circles->loopCopy().size(), QSize(150, 150));
    EXPECT_EQ(circles->loopComposite().size(), mt::kCircle);
    expectRings({kWhole, kWhole, Sector{0, 180}}, {Sector{180, 360}, Sector{0, 90}}, 1.5);

    // The step marker keeps its zoom for the steps that follow.
    auto* marker = find<visual_view>(views, 4);
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->source(), visual_view::kArrangerSelectedPosition);
    marker->resize_received(2.0f, 2.0f);
    EXPECT_EQ(marker->geometry(), QRect(595 * 2, 33 * 2, 48, 40));
    dj::control_value step;
    step.value = 3.0;
    engine.report(dj::AUDIO_arrow_pressed, 0, QVariant::fromValue(step));
    EXPECT_EQ(marker->pos(), QPoint(595 * 2, ((20 - 4) * 3 + 33) * 2));

    // A deck mask on channel 0 takes white.
    auto* meter = find<visual_view>(views, 5);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(meter->channel(), 0);
    EXPECT_EQ(meter->deckMaskImage().pixelColor(1, 60), QColor(Qt::white));
    EXPECT_EQ(meter->deckMaskImage().pixelColor(20, 60).alpha(), 0);
}

}  // namespace
