// Sound layer: cost of the read path and of an output device block, and the
// real-time pacing of the no-sound output device.
#include "platform/sound/output_clock.h"
#include "platform/sound/sound.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

snd::ProcResult sine(snd::Handle, void* buffer, std::uint32_t bytes, void*)
{
    // The callback fills the whole request with a float ramp from 0.00 to 0.99 that restarts every
    // 100 samples, so every read gets signal without any per-call state.
    auto* out = static_cast<float*>(buffer);
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        out[i] = float(i % 100) * 0.01f;
    // It reports every requested byte as filled, so the stream never comes up short.
    return {bytes, false};
}

void gain(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void*)
{
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        s[i] *= 0.9f;
}

// The tap does nothing, so the benchmark measures only what attaching and calling a tap costs.
void tap(snd::Handle, snd::Handle, const void*, std::uint32_t, void*) {}

// A decoding read of one block through 4 DSPs and a tap.
void BM_DecodeRead(benchmark::State& state)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &sine, nullptr);
    for (int i = 0; i < 4; ++i)
        snd::channelSetDSP(h, &gain, nullptr, i);
    snd::channelAddTap(h, &tap, nullptr);
    const auto frames = std::uint32_t(state.range(0));
    // Stereo float: two samples per frame, and frames * 8 bytes per read; for 256 frames that is
    // 2,048 bytes.
    std::vector<float> buf(frames * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(snd::channelGetData(h, buf.data(), frames * 8));
    // Items are frames, so the reported rate is frames decoded per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    snd::streamFree(h);
}
BENCHMARK(BM_DecodeRead)->Arg(256)->Arg(1024)->Arg(8192);

// One 10 ms block of the no-sound output with N streams of 4 DSPs each,
// driven by the test clock (includes the hand-over to the render thread).
void BM_OutputBlock(benchmark::State& state)
{
    // The manual clock is set on the device before it is initialised, so rendering proceeds only
    // when the loop below grants frames.
    auto clock = std::make_shared<snd::ManualClock>();
    snd::deviceSetClock(snd::kNullOutputDevice, clock);
    snd::deviceInit(snd::kNullOutputDevice, 44100);
    snd::deviceSet(snd::kNullOutputDevice);
    std::vector<snd::Handle> streams;
    for (int s = 0; s < state.range(0); ++s) {
        // Without kDecode the streams play through the output device instead of being read
        // directly.
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat, &sine, nullptr);
        for (int i = 0; i < 4; ++i)
            snd::channelSetDSP(h, &gain, nullptr, i);
        snd::channelPlay(h);
        streams.push_back(h);
    }
    for (auto _ : state) {
        // 441 frames at 44,100 Hz is one 10 ms block; waitRendered blocks until the render thread
        // has finished it.
        clock->advance(441);
        clock->waitRendered();
    }
    state.SetItemsProcessed(state.iterations() * 441);
    for (snd::Handle h : streams)
        snd::streamFree(h);
    snd::deviceFree(snd::kNullOutputDevice);
    // The device's clock is cleared and the no-sound device selected again, so later benchmarks
    // are unaffected.
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    snd::deviceSet(snd::kNoSoundDevice);
}
BENCHMARK(BM_OutputBlock)->Arg(1)->Arg(8)->Arg(32);

// Real-time pacing: one second of audio on the real clock. Reports the
// rendered/expected frame ratio and the largest gap between two blocks.
struct Pacing {
    // Microsecond timestamp of the previous DSP call; zero means no call yet.
    std::atomic<std::int64_t> last{0};
    std::atomic<std::int64_t> largestGapUs{0};
    std::atomic<std::uint64_t> frames{0};
    static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t bytes, void* user)
    {
        auto* p = static_cast<Pacing*>(user);
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        // On the first call the exchange returns zero, so no gap is recorded.
        const auto prev = p->last.exchange(now);
        if (prev)
            p->largestGapUs = std::max<std::int64_t>(p->largestGapUs, now - prev);
        // Stereo float is 8 bytes per frame.
        p->frames += bytes / 8;
    }
};

void BM_RealTimePacing(benchmark::State& state)
{
    snd::configSet(snd::Config::UpdatePeriodMs, int(state.range(0)));
    double ratio = 0;
    double gapMs = 0;
    for (auto _ : state) {
        snd::deviceInit(snd::kNullOutputDevice, 44100);
        snd::deviceSet(snd::kNullOutputDevice);
        // The stream is freed before `pacing` leaves scope, so the DSP never writes to a dead
        // object.
        Pacing pacing;
        const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat, &sine, nullptr);
        snd::channelSetDSP(h, &Pacing::dsp, &pacing, 0);
        const auto start = std::chrono::steady_clock::now();
        snd::channelPlay(h);
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
            std::this_thread::yield();
        // The measured elapsed time is used instead of exactly one second, because the loop
        // overshoots slightly.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        snd::streamFree(h);
        snd::deviceFree(snd::kNullOutputDevice);
        // For example, 44,100 frames rendered in 1.0 s gives a ratio of 1.0; lower means the
        // device fell behind.
        ratio = double(pacing.frames) / (44100.0 * seconds);
        gapMs = double(pacing.largestGapUs) / 1000.0;
    }
    state.counters["rendered_per_expected"] = ratio;
    state.counters["largest_gap_ms"] = gapMs;
    // The update period goes back to 10 ms for the benchmarks that follow.
    snd::configSet(snd::Config::UpdatePeriodMs, 10);
    snd::deviceSet(snd::kNoSoundDevice);
}
BENCHMARK(BM_RealTimePacing)->Arg(5)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 30 s sample pushed at once while the reading thread keeps pulling.
void BM_LargePush(benchmark::State& state)
{
    snd::deviceSet(snd::kNoSoundDevice);
    // Thirty seconds of stereo audio is 2,646,000 floats, or 10,584,000 bytes, which fits in the
    // uint32 byte count.
    std::vector<float> sample(44100 * 30 * 2, 0.25f);
    for (auto _ : state) {
        const snd::Handle h = snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode);
        benchmark::DoNotOptimize(snd::streamPutData(h, sample.data(), std::uint32_t(sample.size() * 4)));
        snd::streamFree(h);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(sample.size() * 4));
}
BENCHMARK(BM_LargePush)->Unit(benchmark::kMillisecond);

}  // namespace
