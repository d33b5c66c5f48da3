// The rhythm view's paintings, one frame per iteration, with two decks
// loaded with 10-minute tracks, beat grids at 128 BPM, a loop and eight cues;
// the play position moves by one 33 ms tick per frame.
//
// Counters: median_ms and p99_ms per frame; p99_tick_pct and p99_frame60_pct
// give the 99th percentile as a share of the 33 ms position tick and of a
// 16.7 ms frame at 60 frames per second; median_ratio and p99_ratio compare
// with BareFillAndDraw, which fills the same 1920 x 100 work image from a
// precomputed column array through its scan lines and draws it twice (the
// second time mirrored), nothing else. Run BareFillAndDraw first (it is
// registered first).
#include "app/base/app_settings.h"
#include "support/offscreen_application.h"
#include "ui/elements/rhythm_view.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The view is 1920 x 200; the bare baseline fills a work image of half that height (100 rows) and
// draws it twice to cover the full 200.
constexpr int kWidth = 1920;
constexpr int kHeight = 200;
constexpr double kTrackSeconds = 600.0;
// One tick is both the step the play position advances before each painted frame and the divisor
// of p99_tick_pct.
constexpr double kTickSeconds = 0.033;
constexpr double kFrame60Seconds = 1.0 / 60.0;

// These are written only by a report call with baseline set. While they are still zero, report
// leaves out the ratio counters, so PaintColor and PaintOld show no ratios unless BareFillAndDraw
// ran first.
double g_baselineMedian = 0.0;
double g_baselineP99 = 0.0;

// The track has 600 / 0.01 + 1 = 60,001 entries, one per 10 ms including both ends. Entries come
// from a linear congruential step (seed * 1664525 + 1013904223, wrapping at 2^32), so a given seed
// always yields the same track.
dj::AUDIOLength tenMinuteTrack(unsigned int seed)
{
    dj::AUDIOLength length;
    length.length = kTrackSeconds;
    length.count = int(kTrackSeconds / 0.01) + 1;
    length.averages = dj::makeSharedArray<float>(std::size_t(length.count));
    length.colours = dj::makeSharedArray<unsigned int>(std::size_t(length.count));
    for (int i = 0; i < length.count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps the top 24 bits (0 to 2^24 - 1). Dividing by 2^24 gives [0, 1), so every
        // level falls in [0.2, 1.0).
        length.averages.data()[i] = 0.2f + 0.8f * float(seed >> 8) / float(1u << 24);
        // The low 24 bits become the RGB colour, and the alpha byte is forced to opaque.
        length.colours.data()[i] = 0xFF000000u | (seed & 0x00FFFFFFu);
    }
    return length;
}

void loadDecks(dj::view::rhythm_view& view)
{
    for (int deck = 0; deck < 2; ++deck) {
        // Seeds 17 and 18 give the two decks different level and colour sequences.
        view.setDeckLength(deck, tenMinuteTrack(17u + unsigned(deck)));
        dj::AUDIOBPMResults grid;
        grid.bpm = 128.0;
        // Beats come every 60 / 128 = 0.46875 s starting at 0.1 s, which gives 1,280 beats over
        // the 600 s.
        for (double t = 0.1; t < kTrackSeconds; t += 60.0 / 128.0)
            grid.beats.append(dj::BeatInfo{t, 128.0f, 1.0f});
        view.setDeckBeats(deck, grid);
        // The loop starts at 120 s and lasts eight beats, 8 * 0.46875 = 3.75 s.
        view.setDeckLoop(deck, dj::AUDIOLoop{120.0, 8 * 60.0 / 128.0, 8.0});
        for (int cue = 0; cue < 8; ++cue)
            view.setDeckCue(
                deck, dj::AudioCue{QString(), cue + 1, 118.0 + cue * 1.5, 0, QStringLiteral("Cue %1").arg(cue + 1)});
        // 119 s is one second before the loop and among the cues; paintFrames starts from the same
        // value.
        view.setDeckPosition(deck, 119.0);
    }
}

// The copy is sorted, and the index is floor(p * (n - 1)). For 2,000 samples, p = 0.5 picks index
// 999 (the lower median) and p = 0.99 picks index 1979. An empty set yields 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

void report(benchmark::State& state, const std::vector<double>& seconds, bool baseline)
{
    const double median = percentile(seconds, 0.5);
    const double p99 = percentile(seconds, 0.99);
    state.counters["median_ms"] = median * 1e3;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["p99_tick_pct"] = 100.0 * p99 / kTickSeconds;
    state.counters["p99_frame60_pct"] = 100.0 * p99 / kFrame60Seconds;
    // The baseline's p99 is at least its median, since both come from the same sorted samples. A
    // positive median therefore also guards the p99 division.
    if (baseline) {
        g_baselineMedian = median;
        g_baselineP99 = p99;
    } else if (g_baselineMedian > 0.0) {
        state.counters["median_ratio"] = median / g_baselineMedian;
        state.counters["p99_ratio"] = p99 / g_baselineP99;
    }
}

// Frames of a view rendered into an offscreen image of its size.
void paintFrames(benchmark::State& state, dj::view::rhythm_view& view)
{
    // Each iteration re-renders the view into this one image, so only painting is measured and no
    // widget is ever shown.
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> seconds;
    // The position advances 33 ms per frame, so 2,000 iterations run from 119 s to about 185 s,
    // passing the loop at 120 to 123.75 s. The position setters sit outside the timed span.
    double position = 119.0;
    for (auto _ : state) {
        position += kTickSeconds;
        view.setDeckPosition(0, position);
        view.setDeckPosition(1, position);
        const auto start = Clock::now();
        view.render(&target);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    report(state, seconds, false);
}

void BareFillAndDraw(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    QImage work(kWidth, kHeight / 2, QImage::Format_ARGB32_Premultiplied);
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    std::vector<int> tops(kWidth);
    std::vector<std::uint32_t> upper(kWidth);
    std::vector<std::uint32_t> lower(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        // This is the row where each column switches from the upper to the lower colour; x = 3
        // gives 111 % 100 = 11.
        tops[std::size_t(x)] = (x * 37) % (kHeight / 2);
        // Zero is a fully transparent premultiplied pixel, so rows above each column's top are
        // cleared.
        upper[std::size_t(x)] = 0;
        lower[std::size_t(x)] = 0xFF204060u + std::uint32_t(x);
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int y = 0; y < work.height(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(work.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                line[x] = y < tops[std::size_t(x)] ? upper[std::size_t(x)] : lower[std::size_t(x)];
        }
        QPainter painter(&target);
        const QRect half(0, 0, kWidth, kHeight / 2);
        painter.drawImage(half, work);
        // The translation by 200 followed by a vertical flip maps rows 0 to 100 of the half
        // rectangle onto rows 200 down to 100. The second draw therefore fills the lower half as a
        // mirror image.
        painter.setTransform(QTransform().translate(0.0, double(kHeight)).scale(1.0, -1.0));
        painter.drawImage(half, work);
        painter.end();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // This report stores the median and p99 that the later paint benchmarks divide by.
    report(state, seconds, true);
}
// It is registered before PaintColor and PaintOld so that the baseline globals are set when those
// run.
BENCHMARK(BareFillAndDraw)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void PaintColor(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    const QString font = QStringLiteral("MS Shell Dlg 2,9,-1,5,50,0,0,0,0,0");
    dj::view::rhythm_view view(nullptr, QStringLiteral("misc/d2_track_rhythm;1;%1;#FFFFFF;color;;;").arg(font));
    view.resize(kWidth, kHeight);
    // The view is never shown, so the resize event is sent by hand with an empty old size.
    QResizeEvent resized(view.size(), QSize());
    QApplication::sendEvent(&view, &resized);
    view.scaleGlossMask();
    loadDecks(view);
    dj::control_value zoom;
    zoom.kind = dj::VALUE_set;
    // Argument zoom = 10 sends 32766, and any other value sends 0.
    zoom.value = state.range(0) == 10 ? 32766.0 : 0.0;
    view.received_private_ui_action(dj::ACTION_zoom, 0, zoom);
    // The second argument is applied to both decks: 1 in the first registration and 2 in the
    // second.
    view.setDeckRatio(0, double(state.range(1)));
    view.setDeckRatio(1, double(state.range(1)));
    paintFrames(state, view);
}
// These register two cases: zoom 1 with ratio 1, and zoom 10 with ratio 2.
BENCHMARK(PaintColor)
    ->ArgNames({"zoom", "ratio"})
    ->Args({1, 1})
    ->Args({10, 2})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void PaintOld(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    // The deck colours are set before app_settings_changed is called with SETTINGS_skin, which
    // comes after the decks are loaded.
    dj::global_settings.deck1_color = QColor(40, 120, 220);
    dj::global_settings.deck2_color = QColor(220, 120, 40);
    dj::view::rhythm_view view(nullptr, QStringLiteral("misc/d2_track_rhythm;0;;#FFFFFF;no_color"));
    view.resize(kWidth, kHeight);
    QResizeEvent resized(view.size(), QSize());
    QApplication::sendEvent(&view, &resized);
    loadDecks(view);
    view.app_settings_changed(dj::SETTINGS_skin);
    paintFrames(state, view);
}
BENCHMARK(PaintOld)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
