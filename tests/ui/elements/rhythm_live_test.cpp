// The rhythm view live: which engine reports it takes, the repaint throttle,
// the play positions read from the engine, scratching by mouse (checked at
// the engine's command entry), the beat strips it feeds, and the shared
// animation thread (a fake clock for its timing, the real thread for the stop
// while frames flow).
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/frame/engine_test_support.h"
#include "ui/elements/animation_loop_thread.h"
#include "ui/elements/beat_strip.h"
#include "ui/elements/rhythm_view.h"

#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace rhythm_live_tests {
namespace {

using dj::view::anim_loop;
using dj::view::animation_loop_thread;
using dj::view::rhythm_view;
using dj::view::rhythm::cbg;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

// Identical to descriptorOf(1): the deck 1 view used by most tests.
const QString kDeck1 = QStringLiteral("test/rhythm;1;;#FFFFFF;color");
const QString kStripDown = QStringLiteral("misc/2d_song_beat_arrow_blue;1;0;#E6E6E6");
const QString kStripUp = QStringLiteral("misc/2d_song_beat_arrow_blue;2;1;#CC0033");

// Only the channel field changes, so channels 0, 1, 2, line inputs (100000, 200000) and -1 all
// reuse one descriptor shape.
QString descriptorOf(int channel) { return QStringLiteral("test/rhythm;%1;;#FFFFFF;color").arg(channel); }

// Beats every half second from `from`, `count` of them.
dj::AUDIOBPMResults halfSecondBeats(double from, int count, int beatsPerBar = -1, int firstDownbeat = -1)
{
    dj::AUDIOBPMResults grid;
    grid.bpm = 120.0;
    for (int i = 0; i < count; ++i)
        grid.beats.append(dj::BeatInfo{from + 0.5 * i, 120.0f, 1.0f});
    // The -1 defaults leave the grid without bar information, so strips mark no first bar.
    grid.timeSignature = beatsPerBar;
    grid.firstDownbeat = firstDownbeat;
    return grid;
}

dj::AUDIOLength entries(int count)
{
    dj::AUDIOLength length;
    length.count = count;
    // Each entry covers 0.01 s, so 500 entries are 5.0 s and 50 entries wrap a line input every
    // 0.5 s.
    length.length = count * 0.01;
    length.averages = dj::makeSharedArray<float>(std::size_t(count));
    length.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    return length;
}

// Abbreviated template, so any registered payload type (cue, grid, loop, length) can go into a
// report.
QVariant payload(const auto& value) { return QVariant::fromValue(value); }

// Paint events that reach one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Counts paints actually delivered, which updateCount cannot show, since Qt can merge several
    // update calls into one paint.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the paint continue to the widget, so counting does not change what
        // it draws.
        return false;
    }
};

// The views take the engine's position reports (smooth animation off) unless
// a test switches it on; the hub is left as the program starts.
class rhythm_live : public ::testing::Test {
protected:
    // global_settings is shared by every test, so each test starts from known values and TearDown
    // puts them back.
    void SetUp() override
    {
        // With smooth animation off no animation thread runs, and views move only on the engine's
        // position reports.
        dj::global_settings.smooth_animation = false;
        // Ties the bench engine to the window the views are built in, so reports reach the views
        // and commands are recorded.
        engine.connect(&window);
    }
    void TearDown() override
    {
        dj::global_settings.smooth_animation = true;
        dj::global_settings.learn_mode = false;
        dj::global_settings.target_fps = 60.0f;
    }
    rhythm_view* make(const QString& descriptor, QSize size = QSize(200, 40))
    {
        auto* view = new rhythm_view(&window, descriptor);
        view->resize(size);
        // A resize on a hidden widget is only delivered when it is shown, so the event is sent by
        // hand for the view to size itself now.
        QResizeEvent event(size, QSize());
        QApplication::sendEvent(view, &event);
        return view;
    }
    void report(dj::AUDIOEnum code, int channel, const QVariant& value = QVariant())
    {
        engine.report(code, channel, value);
        // Lets any queued handling finish before the test reads the view.
        QApplication::processEvents();
    }
    // Both decks' positions as the engine reads them, then its position report.
    void positions(double deck1, double deck2)
    {
        // The engine reads these fields when it reports; -1 means no track on that deck.
        engine.deck(1)->position = deck1;
        engine.deck(2)->position = deck2;
        engine.position(dj::AUDIO_song_position, 0, QVariant());
    }
    std::vector<Command> scratches()
    {
        std::vector<Command> found;
        // Relies on commands() handing over what was recorded since the last call, so each call
        // sees only new commands.
        for (const Command& c : engine.commands()) {
            if (c.action == dj::ACTION_scratch)
                found.push_back(c);
        }
        return found;
    }

    BenchEngine engine;
    TestWindow window;
};

// ---------------------------------------------------------------- engine reports

TEST_F(rhythm_live, DeckViewTakesItsOwnDeckAndTheOtherDecksGridRatioAndLoading)
{
    // Deck 1's view keeps deck 2 in index 1, but only its grid, ratio and load state, not its
    // cues, length or play state.
    rhythm_view* view = make(kDeck1);
    const dj::AudioCue cue{QString(), 1, 12.0, 0, QStringLiteral("A")};

    report(dj::AUDIO_track_loaded, 2);  // taken: deck 2 starts stopped and empty
    EXPECT_TRUE(view->stopped(1));
    report(dj::AUDIO_cue_set, 2, payload(cue));
    report(dj::AUDIO_length, 2, payload(entries(500)));
    report(dj::AUDIO_play, 2);
    EXPECT_TRUE(view->cues(1).isEmpty());
    EXPECT_EQ(view->peakCount(1), 0);
    EXPECT_EQ(view->lengthSeconds(1), 0.0);
    EXPECT_TRUE(view->stopped(1)) << "deck 2's play is not this view's";

    report(dj::AUDIO_bpm_results, 2, payload(halfSecondBeats(0.0, 8)));
    report(dj::AUDIO_stretch_ratio, 2, 1.25f);
    EXPECT_EQ(view->beats(1).beats.size(), 8);
    EXPECT_EQ(view->ratio(1), 1.25);
    // The unload clears the other deck's beats, just as a load does.
    report(dj::AUDIO_track_unloaded, 2);
    EXPECT_TRUE(view->beats(1).beats.isEmpty());

    // Its own deck: everything.
    report(dj::AUDIO_cue_set, 1, payload(cue));
    report(dj::AUDIO_length, 1, payload(entries(500)));
    report(dj::AUDIO_play, 1);
    EXPECT_EQ(view->cues(0).size(), 1);
    EXPECT_EQ(view->peakCount(0), 500);
    EXPECT_EQ(view->lengthSeconds(0), 5.0);
    EXPECT_FALSE(view->stopped(0));
    // Channels of no deck, and the line inputs, are not a deck view's.
    for (int channel : {0, 3, 100000, 200000}) {
        // None of these channels is a deck this view follows, so none of the stops lands on deck
        // index 0.
        report(dj::AUDIO_stop, channel);
        EXPECT_FALSE(view->stopped(0)) << channel;
    }
}

TEST_F(rhythm_live, LineInputViewTakesOnlyItsChannelAsDeckIndexZero)
{
    // Line input 100000 maps to deck index 0; channel 0's view follows both decks.
    rhythm_view* input = make(descriptorOf(100000));
    rhythm_view* all = make(descriptorOf(0));
    const dj::AudioCue cue{QString(), 3, 1.0, 0, QStringLiteral("C")};
    // Deck 1, deck 2 and the other line input: none of them is channel 100000.
    for (int channel : {1, 2, 200000})
        report(dj::AUDIO_cue_set, channel, payload(cue));
    EXPECT_TRUE(input->cues(0).isEmpty());
    EXPECT_TRUE(input->cues(1).isEmpty());
    report(dj::AUDIO_cue_set, 100000, payload(cue));
    ASSERT_EQ(input->cues(0).size(), 1);
    EXPECT_TRUE(input->cues(1).isEmpty());
    // A view of channel 0 takes both decks but no line input.
    EXPECT_EQ(all->cues(0).size(), 1);
    EXPECT_EQ(all->cues(1).size(), 1);
}

TEST_F(rhythm_live, ReportsChangeTheDeckStateAndRepaintAsTheyShould)
{
    rhythm_view* view = make(kDeck1);
    double now = 100.0;
    // The throttle reads this clock in seconds, so the test moves time by hand.
    view->setThrottleClock([&now] { return now; });
    // Each step far enough from the last that a repaint is not held back.
    auto step = [&](dj::AUDIOEnum code, const QVariant& value = QVariant()) {
        // One second per step is far past the repaint interval, so every change that should
        // repaint gives exactly one update.
        now += 1.0;
        const int before = view->updateCount();
        report(code, 1, value);
        return view->updateCount() - before;
    };

    EXPECT_EQ(step(dj::AUDIO_stretch_ratio, 1.5f), 1);
    EXPECT_EQ(view->ratio(0), 1.5);
    // A repeated ratio, a zero and a negative are each ignored: no repaint, and the ratio stays
    // 1.5.
    for (float ratio : {1.5f, 0.0f, -2.0f}) {
        EXPECT_EQ(step(dj::AUDIO_stretch_ratio, ratio), 0) << ratio;
        EXPECT_EQ(view->ratio(0), 1.5) << ratio;
    }

    dj::AUDIOBPMResults empty;
    empty.bpm = 133.0;
    // The grid's bpm is still kept, as the next line shows.
    EXPECT_EQ(step(dj::AUDIO_bpm_results, payload(empty)), 0) << "a grid without beats draws nothing";
    EXPECT_EQ(view->beats(0).bpm, 133.0);
    EXPECT_EQ(step(dj::AUDIO_bpm_results, payload(halfSecondBeats(0.0, 4))), 1);

    // A cue of a known number is replaced where it stands.
    EXPECT_EQ(step(dj::AUDIO_cue_set, payload(dj::AudioCue{QString(), 1, 1.0, 0, QStringLiteral("one")})), 1);
    step(dj::AUDIO_cue_set, payload(dj::AudioCue{QString(), 2, 2.0, 0, QStringLiteral("two")}));
    // Cue 1 is reported again with a new time and name and keeps its first slot, ahead of cue 2.
    step(dj::AUDIO_cue_set, payload(dj::AudioCue{QString(), 1, 5.0, 0, QStringLiteral("moved")}));
    ASSERT_EQ(view->cues(0).size(), 2);
    EXPECT_EQ(view->cues(0)[0].name, QStringLiteral("moved"));
    EXPECT_EQ(view->cues(0)[0].seconds, 5.0);
    EXPECT_EQ(view->cues(0)[1].number, 2);
    EXPECT_EQ(step(dj::AUDIO_cue_removed, 9), 1) << "an unknown number still repaints";
    EXPECT_EQ(view->cues(0).size(), 2);
    step(dj::AUDIO_cue_removed, 1);
    ASSERT_EQ(view->cues(0).size(), 1);
    EXPECT_EQ(view->cues(0)[0].number, 2);

    EXPECT_EQ(step(dj::AUDIO_loop, payload(dj::AUDIOLoop{2.0, 1.0, 2.0})), 1);
    EXPECT_EQ(view->loop(0), (dj::AUDIOLoop{2.0, 1.0, 2.0}));
    step(dj::AUDIO_loop, QStringLiteral("no loop"));
    // Any payload that is not a loop resets to the no-loop value {-1.0, 0.0, 1.0}.
    EXPECT_EQ(view->loop(0), (dj::AUDIOLoop{-1.0, 0.0, 1.0})) << "a payload of another kind is no loop";
    step(dj::AUDIO_loop, payload(dj::AUDIOLoop{2.0, 1.0, 2.0}));

    // Sync changes state without a repaint.
    EXPECT_EQ(step(dj::AUDIO_sync, true), 0);
    EXPECT_TRUE(view->sync());
    // Deck 1 becomes active and is drawn last, so the order turns to {1, 0}.
    EXPECT_EQ(step(dj::AUDIO_active_deck, QVariant()), 1);
    EXPECT_EQ(view->drawingOrder(), (QVector<int>{1, 0}));
    EXPECT_EQ(view->activeDeck(), 1);
    // The length is stored (3.0 s, read at the end) without a repaint; the play that follows
    // repaints.
    EXPECT_EQ(step(dj::AUDIO_length, payload(entries(300))), 0);
    EXPECT_EQ(step(dj::AUDIO_play), 1);
    EXPECT_FALSE(view->stopped(0));
    positions(2.005, -1.0);
    // 2.005 / 1.5 = 1.3367 s, at 100 columns per second 133.67, truncated to 133.
    EXPECT_EQ(view->lastColumn(0), 133);  // 2.005 s at ratio 1.5
    // Stop repaints, zeroes the position and marks the deck stopped.
    EXPECT_EQ(step(dj::AUDIO_stop), 1);
    EXPECT_EQ(view->position(0), 0.0);
    EXPECT_TRUE(view->stopped(0));

    // The deck reset of a loaded track.
    step(dj::AUDIO_play);
    // The load repaints and resets the column, cues, peaks, beats, sync, loop and play state,
    // checked one by one below.
    EXPECT_EQ(step(dj::AUDIO_track_loaded), 1);
    EXPECT_EQ(view->lastColumn(0), 0);
    EXPECT_TRUE(view->cues(0).isEmpty());
    EXPECT_EQ(view->peakCount(0), 0);
    EXPECT_TRUE(view->beats(0).beats.isEmpty());
    EXPECT_EQ(view->beats(0).bpm, 120.0) << "only the beats go";
    EXPECT_FALSE(view->sync());
    EXPECT_EQ(view->loop(0), (dj::AUDIOLoop{-1.0, 0.0, 1.0}));
    EXPECT_TRUE(view->stopped(0));
    EXPECT_EQ(view->ratio(0), 1.5) << "the ratio stays";
    EXPECT_EQ(view->lengthSeconds(0), 3.0) << "the length waits for the next record";
}

TEST_F(rhythm_live, ThrottleGivesOneUpdatePer34MsAndAPendingTimerBetween)
{
    rhythm_view* view = make(kDeck1);
    int ms = 0;
    // The throttle clock is in seconds, so ms / 1000.0 turns the 10 ms steps into its units.
    view->setThrottleClock([&ms] { return ms / 1000.0; });
    std::vector<int> updatedAt;
    // Starting from 0, each step is 10 ms, so a report that is 34 ms or more past the last update
    // lands 40 ms later: 40, 80, 120, 160, 200.
    for (ms = 10; ms <= 200; ms += 10) {
        const int before = view->updateCount();
        report(dj::AUDIO_peak_detected, 1);
        if (view->updateCount() != before)
            updatedAt.push_back(ms);
        // A held report, and also a passed one, leaves the timer pending for the next paint.
        EXPECT_TRUE(view->repaintPending()) << ms;
    }
    EXPECT_EQ(updatedAt, (std::vector<int>{40, 80, 120, 160, 200}));
    // The timer's run applies the same rule.
    ms = 220;
    // 220 is 20 ms past the update at 200, under 34, so nothing is drawn and the timer stays
    // pending.
    view->repaint_if_needed();
    EXPECT_EQ(view->updateCount(), 5);
    EXPECT_TRUE(view->repaintPending());
    ms = 240;
    // 240 is 40 ms past 200, so the timer's run updates.
    view->repaint_if_needed();
    EXPECT_EQ(view->updateCount(), 6);
    // Left alone, the pending timer ends in one update.
    ms = 300;
    // With the clock at 300 the pending timer, once it fires, passes the rule and clears itself
    // after its one update.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->updateCount() == 7; }, 1000));
    EXPECT_FALSE(view->repaintPending());
}

// ---------------------------------------------------------------- positions

TEST_F(rhythm_live, PositionsRepaintOnlyWhenTheViewsOwnColumnMoves)
{
    rhythm_view* deck1 = make(kDeck1);
    rhythm_view* input = make(descriptorOf(100000));
    // Move the input below the deck view so that both are exposed and both can receive real
    // paints.
    input->move(0, 50);  // both in sight
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    // Fifty entries make the input wrap every 0.5 s at 100 columns per second.
    input->setDeckLength(0, entries(50));
    // Counting starts only after the window is exposed, so the first show's paints are not
    // included.
    PaintCounter paints1(deck1), paintsInput(input);

    // 1.005 s is column 100 for deck 1; deck 2's 2.005 s is stored but does not move this view's
    // column.
    positions(1.005, 2.005);
    EXPECT_EQ(deck1->lastColumn(0), 100);
    EXPECT_EQ(paints1.count, 1);
    EXPECT_EQ(deck1->position(1), 2.005) << "the other deck's position is kept";
    EXPECT_EQ(deck1->lastColumn(1), 0) << "but not its column";

    positions(1.005, 7.5);   // only deck 2 moved
    // 1.0099 s is 100.99 columns, still column 100, so the position is kept with no paint.
    positions(1.0099, 7.5);  // deck 1 within the same column
    EXPECT_EQ(paints1.count, 1);
    EXPECT_EQ(deck1->position(0), 1.0099);
    EXPECT_EQ(deck1->position(1), 7.5);
    // Positions of -1 are skipped, not stored.
    positions(-1.0, -1.0);  // no track: the decks are left alone
    EXPECT_EQ(deck1->position(0), 1.0099);
    EXPECT_EQ(deck1->position(1), 7.5);
    // 1.015 s is column 101.5, truncated to 101, so the view paints again.
    positions(1.015, 7.5);
    EXPECT_EQ(deck1->lastColumn(0), 101);
    EXPECT_EQ(paints1.count, 2);

    // The line input wraps at its 50 entries and shows the wrapped position.
    struct Row {
        double seconds;
        int column;
        bool repainted;
    };
    // Each seconds value is 100 columns per second, then taken modulo 50; the stored position is
    // the wrapped column times 0.01.
    const Row rows[] = {
        {0.605, 10, true},   // column 60
        {1.105, 10, false},  // column 110: the same place after the wrap
        {1.155, 15, true},   // column 115
        {0.005, 0, true},    // column 0
        {0.503, 0, false},   // column 50
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        const int before = paintsInput.count;
        positions(row.seconds, -1.0);
        EXPECT_EQ(input->lastColumn(0), row.column);
        // e.g. 1.155 s is column 115, wrapped to 15, stored as 0.15 s.
        EXPECT_NEAR(input->position(0), row.column * 0.01, 1e-12);
        // A repaint comes only when the wrapped column differs from the last one, so 110 after 60
        // (both 10) paints nothing.
        EXPECT_EQ(paintsInput.count - before, row.repainted ? 1 : 0);
    }
}

// ---------------------------------------------------------------- scratching

TEST_F(rhythm_live, DragScratchesTheDeckByZoomAndRatio)
{
    rhythm_view* view = make(kDeck1);
    // Deck ratio 1.5 scales every scratch step, as the amount computed below shows.
    view->setDeckRatio(0, 1.5);
    view->received_private_ui_action(dj::ACTION_zoom, 1, dj::get_value_by_string_value(QStringLiteral("+16383")));
    // The zoom action raises the zoom; the scratch amounts below depend on its exact value, so it
    // is read back instead of assumed.
    const double zoom = view->zoom();
    ASSERT_GT(zoom, 1.4);
    // Drains the commands recorded so far, so only the drag's scratches are read below.
    engine.commands();

    // The press sends a set of 0 with pressed true and shows the closed hand.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(view->dragging());
    EXPECT_EQ(view->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(view, QPoint(90, 20));   // left: forward
    // 90 to 103 is 13 px to the right; the 2 px vertical change plays no part.
    QTest::mouseMove(view, QPoint(103, 22));  // right: back
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(103, 22));
    EXPECT_FALSE(view->dragging());
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);

    const auto sent = scratches();
    ASSERT_EQ(sent.size(), 4u);
    // The amount is the horizontal pixels times zoom, times the deck ratio, times the fixed
    // factors in the expression.
    const float ten = float(10.0 * zoom * 1.5 * 22.5 * 32766.0 / 4096.0);
    const float thirteen = float(13.0 * zoom * 1.5 * 22.5 * 32766.0 / 4096.0);
    struct Expected {
        int kind;
        double number;
        bool pressed;
    };
    const Expected expected[] = {
        {dj::VALUE_set, 0.0, true},
        {dj::VALUE_increment, double(ten), true},
        {dj::VALUE_decrement, double(thirteen), true},
        {dj::VALUE_set, 0.0, false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].channel, 1);
        EXPECT_EQ(sent[i].value.kind, expected[i].kind);
        // Relative tolerance, because the amounts come from a float conversion of zoom.
        EXPECT_NEAR(sent[i].value.value, expected[i].number, 1e-6 * expected[i].number);
        EXPECT_EQ(sent[i].value.pressed, expected[i].pressed);
        // Every scratch, press and release included, carries extra set to true.
        EXPECT_EQ(sent[i].value.extra, QVariant(true));
    }

    // Moves without a press send nothing.
    QTest::mouseMove(view, QPoint(50, 20));
    QTest::mouseMove(view, QPoint(10, 20));
    EXPECT_TRUE(scratches().empty());

    // The open hand over the view; none after a release outside it or on
    // leaving.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 20));
    // The release lands outside the 200 px wide view, so the cursor is unset instead of going back
    // to the open hand.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(260, 20));
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view, &enter);
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->testAttribute(Qt::WA_SetCursor));
    // Only the second press and release were sent; the enter and leave events send no scratch.
    EXPECT_EQ(scratches().size(), 2u);
}

TEST_F(rhythm_live, ScratchChannelsAndLearnMode)
{
    // Channel 0 scratches the active deck, a line input its own deck; an
    // "active" view (-1) sends its press and release but no moves.
    struct Row {
        int channel;
        std::vector<int> sentOn;
    };
    // Each row lists the channels of the scratch commands in order: press, move, release, or press
    // and release alone.
    const Row rows[] = {
        {0, {1, 1, 1}},
        {200000, {2, 2, 2}},
        {-1, {-1, -1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.channel);
        rhythm_view* view = make(descriptorOf(row.channel));
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 20));
        QTest::mouseMove(view, QPoint(40, 20));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(40, 20));
        std::vector<int> channels;
        for (const Command& c : scratches())
            channels.push_back(c.channel);
        EXPECT_EQ(channels, row.sentOn);
        // Deleted so that the next row's view is the only one built on that channel.
        delete view;
    }

    // Learn mode: the press is learned instead of sent; the moves and the
    // release are sent.
    rhythm_view* view = make(kDeck1);
    struct Learned {
        dj::UIActionEnum action;
        int channel;
        dj::control_value value;
    };
    std::vector<Learned> learned;
    // Learned controls come out through the settings signal, not through the engine's commands.
    QObject::connect(&dj::global_settings, &dj::app_settings::control_learned, view,
                     [&](dj::UIActionEnum a, int c, dj::control_value v) {
                         learned.push_back({a, c, v});
                     });
    // Restored to false in TearDown.
    dj::global_settings.learn_mode = true;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 20));
    QTest::mouseMove(view, QPoint(45, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(45, 20));
    ASSERT_EQ(learned.size(), 1u);
    EXPECT_EQ(learned[0].action, dj::ACTION_scratch);
    EXPECT_EQ(learned[0].channel, 1);
    EXPECT_EQ(learned[0].value.kind, dj::VALUE_auto);
    EXPECT_TRUE(learned[0].value.pressed);
    const auto sent = scratches();
    // After the learned press, the move (increment) and the release (set, not pressed) still go to
    // the engine.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_increment);
    EXPECT_EQ(sent[1].value.kind, dj::VALUE_set);
    EXPECT_FALSE(sent[1].value.pressed);
    // The learned press must not reach the window as an auto-kind scratch either.
    for (const auto& s : window.sent)
        EXPECT_FALSE(s.action == dj::ACTION_scratch && s.value.kind == dj::VALUE_auto)
            << "the press reached the window";
}

// ---------------------------------------------------------------- beat strips

class rhythm_beat_strip : public rhythm_live {
protected:
    cbg* strip(const QString& descriptor, QSize size = QSize(200, 8))
    {
        // Strips are built directly from a descriptor, without a view, and sized 200 px wide.
        auto* s = new cbg(&window, descriptor);
        s->resize(size);
        return s;
    }
    static QImage render(cbg* s)
    {
        QImage image(s->size(), QImage::Format_ARGB32);
        // Magenta never appears in a strip, so any magenta left would show an area the strip did
        // not paint.
        image.fill(Qt::magenta);
        s->render(&image);
        return image;
    }
};

TEST_F(rhythm_beat_strip, BeatsBecomeColumnsAroundThePlayPosition)
{
    cbg* s = strip(kStripDown);
    // kStripDown reads back as tint 1, pointing down, with marker colour E6E6E6.
    EXPECT_EQ(s->tintIndex(), 1);
    EXPECT_FALSE(s->pointsUp());
    EXPECT_EQ(s->markerColour(), QColor(0xE6, 0xE6, 0xE6));
    EXPECT_TRUE(s->beatColumns().empty());

    struct Row {
        const char* name;
        std::vector<double> times;
        int beatsPerBar;
        int firstDownbeat;
        double zoom;
        std::vector<int> columns;  // truncated: the pixel columns
        int firstBar;
    };
    // A column is 100 plus (beat − 10.0) × 100 / zoom. Beats left of 0 are skipped but the scan
    // goes on; the first at 200 or beyond ends it.
    const Row rows[] = {
        {"the play position in the middle", {10.0, 10.5, 11.0}, -1, -1, 1.0, {100, 150}, -1},
        {"the right edge ends the scan", {9.5, 11.0, 10.2}, -1, -1, 1.0, {50}, -1},
        {"earlier beats are skipped", {1.0, 8.0, 9.2, 9.0, 10.0}, -1, -1, 1.0, {20, 0, 100}, -1},
        {"zoom 2: half the spread", {10.0, 10.5, 11.0, 12.0}, -1, -1, 2.0, {100, 125, 150}, -1},
        {"first bar among beats 1, 5, 9", {9.0, 9.5, 10.0, 10.5, 10.8}, 4, 1, 1.0, {0, 50, 100, 150, 180}, 1},
        {"the first visible bar start", {8.0, 8.5, 9.5, 10.0, 10.5, 10.9, 11.5}, 4, 1, 1.0, {50, 100, 150, 190}, 3},
        {"no bars with 0 beats per bar", {10.0, 10.5}, 0, 0, 1.0, {100, 150}, -1},
        {"no bars without a downbeat", {10.0, 10.5}, -1, -1, 1.0, {100, 150}, -1},
        {"an empty list", {}, 4, 1, 1.0, {}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dj::AUDIOBPMResults grid;
        for (double t : row.times)
            grid.beats.append(dj::BeatInfo{t, 120.0f, 1.0f});
        grid.timeSignature = row.beatsPerBar;
        grid.firstDownbeat = row.firstDownbeat;
        // The play position is 10.0 s for every row; the highlight is off.
        s->draw_beats(grid, 10.0, row.zoom, true, false);
        std::vector<int> columns;
        for (double c : s->beatColumns())
            columns.push_back(int(c));
        EXPECT_EQ(columns, row.columns);
        // firstBarIndex is a position in beatColumns, not in the grid.
        EXPECT_EQ(s->firstBarIndex(), row.firstBar);
        EXPECT_EQ(s->beatsPerBar(), row.beatsPerBar);
    }
}

TEST_F(rhythm_beat_strip, TrianglesPointDownOrUpAndTheHighlightFillsTheStrip)
{
    cbg* down = strip(kStripDown);
    cbg* up = strip(kStripUp);
    // Beats at 10.0 and 10.5 s around a position of 10.0 give markers at columns 100 and 150.
    auto grid = halfSecondBeats(10.0, 2);
    down->draw_beats(grid, 10.0, 1.0, true, false);
    up->draw_beats(grid, 10.0, 1.0, false, false);
    const QImage d = render(down);
    const QImage u = render(up);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb light = qRgb(0xE6, 0xE6, 0xE6);
    const QRgb red = qRgb(0xCC, 0x00, 0x33);
    // Each marker is a triangle seven pixels wide (x − 3 to x + 3) over rows 0 to 3; row 5 stays
    // background.
    for (int x : {100, 150}) {
        SCOPED_TRACE(x);
        // Down: the wide side on row 0, the tip on row 3.
        EXPECT_EQ(d.pixel(x - 3, 0), light);
        EXPECT_EQ(d.pixel(x + 3, 0), light);
        EXPECT_EQ(d.pixel(x, 3), light);
        EXPECT_EQ(d.pixel(x - 3, 3), black);
        // Up: the tip on row 0, the wide side on row 3.
        EXPECT_EQ(u.pixel(x, 0), red);
        EXPECT_EQ(u.pixel(x - 3, 0), black);
        EXPECT_EQ(u.pixel(x - 3, 3), red);
        EXPECT_EQ(u.pixel(x + 3, 3), red);
        EXPECT_EQ(d.pixel(x, 5), black);
        EXPECT_EQ(u.pixel(x, 5), black);
    }
    // Between the two markers the strip is black background.
    EXPECT_EQ(d.pixel(125, 0), black);

    // The highlight fills under the markers; an empty list clears to the
    // background.
    down->draw_beats(grid, 10.0, 1.0, true, true);
    const QImage lit = render(down);
    EXPECT_EQ(lit.pixel(20, 5), cbg::highlightColour().rgb());
    EXPECT_EQ(lit.pixel(100, 0), light);
    dj::AUDIOBPMResults none;
    down->draw_beats(none, 10.0, 1.0, true, false);
    const QImage cleared = render(down);
    // A grid with no beats clears the old markers, even where they used to be.
    for (int x : {20, 97, 100, 150})
        EXPECT_EQ(cleared.pixel(x, 0), black) << x;
}

TEST_F(rhythm_beat_strip, ViewsFeedTheStripsTheMainWindowAttaches)
{
    rhythm_view* deck1 = make(kDeck1);
    rhythm_view* deck2 = make(descriptorOf(2));
    rhythm_view* input = make(descriptorOf(100000));
    // Each view gets a down/up pair; deck 1's view feeds pair 1 and deck 2's view feeds pair 2.
    cbg* strips[4] = {strip(kStripDown), strip(kStripUp), strip(kStripDown), strip(kStripUp)};
    deck1->set_beat_strips(1, strips[0], strips[1]);
    deck2->set_beat_strips(2, strips[2], strips[3]);
    // Ignored: line input views feed no strips, so pair 1 keeps deck 1's view as its source.
    input->set_beat_strips(1, strips[0], strips[1]);  // a line input feeds nothing
    // Ignored: only pairs 1 and 2 exist, so strips 2 and 3 stay with deck 2's view.
    deck1->set_beat_strips(3, strips[2], strips[3]);  // no such pair
    // Deck 2's view takes deck 2 at index 1, so this ratio halves its spread for deck 2's beats
    // only.
    deck2->setDeckRatio(1, 2.0);

    report(dj::AUDIO_sync, 1, true);
    report(dj::AUDIO_sync, 2, true);
    positions(10.005, 20.005);
    report(dj::AUDIO_bpm_results, 1, payload(halfSecondBeats(10.0, 4)));  // 10.0 .. 11.5 s
    report(dj::AUDIO_bpm_results, 2, payload(halfSecondBeats(20.0, 4)));
    // Each view's first strip carries deck 1's beats, its second deck 2's.
    for (cbg* s : {strips[0], strips[1], strips[2]}) {
        // At position 10.005 the beats 10.0, 10.5, 11.0 give 99.5, 149.5, 199.5; 11.5 s would be
        // 249.5, past the edge.
        ASSERT_EQ(s->beatColumns().size(), 3u);  // 99.5, 149.5, 199.5
        EXPECT_NEAR(s->beatColumns()[0], 99.5, 0.01);
    }
    EXPECT_EQ(strips[3]->beatColumns().size(), 4u);  // deck 2's view: ratio 2, half the spread
    // (20.0 − 20.005) × 100 / 2 + 100 = 99.75; all four beats fit, the last at 174.75.
    EXPECT_NEAR(strips[3]->beatColumns()[0], 99.75, 0.01);
    // Deck 2 is drawn last, so its strips are primary; no descriptor-built
    // view lights a strip, synced or not.
    EXPECT_FALSE(strips[0]->primary());
    EXPECT_TRUE(strips[1]->primary());
    for (cbg* s : strips) {
        EXPECT_FALSE(s->highlight());
        EXPECT_EQ(render(s).pixel(50, 6), qRgb(0, 0, 0));
    }

    // Positions move the markers; a track load clears them.
    positions(10.505, 20.005);
    EXPECT_NEAR(strips[0]->beatColumns()[0], 49.5, 0.01);
    // The load clears deck 1's strips in both views but leaves deck 2's strip alone.
    report(dj::AUDIO_track_loaded, 1);
    EXPECT_TRUE(strips[0]->beatColumns().empty());
    EXPECT_TRUE(strips[2]->beatColumns().empty());
    EXPECT_EQ(strips[1]->beatColumns().size(), 3u);

    // A strip that goes away is no longer fed.
    delete strips[1];
    report(dj::AUDIO_bpm_results, 2, payload(halfSecondBeats(20.0, 4)));
    positions(10.505, 20.505);
    // With strip 1 gone, feeding deck 2 again must still reach strip 3: at 20.505 its four beats
    // fall at 74.75 to 149.75.
    EXPECT_EQ(strips[3]->beatColumns().size(), 4u);
}

// ---------------------------------------------------------------- animation thread

// The loop on a clock that moves 1 ms per pass, run in the test's thread.
struct FakeFrames {
    animation_loop_thread loop;
    double now = 100.0;
    int pass = 0;
    // Runs after the clock has moved, with the pass number just completed.
    std::function<void(int)> atPass;  // called after each pass
    std::vector<double> emittedAt;

    explicit FakeFrames(int passes, bool receive = true)
    {
        // The first function is the loop's clock; the second runs after each pass, moving the
        // clock 1 ms and stopping the loop after `passes` passes.
        loop.setTiming([this] { return now; },
                       [this, passes] {
                           now += 0.001;
                           ++pass;
                           if (atPass)
                               atPass(pass);
                           if (pass == passes)
                               loop.requestStop();
                       });
        if (receive)
            QObject::connect(
                &loop, &animation_loop_thread::update, &loop, [this] { emittedAt.push_back(now); },
                Qt::DirectConnection);
    }
    // Emissions within [from, to) seconds after the start.
    int between(double from, double to) const
    {
        int n = 0;
        for (double t : emittedAt)
            n += t - 100.0 >= from - 1e-9 && t - 100.0 < to - 1e-9 ? 1 : 0;
        return n;
    }
};

TEST_F(rhythm_live, AnimationLoopEmitsAtTheTargetFrameRate)
{
    // 2000 passes at 1 ms each are 2 s of fake time.
    FakeFrames frames(2000);
    frames.atPass = [](int pass) {
        // Pass 1000 is 1.0 s in, where the rate drops to 30 fps.
        if (pass == 1000)
            dj::global_settings.target_fps = 30.0f;
    };
    frames.loop.run();
    ASSERT_FALSE(frames.emittedAt.empty());
    EXPECT_EQ(frames.emittedAt.front(), 100.0) << "the first pass emits";
    EXPECT_NEAR(frames.between(0.0, 1.0), 60, 1);
    // The window from 1.05 s is 0.95 s long, so about 28.5 frames at 30 fps; it starts a little
    // late so the frame after the change is not counted.
    EXPECT_NEAR(frames.between(1.05, 2.0), 0.95 * 30, 1) << "half the rate from the change on";
    for (std::size_t i = 1; i < frames.emittedAt.size(); ++i) {
        const double gap = frames.emittedAt[i] - frames.emittedAt[i - 1];
        // The gap bounds sit a little above 1/60 s before the change and 1/30 s after it.
        EXPECT_LT(gap, frames.emittedAt[i] - 100.0 < 1.0 ? 0.0185 : 0.0355) << i;
    }

    // Without a receiver every emission returns at once: the loop runs all
    // its passes.
    dj::global_settings.target_fps = 60.0f;
    FakeFrames alone(500, false);
    alone.loop.run();
    EXPECT_EQ(alone.pass, 500);
}

TEST_F(rhythm_live, SmoothAnimationOffWhileFramesFlowEndsTheThreadAndViewsFallBack)
{
    dj::global_settings.smooth_animation = true;
    std::vector<rhythm_view*> views;
    // Two views share channel 1, to show that each of them gets frames from the one thread.
    for (int channel : {1, 2, 0, 1})
        views.push_back(make(descriptorOf(channel)));
    // Building a view with smooth animation on creates the shared thread in anim_loop.
    ASSERT_NE(anim_loop, nullptr);
    // QPointer goes null when the thread object is deleted, which shows that it really ended.
    QPointer<animation_loop_thread> thread = anim_loop;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Frames reach every view: each follows deck 1's column from the thread.
    engine.deck(1)->position = 3.005;
    // Channel 2's view is skipped; every other view must reach column 300 from 3.005 s on frames
    // alone, since no position report is sent.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (rhythm_view* v : views)
                if (v->channel() != 2 && v->lastColumn(0) != 300)
                    return false;
            return true;
        },
        5000));
    engine.deck(1)->position = 4.005;
    // Frames are still arriving when smooth animation is turned off.
    QTest::qWait(20);  // frames keep flowing

    dj::global_settings.smooth_animation = false;
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    // The settings change ends and deletes the thread before emit returns.
    EXPECT_EQ(anim_loop, nullptr);
    EXPECT_TRUE(thread.isNull());

    // Every view now follows the engine's position reports.
    engine.deck(1)->position = 5.005;
    engine.deck(2)->position = 6.005;
    // Any frame still queued would move a view to 5.005 during this wait.
    QTest::qWait(50);
    for (rhythm_view* v : views)
        EXPECT_NE(v->position(0), 5.005) << "a frame after the stop";
    // A single position report now sets both decks in every view.
    engine.position(dj::AUDIO_song_position, 0, QVariant());
    for (rhythm_view* v : views) {
        EXPECT_EQ(v->position(0), 5.005);
        EXPECT_EQ(v->position(1), 6.005);
    }

    // On again: one thread for all views, each connected once.
    dj::global_settings.smooth_animation = true;
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    // A second change while on must neither start a second thread nor connect a view again.
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    ASSERT_NE(anim_loop, nullptr);
    // The first disconnect finds the connection and the second finds none, so each view was
    // connected exactly once.
    EXPECT_EQ(QObject::disconnect(anim_loop, &animation_loop_thread::update, views[0],
                                  &rhythm_view::received_anim_position_changed),
              true);
    EXPECT_EQ(QObject::disconnect(anim_loop, &animation_loop_thread::update, views[0],
                                  &rhythm_view::received_anim_position_changed),
              false)
        << "connected twice";
}

TEST_F(rhythm_live, LastRhythmViewGoingEndsTheThreadWhileFramesFlow)
{
    dj::global_settings.smooth_animation = true;
    rhythm_view* first = make(kDeck1);
    rhythm_view* second = make(descriptorOf(2));
    QPointer<animation_loop_thread> thread = anim_loop;
    ASSERT_FALSE(thread.isNull());
    std::atomic<int> frames{0};
    // Counted directly in the thread, so the count grows while the test waits in the GUI thread.
    QObject::connect(
        thread, &animation_loop_thread::update, &window, [&frames] { ++frames; }, Qt::DirectConnection);
    // The thread waits on the views' frames while the test holds the GUI
    // thread; a view that goes drops the frame waiting for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() >= 3; }, 120000));
    delete first;
    EXPECT_FALSE(thread.isNull()) << "a view remains";
    const int before = frames.load();
    // The thread keeps emitting with one view left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.load() >= before + 3; }, 120000));
    delete second;
    // Deleting the last view ends and deletes the thread at once, frames still flowing.
    EXPECT_TRUE(thread.isNull());
    EXPECT_EQ(anim_loop, nullptr);
}

}  // namespace
}  // namespace rhythm_live_tests
