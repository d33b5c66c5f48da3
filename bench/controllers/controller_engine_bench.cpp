// The controller engine's roads, over the fake MIDI back end and the real
// audio engine in its own thread:
//
// - Controller to engine: from a message entering the fake back end to the
//   engine's command probe, through the input thread and the controller
//   engine's relay, over 10,000 messages at random phases of the 5 ms poll;
//   beside a bare thread that polls the same port every 5 ms and emits one
//   queued signal into the engine thread. Each with the GUI thread idle and
//   with the GUI thread busy 12 ms in every 16 ms. Rounds of 1000 messages
//   alternate between the two roads, so a change in the machine's load
//   touches both alike.
// - Engine to LED: from the engine's play state emitted in the engine thread
//   to the fake's recorded write, through the controller engine and the
//   console's output device (in the GUI thread); beside one queued call into
//   the GUI thread that writes to the fake. The same figures.
// - Rescan: how long the GUI thread is held by a rescan that finds three
//   devices that never answer the identity request and the loopback client.
//
// Counters in microseconds (median, 99th percentile, worst) and the ratios
// of each road to its baseline.
#include "app/base/app_settings.h"
#include "bare_midi_poller.h"
#include "play_binding.h"
#include "app/base/settings_manager.h"
#include "audio/engine/engine_controller.h"
#include "controllers/midi_controller.h"
#include "controllers/midi_input_thread.h"
#include "controllers/midi_output_device.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"
#include "support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const padPort = "Bench Pad";
const char* const barePort = "Bench Bare";
constexpr int rounds = 10;
constexpr int messagesPerRound = 1000;

// The moment the watched event happened, handed to the waiting sender.
class Arrival {
public:
    void mark()
    {
        {
            std::lock_guard lock(m_mutex);
            m_at = Clock::now();
            m_arrived = true;
        }
        m_cv.notify_one();
    }
    // The arrival's time; false after `timeout` without one.
    bool wait(Clock::time_point& at, std::chrono::milliseconds timeout = 2s)
    {
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_for(lock, timeout, [this] { return m_arrived; }))
            return false;
        m_arrived = false;
        at = m_at;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_arrived = false;
    Clock::time_point m_at;
};

std::atomic<Arrival*> commandArrival{nullptr};

class NoCpuReading : public dj::audio::CpuLoadSource {
public:
    bool sample(std::vector<dj::audio::CpuTicks>&) override { return false; }
};

// The engine with a probe that marks every play command.
dj::audio::BassControl& benchEngine()
{
    static dj::audio::BassControl* engine = [] {
        dj::audio::BassControlSetup setup;
        setup.cpuLoad = std::make_unique<NoCpuReading>();
        setup.arguments = {QStringLiteral("controller_engine_bench")};
        setup.startMonitor = false;
        setup.commandProbe = [](dj::audio::CommandFamily, dj::UIActionEnum action, int, dj::audio::BassStream*,
                                const dj::control_value&) {
            if (Arrival* arrival = commandArrival.load(); arrival && action == dj::ACTION_play)
                arrival->mark();
        };
        return new dj::audio::BassControl(std::move(setup));
    }();
    return *engine;
}

dj::console_id padConsole() { return consoleNamed(padPort); }

// Play on deck 1: note 3C in, and the play LED on the same note out.
void bindPlay()
{
    dj::ConsoleAction play = playFromNote3C();
    dj::OutputConsoleMessage led;
    led.type = dj::CONSOLE_MESSAGE_toggle;
    led.max = 127;
    led.midiMessage = QStringLiteral("90 3C {value}");
    play.control.outputs << led;
    dj::global_settings.controller_actions.update([&](auto& map) { map[padConsole()] = QList<dj::ConsoleAction>{play}; });
    dj::global_settings.controllers.set({padConsole()});
}

// The fake with the pad and the bare road's port, and the controller engine
// started over it with its actions queued into the engine, as the start-up
// wires them.
std::shared_ptr<midi::FakeBackend> startControllers()
{
    orvane::bench::ensureOffscreenApplication();
    dj::registerVocabularyMetaTypes();
    dj::registerControllerMetaTypes();
    dj::audio::BassControl& engine = benchEngine();
    auto fake = std::make_shared<midi::FakeBackend>();
    fake->addPort(padPort, true, true);
    fake->addPort(barePort, true, true);
    midi::setBackend(fake);
    bindPlay();
    dj::midi::MidiController* controllers = dj::midi::MidiController::instance();
    QObject::connect(controllers, &dj::midi::MidiController::send_midi_action, &engine,
                     &dj::audio::BassControl::received_ui_action, Qt::QueuedConnection);
    QObject::connect(&engine, &dj::audio::BassControl::send_audio_property_changed, controllers,
                     &dj::midi::MidiController::received_audio_property_changed);
    controllers->Init();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const auto& threads = controllers->inputThreads();
        if (threads.size() == 1 && threads.constFirst().thread->isRunning() && fake->openStreams() == 2)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return fake;
}

void stopControllers()
{
    dj::midi::MidiController::release();
    midi::setBackend(nullptr);
    dj::global_settings.controllers.set({});
    dj::global_settings.controller_actions.set({});
}

// The GUI thread until `done`: idle (serving events) or busy 12 ms of every
// 16 ms (serving events in the other 4 ms).
void runGuiThread(bool busy, const std::atomic<bool>& done)
{
    while (!done) {
        if (busy) {
            const Clock::time_point until = Clock::now() + 12ms;
            while (Clock::now() < until && !done) {
            }
            const Clock::time_point rest = Clock::now() + 4ms;
            while (Clock::now() < rest)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        } else {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

// Runs `measure` in a thread of its own while the GUI thread runs.
void whileGuiThreadRuns(bool busy, const std::function<void()>& measure)
{
    std::atomic<bool> done{false};
    std::thread sender([&] {
        measure();
        done = true;
        // Wakes an idle GUI thread waiting for events.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    runGuiThread(busy, done);
    sender.join();
}

// `count` times: a random pause of 0 to 5 ms, `send`, and the latency to
// the arrival in microseconds. A lost one counts in `lost`; after ten lost
// ones the road is taken as closed and the rest is not sent.
void measure(Arrival& arrival, const std::function<void(int)>& send, int count, std::mt19937& random,
             std::vector<double>& out, int& lost)
{
    constexpr int closedAfter = 10;
    std::uniform_int_distribution<int> phase(0, 5000);
    for (int i = 0; i < count && lost < closedAfter; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        const Clock::time_point sent = Clock::now();
        send(i);
        Clock::time_point arrived;
        if (!arrival.wait(arrived)) {
            ++lost;
            continue;
        }
        out.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
    }
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures figures(std::vector<double> micros)
{
    if (micros.empty())
        return {};
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back()};
}

void report(benchmark::State& state, const std::vector<double>& road, const std::vector<double>& bare, int lost)
{
    const Figures r = figures(road);
    const Figures b = figures(bare);
    state.counters["road_median_us"] = r.median;
    state.counters["road_p99_us"] = r.p99;
    state.counters["road_worst_us"] = r.worst;
    state.counters["bare_median_us"] = b.median;
    state.counters["bare_p99_us"] = b.p99;
    state.counters["bare_worst_us"] = b.worst;
    state.counters["ratio_p99"] = b.p99 > 0 ? r.p99 / b.p99 : 0;
    state.counters["lost"] = lost;
}

void BM_ControllerToEngine(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    const auto fake = startControllers();
    Arrival arrival;
    commandArrival = &arrival;
    BareMidiPoller bare(barePort);
    QObject::connect(&bare, &BareMidiPoller::received, &benchEngine(), &dj::audio::BassControl::received_ui_action,
                     Qt::QueuedConnection);
    bare.start();
    while (!bare.opened)
        std::this_thread::sleep_for(1ms);
    std::mt19937 random(151);
    std::vector<double> road;
    std::vector<double> baseline;
    int lost = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            whileGuiThreadRuns(busy, [&] {
                measure(
                    arrival, [&](int i) { fake->send(barePort, {{midi::Pm_Message(0x90, 0x3C, i % 2 ? 0 : 0x7F), 0}}); },
                    messagesPerRound, random, baseline, lost);
                measure(
                    arrival, [&](int) { fake->send(padPort, {{midi::Pm_Message(0x90, 0x3C, 0x7F), 0}}); },
                    messagesPerRound, random, road, lost);
            });
        }
    }
    commandArrival = nullptr;
    report(state, road, baseline, lost);
    stopControllers();
}
BENCHMARK(BM_ControllerToEngine)->ArgName("gui_busy")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Watches the fake's writes on one port from a thread of its own.
class WriteWatch {
public:
    WriteWatch(std::shared_ptr<midi::FakeBackend> fake, const char* port, Arrival& arrival)
        : m_fake(std::move(fake)), m_port(port), m_arrival(arrival), m_seen(m_fake->writes().size())
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                const auto writes = m_fake->writes();
                for (; m_seen < writes.size(); ++m_seen) {
                    if (writes[m_seen].port == m_port)
                        m_arrival.mark();
                }
                std::this_thread::sleep_for(20us);
            }
        });
    }
    ~WriteWatch()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::shared_ptr<midi::FakeBackend> m_fake;
    std::string m_port;
    Arrival& m_arrival;
    std::size_t m_seen;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_EngineToLed(benchmark::State& state)
{
    const bool busy = state.range(0) != 0;
    const auto fake = startControllers();
    dj::audio::BassControl& engine = benchEngine();
    QObject gui;  // the baseline's receiver in the GUI thread
    midi::PortMidiStream* bareStream = nullptr;
    for (int id = 0; id < midi::Pm_CountDevices(); ++id) {
        const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id);
        if (info && info->output && std::string(info->name) == barePort)
            midi::Pm_OpenOutput(&bareStream, id, nullptr, 0, nullptr, nullptr, 0);
    }
    std::mt19937 random(152);
    std::vector<double> road;
    std::vector<double> baseline;
    int lost = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            whileGuiThreadRuns(busy, [&] {
                {
                    Arrival arrival;
                    WriteWatch watch(fake, barePort, arrival);
                    measure(
                        arrival,
                        [&](int i) {
                            QMetaObject::invokeMethod(&engine, [&gui, bareStream, i] {
                                QMetaObject::invokeMethod(
                                    &gui,
                                    [bareStream, i] {
                                        midi::Pm_WriteShort(bareStream, 0, midi::Pm_Message(0x90, 0x3C, i % 2 ? 0 : 127));
                                    },
                                    Qt::QueuedConnection);
                            });
                        },
                        messagesPerRound, random, baseline, lost);
                }
                Arrival arrival;
                WriteWatch watch(fake, padPort, arrival);
                measure(
                    arrival,
                    [&](int i) {
                        QMetaObject::invokeMethod(&engine, [&engine, i] {
                            // Play lights the play LED and pause puts it out.
                            emit engine.send_audio_property_changed(i % 2 ? dj::AUDIO_pause : dj::AUDIO_play, 1,
                                                                    QVariant(true));
                        });
                    },
                    messagesPerRound, random, road, lost);
            });
        }
    }
    midi::Pm_Close(bareStream);
    report(state, road, baseline, lost);
    stopControllers();
}
BENCHMARK(BM_EngineToLed)->ArgName("gui_busy")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Three devices that never answer the identity request, and the loopback
// client: the GUI thread's time in the rescan that a device-set change
// causes (the real identity waits: five attempts of one to two seconds).
void BM_RescanHoldsGuiThread(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    auto fake = std::make_shared<midi::FakeBackend>();
    midi::setBackend(fake);
    dj::midi::MidiController* controllers = dj::midi::MidiController::instance();
    controllers->setTimings(dj::midi::MidiController::defaultStatusDelay, std::chrono::hours(1));
    controllers->Init();
    double held = 0;
    for (auto _ : state) {
        for (const char* name : {"Silent 1", "Silent 2", "Silent 3"})
            fake->addPort(name, true, true);
        fake->addLoopback();
        const Clock::time_point start = Clock::now();
        controllers->enum_midi_device_names();
        held = std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["gui_held_s"] = held;
    dj::midi::MidiController::release();
    midi::setBackend(nullptr);
}
BENCHMARK(BM_RescanHoldsGuiThread)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

#include "controller_engine_bench.moc"
