// The rhythm views' frame handling at 60 frames per second: four views of
// 1920 x 200 (decks 1 and 2, line inputs 1 and 2) over two decks whose play
// positions move with the clock, each holding a 10-minute track and a beat
// grid. One round is every view's received_anim_position_changed (both
// positions read from the engine, the columns compared, the views whose
// column moved repainted at once):
//   - Thread: frames of the shared animation thread through its blocking
//     hand-over, timed in the thread from the start of the emission to its
//     return (hand-over and GUI-thread work);
//   - Timer: the baseline, the same round driven by a 16 ms QTimer in the GUI
//     thread without the thread, timed around the round.
// Each reports its median and 99th percentile in microseconds and as a share
// of the 16.7 ms frame; the thread's row also its ratio to the timer's
// median. GetDeckSecondPosition: the cost of one engine position read.
#include "app/base/app_settings.h"
#include "app/base/sys_clock.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/bpm_results.h"
#include "support/offscreen_application.h"
#include "ui/elements/animation_loop_thread.h"
#include "ui/elements/rhythm_view.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kWidth = 1920;
constexpr int kHeight = 200;
constexpr double kTrackSeconds = 600.0;

// A deck playing from its start time at normal speed.
class PlayingDeck : public dj::audio::BassStream {
public:
    using BassStream::BassStream;
    double getOriginalSecPosition() override { return std::fmod(30.0 * id + Sys::GetSeconds(), kTrackSeconds); }
};

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// A 10-minute track: a decaying level on every beat-length stretch, the
// colour moving from bass to treble along each stretch.
dj::AUDIOLength scannedTrack()
{
    const int count = int(kTrackSeconds * 100.0);
    const int stretch = 47;  // entries per beat at 128 BPM
    dj::AUDIOLength record{};
    record.length = kTrackSeconds;
    record.count = count;
    record.averages = dj::makeSharedArray<float>(std::size_t(count));
    record.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    float* levels = record.averages.data();
    unsigned int* colours = record.colours.data();
    for (int i = 0; i < count; ++i) {
        const int within = i % stretch;
        levels[i] = 0.95f - 0.8f * float(within) / float(stretch);
        colours[i] = qRgb(40 + 4 * within, 80, 230 - 4 * within);
    }
    return record;
}

dj::AUDIOBPMResults beatGrid()
{
    dj::AUDIOBPMResults grid;
    grid.bpm = 128.0;
    for (double t = 0.05; t < kTrackSeconds; t += 60.0 / 128.0)
        grid.beats.append(dj::BeatInfo{t, 128.0f, 1.0f});
    return grid;
}

// The application, the engine over two playing decks and the four views in a
// shown window.
struct Scene {
    QWidget window;
    std::vector<dj::view::rhythm_view*> views;

    Scene()
    {
        window.resize(kWidth, 4 * kHeight);
        int y = 0;
        for (int channel : {1, 2, 100000, 200000}) {
            auto* view = new dj::view::rhythm_view(
                &window, QStringLiteral("misc/d2_track_rhythm;%1;;#FFFFFF;color").arg(channel));
            view->setGeometry(0, y, kWidth, kHeight);
            y += kHeight;
            for (int deck = 0; deck < 2; ++deck) {
                view->setDeckLength(deck, scannedTrack());
                view->setDeckBeats(deck, beatGrid());
            }
            view->scaleGlossMask();
            views.push_back(view);
        }
        window.show();
        QApplication::processEvents();
    }
};

Scene& scene()
{
    static Scene* made = [] {
        orvane::bench::ensureOffscreenApplication();
        dj::audio::BassControlSetup setup;
        setup.arguments = {QStringLiteral("rhythm_anim_bench")};
        setup.startMonitor = false;
        setup.deckFactory = [](int id, dj::audio::BassRecordStream* recorder, QObject* parent) {
            return new PlayingDeck(id, recorder, parent);
        };
        dj::audio::BassControl::installInstance(new dj::audio::BassControl(std::move(setup)));
        dj::global_settings.smooth_animation = false;
        dj::global_settings.target_fps = 60.0f;
        return new Scene();
    }();
    return *made;
}

void smoothAnimation(bool on)
{
    dj::global_settings.smooth_animation = on;
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
}

void report(benchmark::State& state, const std::vector<double>& times)
{
    const double median = percentile(times, 0.5);
    const double p99 = percentile(times, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_frame_pct"] = 100.0 * median / kFrameSeconds;
    state.counters["p99_frame_pct"] = 100.0 * p99 / kFrameSeconds;
}

double g_timerMedian = 0.0;  // the baseline's median, for the thread's ratio

void BM_Timer(benchmark::State& state)
{
    Scene& s = scene();
    smoothAnimation(false);
    std::vector<double> times;
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        const auto start = Clock::now();
        for (dj::view::rhythm_view* view : s.views)
            view->received_anim_position_changed();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    });
    timer.start();
    for (auto _ : state) {
        const std::size_t before = times.size();
        while (times.size() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    timer.stop();
    report(state, times);
    g_timerMedian = percentile(times, 0.5);
}

void BM_Thread(benchmark::State& state)
{
    Scene& s = scene();
    smoothAnimation(true);
    dj::view::animation_loop_thread* loop = dj::view::anim_loop;
    // The round's start before the views' hand-overs, its end after them.
    std::atomic<double> startedAt{0.0};
    std::vector<double> times;
    std::atomic<std::size_t> rounds{0};
    times.reserve(std::size_t(state.max_iterations) + 64);
    QObject::connect(
        loop, &dj::view::animation_loop_thread::update, loop, [&] { startedAt = Sys::GetSeconds(); },
        Qt::DirectConnection);
    for (dj::view::rhythm_view* view : s.views)
        view->app_settings_changed(dj::SETTINGS_general);  // connected again, after the start
    QObject::connect(
        loop, &dj::view::animation_loop_thread::update, loop,
        [&] {
            if (times.size() < times.capacity())
                times.push_back(Sys::GetSeconds() - startedAt.load());
            ++rounds;
        },
        Qt::DirectConnection);
    for (auto _ : state) {
        const std::size_t before = rounds.load();
        while (rounds.load() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    smoothAnimation(false);  // the thread ends: the times are complete
    report(state, times);
    if (g_timerMedian > 0.0)
        state.counters["median_x_timer"] = percentile(times, 0.5) / g_timerMedian;
}

void BM_GetDeckSecondPosition(benchmark::State& state)
{
    scene();
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    int deck = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine->getDeckSecondPosition(deck));
        deck = 3 - deck;
    }
}

}  // namespace

BENCHMARK(BM_Timer)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Thread)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GetDeckSecondPosition);
