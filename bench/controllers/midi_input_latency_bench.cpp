// How long a controller message takes from entering the (fake) MIDI back end
// to the input thread's send_midi_action, before any relay, over 10,000
// messages sent at random phases of the thread's 5 ms poll; beside a bare
// thread that polls the same port every 5 ms and emits one queued signal per
// message. Both run in alternating rounds of 1000 messages, so that a change
// in the machine's load touches both alike. Counters in microseconds (median,
// 99th percentile, worst) and the ratios of the thread to the bare loop.
// A second benchmark gives one idle input thread's CPU use in percent of a core.
#include "app/base/app_settings.h"
#include "bare_midi_poller.h"
#include "play_binding.h"
#include "controllers/midi_input_thread.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"
#include "support/offscreen_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <sys/resource.h>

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

const char* const port = "Bench Pad";
constexpr int rounds = 10;
constexpr int messagesPerRound = 1000;

// The moment the watched signal left the thread, handed to the sender.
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
    Clock::time_point wait()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_arrived; });
        m_arrived = false;
        return m_at;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_arrived = false;
    Clock::time_point m_at;
};

// Receives the queued signals in the application's thread.
class Sink : public QObject {
    Q_OBJECT
public slots:
    void action(dj::UIActionEnum, int, dj::control_value) { ++received; }

public:
    int received = 0;
};

dj::console_id console() { return consoleNamed(port); }

void bindPlay()
{
    const dj::ConsoleAction play = playFromNote3C();
    dj::global_settings.controller_actions.update([&](auto& map) { map[console()] = QList<dj::ConsoleAction>{play}; });
}

// Sends `count` messages, each after a random pause of 0 to 5 ms, and
// appends each one's latency in microseconds.
void measure(midi::FakeBackend& fake, Arrival& arrival, int count, std::mt19937& random, std::vector<double>& out)
{
    std::uniform_int_distribution<int> phase(0, 5000);
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        const Clock::time_point sent = Clock::now();
        fake.send(port, {midi::PmEvent{midi::Pm_Message(0x90, 0x3C, 0x7F), 0}});
        const Clock::time_point arrived = arrival.wait();
        out.push_back(std::chrono::duration<double, std::micro>(arrived - sent).count());
        QCoreApplication::processEvents();
    }
}

void roundWithInputThread(midi::FakeBackend& fake, Sink& sink, std::mt19937& random, std::vector<double>& out)
{
    Arrival arrival;
    dj::midi::MidiInputThread input(console(), nullptr);
    input.setTimings(0ms, dj::midi::MidiInputThread::defaultTurnPause);
    QObject::connect(&input, &dj::midi::MidiInputThread::send_midi_action, &sink, &Sink::action, Qt::QueuedConnection);
    QObject::connect(
        &input, &dj::midi::MidiInputThread::send_midi_action, &input,
        [&arrival](dj::UIActionEnum action, int, const dj::control_value&) {
            if (action == dj::ACTION_play)
                arrival.mark();
        },
        Qt::DirectConnection);
    std::atomic<bool> running{false};
    QObject::connect(
        &input, &dj::midi::MidiInputThread::midi_input_running, &input, [&] { running = true; }, Qt::DirectConnection);
    input.start();
    while (!running)
        std::this_thread::sleep_for(1ms);
    measure(fake, arrival, messagesPerRound, random, out);
    input.stop();
}

void roundWithBarePoller(midi::FakeBackend& fake, Sink& sink, std::mt19937& random, std::vector<double>& out)
{
    Arrival arrival;
    BareMidiPoller bare(port);
    QObject::connect(&bare, &BareMidiPoller::received, &sink, &Sink::action, Qt::QueuedConnection);
    QObject::connect(
        &bare, &BareMidiPoller::received, &bare, [&arrival] { arrival.mark(); }, Qt::DirectConnection);
    bare.start();
    while (!bare.opened)
        std::this_thread::sleep_for(1ms);
    measure(fake, arrival, messagesPerRound, random, out);
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures figures(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back()};
}

std::shared_ptr<midi::FakeBackend> benchBackend()
{
    orvane::bench::ensureOffscreenApplication();
    dj::registerVocabularyMetaTypes();
    dj::registerControllerMetaTypes();
    auto fake = std::make_shared<midi::FakeBackend>();
    fake->addPort(port, true, true);
    midi::setBackend(fake);
    midi::Pm_Initialize();
    bindPlay();
    return fake;
}

void BM_MessageToAction(benchmark::State& state)
{
    const auto fake = benchBackend();
    Sink sink;
    std::mt19937 random(141);
    std::vector<double> thread;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            roundWithBarePoller(*fake, sink, random, bare);
            roundWithInputThread(*fake, sink, random, thread);
        }
    }
    const Figures t = figures(thread);
    const Figures b = figures(bare);
    state.counters["thread_median_us"] = t.median;
    state.counters["thread_p99_us"] = t.p99;
    state.counters["thread_worst_us"] = t.worst;
    state.counters["bare_median_us"] = b.median;
    state.counters["bare_p99_us"] = b.p99;
    state.counters["bare_worst_us"] = b.worst;
    state.counters["ratio_median"] = t.median / b.median;
    state.counters["ratio_p99"] = t.p99 / b.p99;
    midi::Pm_Terminate();
    midi::setBackend(nullptr);
}
BENCHMARK(BM_MessageToAction)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The process's CPU time while the bench thread sleeps and one input thread
// polls a quiet port.
void BM_IdleInputThreadCpu(benchmark::State& state)
{
    const auto fake = benchBackend();
    dj::midi::MidiInputThread input(console(), nullptr);
    input.setTimings(0ms, dj::midi::MidiInputThread::defaultTurnPause);
    input.start();
    std::this_thread::sleep_for(500ms);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const Clock::time_point wall0 = Clock::now();
        std::this_thread::sleep_for(5s);
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        share = 100.0 * (processCpuSeconds() - cpu0) / wall;
    }
    input.stop();
    state.counters["cpu_pct_of_core"] = share;
    midi::Pm_Terminate();
    midi::setBackend(nullptr);
}
BENCHMARK(BM_IdleInputThreadCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

#include "midi_input_latency_bench.moc"
