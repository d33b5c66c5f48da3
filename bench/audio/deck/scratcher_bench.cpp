// One deck's scratcher pulled as the deck's stream pulls it: 1024-frame
// blocks (23.2 ms at 44.1 kHz) through WriteScratchStream, asking again until
// each block is full, from a real decoding ring buffer on a 60 s stereo float
// file whose decoder runs. Cases: tempo 0.92, 1.0, 1.08 (keylock on), rate
// 0.92 and 1.08 (keylock off), key +2 (factor 1 + 2/12) and scratching at 16x
// (the jog target kept one second ahead, turning at the ends).
// Counters over 1500 blocks (35 s): mean, 99.9th percentile and worst CPU time
// of the mixing thread per block as a percentage of the block's 23.2 ms, and
// the allocations made in the callback (the allocation watch; no sync is set).
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"
#include "support/allocation_watch.h"
#include "support/chord_wav.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QThread>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::BassCircularBuffer;
using dj::audio::Scratcher;

constexpr int kBenchRate = 44100;
constexpr qint64 kBenchBlock = 1024;
constexpr double kBlockSeconds = double(kBenchBlock) / kBenchRate;
constexpr int kBlocks = 1500;
constexpr qint64 kFileFrames = 60 * qint64(kBenchRate);

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// 60 s of a detuned chord with noise, written once.
fs::path benchFile()
{
    return orvane::bench::chordWav(fs::temp_directory_path() / "orvane-scratcher-bench.wav", kBenchRate, kFileFrames);
}

struct BenchCase {
    double tempo;
    double rate;
    double key;
    bool scratch;
};

constexpr BenchCase kCases[] = {
    {0.92, 1.0, 1.0, false}, {1.0, 1.0, 1.0, false},  {1.08, 1.0, 1.0, false},
    {1.0, 0.92, 1.0, false}, {1.0, 1.08, 1.0, false}, {1.0, 1.0, 1.0 + 2.0 / 12.0, false},
    {1.0, 1.0, 1.0, true},
};
const char* const kCaseNames[] = {"tempo_0.92", "tempo_1.00", "tempo_1.08", "rate_0.92",
                                  "rate_1.08",  "key_+2",     "scratch_16x"};

// One block: the CPU seconds spent inside WriteScratchStream.
double pullBlock(BassCircularBuffer& ring, Scratcher& scratcher, float* out)
{
    double spent = 0.0;
    qint64 done = 0;
    while (done < kBenchBlock) {
        const double start = threadSeconds();
        const unsigned got = Scratcher::WriteScratchStream(&ring, out + 2 * done,
                                                           unsigned((kBenchBlock - done) * 8), &scratcher) / 8;
        spent += threadSeconds() - start;
        done += got;
        if (got == 0)
            QThread::yieldCurrentThread();
    }
    return spent;
}

// Keeps the scratch target one second ahead, turning near the ends.
void steerScratch(Scratcher& scratcher, double& direction)
{
    const double pos = double(scratcher.pendingPosition());
    if (pos > double(kFileFrames) - 5.0 * kBenchRate)
        direction = -1.0;
    else if (pos < 5.0 * kBenchRate)
        direction = 1.0;
    scratcher.SetTimeOffset(pos / kBenchRate + direction);
}

void BM_ScratcherBlock(benchmark::State& state)
{
    const BenchCase& c = kCases[state.range(0)];
    state.SetLabel(kCaseNames[state.range(0)]);
    BassCircularBuffer ring(QString::fromStdString(benchFile().string()));
    Scratcher scratcher;
    scratcher.setDefaultPlayBackRate(ring.sampleRate());
    if (!scratcher.initStretcher(2, ring.sampleRate())) {
        state.SkipWithError("no stretcher");
        return;
    }
    ring.setFastBufferSize(quint64(scratcher.maxInputBlock()));
    scratcher.setPendingPosition(c.scratch ? 10 * kBenchRate : 0);
    scratcher.setPlayFactor(1.0);
    scratcher.setTempoFactor(c.tempo);
    scratcher.setRateFactor(c.rate);
    scratcher.setKeyFactor(c.key);
    std::vector<float> out(2 * kBenchBlock);
    double direction = 1.0;
    for (int i = 0; i < 40; ++i)  // the decoder's first blocks, the stretcher's start-up
        pullBlock(ring, scratcher, out.data());
    if (c.scratch) {
        scratcher.BeganScratching(&ring);
        for (int i = 0; i < 40; ++i) {
            steerScratch(scratcher, direction);
            pullBlock(ring, scratcher, out.data());
        }
    }

    std::vector<double> times;
    times.reserve(kBlocks);
    orvane::test::AllocationCounts allocations;
    for (auto _ : state) {
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < kBlocks; ++i) {
            if (c.scratch)
                steerScratch(scratcher, direction);
            times.push_back(pullBlock(ring, scratcher, out.data()));
        }
        allocations = watch.counts();
    }
    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (double t : times)
        sum += t;
    const auto percent = [](double seconds) { return 100.0 * seconds / kBlockSeconds; };
    state.counters["mean_pct"] = percent(sum / double(times.size()));
    state.counters["p999_pct"] = percent(times[std::size_t(double(times.size() - 1) * 0.999)]);
    state.counters["worst_pct"] = percent(times.back());
    state.counters["allocs"] = double(allocations.allocations);
}

BENCHMARK(BM_ScratcherBlock)->DenseRange(0, 6)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
