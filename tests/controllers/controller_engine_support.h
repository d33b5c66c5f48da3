#pragma once
// The controller engine over the fake MIDI and HID back ends: configured
// consoles with their on-exit lines in the settings hub, the engine started
// with short timings, and bounded waits that run the event loop.
#include "app/base/app_settings.h"
#include "controllers/midi_controller.h"
#include "controllers/midi_input_thread.h"
#include "controllers/midi_output_device.h"
#include "controllers/midi_utils.h"
#include "fake_controller_devices.h"
#include "platform/hid/fake_backend.h"
#include "platform/hid/hid.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orvane::test {

// Runs the event loop until `done` or `timeout`; the last answer of `done`.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(120))
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for `time`.
inline void runFor(std::chrono::milliseconds time)
{
    waitUntil([] { return false; }, time);
}

inline dj::console_id consoleNamed(const QString& name, const QString& sysex = {})
{
    dj::console_id id;
    id.names = QStringList{name};
    id.sysex = sysex;
    return id;
}

class ControllerEngineTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds statusDelay{300};
    static constexpr std::chrono::milliseconds monitorPeriod{40};

    void SetUp() override
    {
        dj::registerVocabularyMetaTypes();
        dj::registerControllerMetaTypes();
        ::midi::setBackend(midiFake);
        hid::setBackend(hidFake);
        resetHub();
    }
    void TearDown() override
    {
        dj::midi::MidiController::release();
        resetHub();
        ::midi::setBackend(nullptr);
        hid::setBackend(nullptr);
    }
    static void resetHub()
    {
        dj::global_settings.controllers.set({});
        dj::global_settings.controller_actions.set({});
        dj::global_settings.controller_switches.set({});
        dj::global_settings.midi_onstart.set({});
        dj::global_settings.midi_onexit.set({});
    }

    // A configured console with its on-exit lines.
    static void configure(const dj::console_id& console, const QStringList& onExit = {})
    {
        dj::global_settings.controllers.update([&](auto& list) { list.append(console); });
        dj::global_settings.midi_onexit.update([&](auto& map) { map[console] = onExit; });
    }
    static void unconfigure(const dj::console_id& console)
    {
        dj::global_settings.controllers.update([&](auto& list) { list.removeAll(console); });
        emit dj::global_settings.settings_changed(dj::SETTINGS_midi);
    }

    // The engine started with the test's timings (the monitor's period
    // `period`).
    dj::midi::MidiController* start(std::chrono::milliseconds period = monitorPeriod)
    {
        dj::midi::MidiController* engine = dj::midi::MidiController::instance();
        engine->setTimings(statusDelay, period);
        engine->Init();
        return engine;
    }
    static dj::midi::MidiController* engine() { return dj::midi::MidiController::instance(); }

    // The input threads that run with their port open: every open stream
    // that no output device holds is an input thread's (the rescan's own
    // streams are closed when it returns).
    int runningInputs() const
    {
        int running = 0;
        for (const auto& entry : engine()->inputThreads())
            running += entry.thread->isRunning() ? 1 : 0;
        const int inputStreams = midiFake->openStreams() - int(engine()->outputDevices().size());
        return std::min(running, inputStreams);
    }

    // The fake's writes on `port` from write `from` on, as hexadecimal text.
    QStringList writesOn(const std::string& port, std::size_t from = 0) const
    {
        QStringList written;
        const auto writes = midiFake->writes();
        for (std::size_t i = from; i < writes.size(); ++i) {
            if (writes[i].port == port)
                written << hexText(writes[i].bytes);
        }
        return written;
    }

    std::shared_ptr<::midi::FakeBackend> midiFake = std::make_shared<::midi::FakeBackend>();
    std::shared_ptr<hid::FakeBackend> hidFake = std::make_shared<hid::FakeBackend>();
    FastClock clock;
};

}  // namespace orvane::test
