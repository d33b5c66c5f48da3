// The longest time an input thread holds its binding lock: a full batch of
// 200 messages (a 14-bit jog wheel's MSB and LSB pairs) through the 600
// bindings of a large mapping, beside a bare loop that only matches the same
// messages against the same patterns. Counters: the median and the worst
// batch in microseconds, of wall time and of the thread's CPU time.
#include "controllers/input_value_processing.h"
#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int batchSize = 200;
constexpr int bindingCount = 600;

dj::InputConsoleMessage input(dj::ConsoleMessageType_enum type, const QString& pattern)
{
    dj::InputConsoleMessage result;
    result.type = type;
    result.midiMessage = pattern;
    return result;
}

// Four decks of 150 bindings each: buttons (some on a shift condition, some
// repeating), faders and knobs, and each deck's 14-bit jog wheel on CC 10/30.
std::vector<dj::ConsoleAction> mapping()
{
    std::vector<dj::ConsoleAction> bindings;
    for (int deck = 0; deck < 4; ++deck) {
        const QString status = QString::number(deck, 16);
        dj::ConsoleAction jog;
        jog.action = dj::ACTION_scratch;
        jog.channel = deck + 1;
        jog.control.name = QStringLiteral("jog%1").arg(deck);
        jog.control.inputs << input(dj::CONSOLE_MESSAGE_interval, QStringLiteral("B%1 10 {value}").arg(status));
        dj::ConsoleMessage low;
        low.midiMessage = QStringLiteral("B%1 30 {value}").arg(status);
        jog.control.lsbInputs << low;
        bindings.push_back(jog);
        for (int i = 1; i < bindingCount / 4; ++i) {
            dj::ConsoleAction binding;
            binding.channel = deck + 1;
            binding.control.name = QStringLiteral("d%1c%2").arg(deck).arg(i);
            const QString number = QStringLiteral("%1").arg(0x40 + i % 64, 2, 16, QLatin1Char('0'));
            if (i % 3 == 0) {
                binding.action = dj::ACTION_level;
                binding.control.inputs << input(dj::CONSOLE_MESSAGE_interval,
                                                QStringLiteral("B%1 %2 {value}").arg(status, number));
            } else {
                binding.action = i % 5 == 0 ? dj::ACTION_hot_cue : dj::ACTION_play;
                binding.control.inputs << input(dj::CONSOLE_MESSAGE_toggle,
                                                QStringLiteral("9%1 %2 {value}").arg(status, number));
                binding.control.inputs.first().repeatInterval = i % 7 == 0 ? 100 : 0;
                if (i % 2 == 0)
                    binding.conditions = {i % 4 == 0 ? 1 : 0, -1, -1, -1};
            }
            bindings.push_back(binding);
        }
    }
    return bindings;
}

// The jog of deck 1 turning: MSB and LSB pairs.
std::vector<midi::PmEvent> jogBatch()
{
    std::vector<midi::PmEvent> batch;
    for (int i = 0; i < batchSize / 2; ++i) {
        const int position = 8192 + 37 * i;
        batch.push_back({midi::Pm_Message(0xB0, 0x10, position >> 7), 0});
        batch.push_back({midi::Pm_Message(0xB0, 0x30, position & 0x7F), 0});
    }
    return batch;
}

void reportBatches(benchmark::State& state, const char* name, std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    state.counters[std::string("median_") + name] = micros[micros.size() / 2];
    state.counters[std::string("worst_") + name] = micros.back();
}

// Wall time and the thread's own CPU time of each batch: on a loaded machine
// the wall time's worst case is the scheduler's, the CPU time's is the code's.
template <typename Batch>
void timeBatches(benchmark::State& state, Batch&& batch)
{
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const double cpuStart = orvane::bench::threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(batch());
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(1e6 * (orvane::bench::threadSeconds() - cpuStart));
        wall.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    reportBatches(state, "us", std::move(wall));
    reportBatches(state, "cpu_us", std::move(cpu));
}

void BM_JogBatchThroughBindings(benchmark::State& state)
{
    const std::vector<dj::ConsoleAction> bindings = mapping();
    const std::vector<midi::PmEvent> batch = jogBatch();
    dj::RepeaterButtons repeater;
    dj::midi::InputHolds holds;
    const dj::midi::InputTurn turn;
    timeBatches(state, [&] {
        int sent = 0;
        for (int index = 0; index < batchSize; ++index) {
            const auto message = dj::midi::InputMessage::midi(batch.data(), batchSize, index);
            for (const dj::ConsoleAction& binding : bindings)
                sent += int(dj::midi::processBinding(binding, message, turn, repeater, holds).actions.size());
        }
        if (sent != batchSize / 2)
            state.SkipWithError("the jog did not act once per pair");
        return sent;
    });
}
BENCHMARK(BM_JogBatchThroughBindings)->Unit(benchmark::kMicrosecond);

void BM_JogBatchBareMatches(benchmark::State& state)
{
    const std::vector<dj::ConsoleAction> bindings = mapping();
    const std::vector<midi::PmEvent> batch = jogBatch();
    timeBatches(state, [&] {
        int matched = 0;
        for (int index = 0; index < batchSize; ++index) {
            for (const dj::ConsoleAction& binding : bindings)
                matched +=
                    binding.control.inputs.constFirst().midiMessage.match(unsigned(batch[index].message), 0) >= 0;
        }
        return matched;
    });
}
BENCHMARK(BM_JogBatchBareMatches)->Unit(benchmark::kMicrosecond);

}  // namespace
