// The song position view against the engine's 33 ms position tick: the
// track overview's redraw (update_imag) and one paint of the overview at
// 1920 x 60 for a 10-minute track (60,000 entries), the live-input density
// plot's redraw per packet (update_HD_imag, K = 30,000) and one paint of the
// 174 x 174 ring. Each reports its median and 99th percentile in
// microseconds and as a share of the tick, and its ratio to a bare baseline:
// one precomputed colour line per column written into a QImage through its
// scan lines, without a painter.
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_peak.h"
#include "ui/elements/songpos_view.h"
#include "view_bench_support.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTickSeconds = 0.033;
constexpr int kWidth = 1920;
constexpr int kHeight = 60;


// The baseline's input: a colour and a half-height per column.
struct BaselineColumns {
    // Both vectors hold one entry per column of the 1920-wide image.
    std::vector<QRgb> colours = std::vector<QRgb>(kWidth);
    std::vector<int> heights = std::vector<int>(kWidth);
    BaselineColumns()
    {
        for (int x = 0; x < kWidth; ++x) {
            // Red ramps up with x % 256 while blue ramps down, so the colour pattern repeats every
            // 256 columns.
            colours[std::size_t(x)] = qRgb(x % 256, 128, 255 - x % 256);
            // Heights run from 0 to 29; for example, x = 5 gives 35 % 30 = 5.
            heights[std::size_t(x)] = (x * 7) % (kHeight / 2);
        }
    }
};

// A column line per column into the image's scan lines.
void writeColumns(QImage& image, const std::vector<QRgb>& colours, const std::vector<int>& heights)
{
    // With height 60, half is 30. A column of height h lights rows 30 - h to 30 + h, so h = 5
    // lights rows 25 to 35 (11 rows) and h = 0 lights only row 30. Every other pixel is written as
    // 0, so each call overwrites the whole image.
    const int half = image.height() / 2;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int distance = std::abs(y - half);
        for (int x = 0; x < image.width(); ++x)
            line[x] = distance <= heights[std::size_t(x)] ? colours[std::size_t(x)] : 0u;
    }
}

double baselineMedian()
{
    // The static lambda runs once per process, on the first report call. It times 2,000 writes
    // separately from any benchmark's own samples.
    static const double median = [] {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        const BaselineColumns columns;
        std::vector<double> times;
        for (int i = 0; i < 2000; ++i) {
            const auto start = Clock::now();
            writeColumns(image, columns.colours, columns.heights);
            benchmark::DoNotOptimize(image.constBits());
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        return orvane::bench::percentile(times, 0.5);
    }();
    return median;
}

void report(benchmark::State& state, const std::vector<double>& times)
{
    // With no samples, no counters are written and baselineMedian is not triggered.
    if (times.empty())
        return;
    const double median = orvane::bench::percentile(times, 0.5);
    const double p99 = orvane::bench::percentile(times, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_tick_pct"] = 100.0 * median / kTickSeconds;
    state.counters["p99_tick_pct"] = 100.0 * p99 / kTickSeconds;
    // Every benchmark, BM_BareColumnBaseline included, divides by the separately measured median,
    // so even the baseline's own ratio is only close to 1.
    state.counters["median_x_base"] = median / baselineMedian();
    state.counters["p99_x_base"] = p99 / baselineMedian();
}

// The arrays of a scanned track: music-like levels and colours.
dj::AUDIOLength scannedTrack(int count, double seconds)
{
    // The peaks array is allocated at two floats per entry but is not filled here; only averages
    // and colours get values.
    dj::AUDIOLength record;
    record.length = seconds;
    record.count = count;
    record.peaks = dj::makeSharedArray<float>(std::size_t(count) * 2);
    record.averages = dj::makeSharedArray<float>(std::size_t(count));
    record.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Entry i stands for i * 10 ms, so 60,000 entries span the 600 s length passed in.
        const double t = i * 0.01;
        // A fast sine is multiplied by a slow sine, so levels stay between 0.05 and 0.95.
        record.averages.data()[i] = float(0.5 + 0.45 * std::sin(t * 3.1) * std::sin(t * 0.05));
        // The red and blue channels stay within 8 to 248.
        record.colours.data()[i] = qRgb(int(128 + 120 * std::sin(t * 0.3)), 90, int(128 + 120 * std::cos(t * 0.2)));
    }
    return record;
}

QVariant progress(int index, int total)
{
    // The one-entry record carries index and total. QVariant::fromValue copies it, and the heap
    // object is freed on return.
    auto peaks = std::make_unique<dj::AudioPeak>();
    peaks->count = 1;
    peaks->position = index;
    peaks->length = total;
    return QVariant::fromValue(*peaks);
}

// Deck 1's overview at 1920 x 60 with a scanned 10-minute track.
std::unique_ptr<dj::view::songpos_view> deckOverview()
{
    orvane::bench::ensureEngineApplication("songpos_view_bench");
    auto view = std::make_unique<dj::view::songpos_view>(
        nullptr, QStringLiteral("misc/d2_track_songpos;waveform_color;1;1920;60;1000;"));
    view->resize(kWidth, kHeight);
    const dj::AUDIOLength track = scannedTrack(60000, 600.0);
    view->received_audio_property_changed(dj::AUDIO_length, 1, QVariant::fromValue(track));
    // The count, a detection at the last entry (59,999 of 60,000), and the scan-finished notice
    // are sent in that order, as for a completed scan.
    view->received_audio_property_changed(dj::AUDIO_peak_count, 1, QVariant::fromValue(60000u));
    view->received_audio_property_changed(dj::AUDIO_peak_detected, 1, progress(59999, 60000));
    view->received_audio_property_changed(dj::AUDIO_peak_scan_finished, 1, 0);
    view->received_audio_property_changed(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{250.0, 8.0, 16.0}));
    for (int n = 1; n <= 8; ++n) {
        dj::AudioCue cue;
        cue.number = n;
        // The cues fall every 60 s, from 60 s to 480 s.
        cue.seconds = 60.0 * n;
        view->setCue(cue);
    }
    dj::AudioSongPos positions;
    // Deck 1 sits at 300 s, halfway through the 600 s track.
    positions.decks[0] = 300.0;
    view->setPositions(positions);
    return view;
}

void BM_OverviewRedraw(benchmark::State& state)
{
    auto view = deckOverview();
    // update_imag's result goes to DoNotOptimize so the call cannot be dropped as unused.
    report(state, orvane::bench::timeEach(state, [&] { benchmark::DoNotOptimize(view->update_imag()); }));
}
BENCHMARK(BM_OverviewRedraw)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_OverviewPaint(benchmark::State& state)
{
    auto view = deckOverview();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    report(state, orvane::bench::timeEach(state, [&] {
               view->render(&target);
               benchmark::DoNotOptimize(target.constBits());
           }));
}
BENCHMARK(BM_OverviewPaint)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_LiveInputPacket(benchmark::State& state)
{
    orvane::bench::ensureEngineApplication("songpos_view_bench");
    dj::view::songpos_view view(nullptr, QStringLiteral("misc/d2_track_songpos;waveform_color;100000;1920;60;1000;"));
    view.resize(kWidth, kHeight);
    view.received_audio_property_changed(dj::AUDIO_length, 100000, QVariant::fromValue(scannedTrack(30000, 300.0)));
    // This reports progress at 29,500 of 30,000 entries on the live-input channel.
    view.received_audio_property_changed(dj::AUDIO_peak_detected, 100000, progress(29500, 30000));
    // Any other capacity is reported as an error instead of a timing for a different K.
    if (view.capacity() != 30000)
        state.SkipWithError("capacity is not 30000");
    report(state, orvane::bench::timeEach(state, [&] { benchmark::DoNotOptimize(view.update_HD_imag()); }));
}
BENCHMARK(BM_LiveInputPacket)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_RingPaint(benchmark::State& state)
{
    orvane::bench::ensureEngineApplication("songpos_view_bench");
    dj::view::songpos_view ring(nullptr, QStringLiteral("wheel2/2d_track_wheel_position;circular;1;;;;"));
    if (!ring.picturesValid())
        state.SkipWithError("the ring pictures are missing");
    // The ring is painted with 37 steps lit.
    ring.setLitSteps(37);
    // The target takes the ring's own size, so render fills it without scaling.
    QImage target(ring.size(), QImage::Format_ARGB32_Premultiplied);
    report(state, orvane::bench::timeEach(state, [&] {
               ring.render(&target);
               benchmark::DoNotOptimize(target.constBits());
           }));
}
BENCHMARK(BM_RingPaint)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_BareColumnBaseline(benchmark::State& state)
{
    // These are the same image and columns as in baselineMedian, timed here through timeEach as a
    // benchmark row of its own.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const BaselineColumns columns;
    report(state, orvane::bench::timeEach(state, [&] {
               writeColumns(image, columns.colours, columns.heights);
               benchmark::DoNotOptimize(image.constBits());
           }));
}
BENCHMARK(BM_BareColumnBaseline)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
