#pragma once
// A started or merely constructed application controller over a fresh
// settings file, with the settings window installed as the program does, and
// a bounded run of the event loop.
#include "app/base/settings_manager.h"
#include "app/core/gui_services.h"
#include "app/core/qt_generic_application.h"
#include "app/core/splash_screen.h"
#include "app/main_controller.h"
#include "audio/engine/engine_controller.h"
#include "library/db/connection_target.h"
#include "library/db/file_info_thread.h"
#include "library/db/playlist_database.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/sound.h"
#include "ui/skin/resizable_skin_view.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::test::controller {

inline QtGenericApplication* app()
{
    return static_cast<QtGenericApplication*>(QCoreApplication::instance());
}

inline dj::settings_manager* store()
{
    return dj::settings_manager::instance();
}

inline QString setting(dj::SettingsCategory_enum category, const QString& key)
{
    return store()->get_property(category, key);
}

// The event loop's exit code; 99 when nothing ended it within 120 s (a guard
// against a hang, far above what a loaded machine needs).
inline int runEventLoop()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(120000);
    return QCoreApplication::exec();
}

// Posts `f` to run once the event loop runs.
template <typename F>
void later(F f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

// The actions and channels that reach the engine's command entry while
// `emitActions` runs.
inline std::vector<std::pair<dj::UIActionEnum, int>> actionsReachingEngine(const std::function<void()>& emitActions)
{
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    std::vector<std::pair<dj::UIActionEnum, int>> seen;
    const auto inEngine = [engine](const std::function<void()>& f) {
        EXPECT_TRUE(QMetaObject::invokeMethod(engine, f, Qt::BlockingQueuedConnection));
    };
    inEngine([&] {
        engine->setCommandProbe([&](dj::audio::CommandFamily, dj::UIActionEnum action, int channel,
                                    dj::audio::BassStream*, const dj::control_value&) {
            seen.emplace_back(action, channel);
        });
    });
    emitActions();
    inEngine([&] { engine->setCommandProbe({}); });
    return seen;
}

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dj::settings_manager::release();
        QFile::remove(dj::settings_manager::settings_file_path());
        dj::install_settings_window();
        splash = std::make_unique<dj::common::SplashScreen>(nullptr,
                                                             QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
        splash->show();
    }
    void TearDown() override
    {
        controller.reset();
        splash.reset();
        dj::settings_manager::set_window_factory({});
    }

    // A controller whose start-up has not run.
    dj::main::MainController& make()
    {
        controller = std::make_unique<dj::main::MainController>(splash.get(), nullptr);
        return *controller;
    }
    // A started controller; its main window.
    dj::view::resizable_skin_view* start()
    {
        make();
        EXPECT_TRUE(controller->show());
        return controller->main_window();
    }

    // Runs the event loop until the engine thread has handled what the
    // start-up asked of it, then until the library has been idle for half a
    // second: no tags being read, no analysis waiting or running, nothing
    // waiting to be saved. The start-up's sample kit reaches the library only
    // from the engine thread, when it opens its outputs after the window
    // shows; on a loaded machine that can come a minute later, and a library
    // idle until then is not settled. Idleness is judged only right after a
    // look at the library: one slow pass of the event loop is not half a
    // second of quiet. The bound is generous (the kit's analysis under the
    // sanitizers takes minutes at several test processes per core); an idle
    // library ends the wait at once.
    static void settleLibrary()
    {
        QElapsedTimer bound;
        bound.start();
        waitForEngineThread(bound);
        auto* library = dj::dbase::HPlaylistDatabase::getInstance();
        const auto busy = [library] {
            const dj::dbase::FileInfoThread* tags = library->fileInfoThread();
            return (tags && tags->isRunning()) || !library->pendingAnalysis().isEmpty() ||
                   library->analysisRunning() || !library->savesSettled();
        };
        QElapsedTimer quiet;
        quiet.start();
        while (bound.elapsed() < kSettleBoundMs) {
            QCoreApplication::processEvents();
            if (busy())
                quiet.restart();
            else if (quiet.elapsed() >= 500)
                return;
            QThread::msleep(10);
        }
        ADD_FAILURE() << "the library was still busy after " << kSettleBoundMs / 1000 << " s";
    }
    static constexpr qint64 kSettleBoundMs = 300000;

    // Posts an empty call to the engine's thread and runs the event loop
    // until it has run: everything posted there before it has been handled.
    // Never blocks the GUI thread, which the engine may be waiting on.
    static void waitForEngineThread(const QElapsedTimer& bound)
    {
        auto reached = std::make_shared<std::atomic<bool>>(false);
        QMetaObject::invokeMethod(
            dj::audio::BassControl::instance(), [reached] { reached->store(true); }, Qt::QueuedConnection);
        while (!reached->load() && bound.elapsed() < kSettleBoundMs) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        EXPECT_TRUE(reached->load()) << "the engine thread did not answer within " << kSettleBoundMs / 1000 << " s";
    }

    std::unique_ptr<dj::common::SplashScreen> splash;
    std::unique_ptr<dj::main::MainController> controller;
};

// A controller test without a sound card: every output opens on the
// no-sound output, whose rendering a manual clock paces from before the
// start-up opens it.
class NoSoundOutputTest : public ControllerTest {
protected:
    static void SetUpTestSuite()
    {
        hadHardwareSwitch = qEnvironmentVariableIsSet("ORVANE_SOUND_HARDWARE");
        hardwareSwitch = qgetenv("ORVANE_SOUND_HARDWARE");
        qputenv("ORVANE_SOUND_HARDWARE", "0");
    }
    static void TearDownTestSuite()
    {
        if (hadHardwareSwitch)
            qputenv("ORVANE_SOUND_HARDWARE", hardwareSwitch);
        else
            qunsetenv("ORVANE_SOUND_HARDWARE");
    }
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    }
    // Lets `ms` of audio play on the output at `rate`, in 100 ms grants, each
    // rendered before the next.
    void grantOutput(int ms, int rate)
    {
        for (int done = 0; done < ms; done += 100) {
            clock->advance(std::uint64_t(rate) / 10);
            clock->waitRendered();
            QCoreApplication::processEvents();
        }
    }

    std::shared_ptr<snd::ManualClock> clock = std::make_shared<snd::ManualClock>();
    static inline bool hadHardwareSwitch = false;
    static inline QByteArray hardwareSwitch;
};

// A controller test that starts and ends without a main library file.
class FreshLibraryTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        removeLibrary();
    }
    void TearDown() override
    {
        ControllerTest::TearDown();
        removeLibrary();
    }
    static QString mainFile()
    {
        return dj::dbase::databaseFileName(dj::dbase::HPlaylistDatabase::getInstance()->mainDatabaseRoot());
    }
    // The library closed and its main file removed with its journal files.
    static void removeLibrary()
    {
        const QString file = mainFile();
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
    }
};

} // namespace orvane::test::controller
