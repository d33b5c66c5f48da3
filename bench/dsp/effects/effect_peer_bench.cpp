// The effect engines on synthetic music (bench/support/music_wav.h), stereo at
// 44.1 kHz in 512-frame blocks, measured in CPU time of the processing thread:
//  - BM_EffectPeer/<engine>: cpu_per_s is the thread CPU time per second of
//    music; effect_peer.py runs it in pairs with the sox effect named in the
//    table below on the same file (sox --single-threaded in -n <effect>
//    minus sox in -n) and prints the ratio ours / sox;
//  - BM_EffectSilence/<engine>/<noise>/<flush>: 10 s of music, then 10 s of
//    digital silence; silence_ratio is the median block cost of the 10th
//    second of silence over the median block cost on music, with the
//    engine's denormal noise on (1) or off (0), on a thread that flushes
//    subnormals (flush 1, as every audio thread does) or not (0).
// The file is written to $ORVANE_PEER_WAV (default /tmp/orvane_peer_music.wav).
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"
#include "dsp/effects/delay/delay_if.h"
#include "dsp/effects/dynamics/dynamics_if.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"
#include "dsp/effects/phaser/phaser_if.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"
#include "dsp/effects/reverb/reverb_interface.h"
#include "rt/flush_denormals.h"
#include "support/block_timing.h"
#include "support/music_wav.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;

using Process = std::function<void(float** channels, int frames)>;

struct PeerEngine {
    const char* name;
    const char* sox;  // the comparable sox effect (printed as the benchmark's label)
    std::function<Process(bool noise)> make;
};

template <class T, class... Args>
std::shared_ptr<T> engine(Args&&... args)
{
    DspInstance<T> owned;
    dspCreateInstance(owned, std::forward<Args>(args)...);
    return std::shared_ptr<T>(owned.release(), DspInstanceDeleter<T>());
}

Process dynamics(CDynamicsIf::DynMode_t mode, float thresholdDb, float ratio)
{
    auto e = engine<CDynamicsIf>(float(kRate), 2);
    e->SetMode(mode);
    e->SetParam(CDynamicsIf::kThreshold, thresholdDb);
    e->SetParam(CDynamicsIf::kRatio, ratio);
    e->SetParam(CDynamicsIf::kAttackTime, 0.001f);
    e->SetParam(CDynamicsIf::kReleaseTime, 0.2f);
    return [e](float** ch, int n) { e->Process(ch, nullptr, ch, n); };
}

template <class T>
Process planar(std::shared_ptr<T> e)
{
    return [e](float** ch, int n) { e->Process(ch, ch, n); };
}

const std::vector<PeerEngine>& engines()
{
    static const std::vector<PeerEngine> table = {
        {"eq", "equalizer 1000 1q 6",
         [](bool noise) {
             auto e = engine<CParametricEqIf>(float(kRate), 2);
             e->SetType(CParametricEqIf::kPeak2);
             e->SetParam(CParametricEqIf::kGain, 6.f);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
        {"reverb", "reverb",
         [](bool) -> Process {
             ReverbHandle h = nullptr;
             Reverb_CreateInstance(&h, kRate, 2, 0);
             std::shared_ptr<fxreverb::CReverb> e(h, [](ReverbHandle p) { Reverb_DestroyInstance(&p); });
             return [e](float** ch, int n) { Reverb_ProcessSplit(e.get(), ch, ch, n); };
         }},
        {"compressor", "compand 0.001,0.2 -20,-20,0,-5",
         [](bool) { return dynamics(CDynamicsIf::kCompressor, -20.f, 4.f); }},
        {"limiter", "compand 0.001,0.2 -6,-6,0,-6", [](bool) { return dynamics(CDynamicsIf::kLimiter, -6.f, 1.f); }},
        {"delay", "echo 0.8 0.7 300 0.5",
         [](bool noise) {
             auto e = engine<CDelayIf>(float(kRate), 2, 8.f, 0.f);
             e->SetLfoType(kFxLfoTriangle);
             e->SetParam(CDelayIf::kFeedback, 0.5f);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
        {"chorus", "chorus 0.7 0.9 55 0.4 0.25 2 -t",
         [](bool noise) {
             auto e = engine<CChorusFlangerIf>(float(kRate), 2);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
        {"flanger", "flanger",
         [](bool noise) {
             auto e = engine<CChorusFlangerIf>(float(kRate), 2);
             e->SetPreset(CChorusFlangerIf::kFlanger);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
        {"phaser", "phaser 0.8 0.74 3 0.4 0.5 -s",
         [](bool noise) {
             auto e = engine<CPhaserIf>(float(kRate), 2);
             e->SetNumOfStages(5);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
        {"resonance_lp", "",
         [](bool noise) {
             auto e = engine<CResonanceLpIf>(float(kRate), 2);
             e->SetLfoType(kFxLfoTriangle);
             e->SetParam(CResonanceLpIf::kModulationFreq, 0.5f);
             e->SetParam(CResonanceLpIf::kCutOff, 1000.f);
             e->SetParam(CResonanceLpIf::kDepth, 5000.f);
             e->SetParam(CResonanceLpIf::kResonance, 3.f);
             e->SetAddDenormalNoise(noise);
             return planar(e);
         }},
    };
    return table;
}

const orvane::bench::StereoMusic& music()
{
    static const orvane::bench::StereoMusic m = [] {
        auto made = orvane::bench::makeMusic(kRate, 20.0);
        const char* path = std::getenv("ORVANE_PEER_WAV");
        orvane::bench::writeMusicWav(path != nullptr ? path : "/tmp/orvane_peer_music.wav", made, kRate);
        return made;
    }();
    return m;
}

// Runs `frames` frames of `from` (silence when null) through `process` in
// blocks; each block's thread CPU time is appended to `times` when given.
void run(const Process& process, const orvane::bench::StereoMusic* from, std::size_t frames, std::vector<double>* times)
{
    std::vector<float> l(kBlock), r(kBlock);
    float* ch[2] = {l.data(), r.data()};
    for (std::size_t done = 0; done + kBlock <= frames; done += kBlock) {
        if (from != nullptr) {
            std::copy_n(from->left.begin() + std::ptrdiff_t(done), kBlock, l.begin());
            std::copy_n(from->right.begin() + std::ptrdiff_t(done), kBlock, r.begin());
        } else {
            std::fill(l.begin(), l.end(), 0.f);
            std::fill(r.begin(), r.end(), 0.f);
        }
        const double t0 = times != nullptr ? orvane::bench::threadSeconds() : 0.0;
        process(ch, kBlock);
        if (times != nullptr)
            times->push_back(orvane::bench::threadSeconds() - t0);
    }
}

void BM_EffectPeer(benchmark::State& state)
{
    const PeerEngine& e = engines()[std::size_t(state.range(0))];
    const auto& m = music();
    const Process process = e.make(true);
    double cpu = 0.0;
    for (auto _ : state) {
        const double t0 = orvane::bench::threadSeconds();
        run(process, &m, m.left.size(), nullptr);
        cpu += orvane::bench::threadSeconds() - t0;
    }
    const double seconds = double(m.left.size() / kBlock * kBlock) / kRate;
    state.counters["cpu_per_s"] = cpu / double(state.iterations()) / seconds;
    state.SetLabel(e.sox);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_EffectSilence(benchmark::State& state)
{
    const PeerEngine& e = engines()[std::size_t(state.range(0))];
    const auto& m = music();
    const rt::FloatMode before = rt::flushDenormals();
    if (state.range(2) == 0)
        rt::restoreFloatMode(rt::FloatMode{});
    double ratio = 0.0;
    for (auto _ : state) {
        const Process process = e.make(state.range(1) != 0);
        std::vector<double> onMusic, onSilence;
        run(process, &m, std::size_t(10 * kRate), &onMusic);
        run(process, nullptr, std::size_t(9 * kRate), nullptr);
        run(process, nullptr, std::size_t(kRate), &onSilence);
        ratio = median(onSilence) / median(onMusic);
    }
    rt::restoreFloatMode(before);
    state.counters["silence_ratio"] = ratio;
    state.SetLabel(e.name);
}

void engineArgs(benchmark::internal::Benchmark* b)
{
    b->ArgName("engine");
    for (std::size_t i = 0; i < engines().size(); ++i)
        b->Arg(std::int64_t(i));
}

void silenceArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"engine", "noise", "flush"});
    for (std::size_t i = 0; i < engines().size(); ++i)
        for (int noise : {1, 0})
            for (int flush : {1, 0})
                b->Args({std::int64_t(i), noise, flush});
}

}  // namespace

BENCHMARK(BM_EffectPeer)->Apply(engineArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectSilence)->Apply(silenceArgs)->Iterations(1)->Unit(benchmark::kMillisecond);
