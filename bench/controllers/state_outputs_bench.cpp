// The GUI thread's time for the output devices' engine-state slots, which run
// for every property the engine sends and for the visuals and position
// signals every 33 ms:
//   - the property slot over 600 bindings (two consoles of 300, each both
//     decks' LEDs and rings twice over, as a shift layer gives them), for a
//     property that lights a row (play and pause in turn, so LEDs change; and
//     pause again, so none changes) and for properties that light none (a
//     condition no binding uses, and a property without rows);
//   - the visuals and position slots of a console with 64 meter and 32 ring
//     bindings, the deck playing;
//   - beside a bare loop over the same bindings that compares only action and
//     channel.
// Counters in microseconds per call (median, 99th percentile), the ratio of
// the slot's median to the bare loop's, and the writes per second while
// identical signals repeat (steady state).
#include "app/base/app_settings.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/visuals_source.h"
#include "controllers/midi_output_device.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int calls = 5000;
constexpr int bindingsPerConsole = 300;
constexpr double signalsPerSecond = 1000.0 / 33.0;

dj::ConsoleAction outputBinding(dj::UIActionEnum action, int channel, double number, bool ring)
{
    dj::ConsoleAction b;
    b.action = action;
    b.channel = channel;
    b.value.value = number;
    dj::OutputConsoleMessage out;
    out.type = ring ? dj::CONSOLE_MESSAGE_interval : dj::CONSOLE_MESSAGE_toggle;
    out.max = 127;
    out.midiMessage = QStringLiteral("9010{value}");
    b.control.outputs = {out};
    return b;
}

// One deck's layer of a DJ controller's LEDs and rings: transport, 32 hot
// cues, loops, sample slots, effects, kills, beats and the deck's knobs.
QList<dj::ConsoleAction> deckLayer(int deck)
{
    QList<dj::ConsoleAction> layer;
    for (dj::UIActionEnum a : {dj::ACTION_play, dj::ACTION_play_n_loop, dj::ACTION_pause, dj::ACTION_stop,
                               dj::ACTION_sync, dj::ACTION_play_pause, dj::ACTION_cue_stop, dj::ACTION_smart_cue,
                               dj::ACTION_select, dj::ACTION_pfl_select, dj::ACTION_toggle_keylock,
                               dj::ACTION_reverse, dj::ACTION_pitch_reset, dj::ACTION_scratch_mode,
                               dj::ACTION_kill_bass, dj::ACTION_kill_medium, dj::ACTION_kill_high,
                               dj::ACTION_loop_in, dj::ACTION_loop_out})
        layer << outputBinding(a, deck, 0, false);
    for (int n = 1; n <= 32; ++n)
        layer << outputBinding(dj::ACTION_hot_cue, deck, n, false);
    for (double beats : {0.0, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0})
        layer << outputBinding(dj::ACTION_loop, deck, beats, false);
    for (int n = 1; n <= 4; ++n) {
        layer << outputBinding(dj::ACTION_sample_play, 1000 * deck, n, false);
        layer << outputBinding(dj::ACTION_sample_loop, 1000 * deck, n, false);
        layer << outputBinding(dj::ACTION_track_beat, deck, n - 1, false);
        layer << outputBinding(dj::ACTION_toggle_effect, deck, n - 1, false);
    }
    for (dj::UIActionEnum a : {dj::ACTION_pitch, dj::ACTION_gain, dj::ACTION_bass, dj::ACTION_medium,
                               dj::ACTION_high, dj::ACTION_level, dj::ACTION_key, dj::ACTION_set_effect_param1,
                               dj::ACTION_set_effect_param2, dj::ACTION_set_effect_param3})
        layer << outputBinding(a, deck, 0, true);
    return layer;
}

// A console of `count` bindings: both decks' layers, the mixer's rings, and
// again the decks' layers (a shift layer) until the count is reached.
QList<dj::ConsoleAction> consoleBindings(int count)
{
    QList<dj::ConsoleAction> mixer;
    for (dj::UIActionEnum a : {dj::ACTION_master_volume, dj::ACTION_crossfader, dj::ACTION_headphone_volume,
                               dj::ACTION_headphone_mix, dj::ACTION_mic_volume})
        mixer << outputBinding(a, 0, 0, true);
    const QList<dj::ConsoleAction> all = deckLayer(1) + deckLayer(2) + mixer + deckLayer(1) + deckLayer(2);
    return all.mid(0, count);
}

dj::ConsoleAction rangeBinding(dj::UIActionEnum action, int channel, float min, float max)
{
    dj::ConsoleAction b;
    b.action = action;
    b.channel = channel;
    b.value.kind = dj::VALUE_range;
    b.value.range_min = min;
    b.value.range_max = max;
    dj::OutputConsoleMessage out;
    out.max = 127;
    out.midiMessage = QStringLiteral("9010{value}");
    b.control.outputs = {out};
    return b;
}

// Two ports, the fake MIDI back end, the settings hub holding the bindings.
class Bench {
public:
    Bench()
    {
        dj::registerVocabularyMetaTypes();
        dj::registerControllerMetaTypes();
        fake->addPort("Bench A", true, true);
        fake->addPort("Bench B", true, true);
        midi::setBackend(fake);
        midi::Pm_Initialize();
    }
    ~Bench()
    {
        devices.clear();
        dj::global_settings.controller_actions.set({});
        midi::Pm_Terminate();
        midi::setBackend(nullptr);
    }
    dj::midi::MidiOutputDevice& open(const char* port, const QList<dj::ConsoleAction>& bindings)
    {
        dj::console_id id;
        id.names = QStringList{QString::fromLatin1(port)};
        dj::global_settings.controller_actions.update([&](auto& map) { map[id] = bindings; });
        devices.push_back(std::make_unique<dj::midi::MidiOutputDevice>(id, dj::midi::MidiEndpoint{}, QStringList{},
                                                                       QStringList{}, false));
        return *devices.back();
    }

    std::shared_ptr<midi::FakeBackend> fake = std::make_shared<midi::FakeBackend>();
    std::vector<std::unique_ptr<dj::midi::MidiOutputDevice>> devices;
};

struct Timings {
    double median = 0;
    double p99 = 0;
};

// Times `calls` calls of `call(i)`, each on its own.
Timings timeCalls(const std::function<void(int)>& call)
{
    std::vector<double> micros;
    micros.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const Clock::time_point start = Clock::now();
        call(i);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[micros.size() * 99 / 100]};
}

void report(benchmark::State& state, const char* name, Timings t)
{
    state.counters[std::string(name) + "_median_us"] = t.median;
    state.counters[std::string(name) + "_p99_us"] = t.p99;
}

// A loop over the devices' bindings comparing action and channel only.
Timings bareLoop(Bench& bench, dj::UIActionEnum action, int channel)
{
    return timeCalls([&](int) {
        int matches = 0;
        for (const auto& device : bench.devices) {
            for (const dj::ConsoleAction& b : device->bindings())
                matches += b.action == action && b.channel == channel;
        }
        benchmark::DoNotOptimize(matches);
    });
}

void BM_PropertySlot600Bindings(benchmark::State& state)
{
    Bench bench;
    bench.open("Bench A", consoleBindings(bindingsPerConsole));
    bench.open("Bench B", consoleBindings(bindingsPerConsole));
    auto all = [&](dj::AUDIOEnum property, int channel, const QVariant& payload) {
        for (const auto& device : bench.devices)
            device->received_audio_property_changed(property, channel, payload);
    };
    for (auto _ : state) {
        const std::size_t writesBefore = bench.fake->writes().size();
        const Timings lights =
            timeCalls([&](int i) { all(i % 2 ? dj::AUDIO_pause : dj::AUDIO_play, 1, QVariant()); });
        state.counters["lights_row_writes_per_call"] =
            double(bench.fake->writes().size() - writesBefore) / double(calls);
        const Timings repeated = timeCalls([&](int) { all(dj::AUDIO_pause, 1, QVariant()); });
        // The write path alone: as many changed values written straight to
        // bindings as one call above writes (the fake back end records each).
        const int writesPerCall = int(state.counters["lights_row_writes_per_call"] + 0.5);
        const Timings writesAlone = timeCalls([&](int i) {
            dj::midi::MidiOutputDevice& device = *bench.devices.front();
            for (int w = 0; w < writesPerCall; ++w)
                device.setMidiOutWithValue(i % 2 ? 127 : 0, device.bindings()[w], dj::CONSOLE_MESSAGE_toggle);
        });
        const Timings unused = timeCalls([&](int) { all(dj::AUDIO_condition_five, 1, QVariant(true)); });
        const Timings noRow = timeCalls([&](int) { all(dj::AUDIO_length, 1, QVariant(12.5)); });
        const Timings bare = bareLoop(bench, dj::ACTION_play, 1);
        report(state, "lights_row", lights);
        report(state, "lights_row_unchanged", repeated);
        report(state, "write_path_alone", writesAlone);
        report(state, "unused_row", unused);
        report(state, "no_row", noRow);
        report(state, "bare_loop", bare);
        state.counters["ratio_lights_to_bare"] = lights.median / bare.median;
        state.counters["ratio_unchanged_to_bare"] = repeated.median / bare.median;
        state.counters["ratio_unused_to_bare"] = unused.median / bare.median;
        // Steady state: the same property again and again.
        all(dj::AUDIO_play, 1, QVariant());
        const std::size_t before = bench.fake->writes().size();
        for (int i = 0; i < calls; ++i)
            all(dj::AUDIO_play, 1, QVariant());
        state.counters["steady_writes_per_s"] =
            double(bench.fake->writes().size() - before) / (calls / signalsPerSecond);
    }
}
BENCHMARK(BM_PropertySlot600Bindings)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VisualsAndPosition64Meters32Rings(benchmark::State& state)
{
    Bench bench;
    QList<dj::ConsoleAction> bindings;
    for (int i = 0; i < 64; ++i)
        bindings << rangeBinding(dj::ACTION_level, 1 + i % 2, float(i / 2) / 32.0f, float(i / 2 + 1) / 32.0f);
    for (int i = 0; i < 32; ++i)
        bindings << rangeBinding(dj::ACTION_led_jog, 1 + i % 2, float(i / 2) / 16.0f, float(i / 2 + 1) / 16.0f);
    dj::midi::MidiOutputDevice& device = bench.open("Bench A", bindings);
    auto levels = [](float level) {
        dj::VisualsSource v;
        v.leftLevels[0] = v.rightLevels[1] = level;
        return QVariant::fromValue(v);
    };
    auto positions = [](double seconds) {
        dj::AudioSongPos p;
        p.decks[0] = seconds;
        p.decks[1] = seconds * 0.5;
        return QVariant::fromValue(p);
    };
    for (auto _ : state) {
        const Timings visuals = timeCalls([&](int i) {
            device.receive_audio_visuals_changed(dj::AUDIO_visuals, 1, levels(float(i % 50) / 50.0f));
        });
        const Timings ring = timeCalls([&](int i) {
            device.received_audio_position_changed(dj::AUDIO_song_position, 1, positions(i * 0.033));
        });
        const Timings bare = bareLoop(bench, dj::ACTION_level, 1);
        report(state, "visuals", visuals);
        report(state, "position", ring);
        report(state, "bare_loop", bare);
        state.counters["ratio_visuals_to_bare"] = visuals.median / bare.median;
        state.counters["ratio_position_to_bare"] = ring.median / bare.median;
        // Steady state: a steady level and a stopped deck.
        for (int i = 0; i < 8; ++i) {
            device.receive_audio_visuals_changed(dj::AUDIO_visuals, 1, levels(0.4f));
            device.received_audio_position_changed(dj::AUDIO_song_position, 1, positions(61.5));
        }
        const std::size_t before = bench.fake->writes().size();
        for (int i = 0; i < calls; ++i) {
            device.receive_audio_visuals_changed(dj::AUDIO_visuals, 1, levels(0.4f));
            device.received_audio_position_changed(dj::AUDIO_song_position, 1, positions(61.5));
        }
        state.counters["steady_writes_per_s"] =
            double(bench.fake->writes().size() - before) / (calls / signalsPerSecond);
    }
}
BENCHMARK(BM_VisualsAndPosition64Meters32Rings)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
