// The slider view's input: presses, drags, releases, double clicks, the
// wheel, touches and learn mode, checked at the engine's command entry (or
// at the learn hub), and what the view shows meanwhile.
#include "slider_input_fixture.h"

#include "audio/engine/types/effect_limit_info.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <memory>

namespace orvane::test::views {
namespace {

using dj::view::slider_view;

const QString kPitchFader =
    QStringLiteral("sliders/2d_track_pitch_slider;sliders/2d_track_pitch_slider_thumb;400;down;pitch;1;0;0;vertical;;0 "
                   "temporary;reset;");

void expectCommand(const Command& command, dj::UIActionEnum action, int channel, int kind, double number, bool pressed)
{
    EXPECT_EQ(command.action, action);
    EXPECT_EQ(command.channel, channel);
    EXPECT_EQ(command.value.kind, kind);
    EXPECT_EQ(command.value.value, number);
    EXPECT_EQ(command.value.pressed, pressed);
}

// A press without movement sends the position with the pressed flag, and
// the release sends it again without; the view stays where the engine put it.
TEST_F(SliderInputTest, PressWithoutMovingSendsThePositionAtPressAndRelease)
{
    slider_view* fader = make(sampleVerticalFader(QStringLiteral("up")));
    engine.report(dj::AUDIO_level, 1, audioProp(16383));
    ASSERT_EQ(fader->value(), 16383);
    ASSERT_TRUE(engine.commands().empty());

    press(fader, Qt::LeftButton, {10, 50});
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    expectCommand(sent[0], dj::ACTION_level, 1, dj::VALUE_set, 16383, true);

    release(fader, Qt::LeftButton, {10, 50});
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    expectCommand(sent[0], dj::ACTION_level, 1, dj::VALUE_set, 16383, false);
    EXPECT_EQ(fader->value(), 16383);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the cursor is back
}

// The right button drags the pitch fader with its "0 temporary" binding:
// each position replaces the number, the temporary flag stays, and the
// pressed flag is cleared only in the value sent at the release. Down is up
// the scale on this fader (10 px of 108 = 3033.9).
TEST_F(SliderInputTest, RightDragOnThePitchFaderSendsTemporaryPositions)
{
    slider_view* pitch = make(kPitchFader);
    press(pitch, Qt::RightButton, {12, 6});
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    dragTo(pitch, {12, 16});
    dragTo(pitch, {12, 26});
    dragTo(pitch, {12, 36});
    EXPECT_EQ(pitch->value(), 9099);  // the thumb follows the drag at once
    EXPECT_EQ(pitch->shownValue(), 0);
    release(pitch, Qt::RightButton, {12, 36});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The default binding keeps the number of the release.
    EXPECT_EQ(pitch->defaultBinding().value.value, 9099.0);
    EXPECT_FALSE(pitch->rightClickBinding().value.pressed);

    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 5u);
    const double expected[] = {0, 3033, 6066, 9099, 9099};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        expectCommand(sent[i], dj::ACTION_pitch, 1, dj::VALUE_set, expected[i], i + 1 < sent.size());
        EXPECT_TRUE(sent[i].value.temporary);
    }
}

// The drag is measured from the pointer's travel, in both directions of
// both orientations; an inverted fader counts the other way.
TEST_F(SliderInputTest, FaderDragFollowsTheTravelAlongTheTrack)
{
    struct Row {
        const char* descriptor;
        QPoint from;
        QPoint to;
        int start;
        int expected;
    };
    const Row rows[] = {
        {"test/vfader;test/vfader_thumb;400;up;level;1;0;0;vertical;;;;", {10, 50}, {10, 25}, 16383, 24574},
        {"test/vfader;test/vfader_thumb;400;up;level;1;0;0;vertical;;;;", {10, 50}, {10, 90}, 16383, 3276},
        {"test/vfader;test/vfader_thumb;400;down;level;1;0;0;vertical;;;;", {10, 50}, {10, 25}, 16383, 8191},
        {"test/hfader;test/hfader_thumb;400;up;level;1;0;0;horizontal;;;;", {50, 10}, {75, 10}, 16383, 24574},
        {"test/hfader;test/hfader_thumb;400;left;level;1;0;0;horizontal;;;;", {50, 10}, {75, 10}, 16383, 8191},
        // Beyond the end the value stays at the end.
        {"test/vfader;test/vfader_thumb;400;up;level;1;0;0;vertical;;;;", {10, 50}, {10, -200}, 16383, 32766},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        slider_view* fader = make(QString::fromUtf8(row.descriptor));
        engine.report(dj::AUDIO_level, 1, audioProp(row.start));
        press(fader, Qt::LeftButton, row.from);
        dragTo(fader, row.to);
        release(fader, Qt::LeftButton, row.to);
        const std::vector<Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[1].value.value, row.expected);
        EXPECT_EQ(sent[2].value.value, row.expected);
        EXPECT_EQ(fader->value(), row.expected);
        delete fader;
    }
}

// A double click sends the double-click binding ("reset") at the click and
// at its release; a range slider ignores double clicks.
TEST_F(SliderInputTest, DoubleClickSendsResetAndRangeSlidersIgnoreIt)
{
    slider_view* fader = make(sampleVerticalFader(QStringLiteral("up")));
    doubleClick(fader, {10, 95});
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 4u);
    expectCommand(sent[0], dj::ACTION_level, 1, dj::VALUE_set, 0, true);
    expectCommand(sent[1], dj::ACTION_level, 1, dj::VALUE_set, 0, false);
    EXPECT_EQ(sent[2].value.kind, dj::VALUE_reset);
    EXPECT_TRUE(sent[2].value.pressed);
    EXPECT_EQ(sent[3].value.kind, dj::VALUE_reset);
    EXPECT_FALSE(sent[3].value.pressed);
    EXPECT_EQ(sent[3].action, dj::ACTION_level);
    EXPECT_EQ(sent[3].channel, 1);
    // The next press is an ordinary one again.
    press(fader, Qt::LeftButton, {10, 95});
    release(fader, Qt::LeftButton, {10, 95});
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_set);

    slider_view* range = make(sampleRangeSlider(1), {10, 200});
    QSignalSpy rangeSent(range, &slider_view::do_action);
    QCursor::setPos(range->mapToGlobal(QPoint(5, 10)));
    QTest::mouseDClick(range, Qt::LeftButton, {}, {5, 10});
    release(range, Qt::LeftButton, {5, 10});
    EXPECT_EQ(rangeSent.count(), 0);
    EXPECT_TRUE(engine.commands().empty());
}

// 100 px wide at sensibility 400: 500 px of vertical travel cover the
// scale; the value stops at the top.
TEST_F(SliderInputTest, KnobTurnsWithVerticalTravelAndStopsAtTheTop)
{
    slider_view* knob = make(sampleKnob(QStringLiteral("bass"), QStringLiteral("1")), {10, 720});
    knob->setFixedSize(100, 100);
    ASSERT_FLOAT_EQ(knob->sensibilityFactor(), 5.0f);
    press(knob, Qt::LeftButton, {50, 50});
    dragTo(knob, {80, -200});  // 250 px up; sideways travel does not count
    EXPECT_EQ(knob->value(), 16383);
    dragTo(knob, {80, -350});
    EXPECT_EQ(knob->value(), 26212);
    dragTo(knob, {80, -600});
    EXPECT_EQ(knob->value(), 32766);
    dragTo(knob, {80, -700});
    EXPECT_EQ(knob->value(), 32766);
    dragTo(knob, {80, -650});  // back down at once from the top
    EXPECT_EQ(knob->value(), 29489);
    release(knob, Qt::LeftButton, {80, -650});
    EXPECT_EQ(knob->shownValue(), 0);  // the frame waits for the engine
    const std::vector<Command> sent = engine.commands();
    EXPECT_EQ(numbers(sent), (std::vector<double>{0, 16383, 26212, 32766, 32766, 29489, 29489}));
    for (const Command& c : sent)
        EXPECT_EQ(c.action, dj::ACTION_bass);
    EXPECT_NEAR(knob->shownValue(), 29489, 1);  // the engine's answer
}

// A range slider sends where a thumb is dragged to, with the descriptor's
// number signed for the limit (-k low, +k high, 1 for a number 0); its
// thumbs move when the engine reports the limit (the running engine does,
// for each limit command).
TEST_F(SliderInputTest, RangeSliderSendsSignedLimitsAndMovesOnTheReport)
{
    slider_view* numbered = nullptr;
    for (const int number : {0, 3}) {
        SCOPED_TRACE(number);
        const int k = number == 0 ? 1 : number;
        slider_view* range = make(sampleRangeSlider(number), {10, 300 + 30 * number});
        // The low thumb (0..9): the drag counts from its right edge.
        press(range, Qt::LeftButton, {5, 10});
        dragTo(range, {49, 10});   // 40 of 80 px
        dragTo(range, {200, 10});  // beyond the end
        release(range, Qt::LeftButton, {200, 10});
        // The high thumb (90..99): from its left edge.
        press(range, Qt::LeftButton, {95, 10});
        dragTo(range, {70, 10});
        release(range, Qt::LeftButton, {70, 10});
        // Beside the thumbs nothing happens.
        press(range, Qt::LeftButton, {50, 10});
        release(range, Qt::LeftButton, {50, 10});

        const std::vector<Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(numbers(sent), (std::vector<double>{0, 16383, 32766, 32766, 24574}));
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].action, dj::ACTION_set_limits_param1);
            EXPECT_EQ(sent[i].value.extra.toInt(), i < 3 ? -k : k) << i;
            EXPECT_TRUE(sent[i].value.pressed);  // a range slider sends nothing at the release
        }
        // The engine's answers: the low limit went to the end, and the high
        // limit cannot go below it. A slider numbered 0 sends for slot 1 but
        // follows only the reports of its own number, so it stays.
        engine.settle();
        EXPECT_EQ(range->lowValue(), number == 0 ? 0 : 32766);
        EXPECT_EQ(range->highValue(), 32766);
        numbered = range;
    }

    // The engine's answer for another slot or bank moves nothing.
    dj::AUDIOEffectLimitInfo limit{0, true, 16383, 4};
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(limit));
    limit = {1, true, 16383, 3};
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(limit));
    EXPECT_EQ(numbered->lowValue(), 32766);
    limit = {0, true, 16383, 3};
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(limit));
    limit = {0, false, 24575, 3};
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(limit));
    EXPECT_EQ(numbered->lowValue(), 16383);
    EXPECT_EQ(numbered->highValue(), 24575);
    EXPECT_EQ(numbered->thumbRect(), QRect(40, 0, 10, 20));
    EXPECT_EQ(numbered->highThumbRect(), QRect(70, 0, 10, 20));
    EXPECT_TRUE(engine.commands().empty());

    // While a thumb is held, the report moves the held thumb.
    press(numbered, Qt::LeftButton, {45, 10});
    engine.commands();
    limit = {0, false, 8192, 3};
    engine.report(dj::AUDIO_effect_limits, 1, QVariant::fromValue(limit));
    EXPECT_EQ(numbered->lowValue(), 8192);
    EXPECT_EQ(numbered->highValue(), 24575);
    release(numbered, Qt::LeftButton, {45, 10});
    EXPECT_TRUE(engine.commands().empty());
}

// The wheel sends the step from the slider value, by the direction, and
// does not move the view.
TEST_F(SliderInputTest, WheelSendsTheStepWithoutMovingTheView)
{
    struct Row {
        const char* direction;
        int notches;
        double expected;
    };
    const Row rows[] = {{"down", 1, 16263}, {"up", 1, 16503}, {"down", -2, 16623}, {"up", 200, 40383}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.direction);
        slider_view* fader = make(sampleVerticalFader(QString::fromUtf8(row.direction)));
        engine.report(dj::AUDIO_level, 1, audioProp(16383));
        QWheelEvent wheel(QPointF(10, 50), fader->mapToGlobal(QPointF(10, 50)), QPoint(), QPoint(0, 120 * row.notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(fader, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
        EXPECT_EQ(fader->value(), 16383);
        EXPECT_EQ(fader->shownValue(), 16383);
        const std::vector<Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        expectCommand(sent[0], dj::ACTION_level, 1, dj::VALUE_set, row.expected, false);
        // The engine's answer moves it, within the scale.
        EXPECT_NEAR(fader->shownValue(), std::min(row.expected, 32766.0), 1);
        delete fader;
    }
}

// A view whose action is nothing does not move and sends only at the
// release (which the window drops).
TEST_F(SliderInputTest, ViewOfNothingIgnoresDragsButSendsOnRelease)
{
    slider_view* fader = make(sampleVerticalFader(QStringLiteral("up"), QStringLiteral("nothing")));
    QSignalSpy sent(fader, &slider_view::do_action);
    press(fader, Qt::LeftButton, {10, 50});
    dragTo(fader, {10, 20});
    EXPECT_EQ(sent.count(), 0);
    EXPECT_EQ(fader->value(), 0);
    release(fader, Qt::LeftButton, {10, 20});
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent[0][0].value<dj::UIActionEnum>(), dj::ACTION_nothing);
    EXPECT_FALSE(sent[0][2].value<dj::control_value>().pressed);
    EXPECT_TRUE(engine.commands().empty());
}

// Learn mode: the operated control goes to the learn hub (its step as
// increment or decrement; a rise is a decrement), nothing to the engine,
// and the release sends nothing at all.
TEST_F(SliderInputTest, LearnModeReportsTheControlInsteadOfActing)
{
    slider_view* fader = make(sampleVerticalFader(QStringLiteral("up"), QStringLiteral("gain"), QStringLiteral("2")));
    engine.report(dj::AUDIO_gain, 2, audioProp(16383));
    dj::global_settings.learn_mode = true;
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);
    QSignalSpy sent(fader, &slider_view::do_action);
    press(fader, Qt::LeftButton, {10, 50});
    dragTo(fader, {10, 40});  // up by 3276
    dragTo(fader, {10, 60});  // down by 6554
    release(fader, Qt::LeftButton, {10, 60});
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(engine.commands().empty());
    ASSERT_EQ(learned.count(), 3);
    const auto learnedValue = [&](int i) { return learned[i][2].value<dj::control_value>(); };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(learned[i][0].value<dj::UIActionEnum>(), dj::ACTION_gain);
        EXPECT_EQ(learned[i][1].toInt(), 2);
    }
    EXPECT_EQ(learnedValue(1).kind, dj::VALUE_decrement);
    EXPECT_EQ(learnedValue(1).value, 3276.0);
    EXPECT_EQ(learnedValue(2).kind, dj::VALUE_increment);
    EXPECT_EQ(learnedValue(2).value, 6554.0);

    // A numbered control is learned with its number.
    slider_view* range = make(sampleRangeSlider(2), {10, 300});
    press(range, Qt::LeftButton, {95, 10});
    release(range, Qt::LeftButton, {95, 10});
    ASSERT_EQ(learned.count(), 4);
    EXPECT_EQ(learnedValue(3).value, 2.0);
    EXPECT_TRUE(engine.commands().empty());
}

// A relative fader sends steps: a rise of the position as a decrement, a
// fall as an increment; past the top it starts again from the bottom.
TEST_F(SliderInputTest, RelativeFaderSendsStepsAndWrapsAtTheEnds)
{
    slider_view* fader = make(QStringLiteral("test/vfader;test/vfader_thumb;400;up;level;1;0;1;vertical;;;;"));
    ASSERT_TRUE(fader->relative());
    // The value follows the pointer: (100 - y - 5) / 90 of the scale.
    press(fader, Qt::LeftButton, {10, 50});  // 45/90
    dragTo(fader, {10, 41});                 // 54/90: up by 3276
    dragTo(fader, {10, 59});                 // 36/90: down by 6553
    dragTo(fader, {10, -10});                // beyond the top: 0, a step of 0
    release(fader, Qt::LeftButton, {10, -10});
    EXPECT_EQ(fader->value(), 0);
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 5u);
    const int kinds[] = {dj::VALUE_increment, dj::VALUE_decrement, dj::VALUE_increment, dj::VALUE_increment,
                         dj::VALUE_increment};
    const double steps[] = {0, 3276, 6553, 0, 0};
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].value.kind, kinds[i]);
        EXPECT_EQ(sent[i].value.value, steps[i]);
    }
}

// A touch acts as a left press and drag at its first point; its end sends
// nothing more.
TEST_F(SliderInputTest, TouchPressesAndDragsAndItsEndSendsNothing)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    slider_view* fader = make(sampleVerticalFader(QStringLiteral("up")));
    fader->show();
    engine.report(dj::AUDIO_level, 1, audioProp(16383));
    std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QTest::QTouchEventWidgetSequence touch = QTest::touchEvent(fader, device.get(), false);
    touch.press(0, {10, 50}, fader).commit(false);
    touch.move(0, {10, 40}, fader).commit(false);
    touch.move(0, {10, 30}, fader).commit(false);
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(numbers(sent), (std::vector<double>{16383, 19659, 22935}));
    for (const Command& c : sent)
        expectCommand(c, dj::ACTION_level, 1, dj::VALUE_set, c.value.value, true);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // a touch keeps the cursor

    touch.release(0, {10, 30}, fader).commit(false);
    EXPECT_TRUE(engine.commands().empty());

    // The next touch starts a new press, from where the engine put the view.
    const int answered = fader->value();
    EXPECT_NEAR(answered, 22935, 1);
    touch.press(0, {10, 30}, fader).commit(false);
    touch.release(0, {10, 30}, fader).commit(false);
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value.value, answered);
}

}  // namespace
}  // namespace orvane::test::views
