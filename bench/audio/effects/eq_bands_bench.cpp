// A deck's three "normal" equaliser band effects (LowEQ, MidEQ, HighEQ, ten
// ParamEQ filters, read from the compiled-in equaliser document) on one
// stereo stream at 44.1 kHz, their callbacks called one after the other on
// each 441-frame block (10 ms) as the sound layer calls them, over 60 s of
// noise-like blocks after the fade-in:
//  - steady: the knobs rest (whole blocks through the chains);
//  - moving: every block sends each band's knob to the other end, so every
//    band stays on the per-frame path of parameter smoothing.
// worst_pct and p999_pct: the worst and the 99.9th percentile time of the
// three callbacks together as a percentage of the 10 ms a block lasts (CPU
// time of the calling thread).
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/config_document.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

using dj::audio::CAudioEffectChain;

enum Knobs { Steady = 0, Moving = 1 };

snd::ProcResult eqBandsSilence(snd::Handle, void* buffer, std::uint32_t bytes, void*)
{
    std::fill_n(static_cast<float*>(buffer), bytes / 4, 0.f);
    return {bytes, false};
}

std::array<std::unique_ptr<CAudioEffectChain>, 3> normalBands()
{
    std::array<std::unique_ptr<CAudioEffectChain>, 3> bands;
    QDomDocument document;
    if (!dj::audio::readConfigDocument(QLatin1String(dj::audio::kEqDocument), dj::audio::kMixerXmlFailure, document))
        return bands;
    const QDomElement normal = dj::audio::eqTypeElement(document.documentElement(), QStringLiteral("normal"));
    const char* names[] = {"LowEQ", "MidEQ", "HighEQ"};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i] = std::make_unique<CAudioEffectChain>(0);
        bands[i]->LoadConfig(dj::audio::childNamed(normal, QLatin1String(names[i])), false);
    }
    return bands;
}

void BM_DeckEqBandsBlockTime(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000;   // 60 s
    constexpr int kWarmUp = 200;    // 2 s: past the 1 s fade-in
    constexpr double kBlockSeconds = 0.01;
    const Knobs knobs = Knobs(state.range(0));
    auto bands = normalBands();
    if (!bands[0]) {
        state.SkipWithError("the equaliser document does not parse");
        return;
    }
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::HandleOwner stream(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &eqBandsSilence, nullptr));
    for (auto& band : bands)
        band->SetChannel(stream.get());

    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> source(std::size_t(kFrames) * 2 * 100);
    for (float& x : source)
        x = dist(rng);
    std::vector<float> buffer(std::size_t(kFrames) * 2);
    std::vector<double> times(kBlocks);
    const auto runBlock = [&](int block) {
        const float* from = source.data() + std::size_t(block % 100) * buffer.size();
        std::copy(from, from + buffer.size(), buffer.begin());
        if (knobs == Moving)
            for (auto& band : bands)
                band->ModifyParam(0, block % 2 ? 0.f : 1000.f);
        const double start = orvane::bench::threadSeconds();
        for (auto& band : bands)
            CAudioEffectChain::FxDSPProc(0, 0, buffer.data(), std::uint32_t(buffer.size() * 4), band.get());
        benchmark::ClobberMemory();
        return orvane::bench::threadSeconds() - start;
    };
    for (int block = 0; block < kWarmUp; ++block) {
        if (knobs == Steady)
            for (auto& band : bands)
                band->ModifyParam(0, 700.f);
        runBlock(block);
    }
    for (auto _ : state)
        for (int block = 0; block < kBlocks; ++block)
            times[std::size_t(block)] = runBlock(block);
    for (auto& band : bands)
        band->SetChannel(0);
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_DeckEqBandsBlockTime)->ArgName("moving")->Arg(Steady)->Arg(Moving)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
