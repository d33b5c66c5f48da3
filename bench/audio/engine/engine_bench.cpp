// The audio engine's command delivery and monitor tick.
//
// CommandDelivery: 1000 commands a second sent queued from the GUI thread;
// the time from sending to the family call in the engine thread (median and
// 99th percentile, microseconds). MonitorTick: one tick of the 33 ms monitor
// with default decks, averaged over every 16th tick's processor sample, and
// without a processor reading; CpuSample: one processor load sample of
// /proc/stat.
#include "app/base/settings_manager.h"
#include "audio/engine/engine_controller.h"
#include "support/offscreen_application.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class NoCpuReading : public dj::audio::CpuLoadSource {
public:
    bool sample(std::vector<dj::audio::CpuTicks>&) override { return false; }
};

std::unique_ptr<dj::audio::BassControl> makeBenchEngine(std::unique_ptr<dj::audio::CpuLoadSource> cpu,
                                                        dj::audio::CommandProbe probe = {})
{
    orvane::bench::ensureOffscreenApplication();
    dj::audio::BassControlSetup setup;
    setup.cpuLoad = std::move(cpu);
    setup.arguments = {QStringLiteral("engine_bench")};
    setup.startMonitor = false;
    setup.commandProbe = std::move(probe);
    return std::make_unique<dj::audio::BassControl>(std::move(setup));
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(p * double(values.size() - 1));
    return values[index];
}

void CommandDelivery(benchmark::State& state)
{
    constexpr int kCommands = 1000;
    std::vector<double> latencies;  // microseconds, written in the engine thread
    latencies.reserve(std::size_t(kCommands) * 8);
    auto engine = makeBenchEngine(std::make_unique<NoCpuReading>(),
                                  [&latencies](dj::audio::CommandFamily, dj::UIActionEnum, int,
                                               dj::audio::BassStream*, const dj::control_value& v) {
                                      const auto sent = Clock::time_point(Clock::duration(v.extra.toLongLong()));
                                      latencies.push_back(
                                          std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
                                  });
    dj::registerVocabularyMetaTypes();
    for (auto _ : state) {
        auto next = Clock::now();
        for (int i = 0; i < kCommands; ++i) {
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
            dj::control_value value;
            value.kind = dj::VALUE_set;
            value.extra = qlonglong(Clock::now().time_since_epoch().count());
            QMetaObject::invokeMethod(engine.get(), "received_ui_action", Qt::QueuedConnection,
                                      Q_ARG(dj::UIActionEnum, dj::ACTION_play), Q_ARG(int, 1),
                                      Q_ARG(dj::control_value, value));
        }
        // Wait until the engine has taken every command.
        QMetaObject::invokeMethod(engine.get(), [] {}, Qt::BlockingQueuedConnection);
    }
    state.counters["median_us"] = percentile(latencies, 0.5);
    state.counters["p99_us"] = percentile(latencies, 0.99);
    state.counters["commands"] = double(latencies.size());
    engine.reset();
    dj::settings_manager::release();
}
BENCHMARK(CommandDelivery)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tick is called from the benchmark thread while the engine thread idles.
void MonitorTick(benchmark::State& state, bool cpuReading)
{
    std::unique_ptr<dj::audio::CpuLoadSource> cpu;
    if (cpuReading)
        cpu = std::make_unique<dj::audio::ProcStatCpuLoad>();
    else
        cpu = std::make_unique<NoCpuReading>();
    auto engine = makeBenchEngine(std::move(cpu));
    for (auto _ : state)
        engine->onMonitorTimer();
    engine.reset();
    dj::settings_manager::release();
}
BENCHMARK_CAPTURE(MonitorTick, with_cpu_sample_every_16th, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MonitorTick, plain, false)->Unit(benchmark::kMicrosecond);

void CpuSample(benchmark::State& state)
{
    dj::audio::ProcStatCpuLoad source;
    std::vector<dj::audio::CpuTicks> current;
    std::vector<dj::audio::CpuTicks> previous;
    for (auto _ : state) {
        source.sample(current);
        benchmark::DoNotOptimize(dj::audio::meanCpuLoad(current, previous));
        previous.swap(current);
    }
}
BENCHMARK(CpuSample)->Unit(benchmark::kMicrosecond);

} // namespace
