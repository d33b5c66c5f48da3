// A controller's message reaching the real engine: the program's engine in
// its own thread, the input thread over the fake MIDI back end, and the
// thread's actions queued into the engine's command entry, as the controller
// engine connects them.
#include "app/base/settings_manager.h"
#include "audio/engine/engine_controller.h"
#include "input_thread_support.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using namespace dj;
using namespace std::chrono_literals;

// One command as the engine's probe saw it; compared whole, so the final check pins the exact
// order and values.
struct Command {
    UIActionEnum action;
    int channel;
    bool pressed;
    bool operator==(const Command&) const = default;
};

class InputToEngine : public orvane::test::InputThreadTest {
protected:
    // The probe is installed through inEngine, on the engine's own thread, before any input
    // starts; it appends under the mutex because it runs on the engine thread while the test reads
    // from its own.
    void SetUp() override
    {
        InputThreadTest::SetUp();
        freshSettings();
        engine = audio::BassControl::instance();
        engine->init();
        inEngine([this] {
            engine->setCommandProbe([this](audio::CommandFamily, UIActionEnum action, int channel, audio::BassStream*,
                                           const control_value& value) {
                std::lock_guard lock(mutex);
                commands.push_back({action, channel, value.pressed});
            });
        });
    }
    // The probe is cleared on the engine thread before the engine is released, so no later command
    // reaches a probe that captures this fixture.
    void TearDown() override
    {
        inEngine([this] { engine->setCommandProbe({}); });
        audio::BassControl::release();
        freshSettings();
        InputThreadTest::TearDown();
    }
    // Releases the settings and deletes their file so each test starts, and leaves, without saved
    // settings.
    static void freshSettings()
    {
        settings_manager::release();
        QFile::remove(settings_manager::settings_file_path());
        settings_manager::set_read_only(false);
    }
    // Runs f on the engine's thread and blocks until it returns; this must not be called from that
    // thread, where a blocking queued call would deadlock.
    void inEngine(const std::function<void()>& f)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(engine, f, Qt::BlockingQueuedConnection));
    }
    // Returns a copy taken under the lock, so the caller can inspect it while the engine keeps
    // appending.
    std::vector<Command> seen()
    {
        std::lock_guard lock(mutex);
        return commands;
    }

    audio::BassControl* engine = nullptr;
    std::mutex mutex;
    std::vector<Command> commands;
};

TEST_F(InputToEngine, ANoteOnBoundToPlayReachesTheEngineAfterTheSignal)
{
    const console_id console = orvane::test::midiConsole();
    setBindings(console, {orvane::test::midiBinding(ACTION_play, 1, CONSOLE_MESSAGE_toggle,
                                                    QStringLiteral("90 3C {value}"), QStringLiteral("play"))});
    dj::midi::MidiInputThread input(console, nullptr);
    input.setTimings(1ms, 1ms);
    QObject::connect(&input, &dj::midi::MidiInputThread::send_midi_action, engine,
                     &audio::BassControl::received_ui_action, Qt::QueuedConnection);
    bool running = false;
    QObject::connect(&input, &dj::midi::MidiInputThread::midi_input_running, &input, [&] { running = true; });
    input.start();
    // The event is sent only after the thread reports running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running; }, 120000));

    send({orvane::test::midiEvent(0x90, 0x3C, 0x7F)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen().size() >= 2; }, 120000));
    input.stop();
    // An empty blocking call drains the engine's queue, so any command still waiting is recorded
    // before the comparison.
    inEngine([] {});
    EXPECT_EQ(seen(), (std::vector<Command>{{ACTION_midi_signal, 0, false}, {ACTION_play, 1, true}}));
}

}  // namespace
