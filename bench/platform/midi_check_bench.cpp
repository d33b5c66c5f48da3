// The MIDI device-set check (run twice a second under the controller engine's
// mutex, which the GUI thread's rescan takes): one check over 64 fake ports,
// and over the sequencer's real listing where the machine has a sequencer.
// Besides the mean, each run reports the median and 99th percentile of single
// checks in microseconds.
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void checkEachIteration(benchmark::State& state)
{
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(midi::Pm_Needs_Update());
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_DeviceSetCheckFakePorts(benchmark::State& state)
{
    auto fake = std::make_shared<midi::FakeBackend>();
    for (int i = 0; i < state.range(0); ++i)
        fake->addPort("Controller " + std::to_string(i) + " MIDI 1", true, true, i % 8);
    midi::setBackend(fake);
    midi::Pm_Initialize();
    checkEachIteration(state);
    midi::Pm_Terminate();
    midi::setBackend(nullptr);
}
BENCHMARK(BM_DeviceSetCheckFakePorts)->Arg(64);

void BM_DeviceSetCheckSequencer(benchmark::State& state)
{
    if (!std::filesystem::exists("/dev/snd/seq")) {
        state.SkipWithError("no ALSA sequencer on this machine");
        return;
    }
    midi::setBackend(nullptr);
    midi::Pm_Initialize();
    checkEachIteration(state);
    state.counters["ports"] = double(midi::sequencerPorts().size());
    midi::Pm_Terminate();
}
BENCHMARK(BM_DeviceSetCheckSequencer);

}  // namespace
