// The effect's DSP callback per 441-frame stereo block (10 ms at 44.1 kHz),
// called directly as the sound layer calls it, over 60 s of blocks:
// an effect that is off, an active effect without filters, and one with ten
// ParamEQ filters whose parameter keeps moving (per-frame smoothing).
// worst_pct and p999_pct: the worst and the 99.9th percentile block time as a
// percentage of the 10 ms a block lasts (CPU time of the calling thread).
#include "audio/effects/c_audio_effect_chain.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <QDomDocument>
#include <QDomElement>

#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using dj::audio::CAudioEffectChain;

enum Case { Off = 0, NoFilters = 1, TenEqSmoothing = 2 };

snd::ProcResult silence(snd::Handle, void* buffer, std::uint32_t bytes, void*)
{
    std::fill_n(static_cast<float*>(buffer), bytes / 4, 0.f);
    return {bytes, false};
}


void configure(CAudioEffectChain& effect, Case c)
{
    if (c == Off) {
        effect.setAllwayEnabled(false);
        return;
    }
    if (c == NoFilters)
        return;
    QString xml = QStringLiteral(R"(<effect name="eq" smooth-factor="0.01">)");
    for (int i = 0; i < 10; ++i)
        xml += QStringLiteral(R"(<filter name="ParamEQ" eq-type="9"><paramFC value="%1"/><paramQ value="2"/>)"
                              R"(<paramGain value="0" min="-24" max="12" mappings="1"/></filter>)")
                   .arg(250 * (i + 1));
    xml += QStringLiteral("</effect>");
    QDomDocument document;
    document.setContent(xml);
    effect.LoadConfig(document.documentElement(), false);
}

void BM_EffectCallbackBlockTime(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000;
    constexpr double kBlockSeconds = 0.01;
    CAudioEffectChain effect(0);
    configure(effect, Case(state.range(0)));
    // Attached as a deck attaches it (this sizes the work buffer); the
    // blocks below call the callback directly.
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::HandleOwner stream(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &silence, nullptr));
    effect.SetChannel(stream.get());
    std::vector<float> buffer(std::size_t(kFrames) * 2, 0.25f);
    std::vector<double> times(kBlocks);
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            effect.ModifyParam(0, block % 2 ? 0.f : 1000.f);
            const double start = orvane::bench::threadSeconds();
            CAudioEffectChain::FxDSPProc(0, 0, buffer.data(), std::uint32_t(buffer.size() * 4), &effect);
            times[std::size_t(block)] = orvane::bench::threadSeconds() - start;
            benchmark::ClobberMemory();
        }
    }
    effect.SetChannel(0);
    orvane::bench::reportBlockShares(state, times, kBlockSeconds);
}
BENCHMARK(BM_EffectCallbackBlockTime)->ArgName("case")->Arg(Off)->Arg(NoFilters)->Arg(TenEqSmoothing)->Iterations(1);

} // namespace
