#pragma once
// Fixtures of the engine tests: scripted decks handed to the engine through
// its deck factory, a scripted processor load, the engine's signals recorded
// as they leave its thread, and calls run inside the engine thread.
#include "app/base/settings_manager.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_meta_types.h"

#include <QtCore/QFile>
#include <QtCore/QMetaObject>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvane::test::engine {

// A deck whose track, transport, beats and positions the test sets, and
// which counts the calls the engine makes.
class ScriptedDeck : public dj::audio::BassStream {
public:
    using BassStream::BassStream;

    bool trackLoaded = false;
    bool playing = false;
    bool directRecording = false;
    double position = 0.0;
    double length = 0.0;
    double bpm = 0.0;
    double firstBeat = 0.0;   // the grid: firstBeat + k * 60 / gridBpm
    double gridBpm = 0.0;     // 0: no beats
    bool failMasterDeckVolume = false;  // setMasterDeckVolume fails (and stores nothing)
    std::map<std::string, int> calls;
    std::vector<float> masterDeckVolumes;  // every setMasterDeckVolume argument
    std::vector<int> stoppedSlots;
    std::vector<int> sentSelections;

    int callCount() const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c.second;
        return n;
    }

    bool isTrackLoaded() override { return count("isTrackLoaded"), trackLoaded; }
    bool isPlaying() override { return count("isPlaying"), playing; }
    bool isDirectRecordingEnabled() override { return count("isDirectRecordingEnabled"), directRecording; }
    bool pause() override
    {
        count("pause");
        playing = false;
        return true;
    }
    double getOriginalSecPosition() override { return count("getOriginalSecPosition"), position; }
    double getOriginalLength() override { return count("getOriginalLength"), length; }
    double getBPM() override { return count("getBPM"), bpm; }
    double getPreviousBeat(double t) override
    {
        count("getPreviousBeat");
        if (gridBpm <= 0.0)
            return -1.0;
        if (t < firstBeat)
            return firstBeat;
        const double period = 60.0 / gridBpm;
        return firstBeat + std::floor((t - firstBeat) / period) * period;
    }
    double getNextBeat(double t) override
    {
        count("getNextBeat");
        if (gridBpm <= 0.0)
            return -1.0;
        if (t < firstBeat)
            return firstBeat;
        const double period = 60.0 / gridBpm;
        return firstBeat + (std::floor((t - firstBeat) / period) + 1.0) * period;
    }
    void sendCurrentBeatId() override { count("sendCurrentBeatId"); }
    void setCurrentDeviceEnabled(bool present) override
    {
        count(present ? "setCurrentDeviceEnabled(true)" : "setCurrentDeviceEnabled(false)");
    }
    double getSamplePosition(int slot) override
    {
        count("getSamplePosition");
        return id * 10 + slot;
    }
    void sendSamples(int selected) override
    {
        count("sendSamples");
        sentSelections.push_back(selected);
    }
    void stopRecordSample(int slot) override
    {
        count("stopRecordSample");
        stoppedSlots.push_back(slot);
    }

    bool setMasterDeckVolume(float volume) override
    {
        masterDeckVolumes.push_back(volume);
        return !failMasterDeckVolume && BassStream::setMasterDeckVolume(volume);
    }

    // The stream the deck plays only on the headphones (0: none).
    void setPrelisten(snd::Handle stream) { prelistenStream = stream; }

private:
    void count(const char* name) { ++calls[name]; }
};

// Processor tick counts given by the test, one sample per reading.
class ScriptedCpuLoad : public dj::audio::CpuLoadSource {
public:
    explicit ScriptedCpuLoad(std::vector<std::vector<dj::audio::CpuTicks>> samples)
        : m_samples(std::move(samples))
    {
    }
    bool sample(std::vector<dj::audio::CpuTicks>& ticks) override
    {
        ++readings;
        if (m_next >= m_samples.size())
            return false;
        ticks = m_samples[m_next++];
        return true;
    }
    int readings = 0;

private:
    std::vector<std::vector<dj::audio::CpuTicks>> m_samples;
    std::size_t m_next = 0;
};

struct Emission {
    std::string signal;  // "property", "position", "visuals", "error", "override"
    int code = 0;
    int channel = 0;
    QVariant value;
};

// "signal code/channel" of each emission, for failure messages.
inline std::string describe(const std::vector<Emission>& sent)
{
    std::string out;
    for (const Emission& e : sent)
        out += e.signal + " " + std::to_string(e.code) + "/" + std::to_string(e.channel) + "; ";
    return out;
}

// The engine's signals, recorded in the engine thread as they are emitted.
class SignalLog {
public:
    void connectTo(dj::audio::BassControl* engine)
    {
        using dj::audio::BassControl;
        auto direct = Qt::DirectConnection;
        QObject::connect(engine, &BassControl::send_audio_property_changed, engine,
                         [this](dj::AUDIOEnum p, int c, QVariant v) { add("property", p, c, v); }, direct);
        QObject::connect(engine, &BassControl::send_audio_position_changed, engine,
                         [this](dj::AUDIOEnum p, int c, QVariant v) { add("position", p, c, v); }, direct);
        QObject::connect(engine, &BassControl::send_audio_visuals_changed, engine,
                         [this](dj::AUDIOEnum p, int c, QVariant v) { add("visuals", p, c, v); }, direct);
        QObject::connect(engine, &BassControl::send_error, engine,
                         [this](dj::DJErrorEnum p, int c, QVariant v) { add("error", p, c, v); }, direct);
        QObject::connect(engine, &BassControl::applyAudioSettingsOverride, engine,
                         [this] { add("override", 0, 0, QVariant()); }, direct);
    }
    std::vector<Emission> take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_emissions, {});
    }
    // The recorded emissions of one signal and code.
    std::vector<Emission> take(const std::string& signal, int code)
    {
        std::vector<Emission> matching;
        for (Emission& e : take()) {
            if (e.signal == signal && e.code == code)
                matching.push_back(std::move(e));
        }
        return matching;
    }

private:
    void add(const char* signal, int code, int channel, const QVariant& value)
    {
        std::lock_guard lock(m_mutex);
        m_emissions.push_back({signal, code, channel, value});
    }
    std::mutex m_mutex;
    std::vector<Emission> m_emissions;
};

// An engine over two scripted decks (stored into `decks`), its monitor
// timer stopped, with no processor load readings and no command-line flags;
// `probe` sees every command the engine's frame passes on.
inline std::unique_ptr<dj::audio::BassControl> scriptedEngine(std::array<ScriptedDeck*, 2>& decks,
                                                              const std::function<void(ScriptedDeck&)>& configure = {},
                                                              dj::audio::CommandProbe probe = {})
{
    dj::audio::BassControlSetup setup;
    setup.deckFactory = [&decks, configure](int id, dj::audio::BassRecordStream* recorder, QObject* parent) {
        auto* deck = new ScriptedDeck(id, recorder, parent);
        if (configure)
            configure(*deck);
        decks[std::size_t(id - 1)] = deck;
        return deck;
    };
    setup.cpuLoad = std::make_unique<ScriptedCpuLoad>(std::vector<std::vector<dj::audio::CpuTicks>>{});
    setup.arguments = {QStringLiteral("orvane")};
    setup.startMonitor = false;
    setup.commandProbe = std::move(probe);
    return std::make_unique<dj::audio::BassControl>(std::move(setup));
}

// A fresh settings file before and after each test.
inline void freshEngineSettings()
{
    dj::settings_manager::release();
    QFile::remove(dj::settings_manager::settings_file_path());
    dj::settings_manager::set_read_only(false);
}

// An engine over two scripted decks, its monitor timer stopped: the test
// drives every tick itself.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { freshEngineSettings(); }
    void TearDown() override
    {
        engine.reset();
        freshEngineSettings();
    }

    void makeEngine(std::unique_ptr<dj::audio::CpuLoadSource> cpu = nullptr,
                    QStringList arguments = {QStringLiteral("orvane")})
    {
        dj::audio::BassControlSetup setup;
        setup.deckFactory = [this](int id, dj::audio::BassRecordStream* recorder, QObject* parent) {
            auto* deck = new ScriptedDeck(id, recorder, parent);
            configureDeck(*deck);
            decks[id - 1] = deck;
            return deck;
        };
        setup.cpuLoad = cpu ? std::move(cpu)
                            : std::make_unique<ScriptedCpuLoad>(std::vector<std::vector<dj::audio::CpuTicks>>{});
        setup.arguments = std::move(arguments);
        setup.startMonitor = false;
        setup.commandProbe = probe;
        engine = std::make_unique<dj::audio::BassControl>(std::move(setup));
        log.connectTo(engine.get());
        // Nothing the constructor sent belongs to the test.
        inEngine([] {});
        log.take();
        for (ScriptedDeck* deck : decks)
            deck->calls.clear();
    }

    // Set before the engine uses the deck (effect counts).
    virtual void configureDeck(ScriptedDeck&) {}

    // Runs `f` in the engine thread and waits for it.
    void inEngine(const std::function<void()>& f)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(engine.get(), f, Qt::BlockingQueuedConnection));
    }
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        inEngine([&] { engine->received_ui_action(action, channel, value); });
    }
    void tick(int n = 1)
    {
        inEngine([&] {
            for (int i = 0; i < n; ++i)
                engine->onMonitorTimer();
        });
    }

    std::unique_ptr<dj::audio::BassControl> engine;
    std::array<ScriptedDeck*, 2> decks{};
    SignalLog log;
    dj::audio::CommandProbe probe;  // given to the engine at construction
};

} // namespace orvane::test::engine
