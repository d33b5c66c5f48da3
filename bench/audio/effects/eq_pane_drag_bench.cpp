// Dragging the frequency slider of the parametric EQ pane (445 x 434, a
// peak of +9 dB): each move sets the filter's centre frequency, builds the
// response curve from the filter's magnitudes (2,205 points at 44.1 kHz,
// 9,600 at 192 kHz) and paints the graph. Reports the median and the 99th
// percentile per move in milliseconds ("p50_ms", "p99_ms") and the 99th
// percentile as a share of one 60 Hz frame, 16.7 ms ("p99_frame_pct").
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/effects_pane_builder.h"
#include "audio/effects/editor/equalizer_graph_widget.h"
#include "audio/effects/editor/param_eq_pane.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "support/offscreen_application.h"
#include "ui_parameq_settings_pane.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kPeakType = 9;

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void BM_EqPaneFrequencyDrag(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    dj::audio::EffectsPaneBuilder::install();
    auto filter = std::make_unique<dj::audio::FxFilterPramEQ>(float(state.range(0)), 2);
    filter->SetEQType(kPeakType);
    filter->SetParam(1, 2.f);
    filter->SetParam(2, 9.f);
    auto* pane = qobject_cast<dj::audio::ParamEqPane*>(filter->GetSettingsUi(nullptr));
    if (!pane) {
        state.SkipWithError("no pane");
        return;
    }
    pane->resize(445, 434);
    pane->show();
    QCoreApplication::processEvents();
    auto* marker = pane->form()._param1HorizontalSlider->findChild<CustomSlider*>(QStringLiteral("_valFloatSlider"));
    dj::audio::EqualizerGraphWidget* graph = pane->form()._graphWidget;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        // Back and forth over the slider, as a drag across it goes.
        const int span = marker->maximum() - marker->minimum();
        const int phase = (step++ * 37) % (2 * span);
        const int position = marker->minimum() + (phase < span ? phase : 2 * span - phase);
        const auto start = Clock::now();
        marker->setValue(position);
        graph->repaint();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["points"] = double(graph->curve().elementCount());
    state.counters["p50_ms"] = 1000.0 * percentile(times, 0.5);
    state.counters["p99_ms"] = 1000.0 * percentile(times, 0.99);
    state.counters["p99_frame_pct"] = 100.0 * percentile(times, 0.99) / kFrameSeconds;
    filter.reset();  // the pane goes with its filter
    dj::audio::setPaneBuilder(nullptr);
}
BENCHMARK(BM_EqPaneFrequencyDrag)->Arg(44100)->Arg(192000)->Iterations(400)->Unit(benchmark::kMillisecond);

} // namespace
