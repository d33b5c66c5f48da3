// The main-window base: actions from the views to the engine's entry, the
// engine's reports back to the views, the two dialog hooks and the settings
// store registration.
#include "ui/support/views_bench.h"

#include "app/base/settings_manager.h"
#include "app/core/gui_services.h"
#include "app/core/splash_screen.h"
#include "audio/engine/engine_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QStatusBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

// Builds a set-kind control value holding the given number and text.
dj::control_value numbered(double number, const QString& text = {})
{
    dj::control_value value;
    value.kind = dj::VALUE_set;
    value.value = number;
    value.text = text;
    return value;
}

// Each test gets a fresh window connected to the bench engine; TearDown clears the static dialog
// hooks and hides the shared settings window so nothing carries over to the next test.
class GuiViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings window must exist before any test asks the store to show it.
        dj::install_settings_window();
        window = std::make_unique<TestWindow>();
        engine.connect(window.get());
        // Drops whatever the window sent while being built and connected.
        window->sent.clear();
    }
    void TearDown() override
    {
        // The hooks are static on GUIView and would otherwise stay set for later tests.
        dj::view::GUIView::setRecordSaveChoice({});
        dj::view::GUIView::setUploadDialogMaker({});
        if (QWidget* settings = dj::settings_manager::instance()->settings_window())
            settings->hide();
        window.reset();
    }

    // Clears the sent log first, so the result holds only what this one action caused.
    std::vector<TestWindow::Sent> sentAfter(dj::UIActionEnum action, int channel, const dj::control_value& value)
    {
        window->sent.clear();
        window->receive_action(action, channel, value);
        return window->sent;
    }

    BenchEngine engine;
    std::unique_ptr<TestWindow> window;
};

// One row per action: what reaches the engine's entry, which private action
// the window sends, and what the window does itself.
TEST_F(GuiViewTest, RoutesEachActionToTheEngineOrToItself)
{
    dj::settings_manager* store = dj::settings_manager::instance();
    TestWindow* w = window.get();
    struct Row {
        int action;
        int channel;
        bool reachesEngine;            // the command probe sees it
        bool sentToEngine;             // send_ui_action (the engine may drop it)
        std::optional<int> privateOn;  // send_private_ui_action on this channel
        std::function<bool()> didItself;
    };
    const Row rows[] = {
        {0, 1, false, false, {}, [&] { return !w->closeRequested(); }},  // nothing
        // close: the quit question, answered Ok, asks the engine to close
        {1, 0, true, true, {}, [&] { return w->closeRequested(); }},
        {2, 0, false, false, {}, [&] { return w->isMinimized(); }},      // minimize
        {3, 0, false, false, {}, [&] { return w->isFullscreenMac(); }},  // maximize
        {4,
         0,
         false,
         false,
         {},
         [&] {  // about
             // The about screen must be open, application-modal, and showing this exact version
             // text.
             return w->aboutScreen()->isVisible() && w->aboutScreen()->windowModality() == Qt::ApplicationModal &&
                    w->aboutScreen()->message() == QStringLiteral("Version: 2.0.99 build 4563 \n");
         }},
        {9, 1, true, true, {}, [] { return true; }},  // play, passed on
        {47, 0, false, false, {}, [&] { return store->settings_window() && store->settings_window()->isVisible(); }},
        {67, 2, false, false, 2, [] { return true; }},   // zoom: private only
        {76, 0, true, true, {}, [] { return true; }},    // show_panel
        {77, 0, false, false, {}, [] { return true; }},  // hide_panel of a name no panel has
        {-5, 1, false, true, {}, [] { return true; }},   // a negative code goes out as it came
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        // Every row sends the same value; its text names no panel, which is why hide_panel finds
        // nothing to hide.
        const dj::control_value value = numbered(3, QStringLiteral("no_such_panel"));
        // The close action opens the quit question modally, so the answer is queued before the
        // action is sent.
        if (row.action == dj::ACTION_close)
            orvane::test::views::answerNextModal([](QWidget* question) {
                EXPECT_TRUE(orvane::test::views::pressButton(question, QStringLiteral("Ok")));
            });
        const auto sent = sentAfter(dj::UIActionEnum(row.action), row.channel, value);
        const std::vector<Command> commands = engine.commands();

        // Asserted, so commands[0] is only read when exactly one command arrived.
        ASSERT_EQ(commands.size(), row.reachesEngine ? 1u : 0u);
        if (row.reachesEngine) {
            EXPECT_EQ(commands[0].action, row.action);
            EXPECT_EQ(commands[0].channel, row.channel);
        }
        int toEngine = 0;
        std::optional<int> privateChannel;
        // Splits what the window sent into private actions, which must carry the value unchanged,
        // and actions sent on to the engine.
        for (const auto& s : sent) {
            if (s.isPrivate) {
                EXPECT_EQ(s.action, row.action);
                EXPECT_EQ(s.value, value);
                privateChannel = s.channel;
            } else {
                ++toEngine;
                EXPECT_EQ(s.action, row.action);
            }
        }
        EXPECT_EQ(toEngine, row.sentToEngine ? 1 : 0);
        EXPECT_EQ(privateChannel, row.privateOn);
        EXPECT_TRUE(row.didItself());
    }
}

TEST_F(GuiViewTest, PassesPlayOnUnchangedAndMinimisesNotInFullScreen)
{
    dj::control_value value = numbered(0);
    value.pressed = true;
    sentAfter(dj::ACTION_play, 1, value);
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    // Play is a transport command, and its value, pressed flag included, reaches the engine
    // unchanged.
    EXPECT_EQ(commands[0].family, dj::audio::CommandFamily::transport);
    EXPECT_EQ(commands[0].value, value);

    window->show();
    // The first maximize puts the window in full screen, where minimize is ignored and the size
    // grip stays enabled; the second maximize leaves full screen again.
    window->receive_action(dj::ACTION_maximize, 0, {});
    window->receive_action(dj::ACTION_minimize, 0, {});
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->statusBar()->isSizeGripEnabled());
    window->receive_action(dj::ACTION_maximize, 0, {});
    EXPECT_FALSE(window->isFullscreenMac());
}

// Each report reaches the views once, unchanged, after the window's own
// reaction; the deck flags follow decks 1 and 2 only.
TEST_F(GuiViewTest, ReEmitsEveryPropertyOnceAndFollowsTheDecksPlaying)
{
    struct Row {
        dj::AUDIOEnum property;
        int channel;
        bool deck1;
        bool deck2;
    };
    // Rows run in order and the deck flags carry over from row to row: channels 0 and 1001 change
    // neither flag, stop on channel 0 clears nothing, loading or unloading a track clears that
    // deck's flag, and an unknown code changes nothing.
    const Row rows[] = {
        {dj::AUDIO_play, 1, true, false},       {dj::AUDIO_play, 2, true, true},
        {dj::AUDIO_pause, 2, true, false},      {dj::AUDIO_play, 0, true, false},
        {dj::AUDIO_play, 1001, true, false},    {dj::AUDIO_pause, 1001, true, false},
        {dj::AUDIO_stop, 0, true, false},       {dj::AUDIO_track_loaded, 1, false, false},
        {dj::AUDIO_play, 2, false, true},       {dj::AUDIO_track_unloaded, 2, false, false},
        {dj::AUDIO_play, 1, true, false},       {dj::AUDIO_stop, 1, false, false},
        {dj::AUDIOEnum(4321), 2, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.property << " on " << row.channel);
        window->relayedProperties.clear();
        // The views see the window's new state when the report reaches them.
        std::optional<bool> seenDeck1;
        // Records deck 1's flag at the moment the report is passed on, so the window must update
        // its state before re-emitting.
        const QMetaObject::Connection seen =
            QObject::connect(window.get(), &dj::view::GUIView::send_audio_property_changed, window.get(),
                             [&] { seenDeck1 = window->deckPlaying(1); });
        // The payload differs per channel, so a report passed on for the wrong channel would not
        // match.
        const QVariant value(QStringLiteral("payload %1").arg(row.channel));
        engine.report(row.property, row.channel, value);
        // Disconnected at once, so the lambda's captured references never outlive this row.
        QObject::disconnect(seen);

        ASSERT_EQ(window->relayedProperties.size(), 1u);
        EXPECT_EQ(window->relayedProperties[0].code, row.property);
        EXPECT_EQ(window->relayedProperties[0].channel, row.channel);
        EXPECT_EQ(window->relayedProperties[0].value, value);
        EXPECT_EQ(seenDeck1, row.deck1);
        EXPECT_EQ(window->deckPlaying(1), row.deck1);
        EXPECT_EQ(window->deckPlaying(2), row.deck2);
    }
    // No report, whatever its code, may turn into an engine command.
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(GuiViewTest, RelaysErrorsUnchanged)
{
    // The error code, channel and value are relayed without translation.
    engine.error(dj::DJErrorEnum(8), 2, QVariant(QStringLiteral("stop the deck")));
    ASSERT_EQ(window->relayedErrors.size(), 1u);
    EXPECT_EQ(window->relayedErrors[0].code, 8);
    EXPECT_EQ(window->relayedErrors[0].channel, 2);
    EXPECT_EQ(window->relayedErrors[0].value.toString(), QStringLiteral("stop the deck"));
}

TEST_F(GuiViewTest, EngineZoomBecomesThePrivateZoomWithTheEnginesValue)
{
    // The engine's zoom report comes back as a private zoom action on the same channel, not as an
    // engine command.
    const dj::control_value zoom = numbered(24000);
    engine.report(dj::AUDIO_zoom, 1, QVariant::fromValue(zoom));
    ASSERT_EQ(window->sent.size(), 1u);
    EXPECT_TRUE(window->sent[0].isPrivate);
    EXPECT_EQ(window->sent[0].action, dj::ACTION_zoom);
    EXPECT_EQ(window->sent[0].channel, 1);
    EXPECT_EQ(window->sent[0].value, zoom);
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(GuiViewTest, StoppedRecordingSendsTheSaveChoiceToTheEngine)
{
    // Without a hook nothing is asked and nothing sent.
    engine.report(dj::AUDIO_record_stopped, 0, {});
    EXPECT_TRUE(engine.commands().empty());

    const struct {
        int answer;
        bool sent;
    } rows[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {-1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        int asked = 0;
        // The comma operator counts the call and then returns the row's answer.
        dj::view::GUIView::setRecordSaveChoice([&] { return ++asked, row.answer; });
        engine.report(dj::AUDIO_record_stopped, 0, {});
        EXPECT_EQ(asked, 1);
        const std::vector<Command> commands = engine.commands();
        ASSERT_EQ(commands.size(), row.sent ? 1u : 0u);
        if (!row.sent)
            continue;
        EXPECT_EQ(commands[0].action, dj::ACTION_encode_start);
        EXPECT_EQ(commands[0].channel, 0);
        EXPECT_EQ(commands[0].value.kind, dj::VALUE_auto);
        EXPECT_EQ(commands[0].value.value, 0.0);
        EXPECT_TRUE(commands[0].value.text.isEmpty());
        // The chosen answer travels in the command's extra field, with every other field left
        // empty.
        EXPECT_EQ(commands[0].value.extra, QVariant(row.answer));
    }
    // A sampler channel is not the window's.
    int asked = 0;
    dj::view::GUIView::setRecordSaveChoice([&] { return ++asked, 2; });
    // On a sampler channel the hook is not called at all.
    engine.report(dj::AUDIO_record_stopped, 1001, {});
    EXPECT_EQ(asked, 0);
}

TEST_F(GuiViewTest, SecondEncodedFileReplacesTheUploadDialogLater)
{
    engine.report(dj::AUDIO_encode_finished, 0, QStringLiteral("/music/a.ogg"));
    // With no maker installed, a finished encoding opens no dialog.
    EXPECT_EQ(window->uploadDialog(), nullptr);

    QStringList paths;
    // The maker records the path it receives and parents the dialog to the window.
    dj::view::GUIView::setUploadDialogMaker([&](const QString& path, QWidget* parent) {
        paths << path;
        auto* dialog = new QDialog(parent);
        dialog->show();
        return dialog;
    });
    engine.report(dj::AUDIO_encode_finished, 0, QStringLiteral("/music/a.ogg"));
    QPointer<QWidget> first = window->uploadDialog();
    ASSERT_TRUE(first);
    // A report on another channel carrying the integer 7 still replaces the dialog, and 7 reaches
    // the maker as the text "7".
    engine.report(dj::AUDIO_encode_finished, 2, QVariant(7));
    QPointer<QWidget> second = window->uploadDialog();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // The old dialog is hidden at once but deleted later, so it survives until deferred deletes
    // are processed.
    EXPECT_FALSE(first.isNull()) << "deleted while it may still run";
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/music/a.ogg"), QStringLiteral("7")}));

    // The dialog is parented to the window, so destroying the window deletes it.
    window.reset();
    EXPECT_TRUE(second.isNull());
}

// A skin change builds the new window while the old one is registered; the
// new one takes over and keeps the store's registration.
TEST_F(GuiViewTest, NewerWindowStaysTheSettingsMainWindow)
{
    // The newest window takes the store's registration; destroying an older window leaves it in
    // place, and destroying the last one clears it to null.
    dj::settings_manager* store = dj::settings_manager::instance();
    EXPECT_EQ(store->main_window(), window.get());
    auto second = std::make_unique<TestWindow>();
    EXPECT_EQ(store->main_window(), second.get());
    window.reset();
    EXPECT_EQ(store->main_window(), second.get());
    second.reset();
    EXPECT_EQ(store->main_window(), nullptr);
}

TEST(GuiViewConstruction, FramelessWindowWithStatusBarAndScreenBoundedSize)
{
    BenchEngine engine;
    TestWindow window;
    EXPECT_EQ(int(window.windowFlags()), 0xE801);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORVANE 40"));
    ASSERT_NE(window.statusBar(), nullptr);
    EXPECT_TRUE(window.hasMouseTracking());
    EXPECT_EQ(window.focusPolicy(), Qt::ClickFocus);
    // The maximum size is the screen size on a screen of at least 2560 x 1440 and otherwise 2560 x
    // 1440: a 1920 x 1080 screen gives 2560 x 1440, while a 3840 x 2160 screen gives 3840 x 2160.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const bool large = screen.width() >= 2560 && screen.height() >= 1440;
    EXPECT_EQ(window.maximumSize(), large ? screen : QSize(2560, 1440));
}

}  // namespace
