// The button's clicks: what a press, a release, a double click and a touch
// send to the engine's command entry, learn mode, the timers, the zoom factor
// and the menus that some actions open before sending.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "app/base/file_utils.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_samples.h"
#include "library/db/playlist_database.h"
#include "ui/elements/button_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace {

using dj::view::button_view;
using orvane::test::views::answerNextModal;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::pressButton;
using orvane::test::views::TestWindow;

const QString kPlay = QStringLiteral("test/play;1;play_pause;0;;;;;;;;");

// Each test gets a fresh bench engine and test window, and every button it makes is a child of
// that window.
class ButtonInputTest : public ::testing::Test {
protected:
    // The engine is connected first, then commands() drains whatever the connection sent and
    // window.sent is cleared, so every count a test checks covers only what that test caused.
    ButtonInputTest()
    {
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
    }
    // dj::global_settings is global and outlives every test, so the two flags that the learn-mode
    // and touch tests turn on are put back here; otherwise later tests would start in learn mode
    // or with touch marked as used.
    ~ButtonInputTest() override
    {
        dj::global_settings.learn_mode = false;
        dj::global_settings.touch_used = false;
    }

    // Parenting the view to the window is what connects its signals to the window and so to the
    // engine. Showing it matters because QTest mouse events and hover only reach a visible widget.
    button_view* make(const QString& descriptor)
    {
        auto* view = new button_view(&window, descriptor);
        view->move(10, 10);
        view->show();
        return view;
    }
    static QPoint middle(button_view* view) { return view->rect().center(); }

    // Members are destroyed in reverse order, so the window, which owns every button made by
    // make(), goes before the engine it is connected to.
    BenchEngine engine;
    TestWindow window;
};

TEST_F(ButtonInputTest, PlayButtonSendsOnceOnPressAndNeverToggles)
{
    button_view* play = make(kPlay);
    ASSERT_TRUE(play->isCheckable());

    // A press on the play button sends exactly one command: play_pause on channel 1, kind
    // VALUE_set, value 0, with pressed set.
    QTest::mousePress(play, Qt::LeftButton, {}, middle(play));
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_play_pause);
    EXPECT_EQ(sent[0].channel, 1);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_set);
    EXPECT_EQ(sent[0].value.value, 0.0);
    EXPECT_TRUE(sent[0].value.pressed);

    // The release sends nothing and leaves the button unchecked. Only an engine report sets the
    // checked state, as the real-engine test shows.
    QTest::mouseRelease(play, Qt::LeftButton, {}, middle(play));
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(play->pressFlag());
}

TEST_F(ButtonInputTest, TemporaryButtonSendsPressAndReleaseUnlessAbandoned)
{
    // The "auto temporary" value makes the button report both edges, so a full click gives two
    // commands: pressed and then released.
    button_view* cue = make(QStringLiteral("test/plain;1;cue_stop;auto temporary;;;;;;;;"));
    QTest::mousePress(cue, Qt::LeftButton, {}, middle(cue));
    QTest::mouseRelease(cue, Qt::LeftButton, {}, middle(cue));
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].value.pressed);
    EXPECT_FALSE(sent[1].value.pressed);
    EXPECT_EQ(sent[1].action, dj::ACTION_cue_stop);

    // Leaving the button abandons the press: the release sends nothing.
    QTest::mousePress(cue, Qt::LeftButton, {}, middle(cue));
    // The Leave event goes straight to the button, so no real pointer has to move.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cue, &leave);
    QTest::mouseRelease(cue, Qt::LeftButton, {}, middle(cue));
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].value.pressed);
    // After an abandoned press the stored left-click binding still holds pressed, because no
    // release was ever sent.
    EXPECT_TRUE(cue->leftClickBinding().value.pressed);
}

TEST_F(ButtonInputTest, ReleaseTimeActionSendsOnReleaseOnly)
{
    // minimize acts on the window, not the engine, so it is watched through the do_action signal
    // rather than through engine.commands().
    button_view* minimise = make(QStringLiteral("test/plain;0;minimize;0;;;;;;;;"));
    QSignalSpy spy(minimise, &button_view::do_action);
    // The window has to be shown, or a minimise request has no visible state to change.
    window.show();
    QTest::mousePress(minimise, Qt::LeftButton, {}, middle(minimise));
    EXPECT_EQ(spy.size(), 0);
    QTest::mouseRelease(minimise, Qt::LeftButton, {}, middle(minimise));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].value<dj::UIActionEnum>(), dj::ACTION_minimize);
    // The window state change is applied from the event queue, so the queue is processed before
    // windowState() is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(ButtonInputTest, OtherMouseButtonsAndSecondPressesAreIgnored)
{
    button_view* play = make(kPlay);
    // Only the left button counts: a middle press sends nothing and does not set the press flag.
    QTest::mousePress(play, Qt::MiddleButton, {}, middle(play));
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_FALSE(play->pressFlag());

    QTest::mousePress(play, Qt::LeftButton, {}, middle(play));
    // A second left press while the first is still held is ignored, so only one command goes out.
    QTest::mousePress(play, Qt::LeftButton, {}, middle(play));
    EXPECT_EQ(engine.commands().size(), 1u);
}

TEST_F(ButtonInputTest, DoubleClickSendsBothBindings)
{
    button_view* play = make(kPlay);
    // Press, release, double click, release: every release uses the
    // left-click binding.
    auto doubleClick = [](button_view* view, bool secondPress) {
        QTest::mousePress(view, Qt::LeftButton, {}, middle(view));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle(view));
        if (secondPress)
            QTest::mousePress(view, Qt::LeftButton, {}, middle(view));
        QTest::mouseDClick(view, Qt::LeftButton, {}, middle(view));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle(view));
    };
    button_view* both = make(QStringLiteral("test/plain;1;cue_stop;auto temporary;;;;;;;;"));
    QSignalSpy spy(both, &button_view::do_action);
    doubleClick(both, false);
    // The temporary button emits four times, pressed and released alternating: press, release, the
    // double click as a press, release.
    ASSERT_EQ(spy.size(), 4);
    const bool pressedFlags[] = {true, false, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(spy[i][2].value<dj::control_value>().pressed, pressedFlags[i]) << i;
    EXPECT_FALSE(both->pressFlag());
    EXPECT_FALSE(both->leftClickBinding().value.pressed);
    QSignalSpy playSpy(play, &button_view::do_action);
    // A plain double click on play emits twice: the first press and the double click. The releases
    // send nothing for this non-temporary action.
    doubleClick(play, false);
    EXPECT_EQ(playSpy.size(), 2);
    // A second press before the double click (as a platform may deliver it)
    // is taken over by the double click.
    doubleClick(play, true);
    // With the extra press, the same sequence adds three more emissions (2 + 3 = 5), and the press
    // flag still ends cleared.
    EXPECT_EQ(playSpy.size(), 5);
    EXPECT_FALSE(play->pressFlag());
    // The engine got 4 commands from the temporary button plus 5 from play, which makes 9.
    EXPECT_EQ(engine.commands().size(), 9u);
    EXPECT_FALSE(play->leftClickBinding().value.pressed);
}

TEST_F(ButtonInputTest, LearnMode)
{
    // Learn mode is turned off again by the fixture's destructor.
    dj::global_settings.learn_mode = true;
    QSignalSpy learned(&dj::global_settings, &dj::app_settings::control_learned);

    button_view* load = make(QStringLiteral("test/plain;1;sample_load;0;;;;;;;;"));
    // In learn mode the sample_load press neither sets the press flag nor emits control_learned.
    QTest::mousePress(load, Qt::LeftButton, {}, middle(load));
    EXPECT_FALSE(load->pressFlag());
    EXPECT_EQ(learned.size(), 0);

    button_view* play = make(kPlay);
    // play_pause is learned once, and its press still reaches the engine as a command.
    QTest::mouseClick(play, Qt::LeftButton, {}, middle(play));
    ASSERT_EQ(learned.size(), 1);
    EXPECT_EQ(learned[0][0].value<dj::UIActionEnum>(), dj::ACTION_play_pause);
    EXPECT_EQ(engine.commands().size(), 1u);

    button_view* settings = make(QStringLiteral("test/plain;0;settings;0;;;;;;;;"));
    // settings is also learned, which makes a second signal. After the event queue runs,
    // window.sent still holds one entry, so the settings action was not carried out.
    QTest::mouseClick(settings, Qt::LeftButton, {}, middle(settings));
    EXPECT_EQ(learned.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.sent.size(), 1u);  // the play press only

    button_view* cue = make(QStringLiteral("test/plain;1;cue_stop;auto temporary;;;;;;;;"));
    QSignalSpy cueSent(cue, &button_view::do_action);
    // In learn mode the temporary cue button emits only its press: the release is not sent.
    QTest::mouseClick(cue, Qt::LeftButton, {}, middle(cue));
    EXPECT_EQ(cueSent.size(), 1);  // the press, no release
}

TEST_F(ButtonInputTest, TouchActsAsLeftPressAndRelease)
{
    button_view* play = make(kPlay);
    play->setAttribute(Qt::WA_AcceptTouchEvents);
    window.show();
    // The touch device is created once and kept for the whole run, because the function-local
    // static is initialised only on first use.
    static QPointingDevice* device = QTest::createTouchDevice();
    // Touch events go to the window, so the button's middle is mapped into window coordinates.
    const QPoint at = play->mapTo(&window, middle(play));
    // A touch press marks touch_used in the global settings and sets the button's press flag, as a
    // mouse press does.
    QTest::touchEvent(&window, device).press(0, at, &window);
    EXPECT_TRUE(dj::global_settings.touch_used);
    EXPECT_TRUE(play->pressFlag());
    QTest::touchEvent(&window, device).release(0, at, &window);
    EXPECT_FALSE(play->pressFlag());
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_play_pause);
}

TEST_F(ButtonInputTest, MidiSignalLightAndPitchRepeat)
{
    // The midi_signal button only shows incoming signals: its report checks it and starts the
    // signal timer.
    button_view* light = make(QStringLiteral("test/play;0;midi_signal;0;;;;;;;;"));
    engine.report(dj::AUDIO_midi_signal, 0, QVariant(1));
    EXPECT_TRUE(light->isChecked());
    EXPECT_TRUE(light->signalTimer()->isActive());
    // Calling the timeout slot directly stands in for the timer expiring, and it unchecks the
    // light.
    light->midi_signal_timer_timedout();
    EXPECT_FALSE(light->isChecked());
    // Clicking the light sends no command.
    QTest::mouseClick(light, Qt::LeftButton, {}, middle(light));
    EXPECT_TRUE(engine.commands().empty());

    button_view* pitch = make(QStringLiteral("test/plain;1;pitch;+64;;;;;;;;"));
    QSignalSpy spy(pitch, &button_view::do_action);
    // A pitch press sends once and starts a repeat timer with a 100 ms interval.
    QTest::mousePress(pitch, Qt::LeftButton, {}, middle(pitch));
    EXPECT_TRUE(pitch->pitchTimer()->isActive());
    EXPECT_EQ(pitch->pitchTimer()->interval(), 100);
    pitch->pitch_timer_timedout();
    // Each timeout sends the action again, so one press and two timeouts make three emissions.
    pitch->pitch_timer_timedout();
    EXPECT_EQ(spy.size(), 3);
    // The release stops the timer, and a timeout that still arrives after it sends nothing, so the
    // count stays at 3.
    QTest::mouseRelease(pitch, Qt::LeftButton, {}, middle(pitch));
    EXPECT_FALSE(pitch->pitchTimer()->isActive());
    pitch->pitch_timer_timedout();
    EXPECT_EQ(spy.size(), 3);
}

TEST_F(ButtonInputTest, ZoomFactorAndGridStep)
{
    struct Row {
        double start;
        int kind;
        double expected;
    };
    const Row rows[] = {
        {2.5, dj::VALUE_increment, 3.0}, {1.5, dj::VALUE_decrement, double(0.8f)}, {1.0, dj::VALUE_set, 10.0}};
    for (const Row& row : rows) {
        button_view* grid = make(QStringLiteral("test/plain;1;moveGrid;+20;;;;;;;;"));
        dj::control_value v;
        v.kind = dj::VALUE_set;
        // The inverse of the mapping the zoom report uses. For a start of 2.5: (2.5 - 1) / 18 *
        // 32766 + 16383 = 19114.5. The top value 32766 matches a factor of 10, because (10 - 1) /
        // 18 * 32766 + 16383 = 32766.
        v.value = (row.start - 1) / 18 * 32766 + 16383;  // sets the start factor
        grid->received_private_ui_action(dj::ACTION_zoom, 0, v);
        ASSERT_NEAR(grid->zoomFactor(), row.start, 1e-3);
        v.kind = row.kind;
        v.value = 32766;
        // The second report always carries 32766. For an increment or decrement only the kind
        // matters here, since the rows expect fixed steps from the start factor.
        grid->received_private_ui_action(dj::ACTION_zoom, 1, v);
        EXPECT_NEAR(grid->zoomFactor(), row.expected, 1e-6) << row.kind;
    }
    button_view* grid = make(QStringLiteral("test/plain;1;moveGrid;+20;;;;;;;;"));
    dj::control_value v;
    v.kind = dj::VALUE_set;
    // This sets the factor to 3.0 on channel 1.
    v.value = (3.0 - 1) / 18 * 32766 + 16383;
    grid->received_private_ui_action(dj::ACTION_zoom, 1, v);
    QTest::mouseClick(grid, Qt::LeftButton, {}, middle(grid));
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    // The moveGrid value +20 is scaled by the zoom factor: 20 * 3.0 = 60.
    EXPECT_NEAR(sent[0].value.value, 60.0, 1e-3);
}

TEST_F(ButtonInputTest, PanelMenuSendsTheChosenPanel)
{
    // Each panel entry is a name and an expression joined by "'", and the entries are separated by
    // "|".
    const QString panels = QStringLiteral("B_deck'x|B_sampler'y|B_arranger'z|B_input'w");
    button_view* panel = make(QStringLiteral("test/plain;2;panel_select_menu;") + panels + ";;;;;;;;");
    // answerNextModal answers the menu that the click opens before sending, here by choosing
    // "Sampler".
    answerNextModal([](QWidget* menu) { EXPECT_TRUE(pressButton(menu, QStringLiteral("Sampler"))); });
    QTest::mouseClick(panel, Qt::LeftButton, {}, middle(panel));
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_panel_select_menu);
    // Choosing "Sampler" on the deck 2 button sends channel 2000 rather than the button's own
    // channel 2.
    EXPECT_EQ(sent[0].channel, 2000);

    // Closing the menu without a choice sends nothing.
    answerNextModal([](QWidget* menu) { menu->close(); });
    QTest::mouseClick(panel, Qt::LeftButton, {}, middle(panel));
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(ButtonInputTest, LoopMenuShowsAndStoresTheLength)
{
    button_view* loop = make(QStringLiteral("test/plain;1;loop_select;8;;;;;;;;"));
    QStringList checked;
    answerNextModal([&](QWidget* modal) {
        for (QAction* entry : qobject_cast<QMenu*>(modal)->actions())
            if (entry->isChecked())
                checked << entry->text();
        EXPECT_TRUE(pressButton(modal, QStringLiteral("64")));
    });
    QTest::mouseClick(loop, Qt::LeftButton, {}, middle(loop));
    // The stored value 8 shows as the checked entry "1", and choosing "64" sends 512. Both
    // readings use a factor of 8.
    EXPECT_EQ(checked, QStringList{QStringLiteral("1")});
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_set);
    EXPECT_EQ(sent[0].value.value, 512.0);
    // The choice is also kept in the left-click binding.
    EXPECT_EQ(loop->leftClickBinding().value.value, 512.0);

    // Cancelling the loop menu still sends the stored value, now 512.
    answerNextModal([](QWidget* menu) { menu->close(); });
    QTest::mouseClick(loop, Qt::LeftButton, {}, middle(loop));
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value.value, 512.0);
}

TEST_F(ButtonInputTest, EffectMenuLeavesOutEffectsInOtherSlots)
{
    // The first effect entry is tried once named "No Effect" and once with an ordinary name, to
    // show that only the former is kept.
    for (const QString& zeroName : {QStringLiteral("No Effect"), QStringLiteral("Echo")}) {
        button_view* fx = make(QStringLiteral("test/plain;1;effect_select;1;;;;;;;;"));
        dj::AUDIOEffects effects;
        for (const QString& name : {zeroName, QStringLiteral("Flanger"), QStringLiteral("Filter"),
                                    QStringLiteral("Reverb"), QStringLiteral("Gate")}) {
            dj::AUDIOEffect effect;
            effect.name = name;
            effects.effects << effect;
        }
        // order puts index 2 (Filter) first, then 3 (Reverb) and 0 (the first entry). The expected
        // list drops Reverb and the first entry, keeping the first entry only when it is named "No
        // Effect".
        effects.order = {2, 3, 0};
        engine.report(dj::AUDIO_effects, 1, QVariant::fromValue(effects));
        // The effects report on channel 1 fills the button's cache with all five effects.
        ASSERT_EQ(fx->effectsCache().effects.size(), 5);
        QStringList listed;
        answerNextModal([&](QWidget* modal) {
            for (QAction* entry : qobject_cast<QMenu*>(modal)->actions())
                listed << entry->text();
            modal->close();
        });
        QTest::mouseClick(fx, Qt::LeftButton, {}, middle(fx));
        QStringList expected{QStringLiteral("Flanger"), QStringLiteral("Filter"), QStringLiteral("Gate")};
        if (zeroName == QLatin1String("No Effect"))
            expected.prepend(zeroName);
        EXPECT_EQ(listed, expected);
        // Cancelled: the current effect goes out.
        const std::vector<Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].value.kind, dj::VALUE_set);
        // The cancelled menu sends VALUE_set with extra 2, which is Filter's index, order[0].
        EXPECT_EQ(sent[0].value.extra.toInt(), 2);
    }
}

TEST_F(ButtonInputTest, FirstBeatOnPlayingDeckReportsAnError)
{
    button_view* first = make(QStringLiteral("test/play;1;reset_first_beat_notPlaying;0;;;;;;;;"));
    // With deck 1 reported as playing, the first-beat click is refused.
    engine.report(dj::AUDIO_play, 1, QVariant(1));
    QSignalSpy errors(first, &button_view::send_error);
    QTest::mouseClick(first, Qt::LeftButton, {}, middle(first));
    EXPECT_TRUE(engine.commands().empty());
    ASSERT_EQ(errors.size(), 1);
    // The error payload is the third argument of send_error, and the test reads it as
    // dj::UIDJError.
    const auto error = errors[0][2].value<dj::UIDJError>();
    EXPECT_EQ(error.kind, 8);
    EXPECT_EQ(error.priority, 95);
    EXPECT_EQ(error.channel, 1);
    // The text names the deck, taken from the button's channel 1.
    EXPECT_EQ(error.text, QStringLiteral("Playing Deck 1, Stop deck to set First Beat position!"));
}

}  // namespace

namespace {

TEST_F(ButtonInputTest, BpmButtonSendsPathAndAnalysedBpm)
{
    button_view* twice = make(QStringLiteral("test/plain;1;double_bpm;0;;;;;;;;"));
    dj::AudioMediaInfo info;
    info.path = QStringLiteral("/music/a.wav");
    // The button caches the media info path and the analysis report, and the click sends both.
    engine.report(dj::AUDIO_media_info, 1, QVariant::fromValue(info));
    dj::AudioAnalyzeData analysis;
    analysis.state = 2;
    analysis.bpm = 123.5f;
    engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(analysis));
    QTest::mouseClick(twice, Qt::LeftButton, {}, middle(twice));
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    // The path goes in the text field, and the analysed BPM goes in extra as a float, not a
    // double.
    EXPECT_EQ(sent[0].value.text, info.path);
    ASSERT_EQ(sent[0].value.extra.metaType(), QMetaType::fromType<float>());
    EXPECT_FLOAT_EQ(sent[0].value.extra.toFloat(), 123.5f);
}

}  // namespace

namespace {

// What a file dialog showed, and the answer it got.
struct DialogSeen {
    QString title;
    QString folder;
    QString typeLabel;
    // parented records whether the dialog had a parent widget, and saving whether it was in save
    // mode.
    bool parented = false;
    bool saving = false;
};

// Answers the next file dialog: types `name` and presses `button`, or
// cancels when `name` is empty.
void answerFileDialog(DialogSeen& seen, const QString& name, const QString& button)
{
    // name and button are captured by value because the lambda runs only when the dialog opens,
    // after this function has returned. seen is captured by reference, so the caller's object must
    // still exist at that point.
    answerNextModal([&seen, name, button](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        // Anything other than a file dialog is recorded as a failure and closed, so the click's
        // modal loop still ends.
        if (!dialog) {
            ADD_FAILURE() << "not a file dialog: " << box->metaObject()->className();
            box->close();
            return;
        }
        // What the dialog showed is recorded before it is answered, so a cancelled dialog is still
        // checked.
        seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->labelText(QFileDialog::FileType),
                dialog->parentWidget() != nullptr, dialog->acceptMode() == QFileDialog::AcceptSave};
        if (name.isEmpty()) {
            EXPECT_TRUE(pressButton(dialog, QStringLiteral("Cancel")));
            return;
        }
        dialog->selectFile(name);
        if (!pressButton(dialog, button)) {
            ADD_FAILURE() << "no button " << button.toStdString();
            // If the button is not found, the dialog is rejected so the modal loop returns.
            dialog->reject();
        }
    });
}

TEST_F(ButtonInputTest, SampleFileDialogsSendTheChosenPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A small file is written so that the dialog has a real file to select.
    const QString kick = dir.filePath(QStringLiteral("kick.wav"));
    QFile file(kick);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();

    struct Row {
        const char* action;
        dj::UIActionEnum sent;
        const char* title;
        QString folder;
        bool parented;
    };
    // sample_load and arranger_sample_load differ in title, folder and whether the dialog has a
    // parent.
    const Row rows[] = {
        {"sample_load", dj::ACTION_sample_load, "Load sample", FileUtils::getSamplesDir(), true},
        {"arranger_sample_load", dj::ACTION_arranger_sample_load, "Load Sequencer sample",
         FileUtils::getArrangerSamplesDir(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        button_view* load = make(QStringLiteral("test/plain;1;%1;0;;;;;;;;").arg(QLatin1String(row.action)));
        DialogSeen seen;
        answerFileDialog(seen, kick, QStringLiteral("Open"));
        QTest::mouseClick(load, Qt::LeftButton, {}, middle(load));
        EXPECT_EQ(seen.title, QLatin1String(row.title));
        EXPECT_EQ(seen.folder, QDir(row.folder).absolutePath());
        EXPECT_EQ(seen.typeLabel, QStringLiteral("Type"));
        EXPECT_EQ(seen.parented, row.parented);
        EXPECT_FALSE(seen.saving);
        std::vector<Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, row.sent);
        EXPECT_EQ(sent[0].channel, 1);
        // The chosen path goes out in extra, on the button's channel.
        EXPECT_EQ(sent[0].value.extra.toString(), kick);

        // Cancelled: nothing goes out.
        answerFileDialog(seen, QString(), QString());
        QTest::mouseClick(load, Qt::LeftButton, {}, middle(load));
        EXPECT_EQ(seen.title, QLatin1String(row.title));
        EXPECT_TRUE(engine.commands().empty());
        EXPECT_FALSE(load->pressFlag());
    }

    // Saving: a name without suffix is given ".wav" in the samples folder.
    button_view* save = make(QStringLiteral("test/plain;1;sample_save;0;;;;;;;;"));
    DialogSeen seen;
    answerFileDialog(seen, QStringLiteral("take"), QStringLiteral("Save"));
    QTest::mouseClick(save, Qt::LeftButton, {}, middle(save));
    EXPECT_EQ(seen.title, QStringLiteral("Save sample"));
    EXPECT_TRUE(seen.saving);
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_sample_save);
    // The name "take" comes back with ".wav" appended, inside the samples folder.
    EXPECT_EQ(sent[0].value.extra.toString(), QDir(FileUtils::getSamplesDir()).filePath(QStringLiteral("take.wav")));
}

}  // namespace

namespace {

TEST_F(ButtonInputTest, SampleSlotMenuSendsTheChosenSlot)
{
    // No slots known yet: the value goes out unchanged, no menu.
    button_view* select = make(QStringLiteral("test/plain;1000;sample_select;0;;;;;;;;"));
    QTest::mouseClick(select, Qt::LeftButton, {}, middle(select));
    std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value.value, 0.0);

    // Only Snare is marked playing, and the report comes on channel 1 while the button's channel
    // is 1000.
    dj::AUDIOSamples samples;
    for (const QString& name : {QStringLiteral("Kick"), QStringLiteral("Snare"), QStringLiteral("Hat")}) {
        dj::AUDIOSample sample;
        sample.name = name;
        sample.playing = name == QLatin1String("Snare");
        samples.samples << sample;
    }
    engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(samples));
    QStringList listed, checked;
    answerNextModal([&](QWidget* modal) {
        for (QAction* entry : qobject_cast<QMenu*>(modal)->actions()) {
            listed << entry->text();
            if (entry->isChecked())
                checked << entry->text();
        }
        // Entries are numbered from 1 in list order, so "3: Hat" is the third sample.
        EXPECT_TRUE(pressButton(modal, QStringLiteral("3: Hat")));
    });
    QTest::mouseClick(select, Qt::LeftButton, {}, middle(select));
    EXPECT_EQ(listed, (QStringList{"1: Kick", "2: Snare", "3: Hat"}));
    EXPECT_EQ(checked, QStringList{"2: Snare"});
    sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_sample_select);
    EXPECT_EQ(sent[0].channel, 1000);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_set);
    // The chosen number, 3, is sent as VALUE_set on the button's own channel 1000.
    EXPECT_EQ(sent[0].value.value, 3.0);

    // Closing the menu sends nothing.
    answerNextModal([](QWidget* menu) { menu->close(); });
    QTest::mouseClick(select, Qt::LeftButton, {}, middle(select));
    EXPECT_TRUE(engine.commands().empty());
}

// The library object over the test's home, holding these sample files.
class LibrarySamples {
public:
    // Cleanup runs before the paths are added, so entries() is expected to hold just these paths.
    // It runs again on destruction, so the next test starts from the same point.
    explicit LibrarySamples(const QStringList& paths)
    {
        using dj::dbase::HPlaylistDatabase;
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        for (const QString& path : paths)
            HPlaylistDatabase::getInstance()->CheckAndAddSample(path);
    }
    ~LibrarySamples() { dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr); }
    // entries() gives the menu's expected text, in the order the database returns it.
    QStringList entries() const { return dj::dbase::HPlaylistDatabase::getInstance()->getSamples(); }
};

TEST_F(ButtonInputTest, LibrarySamplePopUpLoadsTheChosenFile)
{
    // Short paths, so that the menu fits on the screen where it was asked
    // to open (the sample menu's font is large).
    QTemporaryDir dir(QStringLiteral("/tmp/ps-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    for (const char* name : {"k.wav", "s.wav"}) {
        paths << dir.filePath(QLatin1String(name));
        QFile file(paths.back());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An empty library list shows nothing.
    button_view* none = make(QStringLiteral("test/plain;1001;show_popup_sample_load;0;;;;;;;;"));
    {
        // The scope ends this library before the second one is built.
        LibrarySamples library({});
        QTest::mouseClick(none, Qt::LeftButton, {}, middle(none));
        // An empty list opens no popup at all.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    LibrarySamples library(paths);
    const QStringList entries = library.entries();
    ASSERT_EQ(entries.size(), 2);
    window.show();
    button_view* load = make(QStringLiteral("test/plain;1001;show_popup_sample_load;0;;;;;;;;"));
    // The global point is taken before the click, so it can be compared with where the popup is
    // placed.
    const QPoint global = load->mapToGlobal(middle(load));
    QTest::mouseClick(load, Qt::LeftButton, {}, middle(load));
    EXPECT_TRUE(engine.commands().empty());  // nothing until an entry is chosen
    // The popup is not modal, so the test finds it as the active popup widget after the click
    // returns.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList listed;
    for (QAction* entry : menu->actions())
        listed << entry->text();
    EXPECT_EQ(listed, entries);
    // If the menu would not fit on its screen, Qt could shift it, and the position check below
    // would not hold. So this is asserted first.
    ASSERT_LE(global.x() + 25 + menu->width(), menu->screen()->geometry().right());
    // The menu opens 25 pixels to the right of the click point, at the same height.
    EXPECT_EQ(menu->pos(), QPoint(global.x() + 25, global.y()));

    // Choosing an entry closes the menu and sends a VALUE_string sample_load that carries the path
    // in both text and extra.
    ASSERT_TRUE(pressButton(menu, entries[1]));
    EXPECT_FALSE(menu->isVisible());
    const std::vector<Command> sent = engine.commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].action, dj::ACTION_sample_load);
    EXPECT_EQ(sent[0].channel, 1001);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_string);
    EXPECT_EQ(sent[0].value.text, entries[1]);
    EXPECT_EQ(sent[0].value.extra.toString(), entries[1]);
}

}  // namespace
