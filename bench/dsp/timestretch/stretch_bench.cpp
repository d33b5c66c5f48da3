// Stretch engine, stereo at 44.1 kHz, driven as the decks drive it (128-frame
// blocks; factors, frames needed and ProcessData per block):
//  - BM_StretchThroughput: output seconds per second of CPU time (the
//    multiple of real time), music-like input, stretch x pitch table;
//  - BM_StretchBlockTime: over 60 s of output, the worst and the 99.9th
//    percentile time of one block as a percentage of the 2.9 ms a block
//    lasts, for steady state, for the first block after a reset, and for
//    factor changes across the hop thresholds; alloc_bytes counts memory
//    taken from the allocator and operator new during the timed blocks.
// Times are CPU time of the processing thread.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/timestretch/stretch_if.h"
#include "support/allocation_watch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace {


// CPU time of the calling thread, so that the figures do not depend on what
// else the machine runs (the audio thread runs at the highest priority).
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

constexpr float kRate = 44100.f;
constexpr int kBlock = 128;
constexpr double kBlockSeconds = kBlock / 44100.0;
constexpr float kStretches[] = {0.5f, 0.92f, 1.0f, 1.08f, 2.0f};
constexpr float kPitches[] = {0.8f, 1.0f, 1.25f};

// 20 s of tones (a chord with vibrato) with noise bursts every half second.
class MusicLike {
public:
    MusicLike()
    {
        const size_t n = static_cast<size_t>(kRate) * 20;
        m_left.resize(n);
        m_right.resize(n);
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> dist(-1.f, 1.f);
        const double freqs[] = {110.0, 220.0, 277.2, 329.6, 440.0, 1760.0};
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            double v = 0.0;
            for (double f : freqs) {
                v += 0.08 * std::sin(2.0 * std::numbers::pi * f * t + 0.3 * std::sin(2.0 * std::numbers::pi * 5.0 * t));
            }
            const double phase = std::fmod(t, 0.5);
            const double burst = phase < 0.05 ? 0.4 * (1.0 - phase / 0.05) : 0.0;
            m_left[i] = static_cast<float>(v + burst * dist(gen));
            m_right[i] = static_cast<float>(0.8 * v + burst * dist(gen));
        }
    }
    const std::vector<float>& left() const { return m_left; }
    const std::vector<float>& right() const { return m_right; }

private:
    std::vector<float> m_left;
    std::vector<float> m_right;
};

const MusicLike& music()
{
    static const MusicLike m;
    return m;
}

class Deck {
public:
    Deck()
    {
        dspCreateInstance(m_engine, kBlock, 2, kRate, CStretchIf::kProcModeStandard);
        m_engine->SetStereoInputMode(CStretchMCIf::kStereoSumDifference);
        const int max = m_engine->GetMaxFramesNeeded(0.1f, 1.0f);
        m_capacity = max < 0 ? 65536 : max;
        m_inL.resize(m_capacity);
        m_inR.resize(m_capacity);
        m_outL.resize(kBlock);
        m_outR.resize(kBlock);
        reset();
    }
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    void reset()
    {
        m_engine->Reset();
        float stretch = 1.0f;
        m_engine->SetStretchQPitchFactor(stretch, 1.0f, false);
    }

    // Gathering the input is the caller's work, not the engine's: done
    // before the timed part, for the frames the engine will ask for.
    int prepare(float stretch, float pitch)
    {
        float p = pitch;
        m_engine->SetStretchPitchQFactor(stretch, p, false);
        const int n = std::min(m_engine->GetFramesNeeded(), m_capacity);
        const auto& l = music().left();
        const auto& r = music().right();
        for (int i = 0; i < n; ++i) {
            m_inL[i] = l[m_pos];
            m_inR[i] = r[m_pos];
            m_pos = (m_pos + 1) % l.size();
        }
        return n;
    }

    // One block as the audio callback makes it (after a jump the callback
    // resets first: timeReset includes that reset and the factor setting
    // that follows it).
    void block(float stretch, float pitch, int frames, bool timeReset = false)
    {
        if (timeReset) {
            reset();
        }
        float p = pitch;
        m_engine->SetStretchPitchQFactor(stretch, p, false);
        const int n = std::min(m_engine->GetFramesNeeded(), frames);
        float* in[2] = {m_inL.data(), m_inR.data()};
        float* out[2] = {m_outL.data(), m_outR.data()};
        m_engine->ProcessData(in, n, out);
        benchmark::DoNotOptimize(m_outL.data());
    }

private:
    DspInstance<CStretchIf> m_engine;
    int m_capacity = 0;
    size_t m_pos = 0;
    std::vector<float> m_inL;
    std::vector<float> m_inR;
    std::vector<float> m_outL;
    std::vector<float> m_outR;
};

void BM_StretchThroughput(benchmark::State& state)
{
    const float stretch = kStretches[state.range(0)];
    const float pitch = kPitches[state.range(1)];
    Deck deck;
    constexpr int kBlocksPerIteration = 345; // about one second of output
    for (int b = 0; b < 400; ++b) {
        deck.block(stretch, pitch, deck.prepare(stretch, pitch));
    }
    double busy = 0.0;
    for (auto _ : state) {
        for (int b = 0; b < kBlocksPerIteration; ++b) {
            const int n = deck.prepare(stretch, pitch);
            const double t0 = threadSeconds();
            deck.block(stretch, pitch, n);
            busy += threadSeconds() - t0;
        }
    }
    const double outSeconds = static_cast<double>(state.iterations()) * kBlocksPerIteration * kBlockSeconds;
    state.counters["x_realtime"] = outSeconds / busy;
    state.SetLabel("stretch " + std::to_string(stretch).substr(0, 4) + " pitch " + std::to_string(pitch).substr(0, 4));
}
BENCHMARK(BM_StretchThroughput)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

enum Scenario : int { kSteady = 0, kFirstAfterReset = 1, kThresholdChanges = 2 };

// Products on both sides of the hop thresholds 1.5, 2.2, 3.2 and 4.2.
constexpr float kThresholdStretches[] = {1.0f, 1.6f, 1.4f, 2.3f, 2.1f, 3.3f, 3.1f, 4.3f, 4.1f, 0.5f};

void BM_StretchBlockTime(benchmark::State& state)
{
    const auto scenario = static_cast<Scenario>(state.range(0));
    constexpr int kBlocks = static_cast<int>(60.0 / kBlockSeconds);
    std::vector<double> times;
    times.reserve(kBlocks);
    long allocBytes = 0;
    for (auto _ : state) {
        Deck deck;
        times.clear();
        for (int b = 0; b < 400; ++b) {
            deck.block(1.0f, 1.0f, deck.prepare(1.0f, 1.0f));
        }
        const int64_t bytes0 = dspAllocator::getNumOfBytesAllocated();
        const orvane::test::AllocationWatch watch;
        for (int b = 0; b < kBlocks; ++b) {
            float stretch = 1.08f;
            float pitch = 1.0f;
            if (scenario == kThresholdChanges) {
                stretch = kThresholdStretches[(b / 8) % std::size(kThresholdStretches)];
                pitch = (b / 80) % 2 ? 1.25f : 1.0f;
                if (stretch * pitch > 10.f) {
                    pitch = 1.0f;
                }
            } else if (scenario == kFirstAfterReset) {
                // A jump every 16 blocks; the first block pays the reset and the priming.
                stretch = kStretches[(b / 16) % std::size(kStretches)];
                pitch = kPitches[(b / 80) % std::size(kPitches)];
            }
            const bool afterReset = scenario == kFirstAfterReset && b % 16 == 0;
            if (afterReset) {
                deck.reset();
            }
            const int n = deck.prepare(stretch, pitch);
            const double t0 = threadSeconds();
            deck.block(stretch, pitch, n, afterReset);
            const double dt = threadSeconds() - t0;
            if (scenario != kFirstAfterReset || afterReset) {
                times.push_back(dt);
            }
        }
        allocBytes = static_cast<long>(dspAllocator::getNumOfBytesAllocated() - bytes0) + static_cast<long>(watch.allocations());
        state.SetIterationTime(std::max(1e-9, [&] {
            double s = 0.0;
            for (double t : times) {
                s += t;
            }
            return s;
        }()));
    }
    std::sort(times.begin(), times.end());
    const double worst = times.back();
    const double p999 = times[static_cast<size_t>(0.999 * static_cast<double>(times.size() - 1))];
    const double median = times[times.size() / 2];
    state.counters["median_pct"] = 100.0 * median / kBlockSeconds;
    state.counters["worst_pct"] = 100.0 * worst / kBlockSeconds;
    state.counters["p99_9_pct"] = 100.0 * p999 / kBlockSeconds;
    state.counters["blocks"] = static_cast<double>(times.size());
    state.counters["alloc_bytes"] = static_cast<double>(allocBytes);
    static const char* const names[] = {"steady state", "first block after reset", "factor changes across hop thresholds"};
    state.SetLabel(names[scenario]);
}
// Five runs of 60 s each: on a busy machine single blocks are slowed down by
// whatever shares the core; the smallest worst case of the runs ("_min")
// shows what the engine itself costs.
BENCHMARK(BM_StretchBlockTime)->Arg(kSteady)->Arg(kFirstAfterReset)->Arg(kThresholdChanges)
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
