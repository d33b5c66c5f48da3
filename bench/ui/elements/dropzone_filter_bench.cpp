// The cost of the drop zones' application event filters on ordinary events:
// 10,000 mouse moves sent to a widget of a shown form that holds the skin's
// eighteen drop zones, against the same form without zones (NoZones, the
// baseline, registered first).
//
// Counters: median_ms per 10,000 moves over the rounds of one run, and for
// the zone run ratio (its median over the baseline's).
#include "support/offscreen_application.h"
#include "ui/elements/dropzone_view.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 10000;

double g_baselineMedian = 0.0;

const char* const kDescriptors[] = {"1;20",    "2;21",    "1001;0",  "1002;0",  "1003;0",  "1004;0",
                                    "2001;0",  "2002;0",  "2003;0",  "2004;0",  "10001;0", "10002;0",
                                    "10003;0", "10004;0", "20001;0", "20002;0", "20003;0", "20004;0"};

double movesMilliseconds(QWidget* target)
{
    const auto start = Clock::now();
    for (int i = 0; i < kMoves; ++i) {
        const QPointF at(double(i % 100), 10.0);
        QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double runForm(benchmark::State& state, bool withZones)
{
    orvane::bench::ensureOffscreenApplication();
    QWidget form;
    form.resize(800, 450);
    auto* target = new QWidget(&form);
    target->setGeometry(0, 0, 400, 200);
    target->setMouseTracking(true);
    if (withZones)
        for (const char* descriptor : kDescriptors)
            (new dj::view::dropzone_view(&form, QString::fromLatin1(descriptor)))->setGeometry(0, 0, 800, 450);
    form.show();
    QApplication::processEvents();
    std::vector<double> rounds;
    for (auto _ : state)
        rounds.push_back(movesMilliseconds(target));
    std::sort(rounds.begin(), rounds.end());
    const double median = rounds.empty() ? 0.0 : rounds[rounds.size() / 2];
    state.counters["median_ms"] = median;
    return median;
}

void NoZones(benchmark::State& state) { g_baselineMedian = runForm(state, false); }

void EighteenZones(benchmark::State& state)
{
    const double median = runForm(state, true);
    if (g_baselineMedian > 0.0)
        state.counters["ratio"] = median / g_baselineMedian;
}

}  // namespace

BENCHMARK(NoZones)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(EighteenZones)->Iterations(31)->Unit(benchmark::kMillisecond);
