// The controller's start-up (splash steps, engine, main window and its
// wiring, placement from the stored size), the close of the main window and
// the order of the shut-down.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/core/message_box_provider.h"
#include "app/core/settings_panel_group.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/pages/audio_element_widget.h"
#include "audio/engine/pages/modal_answerer.h"
#include "audio/engine/pages/settings_audio.h"
#include "audio/engine/pages/settings_record_ui.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/hwcontrol/zkv_manager.h"
#include "support/debug_lines.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTranslator>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orvane::test::controller {
namespace {

using dj::audio::BassControl;

// Marks every text of the controller's context as translated.
class MarkingTranslator : public QTranslator {
public:
    // Returns the source text prefixed with "T:" only for the controller's context; the empty
    // string it returns for any other context lets other texts fall back to their untranslated
    // source.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "dj::main::MainController") == 0)
            return QStringLiteral("T:") + QString::fromUtf8(source);
        return QString();
    }
    // Reports content although no translation file was loaded, so the application does not treat
    // it as empty.
    bool isEmpty() const override { return false; }
};

using StartUp = ControllerTest;

TEST_F(StartUp, ShowsTheSevenStepsInOrderWithTheUiStepUntranslated)
{
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The spy is made before start() so that every splash message, including the first, is
    // recorded.
    QSignalSpy messages(splash.get(), &QSplashScreen::messageChanged);
    start();
    // Removed right after the start-up, so texts shown later by other tests or by the shut-down
    // are not marked.
    QCoreApplication::removeTranslator(&translator);

    QStringList shown;
    // The database step's progress lines (a library that holds tracks, such
    // as the decks' default kit listed by earlier start-ups) are not steps.
    for (const QList<QVariant>& message : messages) {
        // Each message is the version line, a newline and the step, so section 1 onwards is the
        // step: "Version: 2.0.99 build 4563 \nT:Loading settings..." gives "T:Loading
        // settings...".
        const QString step = message.at(0).toString().section(QLatin1Char('\n'), 1);
        // Progress lines of the database step end in a percentage and are left out of the step
        // list.
        if (!step.endsWith(QLatin1Char('%')))
            shown << step;
    }
    // "Loading UI..." lacks the "T:" mark, which shows the controller shows that step without
    // going through its translation context.
    EXPECT_EQ(shown, (QStringList{"T:Loading settings...", "T:Creating audio engine...", "T:Loading audio database...",
                                  "Loading UI...", "T:Initializing audio engine...", "T:Loading MIDI controllers...",
                                  "T:Checking for updates..."}));
    EXPECT_TRUE(messages.at(0).at(0).toString().startsWith(QStringLiteral("Version: 2.0.99 build 4563 \n")));
    // The splash is hidden once the start-up has finished.
    EXPECT_FALSE(splash->isVisible());
}

TEST_F(StartUp, BuildsTheEngineAndTheMainWindowAndHandsTheWindowItsRoles)
{
    // Stored as "yes" first, so the "no" read after start() can only come from the start-up
    // itself.
    store()->set_property(dj::SETTINGS_skin, QStringLiteral("use-skinable-ui"), QStringLiteral("yes"));
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    EXPECT_EQ(setting(dj::SETTINGS_skin, QStringLiteral("use-skinable-ui")), QStringLiteral("no"));
    EXPECT_TRUE(BassControl::instance()->isRunning());
    EXPECT_EQ(window->objectName(), QStringLiteral("resizable_skin"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVANE 40"));
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // The main window is window-modal and is registered with both the application and the settings
    // store.
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(app()->activationWindow(), window);
    EXPECT_EQ(store()->main_window(), window);
}

// When the engine's step begins, the engine does not exist yet; the
// recording page is registered as category record, alone in its group, and
// the hub already holds its record.
TEST_F(StartUp, TheRecordingPageIsRegisteredAndPublishedBeforeTheEngine)
{
    // Resets the stored record to a default-constructed value, so the checks below see what the
    // start-up fills in rather than a former test's record.
    dj::global_settings.record.set(dj::cfg_record{});
    bool seen = false;
    // The splash emits messageChanged synchronously at each step, so this handler runs in the
    // middle of the start-up; catching "Creating audio engine..." inspects the state just before
    // the engine exists.
    QObject::connect(splash.get(), &QSplashScreen::messageChanged, splash.get(), [&](const QString& message) {
        if (!message.endsWith(QStringLiteral("Creating audio engine...")))
            return;
        seen = true;
        auto* group = qobject_cast<dj::settings_panel_group*>(store()->getSettingsPannel(dj::SETTINGS_record));
        // An ASSERT inside the lambda only returns from the lambda; the outer check on `seen`
        // makes sure the handler ran at all.
        ASSERT_TRUE(group);
        ASSERT_EQ(group->elements().size(), 1);
        auto* page = qobject_cast<dj::audio::settings_record_ui*>(group->elements().first());
        ASSERT_TRUE(page);
        const dj::cfg_record record = dj::global_settings.record.get();
        EXPECT_EQ(record, page->current_record());
        // The default directory sits under the user directory's "Records/Mix", the file name is
        // "rec" and the quality is 5.
        EXPECT_EQ(record.directory, dj::get_user_directory() + QStringLiteral("/Records/Mix"));
        EXPECT_EQ(record.filename, QStringLiteral("rec"));
        EXPECT_EQ(record.quality, 5);
    });
    start();
    EXPECT_TRUE(seen);
    // After the start-up the audio settings also carry the record file name.
    EXPECT_EQ(setting(dj::SETTINGS_audio, QStringLiteral("record-filename")), QStringLiteral("rec"));
}

// The first step makes the hardware-control manager, which finds no service:
// it says so, and answers -1 to the controllers' questions.
TEST_F(StartUp, TheFirstStepMakesTheHardwareControlManagerUnbound)
{
    // Collects the log lines written during the start-up, so the handler below can see the
    // manager's message at the engine step.
    DebugLines lines;
    bool seen = false;
    QObject::connect(splash.get(), &QSplashScreen::messageChanged, splash.get(), [&](const QString& message) {
        if (!message.endsWith(QStringLiteral("Creating audio engine...")))
            return;
        seen = true;
        EXPECT_TRUE(lines.lines().contains(QStringLiteral("ZKVManager could not be initialized")));
    });
    start();
    EXPECT_TRUE(seen);
    dj::audio::ZKVManager* manager = dj::audio::ZKVManager::instance();
    EXPECT_FALSE(manager->initialised());
    int card = 0;
    // Without a bound service every question to the manager answers -1, whatever its argument.
    EXPECT_EQ(manager->GetDeviceInstanceFromCoreMIDIId(&card), -1);
    EXPECT_EQ(manager->GetMidiOutChannel(0x03142000), -1);
}

TEST_F(StartUp, TheWindowAndTheEngineAreWiredBothWays)
{
    dj::view::resizable_skin_view* window = start();
    BassControl* engine = BassControl::instance();

    // The window's actions reach the engine's command frame (engine thread).
    const auto seen = actionsReachingEngine(
        [window] { emit window->send_ui_action(dj::ACTION_refresh_ui, 2, dj::control_value()); });
    // Exactly one action, with its channel 2, reaches the engine: no duplicate and no extra action
    // is forwarded.
    EXPECT_EQ(seen, (std::vector<std::pair<dj::UIActionEnum, int>>{{dj::ACTION_refresh_ui, 2}}));

    // Each row exists exactly as given: removing it succeeds once.
    EXPECT_TRUE(QObject::disconnect(engine, &BassControl::send_audio_property_changed, window,
                                    &dj::view::GUIView::received_audio_property_changed));
    EXPECT_TRUE(QObject::disconnect(engine, &BassControl::send_error, window, &dj::view::GUIView::received_error));
    EXPECT_TRUE(QObject::disconnect(window, &dj::view::GUIView::send_ui_action, controller.get(),
                                    &dj::main::MainController::receive_test_skin_close));
    // The audio page and the engine, both ways.
    auto* audio = qobject_cast<dj::audio::settings_audio*>(store()->getSettingsPannel(dj::SETTINGS_audio));
    ASSERT_TRUE(audio);
    EXPECT_TRUE(QObject::disconnect(audio, &dj::audio::settings_audio::settings_audio_changed, engine,
                                    &BassControl::applyOutputsSettings));
    EXPECT_TRUE(QObject::disconnect(engine, &BassControl::applyAudioSettingsOverride, audio,
                                    &dj::audio::settings_audio::applySettingsOverride));
    // The engine's override signal reaches its outputs only through the audio page's round trip,
    // never straight to applyOutputsSettings.
    EXPECT_FALSE(QObject::disconnect(engine, &BassControl::applyAudioSettingsOverride, engine,
                                     &BassControl::applyOutputsSettings))
        << "no direct link besides the page";
}

// The route types of the engine's open output mixers (read in its thread).
std::vector<int> openRouteTypes()
{
    // BlockingQueuedConnection runs the lambda in the engine's thread and waits for it, so the
    // mixer list is read where it is kept; the caller must not itself be on the engine's thread.
    BassControl* engine = BassControl::instance();
    std::vector<int> types;
    EXPECT_TRUE(QMetaObject::invokeMethod(
        engine,
        [&] {
            for (const dj::audio::AudioMixer* mixer : engine->outputMixers())
                types.push_back(int(mixer->route().type));
        },
        Qt::BlockingQueuedConnection));
    return types;
}

// The audio page is registered as audio (0) before the engine exists; an
// Apply with an edited route makes the running engine re-open its outputs
// with that route.
TEST_F(StartUp, TheAudioPageComesFirstAndItsApplyReopensTheRunningEnginesOutputs)
{
    // The handler checks that the audio page and its default output are already registered when
    // the engine's step begins.
    bool seen = false;
    QObject::connect(splash.get(), &QSplashScreen::messageChanged, splash.get(), [&](const QString& message) {
        if (!message.endsWith(QStringLiteral("Creating audio engine...")))
            return;
        seen = true;
        auto* page = qobject_cast<dj::audio::settings_audio*>(store()->getSettingsPannel(dj::SETTINGS_audio));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->category(), dj::SETTINGS_audio);
        EXPECT_FALSE(setting(dj::SETTINGS_audio, QStringLiteral("default-output")).isEmpty());
    });
    start();
    EXPECT_TRUE(seen);
    auto* page = qobject_cast<dj::audio::settings_audio*>(store()->getSettingsPannel(dj::SETTINGS_audio));
    ASSERT_TRUE(page);
    // Polls for up to 500 rounds of 10 ms, about five seconds, while the engine reopens its
    // outputs, then returns the last reading so a failed assertion prints the types actually open.
    const auto waitForTypes = [](const std::vector<int>& wanted) {
        for (int i = 0; i < 500 && openRouteTypes() != wanted; ++i)
            QTest::qWait(10);
        return openRouteTypes();
    };
    // Before any edit the engine has a single output, routed as master.
    ASSERT_EQ(waitForTypes({dj::audio::AudioElement_Master}), std::vector<int>{dj::audio::AudioElement_Master});

    // Opening the page builds one element widget per configured output; one is expected here.
    page->open_settings();
    ASSERT_EQ(page->audioElementWidgets().size(), 1);
    auto* type = page->audioElementWidgets().front()->findChild<QComboBox*>(QStringLiteral("comboType"));
    ASSERT_TRUE(type);
    // findData looks up the combo entry whose item data is the integer route type, so the
    // selection does not depend on the entry's position or text.
    type->setCurrentIndex(type->findData(int(dj::audio::AudioElement_Headphones)));
    EXPECT_TRUE(page->apply_settings());
    // The apply runs settings_audio_changed into applyOutputsSettings, and the engine's thread
    // ends up with one headphones output.
    EXPECT_EQ(waitForTypes({dj::audio::AudioElement_Headphones}), std::vector<int>{dj::audio::AudioElement_Headphones});
}

// After the start-up each deck holds the default kit in its four sample
// slots, as its published slot states say through the engine's relay.
TEST_F(StartUp, EveryDeckHoldsTheDefaultKitInItsSampleSlots)
{
    start();
    BassControl* engine = BassControl::instance();
    // Slot names per channel, filled by the relay below.
    std::map<int, QStringList> names;
    // DirectConnection makes the handler run in the emitting engine thread during sendSamples, so
    // the map is complete when the blocking call returns.
    const QMetaObject::Connection relay = QObject::connect(
        engine, &BassControl::send_audio_property_changed, engine,
        [&](dj::AUDIOEnum code, int channel, QVariant value) {
            if (code != dj::AUDIO_samples)
                return;
            QStringList list;
            for (const dj::AUDIOSample& s : value.value<dj::AUDIOSamples>().samples)
                list << s.name;
            names[channel] = list;
        },
        Qt::DirectConnection);
    EXPECT_TRUE(QMetaObject::invokeMethod(engine, [engine] { engine->sendSamples(); }, Qt::BlockingQueuedConnection));
    // Disconnected before the map leaves scope, so later sample states cannot write into it.
    QObject::disconnect(relay);
    const QStringList kit{"HiHat", "Snare", "Kick", "Ride"};
    // Only channels 1 and 2 publish samples, each with the four names in slot order.
    EXPECT_EQ(names, (std::map<int, QStringList>{{1, kit}, {2, kit}}));
}

// Placement against the offscreen screen, all of whose area is available:
// the stored value and the expected frame, from the screen's size.
struct PlacementCase {
    const char* name;
    // Gets the screen size so a case can derive its stored "W*H" text from it.
    std::function<std::optional<QString>(QSize screen)> resolution;  // nothing: no stored value
    // Gets the screen size so a case can derive its expected frame from it.
    std::function<QRect(QSize screen)> geometry;                     // empty: full screen
};

// Lets GoogleTest print a case by its name instead of its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

// Formats a size the way the "resolution" setting stores it, for example 640 and 480 give
// "640*480".
QString sizeText(int width, int height)
{
    return QStringLiteral("%1*%2").arg(width).arg(height);
}

// A resolution that ignores the screen size and always yields `text`.
std::function<std::optional<QString>(QSize)> stored(const QString& text)
{
    return [text](QSize) { return text; };
}

// An empty rectangle, which the test reads as a full-screen window.
QRect fullScreen(QSize)
{
    return QRect();
}

class Placement : public ControllerTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, FollowsTheStoredSize)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QSize screenSize = screen->geometry().size();
    // The expected frames assume the whole screen is available and starts at the origin.
    ASSERT_EQ(screen->availableGeometry(), screen->geometry());
    ASSERT_EQ(screen->geometry().topLeft(), QPoint(0, 0));
    ASSERT_GT(screenSize.width(), 200);
    ASSERT_GT(screenSize.height(), 200);
    // The Absent case yields no value, so nothing is stored and the start-up finds no resolution.
    if (const std::optional<QString> resolution = GetParam().resolution(screenSize))
        store()->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), *resolution);

    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    const QRect expected = GetParam().geometry(screenSize);
    // An empty expected frame means the window is full screen by both of its own flags.
    EXPECT_EQ(window->isFullscreenMac(), expected.isEmpty());
    EXPECT_EQ(window->isFullScreen(), expected.isEmpty());
    // The frame is centred as it was known before the window was shown;
    // the offscreen platform adds its margins afterwards.
    if (!expected.isEmpty()) {
        EXPECT_EQ(window->size(), expected.size());
        EXPECT_EQ(window->frameGeometry().topLeft(), expected.topLeft());
    }
}

// A stored size smaller than the screen is centred: width-160 gives x 80; width-101 gives x 50 and
// height-1 gives y 0 by integer halving; a side longer than the screen is cut to it and placed at
// 0, as Wider and Taller show; unreadable text, zero, three numbers or the exact screen size give
// full screen.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, Placement,
    ::testing::Values(
        PlacementCase{"Absent", [](QSize) { return std::optional<QString>(); }, fullScreen},
        PlacementCase{"Empty", stored(QString()), fullScreen},
        PlacementCase{"NoNumbers", stored(QStringLiteral("abc")), fullScreen},
        PlacementCase{"Zero", stored(QStringLiteral("0*0")), fullScreen},
        PlacementCase{"ThreeParts", stored(QStringLiteral("640*480*2")), fullScreen},
        PlacementCase{"TheScreensSize", [](QSize s) { return std::optional(sizeText(s.width(), s.height())); },
                      fullScreen},
        PlacementCase{"Smaller", [](QSize s) { return std::optional(sizeText(s.width() - 160, s.height() - 120)); },
                      [](QSize s) { return QRect(80, 60, s.width() - 160, s.height() - 120); }},
        PlacementCase{"OddlySmaller", [](QSize s) { return std::optional(sizeText(s.width() - 101, s.height() - 1)); },
                      [](QSize s) { return QRect(50, 0, s.width() - 101, s.height() - 1); }},
        PlacementCase{"Wider", [](QSize s) { return std::optional(sizeText(s.width() + 200, s.height() - 100)); },
                      [](QSize s) { return QRect(0, 50, s.width(), s.height() - 100); }},
        PlacementCase{"Taller", [](QSize s) { return std::optional(sizeText(s.width() - 300, s.height() + 1)); },
                      [](QSize s) { return QRect(150, 0, s.width() - 300, s.height()); }}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(StartUp, TheWindowSwitchesToFullScreenAndBackToItsSize)
{
    // A stored 640*480 starts the window in its windowed size, which the second toggle must
    // restore.
    store()->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("640*480"));
    dj::view::resizable_skin_view* window = start();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    window->toggleFullscreenMac();
    EXPECT_TRUE(window->isFullscreenMac());
    EXPECT_TRUE(window->isFullScreen());
    // In full screen the window takes the screen's size.
    EXPECT_EQ(window->size(), screen);
    window->toggleFullscreenMac();
    EXPECT_FALSE(window->isFullscreenMac());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_EQ(window->size(), QSize(640, 480));
    EXPECT_TRUE(window->isVisible());
}

using Closing = ControllerTest;

TEST_F(Closing, ClosingTheWindowStoresItsSizeAndEndsTheLoop)
{
    store()->set_property(dj::SETTINGS_general, QStringLiteral("resolution"), QStringLiteral("640*480"));
    QPointer<dj::view::resizable_skin_view> window = start();
    // A size other than the stored 640*480, so the written value can only come from the window's
    // current size.
    window->resize(700, 500);
    // Accepts the quit question with its default Ok, so the close goes through.
    orvane::test::ModalAnswerer answerer;  // Ok, the quit question's default
    // Queued to run once the event loop is running, so closing the window is what ends
    // runEventLoop with 0.
    later([window] { window->close(); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(answerer.answered(), 1);
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), QStringLiteral("700*500"));
    // The window is kept alive until the controller's shut-down; closing only hides it.
    EXPECT_TRUE(window) << "the window stays until the shut-down";
}

TEST_F(Closing, ClosingAFullScreenWindowStoresTheScreensSize)
{
    // No resolution is stored, so the window starts full screen, as in the Absent case.
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window->isFullScreen());
    orvane::test::ModalAnswerer answerer;
    later([window] { window->close(); });
    EXPECT_EQ(runEventLoop(), 0);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Closing a full-screen window stores the screen's size, not a windowed size.
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), sizeText(screen.width(), screen.height()));
}

TEST_F(Closing, OtherActionsOfTheWindowChangeNothing)
{
    dj::view::resizable_skin_view* window = start();
    for (const dj::UIActionEnum action : {dj::ACTION_refresh_ui, dj::ACTION_show_panel, dj::ACTION_zoom})
        emit window->send_ui_action(action, 0, dj::control_value());
    // A direct call with another action is also ignored by the close handler.
    controller->receive_test_skin_close(dj::ACTION_play, 0, dj::control_value());
    // Exit code 5 can only come from this call, so a 5 shows that none of the actions above ended
    // the loop.
    later([] { QCoreApplication::exit(5); });
    EXPECT_EQ(runEventLoop(), 5) << "nothing else ended the loop";
    // An empty resolution shows that no action wrote the window's size.
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), QString());
}

using ShutDown = ControllerTest;

TEST_F(ShutDown, ReleasesTheEngineBeforeTheWindowAndWritesTheSettingsLast)
{
    QPointer<dj::view::resizable_skin_view> window = start();
    QPointer<BassControl> engine = BassControl::instance();
    bool engineGoneFirst = false;
    QString storedVolume;
    // Runs while the window is destroyed, to see the shut-down's order from the inside: the engine
    // already gone and the volume already in the settings, but the file not yet written.
    QObject::connect(window, &QObject::destroyed, [&] {
        engineGoneFirst = engine.isNull();
        storedVolume = setting(dj::SETTINGS_audio, QStringLiteral("master-volume"));
        EXPECT_FALSE(QFileInfo::exists(dj::settings_manager::settings_file_path()));
    });
    // Resetting the controller runs the whole shut-down.
    controller.reset();
    EXPECT_FALSE(window);
    EXPECT_TRUE(engineGoneFirst);
    EXPECT_EQ(storedVolume, QStringLiteral("1"));
    // The shut-down also unregisters the window from the application.
    EXPECT_EQ(app()->activationWindow(), nullptr);
    QFile file(dj::settings_manager::settings_file_path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The written file holds the skin flag the start-up turned off and both volumes as 1.
    for (const char* element : {"<use-skinable-ui>no</use-skinable-ui>", "<master-volume>1</master-volume>",
                                "<headphone-volume>1</headphone-volume>"})
        EXPECT_TRUE(text.contains(element)) << element;
}

TEST_F(ShutDown, TheSettingsWindowOutlivesTheMainWindowUntilTheStoreIsReleased)
{
    QPointer<dj::view::resizable_skin_view> window = start();
    store()->show_settings_window(true);
    QPointer<QWidget> settingsWindow = store()->settings_window();
    ASSERT_TRUE(settingsWindow);
    // The settings window is a child of the main window, yet it is still alive when the main
    // window's destroyed fires.
    EXPECT_EQ(settingsWindow->parentWidget(), window.data());
    EXPECT_TRUE(settingsWindow->isVisible());
    bool aliveAfterWindow = false;
    QObject::connect(window, &QObject::destroyed, [&] { aliveAfterWindow = !settingsWindow.isNull(); });
    controller.reset();
    EXPECT_TRUE(aliveAfterWindow);
    // It is deleted only when the store is released, later in the shut-down.
    EXPECT_FALSE(settingsWindow) << "the store's release deletes it";
}

TEST_F(ShutDown, TheWindowRebuildReplacesTheMainWindowInEveryRole)
{
    QPointer<dj::view::resizable_skin_view> old = start();
    // Rebuilds the main window; the skin name passed here is not looked at in this test.
    controller->receive_change_skin(QStringLiteral("unused"));
    dj::view::resizable_skin_view* rebuilt = controller->main_window();
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, old.data());
    EXPECT_FALSE(old->isVisible());
    // The old window was only scheduled for deletion; flushing DeferredDelete events removes it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(old);
    EXPECT_TRUE(rebuilt->isVisible());
    // No resolution is stored, so the rebuilt window opens full screen.
    EXPECT_TRUE(rebuilt->isFullscreenMac());
    // The application and the store both point at the rebuilt window.
    EXPECT_EQ(app()->activationWindow(), rebuilt);
    EXPECT_EQ(store()->main_window(), rebuilt);
    QCoreApplication::processEvents();  // the full-screen size arrives
    // Its close reaches the controller at once.
    orvane::test::ModalAnswerer answerer;
    later([rebuilt] { rebuilt->close(); });
    // The rebuilt window is wired to the controller, so its close ends the loop like the first
    // window's.
    EXPECT_EQ(runEventLoop(), 0);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The stored size is the screen's, since the rebuilt window was full screen when it closed.
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("resolution")), sizeText(screen.width(), screen.height()));
}

} // namespace
} // namespace orvane::test::controller
