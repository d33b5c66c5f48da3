#pragma once
// The fixture of the engine's output and input tests: routes stored in the
// test's settings file for the scripted card "Card A" (and its recording
// device "Card A mic"), an engine over scripted decks whose start-up wait
// renders the output instead of sleeping, and the output captured.
#include "audio/engine/frame/engine_test_support.h"
#include "audio/engine/io/output_test_support.h"

#include "app/base/app_settings.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/audio_splitter.h"
#include "platform/sound/sound_mixer.h"

#include <algorithm>

namespace orvane::test::engine {

using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_Headphones;
using dj::audio::AudioElement_Master;
using dj::audio::AudioMixer;
using orvane::test::audio::kOutputRate;
using orvane::test::audio::sineFrames;
using orvane::test::sound::card;

// One stored route: an output route on the card "Card A" (driver
// "alsa:a:0"), or an input route on its recording device "Card A mic"
// ("alsa:a:1").
struct StoredRoute {
    int type;
    int channel;
    bool input = false;
    bool mono = false;
    int monoType = 0;
};

// Share of the signal's energy that a sine of `hz` explains (1: a pure tone of that frequency).
inline double toneShare(const std::vector<float>& column, double hz)
{
    double s = 0.0, c = 0.0, energy = 0.0;
    for (std::size_t k = 0; k < column.size(); ++k) {
        const double phase = 2.0 * M_PI * hz * double(k) / kOutputRate;
        s += column[k] * std::sin(phase);
        c += column[k] * std::cos(phase);
        energy += double(column[k]) * column[k];
    }
    const double n = double(column.size());
    const double fitted = (s * s + c * c) * 2.0 / n;
    return energy > 0.0 ? fitted / energy : 0.0;
}

class EngineOutputsTest : public orvane::test::audio::OutputTest {
protected:
    static constexpr const char* kMicCard = "alsa:a:1";

    void SetUp() override
    {
        OutputTest::SetUp();
        freshEngineSettings();
        dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });
    }
    void TearDown() override
    {
        engine.reset();
        freshEngineSettings();
        dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });
        OutputTest::TearDown();
    }

    // "Card A" with `channels` outputs, listed with its recording device of
    // `micChannels` inputs when there are any, and these routes stored.
    void cardWithRoutes(int channels, const std::vector<StoredRoute>& routes, int micChannels = 0)
    {
        fake->add(card("alsa:a:0", "Card A", channels, 0, "a"));
        if (micChannels > 0)
            fake->add(card(kMicCard, "Card A mic", 0, micChannels, "a"));
        list();
        pumpedCard = "alsa:a:0";
        dj::settings_manager& store = *dj::settings_manager::instance();
        store.set_property(dj::SETTINGS_audio, QStringLiteral("default-output"), QStringLiteral("Card A;alsa:a:0;0"));
        store.set_property(dj::SETTINGS_audio, QStringLiteral("audio-elements-num"), QString::number(routes.size()));
        for (std::size_t n = 0; n < routes.size(); ++n) {
            const StoredRoute& r = routes[n];
            QMap<QString, QString> route{{"type", QString::number(r.type)},
                                         {"device-name", r.input ? "Card A mic" : "Card A"},
                                         {"device-id", r.input ? kMicCard : "alsa:a:0"},
                                         {"device-type", "0"},
                                         {"mono", r.mono ? "1" : "0"},
                                         {"mono-type", QString::number(r.monoType)},
                                         {"channel", QString::number(r.channel)}};
            if (r.input)
                route.insert("input", "yes");
            store.set_advanced_property(dj::SETTINGS_audio, QStringLiteral("audioelement%1").arg(n + 1), route);
        }
    }
    // The engine over scripted decks whose start-up wait renders the output
    // instead of sleeping.
    void makeEngine()
    {
        engine = scriptedEngine(decks, [this](ScriptedDeck& deck) {
            deck.setWaiter([this](std::chrono::milliseconds) { renderSome(); });
            deck.setGain(0.0f);  // unity: the tests measure the levels after the deck
        });
        log.connectTo(engine.get());
    }
    // The engine over two real decks (stored into `realDecks`), whose
    // start-up wait renders the output; `configure` runs on each new deck.
    void makeRealEngine(const std::function<void(dj::audio::BassStream&)>& configure = {})
    {
        dj::audio::BassControlSetup setup;
        setup.deckFactory = [this, configure](int id, dj::audio::BassRecordStream* recorder, QObject* parent) {
            auto* deck = new dj::audio::BassStream(id, recorder, parent);
            deck->setWaiter([this](std::chrono::milliseconds) { renderSome(); });
            if (configure)
                configure(*deck);
            realDecks[std::size_t(id - 1)] = deck;
            return deck;
        };
        setup.cpuLoad = std::make_unique<ScriptedCpuLoad>(std::vector<std::vector<dj::audio::CpuTicks>>{});
        setup.arguments = {QStringLiteral("orvane")};
        setup.startMonitor = false;
        engine = std::make_unique<dj::audio::BassControl>(std::move(setup));
    }
    void renderSome()
    {
        if (!pumpedCard.empty()) {
            fake->pump(pumpedCard, 441);
            return;
        }
        clock->advance(441);
        clock->waitRendered();
    }
    void inEngine(const std::function<void()>& f)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(engine.get(), f, Qt::BlockingQueuedConnection));
    }
    void openOutputs()
    {
        inEngine([this] { engine->OpenMixers(kOutputRate); });
    }
    // The device messages sent so far.
    std::vector<dj::UIDJError> deviceMessages()
    {
        std::vector<dj::UIDJError> out;
        for (const Emission& e : log.take("error", dj::DJERROR_audio_device))
            out.push_back(e.value.value<dj::UIDJError>());
        return out;
    }
    static long countOf(const std::vector<dj::UIDJError>& messages, const std::function<bool(const dj::UIDJError&)>& p)
    {
        return std::count_if(messages.begin(), messages.end(), p);
    }
    // Volumes of the deck's splitters into the headphone mixers (true) or the others.
    static std::vector<float> splitterVolumes(const ScriptedDeck& deck, bool headphones)
    {
        std::vector<float> out;
        for (const auto& s : deck.splitters()) {
            if ((s->mixer->route().type == AudioElement_Headphones) != headphones)
                continue;
            float v = -1.0f;
            EXPECT_TRUE(snd::channelGetAttribute(s->split, snd::Attribute::Volume, v));
            out.push_back(v);
        }
        return out;
    }
    // A 441 Hz tone of `amplitude` fed into deck 1's mixer (engine thread).
    void toneIntoDeckOne(float amplitude) { toneIntoDeck(0, amplitude); }
    // The same into the deck at `index` (0 or 1); tones fed before the next
    // render start on the same frame.
    void toneIntoDeck(std::size_t index, float amplitude)
    {
        inEngine([&] {
            const snd::Handle tone = source(sineFrames(kOutputRate * 2, 441.0, kOutputRate, amplitude));
            ASSERT_TRUE(snd::mixerAddChannel(decks[index]->deckMixerStream(), tone, 0));
        });
    }
    // Peak of each of the four no-sound columns over the last half of `frames`.
    std::array<float, kNullChannels> peaksAfter(std::uint64_t frames)
    {
        const std::vector<float> out = render(frames);
        std::array<float, kNullChannels> peaks{};
        const std::size_t total = out.size() / kNullChannels;
        EXPECT_EQ(total, frames);
        for (std::size_t f = total / 2; f < total; ++f)
            for (int c = 0; c < kNullChannels; ++c)
                peaks[std::size_t(c)] = std::max(peaks[std::size_t(c)], std::fabs(out[f * kNullChannels + std::size_t(c)]));
        return peaks;
    }

    std::unique_ptr<dj::audio::BassControl> engine;
    std::array<ScriptedDeck*, 2> decks{};
    std::array<dj::audio::BassStream*, 2> realDecks{};  // made by makeRealEngine
    SignalLog log;
    std::string pumpedCard;  // empty: the no-sound output renders
};

} // namespace orvane::test::engine
