// The output limiting of one deck and the master: a deck's "PostFiltering"
// effect and the master limiter (the same effect), each one Dynamics filter
// in limiter mode, called per 441-frame stereo block (10 ms at 44.1 kHz) as
// the sound layer calls them, over 60 s of loud noise.
// worst_pct and p999_pct: the worst and the 99.9th percentile time of the two
// callbacks together as a percentage of the 10 ms a block lasts (CPU time of
// the calling thread).
#include "audio/effects/c_audio_effect_chain.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <QDomDocument>
#include <QDomElement>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

namespace {

using dj::audio::CAudioEffectChain;

const char* const kLimiterEffect =
    R"(<effect name="PostFiltering" always="1" priority="-5" transition-time="0" hidden="0">)"
    R"(<filter name="Dynamics" enabled="1" mode="1" channel-link="0">)"
    R"(<param1 value="-0.1" min="0" max="-120"/><param3 value="0.001" min="1e-05" max="0.1"/>)"
    R"(<param4 value="1.5" min="0.001" max="4"/><param5 value="0" min="-80" max="80"/>)"
    R"(<param6 value="0" min="0" max="0.01"/></filter></effect>)";

snd::ProcResult limiterBenchSilence(snd::Handle, void* buffer, std::uint32_t bytes, void*)
{
    std::fill_n(static_cast<float*>(buffer), bytes / 4, 0.f);
    return {bytes, false};
}

double limiterBenchThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

void BM_PostFilteringAndMasterLimiter(benchmark::State& state)
{
    constexpr int kFrames = 441;
    constexpr int kBlocks = 6000;
    constexpr double kBlockSeconds = 0.01;
    CAudioEffectChain deck(-5);
    CAudioEffectChain master(-5);
    QDomDocument document;
    document.setContent(QString::fromLatin1(kLimiterEffect));
    deck.LoadConfig(document.documentElement(), false);
    master.LoadConfig(document.documentElement(), false);
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::HandleOwner deckStream(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &limiterBenchSilence, nullptr));
    const snd::HandleOwner masterStream(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &limiterBenchSilence, nullptr));
    deck.SetChannel(deckStream.get());
    master.SetChannel(masterStream.get());
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-2.f, 2.f);
    std::vector<float> source(std::size_t(kFrames) * 2 * 64);
    for (float& v : source) {
        v = noise(rng);
    }
    std::vector<float> buffer(std::size_t(kFrames) * 2);
    std::vector<double> times(kBlocks);
    for (auto _ : state) {
        for (int block = 0; block < kBlocks; ++block) {
            const auto offset = std::ptrdiff_t(buffer.size()) * (block % 64);
            std::copy_n(source.begin() + offset, buffer.size(), buffer.begin());
            const double start = limiterBenchThreadSeconds();
            CAudioEffectChain::FxDSPProc(0, 0, buffer.data(), std::uint32_t(buffer.size() * 4), &deck);
            CAudioEffectChain::FxDSPProc(0, 0, buffer.data(), std::uint32_t(buffer.size() * 4), &master);
            times[std::size_t(block)] = limiterBenchThreadSeconds() - start;
            benchmark::ClobberMemory();
        }
    }
    deck.SetChannel(0);
    master.SetChannel(0);
    std::sort(times.begin(), times.end());
    state.counters["worst_pct"] = 100.0 * times.back() / kBlockSeconds;
    state.counters["p999_pct"] = 100.0 * times[std::size_t(kBlocks * 0.999)] / kBlockSeconds;
}
BENCHMARK(BM_PostFilteringAndMasterLimiter)->Iterations(1);

} // namespace
