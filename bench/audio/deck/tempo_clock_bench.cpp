// The deck's tempo clock in its own thread at 120 BPM, with a thread that
// reports the track's beats at their times (every 0.5 s):
// - BM_TempoClockLateness: for 60 s, each tick's emission time minus its due
//   time (last tick + current tick period - correction) in milliseconds:
//   "late_p50_ms", "late_p95_ms", "late_p99_ms", "late_max_ms"; and the beat
//   tick against 0.1 s before the track's beat, from the ninth beat on:
//   "phase_p50_ms" and "phase_p5_ms"/"phase_p95_ms" (positive = late).
//   Argument "loaded" 1: meanwhile two decks play a chord at tempo 1.08 with
//   keylock, each pulled block by block at the pace of the audio in a thread
//   of its own, and the analysis queue analyses a 5-minute track again and
//   again.
// - BM_TwoClocksCpu: two clocks running for 20 s: the process's CPU time as a
//   share of one core ("cpu_pct").
#include "app/base/sys_clock.h"
#include "audio/deck/deck_stream.h"
#include "audio/deck/tempo_provider.h"
#include "audio/engine/types/analyze_data.h"
#include "dsp/analysis/analysis_queue.h"
#include "platform/sound/sound.h"
#include "support/chord_wav.h"
#include "support/deck_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::TempoProvider;

constexpr int kRate = 44100;
constexpr qint64 kBlock = 1024;
constexpr double kBeat = 0.5;
constexpr double kLead = 0.1;
constexpr double kRunSeconds = 60.0;

void sleepUntil(double seconds)
{
    const double wait = seconds - Sys::GetSeconds();
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

double percentile(std::vector<double> v, double share)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(share * double(v.size())))];
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Records each tick in the clock's thread and works out when it was due, as
// the clock does: last tick + period - correction, the correction from the
// last beat tick and the last reported track beat.
class TickProbe {
public:
    TickProbe(TempoProvider& clock, const std::atomic<double>& lastBeat) : m_clock(clock), m_lastBeat(lastBeat)
    {
        m_lateness.reserve(4096);
        m_beatTicks.reserve(512);
    }
    void tick(long long number, double time)
    {
        const double p = m_clock.tickPeriod() / m_clock.speed();
        if (m_lastTick > 0.0) {
            double c = 0.0;
            const double b = m_lastBeat.load(std::memory_order_relaxed);
            if (b > 0.0) {
                const double d1 = m_phaseReference - (b - kLead);
                const double d2 = d1 + 8.0 * p;
                c = (std::abs(d1) < std::abs(d2) ? d1 : d2) / 8.0;
                c = std::clamp(c, -p / 10.0, p / 10.0);
            }
            m_lateness.push_back(time - (m_lastTick + p - c));
        }
        m_lastTick = time;
        if ((number & 7) == 0) {
            m_phaseReference = time;
            if (number >= 0)
                m_beatTicks.push_back(time);
        }
    }
    const std::vector<double>& lateness() const { return m_lateness; }
    const std::vector<double>& beatTicks() const { return m_beatTicks; }

private:
    TempoProvider& m_clock;
    const std::atomic<double>& m_lastBeat;
    double m_lastTick = 0.0;
    double m_phaseReference = 0.0;
    std::vector<double> m_lateness;
    std::vector<double> m_beatTicks;
};

// Two decks playing at tempo 1.08 with keylock, pulled at the pace of the
// audio, and the analysis queue working on a track over and over.
class Load {
public:
    explicit Load(benchmark::State& state)
    {
        const fs::path chord = orvane::bench::chordWav(fs::temp_directory_path() / "orvane-tempo-clock-90s.wav", kRate,
                                                       qint64(90) * kRate);
        const fs::path track = orvane::bench::chordWav(fs::temp_directory_path() / "orvane-tempo-clock-5min.wav", kRate,
                                                       qint64(300) * kRate);
        for (int id : {1, 2}) {
            auto deck = std::make_unique<dj::audio::BassStream>(id, nullptr, nullptr);
            deck->init(kRate);
            dj::AUDIOTrackInfo info;
            info.mediaInfo.path = QString::fromStdString(chord.string());
            info.mediaInfo.bpm = 120.0f;
            info.loudness = -9999.0f;
            if (!deck->OpenStream(info.mediaInfo.path, info)) {
                state.SkipWithError("the chord did not load");
                return;
            }
            deck->setKeylock(true);
            deck->setPitch(8.0f, true);
            deck->play();
            m_decks.push_back(std::move(deck));
        }
        for (auto& deck : m_decks)
            m_threads.emplace_back([this, d = deck.get()] { pull(*d); });
        m_threads.emplace_back([this, path = QString::fromStdString(track.string())] { analyse(path); });
    }
    ~Load()
    {
        m_stop.store(true);
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    void pull(dj::audio::BassStream& deck)
    {
        std::vector<float> out(2 * kBlock);
        double due = Sys::GetSeconds();
        while (!m_stop.load()) {
            snd::channelGetData(deck.deckMixerStream(), out.data(), std::uint32_t(kBlock * 8), snd::kDataFloat);
            due += double(kBlock) / kRate;
            sleepUntil(due);
        }
    }
    void analyse(const QString& path)
    {
        dj::stAnalyzeTracksPriority request;
        request.path = path;
        request.priority = dj::ANALYZE_urgent;
        while (!m_stop.load()) {
            dj::audio::BassDetectBPMThread queue({request});
            queue.start(QThread::LowestPriority);
            queue.wait();
        }
    }

    std::vector<std::unique_ptr<dj::audio::BassStream>> m_decks;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
};

void BM_TempoClockLateness(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    std::unique_ptr<Load> load;
    if (state.range(0) == 1) {
        load = std::make_unique<Load>(state);
        if (state.error_occurred())
            return;
    }
    std::vector<double> lateness;
    std::vector<double> phase;
    for (auto _ : state) {
        std::atomic<double> lastBeat{-1.0};
        TempoProvider clock;
        clock.setBeatInfo(0.0, kBeat, kRate, 1.0);
        TickProbe probe(clock, lastBeat);
        QObject::connect(
            &clock, &TempoProvider::beatSignal, &clock,
            [&probe](long long number, double time) { probe.tick(number, time); }, Qt::DirectConnection);
        const double firstBeat = Sys::GetSeconds() + 0.3;
        const int beats = int(kRunSeconds / kBeat);
        for (int k = 0; k < beats; ++k) {  // the track's beats, each reported as it plays
            const double at = firstBeat + k * kBeat;
            sleepUntil(at);
            lastBeat.store(at, std::memory_order_relaxed);
            clock.receiveBeatFromTrack(k, at);
        }
        clock.disconnect();
        lateness = probe.lateness();
        for (double t : probe.beatTicks()) {
            const double k = std::round((t + kLead - firstBeat) / kBeat);
            if (k >= 8)
                phase.push_back(t - (firstBeat + k * kBeat - kLead));
        }
    }
    for (double& v : lateness)
        v *= 1000.0;
    for (double& v : phase)
        v *= 1000.0;
    state.SetLabel(state.range(0) == 1 ? "two_decks_and_analysis" : "alone");
    state.counters["ticks"] = double(lateness.size());
    state.counters["late_p50_ms"] = percentile(lateness, 0.50);
    state.counters["late_p95_ms"] = percentile(lateness, 0.95);
    state.counters["late_p99_ms"] = percentile(lateness, 0.99);
    state.counters["late_max_ms"] = lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end());
    state.counters["phase_p50_ms"] = percentile(phase, 0.50);
    state.counters["phase_p5_ms"] = percentile(phase, 0.05);
    state.counters["phase_p95_ms"] = percentile(phase, 0.95);
}
BENCHMARK(BM_TempoClockLateness)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_TwoClocksCpu(benchmark::State& state)
{
    orvane::bench::ensureDeckApplication(kRate);
    double share = 0.0;
    for (auto _ : state) {
        TempoProvider a;
        TempoProvider b;
        a.setBeatInfo(0.0, kBeat, kRate, 1.0);
        b.setBeatInfo(0.0, kBeat * 120.0 / 128.0, kRate, 1.08);
        const double wallStart = Sys::GetSeconds();
        const double cpuStart = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(20));
        share = (processCpuSeconds() - cpuStart) / (Sys::GetSeconds() - wallStart);
    }
    state.counters["cpu_pct"] = 100.0 * share;
}
BENCHMARK(BM_TwoClocksCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
