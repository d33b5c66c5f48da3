// The "Reverb" filter at 44.1 kHz, stereo, in place: whole 441-frame blocks
// beside one frame per call, as an effect that smooths its parameters calls
// it ("Phaser reverb" smooths). frame_time is the time of one stereo frame.
#include "audio/effects/fx_filter_base.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using dj::audio::FxFilterBase;

void BM_ReverbFilter(benchmark::State& state)
{
    constexpr int kFrames = 441;
    const int perCall = static_cast<int>(state.range(0));
    std::unique_ptr<FxFilterBase> filter(FxFilterBase::CreateFilterInstance(QStringLiteral("Reverb"), 44100.f, 2));
    std::vector<float> left(kFrames, 0.1f), right(kFrames, -0.1f);
    for (auto _ : state) {
        for (int done = 0; done < kFrames; done += perCall) {
            float* channels[2] = {left.data() + done, right.data() + done};
            filter->Process(channels, channels, perCall);
        }
        benchmark::ClobberMemory();
    }
    state.counters["frame_time"] =
        benchmark::Counter(double(kFrames), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReverbFilter)->ArgNames({"frames_per_call"})->Arg(441)->Arg(1);

} // namespace
