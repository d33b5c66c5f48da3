// The GUI thread's time for a master console's media message of three frames
// (payload and checksum of 245 to 366 bytes): the call returns once the
// message is built and queued, while the sender thread writes the frames to
// the (fake) MIDI back end with the real 40 ms pause after each. Each call is
// made with the sender idle, as a track load finds it. Counters in
// microseconds (median, worst) beside the 120 ms of pauses that a GUI thread
// writing the frames itself would spend.
#include "app/base/app_settings.h"
#include "audio/engine/types/audio_media_info.h"
#include "controllers/midi_output_device.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int calls = 100;
constexpr double framePauseMs = 40;

void BM_MediaMessageGuiThreadTime(benchmark::State& state)
{
    dj::registerVocabularyMetaTypes();
    dj::registerControllerMetaTypes();
    auto fake = std::make_shared<midi::FakeBackend>();
    fake->addPort("Bench Pad", true, true);
    midi::setBackend(fake);
    midi::Pm_Initialize();
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Bench Pad")};
    auto device = std::make_unique<dj::midi::MidiOutputDevice>(id, dj::midi::MidiEndpoint{}, QStringList{},
                                                               QStringList{}, true);
    dj::AudioMediaInfo info;
    info.title = QString(250, u't');
    info.bpm = 127.6f;
    info.length = 215.4;
    const QVariant payload = QVariant::fromValue(info);

    std::vector<double> micros;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            const std::size_t before = fake->writes().size();
            const Clock::time_point start = Clock::now();
            device->received_audio_property_changed(dj::AUDIO_media_info, 1, payload);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            // Untimed: the sender writes the three frames and pauses.
            while (fake->writes().size() < before + 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(125));
        }
    }
    device.reset();
    std::sort(micros.begin(), micros.end());
    state.counters["gui_median_us"] = micros[micros.size() / 2];
    state.counters["gui_worst_us"] = micros.back();
    state.counters["pauses_on_gui_in_part_ms"] = 3 * framePauseMs;
    midi::Pm_Terminate();
    midi::setBackend(nullptr);
}
BENCHMARK(BM_MediaMessageGuiThreadTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
