// Report fan-out: one send_audio_property_changed of the main window reaching
// 500 button views of mixed actions (the skin holds 379 buttons besides its
// sliders and zones), for a report that concerns one button (deck 1's play
// and pause, alternating, which checks and unchecks deck 1's play button)
// and for one that concerns none. The bare baseline is the same signal
// connected to 500 plain objects with an empty slot.
//
// Counters per benchmark: median_us and p99_us (time per report), frame_pct
// (the median as a share of a 16.7 ms frame) and, for the button runs,
// ratio_to_bare (median over the bare baseline's median).
#include "audio/engine/types/audio_enum.h"
#include "support/offscreen_application.h"
#include "ui/elements/button_view.h"
#include "ui/elements/gui_view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kViews = 500;
constexpr int kReportsPerRun = 20000;
constexpr double kFrameMicroseconds = 16700.0;

// The empty receiver of the baseline.
class EmptyReceiver : public QObject {
    Q_OBJECT
public slots:
    void received_audio_property_changed(dj::AUDIOEnum, int, QVariant) {}
};

// A window named as the skin's, holding 500 buttons of mixed actions: deck 1
// has exactly one button that AUDIO_play and AUDIO_pause concern (its play
// button); the other deck-bound buttons belong to deck 2, the sampler slots,
// the sequencer rows and the mixer.
struct ButtonWindow {
    ButtonWindow()
    {
        window.setObjectName(QStringLiteral("resizable_skin"));
        auto* skin = new QWidget(&window);
        window.setCentralWidget(skin);
        const char* const mix[] = {
            "buttons/2d_track_play;2;play_pause;0",
            "buttons/2d_track_cue;2;cue_stop;auto temporary",
            "buttons/2d_track_pitch_sync_both_decks;2;sync;0",
            "buttons/2d_track_hotcue_%1;1;hot_cue;%1",
            "buttons/2d_track_hotcue_%1;2;hot_cue;%1",
            "buttons/2d_track_loop_fixed_%1;1;loop;%1",
            "buttons/2d_track_loop_in;2;loop_in;0",
            "buttons/2d_track_loop_out;1;loop_out;0",
            "buttons/2d_sampler_play;10%1;sample_play;0",
            "buttons/2d_sampler_loop;20%1;sample_loop;0",
            "buttons/2d_arranger_sequence_beat;1000%1;arranger_toggle_beat;%1",
            "buttons/2d_track_fx_1;1;toggle_effect;%1",
            "buttons/2d_track_keylock_check_box;2;toggle_keylock;0",
            "buttons/2d_equalizer_headphones;1;pfl_select;0",
            "buttons/2d_track_M;2;select;0",
            "buttons/2d_master_rec;0;record;0",
            "buttons/2d_title_settings;0;settings;0",
            "buttons/loop_mode;1;running_loop_mode;auto;LOOP;#c0c0c0;Arial,7,-1,5,50,0,0,0,0,0;40;12;0;8;center",
        };
        const int kinds = int(std::size(mix));
        views.push_back(
            new dj::view::button_view(skin, QStringLiteral("buttons/2d_track_play;1;play_pause;0;;;;;;;;")));
        for (int i = 1; i < kViews; ++i) {
            const QString descriptor = QString::fromLatin1(mix[i % kinds]).arg(1 + (i / kinds) % 4);
            const int fields = descriptor.count(QLatin1Char(';')) + 1;
            views.push_back(new dj::view::button_view(skin, descriptor + QString(12 - fields, QLatin1Char(';'))));
        }
    }
    dj::view::GUIView window;
    std::vector<dj::view::button_view*> views;
};

struct BareReceivers {
    BareReceivers()
    {
        for (int i = 0; i < kViews; ++i) {
            receivers.push_back(std::make_unique<EmptyReceiver>());
            QObject::connect(&window, &dj::view::GUIView::send_audio_property_changed, receivers.back().get(),
                             &EmptyReceiver::received_audio_property_changed);
        }
    }
    dj::view::GUIView window;
    std::vector<std::unique_ptr<EmptyReceiver>> receivers;
};

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
};

// Emits `reports` reports (alternating between the two given ones) and
// returns the median and 99th percentile time per report in microseconds.
Figures timeReports(dj::view::GUIView& window, dj::AUDIOEnum first, dj::AUDIOEnum second, int channel)
{
    std::vector<double> times;
    times.reserve(kReportsPerRun);
    const QVariant payload(channel);
    for (int i = 0; i < kReportsPerRun; ++i) {
        const dj::AUDIOEnum property = (i % 2) ? second : first;
        const auto start = Clock::now();
        emit window.send_audio_property_changed(property, channel, payload);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

double bareMedian()
{
    static double median = [] {
        BareReceivers bare;
        return timeReports(bare.window, dj::AUDIO_gain, dj::AUDIO_gain, 9).median;
    }();
    return median;
}

void publish(benchmark::State& state, const Figures& figures, bool withRatio)
{
    state.counters["median_us"] = figures.median;
    state.counters["p99_us"] = figures.p99;
    state.counters["frame_pct"] = 100.0 * figures.median / kFrameMicroseconds;
    if (withRatio)
        state.counters["ratio_to_bare"] = figures.median / bareMedian();
}

void BM_BareFanOut(benchmark::State& state)
{
    orvane::bench::ensureOffscreenApplication();
    BareReceivers bare;
    Figures figures;
    for (auto _ : state)
        figures = timeReports(bare.window, dj::AUDIO_gain, dj::AUDIO_gain, 9);
    publish(state, figures, false);
}

void buttonFanOut(benchmark::State& state, dj::AUDIOEnum first, dj::AUDIOEnum second, int channel)
{
    orvane::bench::ensureOffscreenApplication();
    ButtonWindow buttons;
    if (buttons.views.front()->picture(dj::view::button_view::normal).isNull()) {
        state.SkipWithError("the skin pictures are not compiled in");
        return;
    }
    Figures figures;
    for (auto _ : state)
        figures = timeReports(buttons.window, first, second, channel);
    if (buttons.views.front()->isChecked() != (second == dj::AUDIO_play))
        state.SkipWithError("deck 1's play button did not follow the reports");
    publish(state, figures, true);
}

// Deck 1's play and pause: one button of the 500 changes its look.
void BM_ButtonFanOutOneConcerned(benchmark::State& state) { buttonFanOut(state, dj::AUDIO_play, dj::AUDIO_pause, 1); }

// A gain report on a channel no button has: none changes.
void BM_ButtonFanOutNoneConcerned(benchmark::State& state) { buttonFanOut(state, dj::AUDIO_gain, dj::AUDIO_gain, 9); }

BENCHMARK(BM_BareFanOut)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ButtonFanOutOneConcerned)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ButtonFanOutNoneConcerned)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

#include "button_fanout_bench.moc"
