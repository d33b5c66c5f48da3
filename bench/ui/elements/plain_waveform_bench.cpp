// The plain waveform built from a skin element against the engine's 33 ms
// tick: one paint at 1920 x 60 of a scanned track (the four pictures masked
// by the level shapes, a loop, eight cues and the song-end alert lit), and
// one rebuild of the mask cache at that size (paid once per scan run). Each
// reports its median and 99th percentile in microseconds and as a share of
// the tick, and its ratio to a bare baseline: the four unmasked pictures
// drawn at that size.
#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_peak.h"
#include "audio/engine/types/audio_song_pos.h"
#include "skinxml/elements/songpos.h"
#include "ui/elements/songpos_view.h"
#include "view_bench_support.h"

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTick = 0.033;
constexpr int kW = 1920;
constexpr int kH = 60;
constexpr double kTrackSeconds = 300.0;


// The texture: the four song pictures stacked, each a gradient of its own hue.
const QImage& texture()
{
    static const QImage picture = [] {
        QImage image(kW, 4 * kH, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        for (int i = 0; i < 4; ++i) {
            QLinearGradient band(0, i * kH, kW, (i + 1) * kH);
            band.setColorAt(0, QColor::fromHsv(60 * i, 200, 230));
            band.setColorAt(1, QColor::fromHsv(60 * i + 30, 255, 120));
            painter.fillRect(QRect(0, i * kH, kW, kH), band);
        }
        return image;
    }();
    return picture;
}

std::unique_ptr<dj::model::songpos> element()
{
    QDomDocument document;
    document.setContent(QStringLiteral(R"(<songpos chann="1" type="waveform"><size width="%1" height="%2"/>
        <pos x="0" y="0"/><song-not-played-min x="0" y="0"/><song-not-played-max x="0" y="%2"/>
        <song-played-min x="0" y="%3"/><song-played-max x="0" y="%4"/></songpos>)")
                            .arg(kW)
                            .arg(kH)
                            .arg(2 * kH)
                            .arg(3 * kH));
    auto model = std::make_unique<dj::model::songpos>();
    model->load(document.documentElement());
    return model;
}

// A model-built view with a scanned 5-minute track (one peak entry per
// 10 ms), a loop, eight cues, playing 10 s before the end with the alert lit.
std::unique_ptr<dj::view::songpos_view> scannedView()
{
    orvane::bench::ensureEngineApplication("plain_waveform_bench");
    dj::global_settings.general.update([](dj::cfg_general& g) { g.song_end_alert = 30; });
    static QImage skin = texture();
    const auto model = element();
    auto view = std::make_unique<dj::view::songpos_view>(nullptr, model.get(), &skin);
    view->resize_received(1.0f, 1.0f);
    dj::AUDIOLength length;
    length.length = kTrackSeconds;
    view->received_audio_property_changed(dj::AUDIO_length, 1, QVariant::fromValue(length));
    auto batch = std::make_unique<dj::AudioPeak>();
    const int entries = int(kTrackSeconds * 100.0);
    for (int i = 0; i < entries; ++i) {
        const int k = i % dj::AudioPeakBatchSize;
        batch->times[k] = i * 0.01;
        batch->leftPeaks[k] = float(0.5 + 0.45 * std::sin(i * 0.013));
        batch->rightPeaks[k] = float(0.3 + 0.25 * std::cos(i * 0.007));
        batch->count = k + 1;
        if (batch->count == dj::AudioPeakBatchSize || i + 1 == entries)
            view->received_audio_property_changed(dj::AUDIO_peak_detected, 1, QVariant::fromValue(*batch));
    }
    view->received_audio_property_changed(dj::AUDIO_peak_scan_finished, 1, QVariant());
    dj::AUDIOLoop loop;
    loop.start = 60.0;
    loop.length = 8.0;
    view->received_audio_property_changed(dj::AUDIO_loop, 1, QVariant::fromValue(loop));
    for (int n = 1; n <= 8; ++n) {
        dj::AudioCue cue;
        cue.number = n;
        cue.seconds = 30.0 * n;
        view->received_audio_property_changed(dj::AUDIO_cue_set, 1, QVariant::fromValue(cue));
    }
    view->received_audio_property_changed(dj::AUDIO_play, 1, QVariant());
    dj::AudioSongPos positions;
    positions.decks[0] = kTrackSeconds - 10.0;
    view->received_audio_position_changed(dj::AUDIO_song_position, 1, QVariant::fromValue(positions));
    return view;
}

// The baseline: the four pictures drawn unmasked over a target of the view's size.
struct BarePictures {
    std::array<QPixmap, 4> pictures;
    QImage target{kW, kH, QImage::Format_ARGB32_Premultiplied};
    BarePictures()
    {
        orvane::bench::ensureEngineApplication("plain_waveform_bench");
        for (int i = 0; i < 4; ++i)
            pictures[std::size_t(i)] = QPixmap::fromImage(texture().copy(0, i * kH, kW, kH));
    }
    void draw()
    {
        QPainter painter(&target);
        for (const QPixmap& picture : pictures)
            painter.drawPixmap(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
};

double baselineMedian()
{
    static const double median = [] {
        BarePictures bare;
        std::vector<double> times;
        for (int n = 0; n < 1000; ++n) {
            const auto start = Clock::now();
            bare.draw();
            times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        return orvane::bench::percentile(times, 0.5);
    }();
    return median;
}

void report(benchmark::State& state, const std::vector<double>& times)
{
    if (times.empty())
        return;
    const double median = orvane::bench::percentile(times, 0.5);
    const double p99 = orvane::bench::percentile(times, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_tick_pct"] = 100.0 * median / kTick;
    state.counters["p99_tick_pct"] = 100.0 * p99 / kTick;
    state.counters["median_x_base"] = median / baselineMedian();
    state.counters["p99_x_base"] = p99 / baselineMedian();
}

void BM_PlainWaveformPaint(benchmark::State& state)
{
    auto view = scannedView();
    QImage target(kW, kH, QImage::Format_ARGB32_Premultiplied);
    view->render(&target);
    if (!view->blinkOn())
        state.SkipWithError("the song-end alert is not lit");
    report(state, orvane::bench::timeEach(state, [&] {
               view->render(&target);
               benchmark::DoNotOptimize(target.constBits());
           }));
}
BENCHMARK(BM_PlainWaveformPaint)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_PlainWaveformMaskRebuild(benchmark::State& state)
{
    auto view = scannedView();
    // The end of a scan run: the last column drawn, the masks rebuilt, one repaint.
    report(state, orvane::bench::timeEach(state, [&] {
               view->received_audio_property_changed(dj::AUDIO_peak_scan_finished, 1, QVariant());
               benchmark::DoNotOptimize(view->minimumMask().cacheKey());
           }));
}
BENCHMARK(BM_PlainWaveformMaskRebuild)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_BareFourPictures(benchmark::State& state)
{
    BarePictures bare;
    report(state, orvane::bench::timeEach(state, [&] { bare.draw(); }));
}
BENCHMARK(BM_BareFourPictures)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
