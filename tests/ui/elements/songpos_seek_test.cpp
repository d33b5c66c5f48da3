// The song position view acting on the engine: seeks, cue jumps, the cue
// menu and the loop drag reach the engine's command entry; the engine's
// position and property reports drive repaints, the cue list, the stopped
// state and the song-end alert step.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_length.h"
#include "ui/elements/rename_cue_window.h"
#include "ui/elements/songpos_view.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using dj::view::songpos_view;
using orvane::test::views::answerNextModal;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::pressButton;
using orvane::test::views::TestWindow;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A pointer move without a button, as a tracking widget gets it.
void hover(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Fixture shared by every test: each view is created as a child of `window`, so Qt deletes it
// along with the window, and every command a view sends is recorded by `engine`.
class SongposSeekTest : public ::testing::Test {
protected:
    // The window is joined to the engine before any view exists, so every view created later
    // already reaches the engine's command entry and receives its reports.
    void SetUp() override { engine.connect(&window); }

    // A default `QSize` is invalid, so views made without a size keep their own geometry. The
    // descriptor is passed through unchanged.
    songpos_view* view(const QString& descriptor, QSize size = {})
    {
        auto* v = new songpos_view(&window, descriptor);
        if (size.isValid())
            v->resize(size);
        return v;
    }
    songpos_view* ring() { return view(QStringLiteral("test/ring;circular;1;;;;")); }
    songpos_view* overview(int channel = 1)
    {
        // The 487 x 14 size matches the widths and heights used by the tests' worked numbers, such
        // as column (int)(487 * p / 100).
        return view(QStringLiteral("test/track;waveform_color;%1;487;14;1000;").arg(channel), {487, 14});
    }
    // Length reports go through `report`, the same path as the cue, loop, play and stop reports.
    // Views created after this call do not see it, which is why tests report the length after
    // creating the view.
    void length(int channel, double seconds)
    {
        dj::AUDIOLength record;
        record.length = seconds;
        engine.report(dj::AUDIO_length, channel, QVariant::fromValue(record));
    }
    // Only deck 1 gets a position here. The report goes through `engine.position`, which is a
    // separate path from `report`.
    void position(double deck1)
    {
        dj::AudioSongPos positions;
        positions.decks[0] = deck1;
        engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(positions));
    }
    void cue(int channel, int number, double seconds, const QString& name = {})
    {
        dj::AudioCue c;
        c.number = number;
        c.seconds = seconds;
        c.name = name;
        engine.report(dj::AUDIO_cue_set, channel, QVariant::fromValue(c));
    }
    // The commands of `action` that reached the engine.
    std::vector<Command> sent(dj::UIActionEnum action) { return engine.commands(action); }
    // Each read returns only what was sent since the previous read. The tests rely on this: each
    // row or step expects exactly its own commands, and `all().empty()` means nothing new was
    // sent.
    std::vector<Command> all() { return engine.commands(); }

    // Members are destroyed in reverse order, so `window` and its views go before `engine`.
    BenchEngine engine;
    TestWindow window;
};

TEST_F(SongposSeekTest, SeekValuesReachTheEngine)
{
    struct Row {
        const char* name;
        bool isRing;
        QPoint at;
        double value;
    };
    // Each row gives a click point and the seek value expected for a 200 s track on channel 1.
    const Row rows[] = {
        {"ring top", true, QPoint(87, 3), 32766.0},
        {"ring three o'clock", true, QPoint(171, 87), 8191.0},
        {"overview x 243 of 487", false, QPoint(243, 7), 16349.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh view is made for each row, then deleted at the end of the row, so only one view
        // is live when the click is made.
        songpos_view* v = row.isRing ? ring() : overview();
        length(1, 200.0);
        // The length is reported before this click because a view with no length sends no seek, as
        // the next test shows.
        QTest::mouseClick(v, Qt::LeftButton, {}, row.at);
        const auto seeks = sent(dj::ACTION_song_pos);
        ASSERT_EQ(seeks.size(), 1u);
        EXPECT_EQ(seeks[0].channel, 1);
        EXPECT_EQ(seeks[0].value.kind, dj::VALUE_set);
        EXPECT_DOUBLE_EQ(seeks[0].value.value, row.value);
        delete v;
    }
}

TEST_F(SongposSeekTest, TouchSeeksLikeTheMouse)
{
    // Touch events need the window to be shown and exposed, which the mouse tests do without.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    songpos_view* v = overview();
    v->show();
    length(1, 200.0);
    std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    // The touch presses at x 100, moves, and is released at x 243. Exactly one seek is expected,
    // with the same value as a mouse click at 243, so neither the press point nor the move sends
    // anything.
    QTest::touchEvent(v, device.get()).press(0, QPoint(100, 7));
    QTest::touchEvent(v, device.get()).move(0, QPoint(243, 7));
    QTest::touchEvent(v, device.get()).release(0, QPoint(243, 7));
    const auto seeks = sent(dj::ACTION_song_pos);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(seeks[0].value.value, 16349.0);
}

TEST_F(SongposSeekTest, HoleCueSampleSlotsAndNoTrackSendNoSeek)
{
    songpos_view* r = ring();
    // No length has been reported yet, so this click must send nothing.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(87, 3));  // no track yet
    EXPECT_TRUE(all().empty());
    length(1, 200.0);
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(87, 87));  // the inner hole
    EXPECT_TRUE(all().empty());

    // A cue at 0 s: its 3 x 3 marker lies near the top, left of twelve.
    cue(1, 4, 0.0);
    hover(r, QPoint(80, 1));
    // `hoveredCue` is an index into the view's cue list, 0 here, not the cue number 4.
    EXPECT_EQ(r->hoveredCue(), 0);
    QTest::mousePress(r, Qt::LeftButton, {}, QPoint(80, 1));
    QTest::mouseRelease(r, Qt::LeftButton, {}, QPoint(80, 1));
    // Pressing and releasing on a marker sends exactly one command: a jump to the cue by its
    // number, with no seek alongside it.
    const auto commands = all();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_goto_cue);
    EXPECT_EQ(commands[0].value.value, 4.0);
    // Leaving clears the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(r, &leave);
    EXPECT_EQ(r->hoveredCue(), -1);

    // Sample slots take no input at all.
    for (int channel : {1001, 2004}) {
        SCOPED_TRACE(channel);
        songpos_view* slot = overview(channel);
        length(channel, 200.0);
        QTest::mousePress(slot, Qt::LeftButton, {}, QPoint(100, 7));
        hover(slot, QPoint(150, 7));
        QTest::mouseRelease(slot, Qt::LeftButton, {}, QPoint(150, 7));
        EXPECT_TRUE(all().empty());
    }
}

// Opens the cue menu at `at` and answers it: the entry `entry`, then (for
// "Rename") the window through `rename`.
void cueMenu(songpos_view* v, QPoint at, const QString& entry,
             std::function<void(dj::view::rename_cue_window*)> rename = {})
{
    // The menu's answer is queued before the event is sent, because the menu runs modally inside
    // `sendEvent`. For "Rename", the window's answer is queued inside the menu's callback and
    // before the entry is pressed, so it answers the modal window that pressing the entry opens,
    // not the menu itself.
    answerNextModal([entry, rename](QWidget* menu) {
        if (rename) {
            answerNextModal([rename](QWidget* box) {
                auto* window = qobject_cast<dj::view::rename_cue_window*>(box);
                ASSERT_NE(window, nullptr);
                rename(window);
            });
        }
        EXPECT_TRUE(pressButton(menu, entry));
    });
    // The context menu event carries both the local point and its global equivalent, as a real
    // right-click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->mapToGlobal(at));
    QApplication::sendEvent(v, &event);
}

TEST_F(SongposSeekTest, CueMenuDeletesAndRenames)
{
    songpos_view* r = ring();
    length(1, 200.0);
    cue(1, 4, 0.0, QStringLiteral("Intro"));
    const QPoint marker(80, 1);

    cueMenu(r, marker, QStringLiteral("Delete"));
    auto commands = all();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_delete_cue);
    EXPECT_EQ(commands[0].value.value, 4.0);
    // Sending the delete command leaves the list alone. The cue disappears only when the engine
    // reports it removed.
    EXPECT_EQ(r->cues().size(), 1);  // the list follows the engine's reports

    struct Row {
        const char* name;
        std::function<void(dj::view::rename_cue_window*)> answer;
        bool sends;
        QString text;
    };
    // Each answer first checks that the window opens on the cue's current name, then replaces the
    // text and presses Done.
    const auto typeAndDone = [](const QString& text) {
        return [text](dj::view::rename_cue_window* w) {
            EXPECT_EQ(w->text.toPlainText(), QStringLiteral("Intro"));
            w->text.setPlainText(text);
            EXPECT_TRUE(pressButton(w, QStringLiteral("Done")));
        };
    };
    // Done always sends the text as it stands, whether it is unchanged, spans two lines or is
    // empty. Closing the window sends nothing.
    const Row rows[] = {
        {"unchanged", typeAndDone(QStringLiteral("Intro")), true, QStringLiteral("Intro")},
        {"two lines", typeAndDone(QStringLiteral("Drop\nhere")), true, QStringLiteral("Drop\nhere")},
        {"empty", typeAndDone(QString()), true, QString()},
        {"closed", [](dj::view::rename_cue_window* w) { w->close(); }, false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        cueMenu(r, marker, QStringLiteral("Rename"), row.answer);
        commands = all();
        // On a count mismatch, `ASSERT_EQ` ends the test before `commands[0]` is read.
        ASSERT_EQ(commands.size(), row.sends ? 1u : 0u);
        if (row.sends) {
            EXPECT_EQ(commands[0].action, dj::ACTION_set_cue_name);
            EXPECT_EQ(commands[0].value.value, 4.0);
            EXPECT_EQ(commands[0].value.text, row.text);
        }
    }

    // Off a marker there is no menu.
    QContextMenuEvent off(QContextMenuEvent::Mouse, QPoint(170, 87), r->mapToGlobal(QPoint(170, 87)));
    QApplication::sendEvent(r, &off);
    // No popup means the view opened no menu for this point.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(all().empty());
}

TEST_F(SongposSeekTest, RenameWindowLayout)
{
    dj::view::rename_cue_window w(nullptr, QStringLiteral("Intro"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Rename Cue"));
    // The fixed layout places a 300-pixel text box and a 63-pixel button side by side, 363 x 28 in
    // all.
    EXPECT_EQ(w.maximumSize(), QSize(363, 28));
    EXPECT_EQ(w.text.geometry(), QRect(0, 0, 300, 28));
    EXPECT_EQ(w.button.geometry(), QRect(300, 0, 63, 28));
    EXPECT_EQ(w.button.text(), QStringLiteral("Done"));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
    // Emitting `pressed` directly, without a click, is enough to accept the dialog.
    emit w.button.pressed();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(SongposSeekTest, RingCueMarkers)
{
    // Without a hot-cue picture: discs, not cached. A cue at 50 s of 200 s
    // sits one step before three o'clock, its disc at (161, 82).
    songpos_view* r = ring();
    length(1, 200.0);
    cue(1, 1, 50.0);
    // The pixel lies on the marker disc, and its colour differs between the normal and hovered
    // states. A null `cueLayer` shows this view keeps no cached marker layer.
    EXPECT_EQ(r->grab().toImage().pixel(164, 88), qRgb(255, 10, 10));
    EXPECT_TRUE(r->cueLayer().isNull());
    // Hovering near the disc makes it the hovered cue, which repaints it in the hover colour.
    hover(r, QPoint(172, 80));
    ASSERT_EQ(r->hoveredCue(), 0);
    EXPECT_EQ(r->grab().toImage().pixel(164, 88), qRgb(90, 90, 128));

    // With one: the layer is built once, reused, and dropped by a cue report.
    songpos_view* pictured = view(QStringLiteral("test/ringcue;circular;1;;;;"));
    length(1, 200.0);
    cue(1, 1, 50.0);
    QImage shot = pictured->grab().toImage();
    ASSERT_FALSE(pictured->cueLayer().isNull());
    // The image cache key tells a rebuilt layer apart from one that was reused.
    const qint64 key = pictured->cueLayer().cacheKey();
    const QRgb corner = shot.pixel(159, 93);  // inside the marker, off the number
    EXPECT_GT(qBlue(corner), 200);
    EXPECT_LT(qRed(corner), 100);
    pictured->grab();
    EXPECT_EQ(pictured->cueLayer().cacheKey(), key);
    // Any cue report drops the layer, and the next paint builds a new one with a new key.
    cue(1, 2, 100.0);
    EXPECT_TRUE(pictured->cueLayer().isNull());
    pictured->grab();
    EXPECT_FALSE(pictured->cueLayer().isNull());
    EXPECT_NE(pictured->cueLayer().cacheKey(), key);
}

TEST_F(SongposSeekTest, DraggingTheLoopCarriesTheChannel)
{
    // The drag text is just the channel number in decimal, including the largest channel used in
    // these tests.
    EXPECT_EQ(dj::view::loopDragText(1), QStringLiteral("1"));
    EXPECT_EQ(dj::view::loopDragText(100000), QStringLiteral("100000"));
    songpos_view* v = overview();
    length(1, 100.0);
    engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{10.0, 10.0, 4.0}));
    // `loopRect` is only filled in by painting, so the view is grabbed first.
    v->grab();  // paints the loop rectangle
    ASSERT_EQ(v->loopRect(), QRect(49, 0, 49, 14));
    // A press in the loop and a release without a move is a seek.
    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(60, 7));
    ASSERT_EQ(sent(dj::ACTION_song_pos).size(), 1u);
}

TEST_F(SongposSeekTest, PositionsRepaintOnlyOnAChange)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    songpos_view* v = overview();
    songpos_view* r = ring();
    r->move(0, 20);
    r->show();
    v->show();
    length(1, 100.0);
    // Pending paints from showing the views and reporting the length are flushed before counting
    // starts, so only the position reports are counted.
    QCoreApplication::processEvents();
    PaintCounter overviewPaints;
    PaintCounter ringPaints;
    v->installEventFilter(&overviewPaints);
    r->installEventFilter(&ringPaints);
    struct Row {
        double seconds;
        bool overviewPaints;  // column (int)(487 * p / 100) changed
        bool ringPaints;      // steps (int)(p * 96 / 100) changed
    };
    const Row rows[] = {
        {10.0, true, true},     // column 48, steps 9
        {10.1, true, false},    // column 49
        {10.15, false, false},  // column 49
        {11.0, true, true},     // column 53, steps 10
        {-1.0, false, false},   // not playing: nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        // Counts are reset for each row, and each position report is followed by a flush, so a
        // row's paints come from its own report. For example, 10.1 s gives (int)(487 * 10.1 / 100)
        // = 49, a new column, but (int)(10.1 * 96 / 100) = 9, the same steps as 10 s.
        overviewPaints.paints = ringPaints.paints = 0;
        position(row.seconds);
        QCoreApplication::processEvents();
        EXPECT_EQ(overviewPaints.paints > 0, row.overviewPaints);
        EXPECT_EQ(ringPaints.paints > 0, row.ringPaints);
    }
    // The final -1 row leaves the last drawn state in place: steps and position are still those
    // from the 11 s row.
    EXPECT_EQ(r->litSteps(), 10);
    EXPECT_EQ(v->channelPosition(), 11.0);
}

TEST_F(SongposSeekTest, ReportsKeepTheCuesAndTheState)
{
    songpos_view* v = overview();
    length(1, 100.0);
    cue(1, 1, 5.0, QStringLiteral("a"));
    cue(1, 2, 9.0);
    // A report with an existing number replaces that cue where it stands, so it remains at index 0
    // with its new time and name.
    cue(1, 1, 7.0, QStringLiteral("b"));  // replaces number 1
    ASSERT_EQ(v->cues().size(), 2);
    EXPECT_EQ(v->cues()[0].seconds, 7.0);
    EXPECT_EQ(v->cues()[0].name, QStringLiteral("b"));
    // Removing a number that is not in the list changes nothing.
    engine.report(dj::AUDIO_cue_removed, 1, QVariant::fromValue(9u));  // unknown
    EXPECT_EQ(v->cues().size(), 2);
    engine.report(dj::AUDIO_cue_removed, 1, QVariant::fromValue(1u));
    ASSERT_EQ(v->cues().size(), 1);
    EXPECT_EQ(v->cues()[0].number, 2);

    position(20.0);
    engine.report(dj::AUDIO_play, 1, 0);
    EXPECT_FALSE(v->stopped());
    // Stopping sets every stored position to -1, which the loop below checks.
    engine.report(dj::AUDIO_stop, 1, 0);
    EXPECT_TRUE(v->stopped());
    for (double p : v->positions())
        EXPECT_EQ(p, -1.0);

    // A track being loaded or unloaded clears the length, cues and loop, and leaves the view
    // stopped.
    for (dj::AUDIOEnum reset : {dj::AUDIO_track_loaded, dj::AUDIO_track_unloaded}) {
        length(1, 100.0);
        cue(1, 3, 1.0);
        engine.report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{10.0, 10.0, 4.0}));
        engine.report(reset, 1, 0);
        EXPECT_EQ(v->length(), 0.0);
        EXPECT_TRUE(v->cues().isEmpty());
        EXPECT_EQ(v->loop().length, 0.0);
        EXPECT_TRUE(v->stopped());
    }
}

TEST_F(SongposSeekTest, SongEndAlertStep)
{
    // The alert setting is global, so it is saved here and restored at the end of the test.
    const int saved = dj::global_settings.general.get().song_end_alert;
    const auto setAlertSeconds = [](int seconds) {
        dj::global_settings.general.update([seconds](dj::cfg_general& g) { g.song_end_alert = seconds; });
        // The view rereads the setting only when `settings_changed` is emitted, which the
        // `alertSeconds` check below confirms.
        emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    };
    setAlertSeconds(30);
    songpos_view* v = view(QStringLiteral("x;waveform;1;;;;"), {200, 20});
    ASSERT_EQ(v->alertSeconds(), 30);
    length(1, 200.4);
    engine.report(dj::AUDIO_play, 1, 0);
    position(169.9);
    // The alert step and both timeouts are called directly rather than waited on through timers.
    v->song_end_alert_step();
    EXPECT_FALSE(v->alertRunning());
    // The test fixes the start of the alert between 169.9 s and 170.0 s on a 200.4 s track with a
    // 30 s alert.
    position(170.0);  // 30.4 s remain
    v->song_end_alert_step();
    EXPECT_TRUE(v->alertRunning());
    EXPECT_TRUE(v->blinkRunning());
    EXPECT_TRUE(v->blinkOn());
    EXPECT_EQ(v->alertRect(), QRect(0, 0, 170, 20));  // (int)(200 * 170 / 200.4 + 0.5)
    // The duration timeout turns the blink off, and the alert-time timeout turns it back on.
    v->song_end_duration_timedout();
    EXPECT_FALSE(v->blinkOn());
    v->song_end_alert_time_timedout();
    EXPECT_TRUE(v->blinkOn());
    // Seeking back out of the alert window stops both the alert and the blink.
    position(160.0);  // a seek back
    v->song_end_alert_step();
    EXPECT_FALSE(v->alertRunning());
    EXPECT_FALSE(v->blinkOn());

    // With an alert time of 0, the alert starts only once the position reaches the length itself.
    setAlertSeconds(0);
    position(200.3);
    v->song_end_alert_step();
    EXPECT_FALSE(v->alertRunning());
    position(200.4);
    v->song_end_alert_step();
    EXPECT_TRUE(v->alertRunning());

    // Stopped, a sample slot, a live input, no length: nothing starts.
    setAlertSeconds(30);
    songpos_view* stopped = view(QStringLiteral("x;waveform;2;;;;"), {200, 20});
    length(2, 200.4);
    engine.report(dj::AUDIO_stop, 2, 0);
    dj::AudioSongPos both;
    both.decks[1] = 190.0;
    both.samples[0] = 190.0;
    // Deck 2 is placed inside the alert window but is stopped. The sample slot is given the same
    // position, for the views on channels 1001 and 100000 below.
    engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(both));
    stopped->song_end_alert_step();
    EXPECT_FALSE(stopped->alertRunning());
    for (int channel : {1001, 100000}) {
        songpos_view* other = view(QStringLiteral("x;waveform;%1;;;;").arg(channel), {200, 20});
        length(channel, 200.4);
        engine.report(dj::AUDIO_play, channel, 0);
        engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(both));
        other->song_end_alert_step();
        EXPECT_FALSE(other->alertRunning()) << channel;
    }
    // `track_loaded` sets the length to 0 in every view on deck 1, so a playing position still
    // starts no alert.
    songpos_view* early = view(QStringLiteral("x;waveform;1;;;;"), {200, 20});
    engine.report(dj::AUDIO_track_loaded, 1, 0);  // length 0 everywhere on deck 1
    engine.report(dj::AUDIO_play, 1, 0);
    position(5.0);
    early->song_end_alert_step();
    EXPECT_FALSE(early->alertRunning());

    // The ring and the colour overview paint without the alert.
    songpos_view* r = ring();
    songpos_view* o = overview();
    length(1, 200.4);
    engine.report(dj::AUDIO_play, 1, 0);
    position(190.0);
    r->grab();
    o->grab();
    EXPECT_FALSE(r->alertRunning());
    EXPECT_FALSE(o->alertRunning());
    setAlertSeconds(saved);
}

TEST_F(SongposSeekTest, PositionsWithoutALengthPaintSafely)
{
    songpos_view* o = overview();
    songpos_view* r = ring();
    engine.report(dj::AUDIO_play, 1, 0);
    position(5.0);
    // With no length, the position is still stored, but no ring steps are lit. The grabs check
    // that painting still completes with a zero length.
    EXPECT_EQ(o->channelPosition(), 5.0);
    EXPECT_EQ(r->litSteps(), 0);
    o->grab();
    r->grab();
}

}  // namespace
