#pragma once
// What the song position benchmarks share: the offscreen application with a
// quiet engine (no monitor timer) and a home of its own, made once per
// process; the time of each benchmark iteration; a quantile of those times.
#include "audio/engine/engine_controller.h"
#include "support/bench_home.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace orvane::bench {

// `name` must live as long as the process (a string literal).
inline void ensureEngineApplication(const char* name)
{
    if (QCoreApplication::instance())
        return;
    isolateBenchHome();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    new QApplication(argc, argv);
    dj::audio::BassControlSetup setup;
    setup.arguments = {QString::fromLatin1(name)};
    setup.startMonitor = false;
    dj::audio::BassControl::installInstance(new dj::audio::BassControl(std::move(setup)));
}

// The value below which the share `p` (0..1) of `values` lies.
inline double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// Times `work` once per benchmark iteration, in seconds.
inline std::vector<double> timeEach(benchmark::State& state, const std::function<void()>& work)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

}  // namespace orvane::bench
