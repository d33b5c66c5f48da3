// The line input's recording procedure for one 10 ms period: a stereo route
// on channels 2 and 3 of an eight-channel recording device (the fake
// backend) at 48 kHz, 6000 periods (60 s); the input mixer is read after
// each period, outside the timing, as the mixing thread would.
// worst_pct and p999_pct: the worst and the 99.9th percentile call time as a
// percentage of the period (CPU time of the calling thread); allocations:
// operator new calls inside the timed calls (expected 0).
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/input_stream.h"
#include "platform/sound/fake_backend.h"
#include "platform/sound/sound_hw.h"
#include "support/allocation_watch.h"
#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kDeviceChannels = 8;
constexpr int kPeriodFrames = kRate / 100;
constexpr int kPeriods = 6000;

snd::hw::DeviceDesc eightChannelInput()
{
    snd::hw::DeviceDesc d;
    d.id = "bench:line-in:0";
    d.name = "Bench line in";
    d.card = d.id;
    d.inputChannels = kDeviceChannels;
    d.rates = {kRate};
    d.rate = kRate;
    return d;
}

void BM_InputRecordingCallback(benchmark::State& state)
{
    dj::settings_manager::set_read_only(true);
    dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = kRate; });
    auto fake = std::make_shared<snd::hw::FakeBackend>();
    fake->add(eightChannelInput());
    if (!snd::hwRestart(fake)) {
        state.SkipWithError("the fake recording device was not listed");
        return;
    }
    {
        const auto device = QSharedPointer<dj::audio::AudioDevice>::create(
            QStringLiteral("Bench line in"), QStringLiteral("Bench line in"), QStringLiteral("bench:line-in:0"),
            QString(), dj::audio::AudioDeviceTypeEnum::Default, -1, true);
        dj::audio::BassMicStream input(dj::audio::AudioElement(dj::audio::AudioElement_DeckA, false, 0, device, 2));
        if (!input.open(kRate)) {
            state.SkipWithError("the input did not open");
            return;
        }
        std::vector<float> block(std::size_t(kPeriodFrames) * kDeviceChannels);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = float(0.3 * std::sin(0.01 * double(i)));
        std::vector<float> drained(std::size_t(kPeriodFrames) * 2);
        const auto bytes = std::uint32_t(block.size() * sizeof(float));

        std::vector<double> times(kPeriods);
        orvane::test::AllocationCounts allocations;
        bool kept = true;
        for (auto _ : state) {
            for (int p = 0; p < kPeriods; ++p) {
                {
                    orvane::test::AllocationWatch watch;
                    const double start = orvane::bench::threadSeconds();
                    kept = dj::audio::BassMicStream::RecordingCallback(0, block.data(), bytes, &input) && kept;
                    times[std::size_t(p)] = orvane::bench::threadSeconds() - start;
                    allocations.allocations += watch.allocations();
                }
                snd::channelGetData(input.inputMixer(), drained.data(), std::uint32_t(drained.size() * 4));
            }
        }
        orvane::bench::reportBlockShares(state, times, 0.01);
        state.counters["allocations"] = double(allocations.allocations);
        state.counters["all_pushed"] = kept ? 1.0 : 0.0;  // 1: the feed took every period
        input.close();
    }
    snd::hwRestart(std::make_shared<snd::hw::FakeBackend>());
}
BENCHMARK(BM_InputRecordingCallback)->Iterations(1);

} // namespace
