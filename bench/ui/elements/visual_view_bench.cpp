// The meter tick: one send_audio_visuals_changed reaching the skin's four
// meter visuals (the two 8 x 82 deck level meters, the CPU and the battery
// gauges) with levels that change every tick so that each repaints; its
// median and 99th percentile in microseconds and as a share of the engine's
// 33 ms tick. Baseline: the same four widgets as bare QWidgets that draw the
// same two pictures' parts with QPainter::drawImage, repainted once each.
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/visuals_source.h"
#include "support/offscreen_application.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/visual_view.h"

#include <benchmark/benchmark.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The engine's tick length in seconds; it is used only to turn a time into a share of one tick, so
// 330 µs gives 1%.
constexpr double kTickSeconds = 0.033;
// Samples per timed run: with 2000 ticks the 99th percentile is index 1980 of the sorted times.
constexpr int kTicks = 2000;

// One meter: the skin picture prefix for the baseline, the descriptor handed to visual_view, the
// fill direction of the baseline, and the place in the parent.
struct Meter {
    const char* picture;
    const char* descriptor;
    bool vertical;
    QPoint at;
};

// The two deck meters share one picture and differ only in one descriptor field and their place.
const Meter kMeters[] = {
    {"visuals/2d_equalizer_slider", "visuals/2d_equalizer_slider;up;1;linear;level_left;0;vertical;;", true, {10, 10}},
    {"visuals/2d_equalizer_slider", "visuals/2d_equalizer_slider;up;2;linear;level_left;0;vertical;;", true, {30, 10}},
    {"visuals/2d_title_cpu_slider",
     "visuals/2d_title_cpu_slider;up;default;linear;cpu;0;horizontal;;",
     false,
     {50, 10}},
    {"visuals/2d_title_battery", "visuals/2d_title_battery;up;default;linear;battery;0;horizontal;;", false, {110, 10}},
};

// Built once, on the first call, by the static initializer: the engine has its monitor off, so
// only reports emitted here reach the views.
QWidget* stage()
{
    static QWidget* shown = [] {
        orvane::bench::ensureOffscreenApplication();
        dj::audio::BassControlSetup setup;
        setup.arguments = {QStringLiteral("visual_view_bench")};
        setup.startMonitor = false;
        dj::audio::BassControl::installInstance(new dj::audio::BassControl(std::move(setup)));
        auto* widget = new QWidget;
        widget->resize(200, 120);
        widget->show();
        // Lets the shown top-level widget finish its first events before any child is added.
        QApplication::processEvents();
        return widget;
    }();
    return shown;
}

// A level that moves every meter by several pixels from one tick to the next.
float levelOf(int tick, int meter) { return (tick + meter) % 2 == 0 ? 0.3f : 0.7f; }

// The baseline meter: the selected picture's filled part and the normal
// picture's rest, drawn at their places.
class BareMeter : public QWidget {
public:
    // The meter takes the normal picture's size; the selected picture is read with the same
    // rectangles.
    BareMeter(QWidget* parent, const Meter& meter)
        : QWidget(parent),
          m_normal(dj::view::loadPicture(dj::view::skinPicturePath(meter.picture, QStringLiteral("_normal.png")))),
          m_selected(dj::view::loadPicture(dj::view::skinPicturePath(meter.picture, QStringLiteral("_selected.png")))),
          m_vertical(meter.vertical)
    {
        setFixedSize(m_normal.size());
        move(meter.at);
        show();
    }
    double level = 0.0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int w = width();
        const int h = height();
        // Filled pixels along the meter's axis: at level 0.7 on a vertical meter 82 high, n = 57,
        // so the filled part is rows 25 to 81 and the rest is rows 0 to 24.
        const int n = int(level * (m_vertical ? h : w));
        const QRect filled = m_vertical ? QRect(0, h - n, w, n) : QRect(0, 0, n, h);
        const QRect rest = m_vertical ? QRect(0, 0, w, h - n) : QRect(n, 0, w - n, h);
        // Source and target rectangles are the same, so each part copies its own pixels of the
        // picture.
        painter.drawImage(filled.topLeft(), m_selected, filled);
        painter.drawImage(rest.topLeft(), m_normal, rest);
    }

private:
    QImage m_normal;
    QImage m_selected;
    bool m_vertical;
};

// Takes the sorted value at index floor(p × size), clamped to the last one; for 2000 values, p =
// 0.5 gives index 1000.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// The tick number goes to `tick` so the levels can alternate from one call to the next.
std::vector<double> timeTicks(const std::function<void(int tick)>& tick)
{
    std::vector<double> times;
    for (int t = 0; t < kTicks; ++t) {
        const auto start = Clock::now();
        tick(t);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return times;
}

std::vector<double> bareTicks()
{
    auto* parent = new QWidget(stage());
    parent->setGeometry(0, 0, 200, 120);
    parent->show();
    std::vector<BareMeter*> meters;
    for (const Meter& meter : kMeters)
        meters.push_back(new BareMeter(parent, meter));
    // Drains the first paints of the new meters so that they stay out of the timed ticks.
    QApplication::processEvents();
    const std::vector<double> times = timeTicks([&](int t) {
        for (std::size_t m = 0; m < meters.size(); ++m) {
            meters[m]->level = levelOf(t, int(m));
            // repaint paints at once, so each sample includes the drawing of all four meters.
            meters[m]->repaint();
        }
    });
    // Deleting the parent also deletes the meters, which are its children.
    delete parent;
    return times;
}

void BM_MeterTick(benchmark::State& state)
{
    auto* parent = new QWidget(stage());
    parent->setGeometry(0, 0, 200, 120);
    parent->show();
    for (const Meter& meter : kMeters) {
        auto* view = new dj::view::visual_view(parent, QString::fromLatin1(meter.descriptor));
        view->move(meter.at);
        view->show();
    }
    QApplication::processEvents();
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    std::vector<double> times;
    // Run with one iteration, this loop times a single run of kTicks ticks.
    for (auto _ : state) {
        times = timeTicks([&](int t) {
            // A fresh report for each tick sets only the four values that the meters read.
            dj::VisualsSource meters;
            meters.leftLevels[0] = levelOf(t, 0);
            meters.leftLevels[1] = levelOf(t, 1);
            meters.cpuLoad = levelOf(t, 2);
            meters.battery = levelOf(t, 3);
            emit engine->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(meters));
        });
    }
    // The views go before the baseline is built, so the two never share the stage.
    delete parent;
    const std::vector<double> bare = bareTicks();
    const double median = percentile(times, 0.5);
    const double p99 = percentile(times, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_tick_pct"] = 100.0 * median / kTickSeconds;
    state.counters["p99_tick_pct"] = 100.0 * p99 / kTickSeconds;
    state.counters["bare_median_us"] = percentile(bare, 0.5) * 1e6;
    // A median of 40 µs against a baseline median of 20 µs gives 2.0.
    state.counters["median_x_bare"] = median / percentile(bare, 0.5);
    state.counters["p99_x_bare"] = p99 / percentile(bare, 0.99);
}
BENCHMARK(BM_MeterTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
