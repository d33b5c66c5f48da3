// Sound layer mixers: render cost of a deck-like mixer and split fan-out.
#include "platform/sound/sound.h"
#include "platform/sound/sound_mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

snd::ProcResult tone(snd::Handle, void* buffer, std::uint32_t bytes, void*)
{
    auto* out = static_cast<float*>(buffer);
    // This ramp runs from -0.50 to 0.49 and repeats every 100 samples, so the signal centres on
    // zero.
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        out[i] = float(i % 100) * 0.01f - 0.5f;
    return {bytes, false};
}

void gain(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void*)
{
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        s[i] *= 0.9f;
}

// 8 stereo sources (2 of them at 48 kHz, converted) into a 44.1 kHz
// decoding mixer; each source carries 4 DSPs, a 2-band peaking EQ and a
// low-pass biquad. One read of `frames` per iteration; items are frames.
void BM_MixerRender(benchmark::State& state)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle mixer = snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | snd::kNonStop);
    std::vector<snd::Handle> sources;
    for (int s = 0; s < 8; ++s) {
        // The first two sources run at 48 kHz, so the mixer must convert their rate to 44.1 kHz.
        const int rate = s < 2 ? 48000 : 44100;
        const snd::Handle h = snd::streamCreate(rate, 2, snd::kFloat | snd::kDecode, &tone, nullptr);
        for (int i = 0; i < 4; ++i)
            snd::channelSetDSP(h, &gain, nullptr, i);
        const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 100);
        // Both bands are set on the same filter handle, and the band index selects which band each
        // call changes.
        for (int band = 0; band < 2; ++band) {
            snd::PeakingEqBand b;
            b.band = band;
            b.centre = band ? 1200.0f : 500.0f;
            b.bandwidth = 1.0f;
            b.gainDb = -15.0f;
            snd::filterSetParameters(eq, b);
        }
        const snd::Handle lowPass = snd::channelSetFilter(h, snd::FilterType::Biquad, 100);
        snd::BiquadParameters p;
        // Only the centre frequency is set; the other low-pass fields keep their defaults.
        p.centre = 8000.0f;
        snd::filterSetParameters(lowPass, p);
        snd::mixerAddChannel(mixer, h, 0);
        sources.push_back(h);
    }
    const auto frames = std::uint32_t(state.range(0));
    std::vector<float> buf(std::size_t(frames) * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(snd::channelGetData(mixer, buf.data(), frames * 8));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // With kIsRate and kInvert the counter is elapsed time divided by frames read; for example, 1
    // ms over 50 reads of 1,024 frames gives about 19.5 ns per frame.
    state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations()) * double(frames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (snd::Handle h : sources)
        snd::streamFree(h);
    snd::streamFree(mixer);
}
BENCHMARK(BM_MixerRender)->Arg(441)->Arg(1024);

// One source read by 3 split streams with different maps, each read a block
// per iteration; items are source frames.
void BM_SplitFanOut(benchmark::State& state)
{
    snd::deviceSet(snd::kNoSoundDevice);
    // The source has four channels, so the maps below can take the front pair, the back pair, or
    // channel 0 alone.
    const snd::Handle source = snd::streamCreate(44100, 4, snd::kFloat | snd::kDecode, &tone, nullptr);
    // Each map lists source channels in output order and ends with -1.
    const int stereo[] = {0, 1, -1};
    const int back[] = {2, 3, -1};
    const int mono[] = {0, -1};
    const snd::Handle readers[] = {snd::splitCreate(source, snd::kDecode, stereo),
                                   snd::splitCreate(source, snd::kDecode, back),
                                   snd::splitCreate(source, snd::kDecode, mono)};
    const auto frames = std::uint32_t(state.range(0));
    // The buffer is sized for stereo; the mono reader reads frames * 4 bytes, one float per frame,
    // into the same buffer.
    std::vector<float> buf(std::size_t(frames) * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(snd::channelGetData(readers[0], buf.data(), frames * 8));
        benchmark::DoNotOptimize(snd::channelGetData(readers[1], buf.data(), frames * 8));
        benchmark::DoNotOptimize(snd::channelGetData(readers[2], buf.data(), frames * 4));
    }
    // Each iteration counts the source frames once, not once per reader, so the rate covers the
    // whole fan-out.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["ns_per_frame"] = benchmark::Counter(double(state.iterations()) * double(frames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The split readers are freed before the source they read from.
    for (snd::Handle h : readers)
        snd::streamFree(h);
    snd::streamFree(source);
}
BENCHMARK(BM_SplitFanOut)->Arg(441)->Arg(1024);

}  // namespace
