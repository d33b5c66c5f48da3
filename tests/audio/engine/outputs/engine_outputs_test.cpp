// The engine's outputs: OpenMixers against routes stored in the test's
// settings file on scripted cards and on the no-sound output, CloseMixers,
// the headphone (cue mix) levels, and a tone from deck 1 through the Master
// route end to end.
#include "audio/engine/frame/engine_test_support.h"
#include "audio/engine/io/output_test_support.h"

#include "app/base/app_settings.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/audio_splitter.h"
#include "platform/sound/sound_mixer.h"

#include <algorithm>

namespace orvane::test::engine {
namespace {

using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_Headphones;
using dj::audio::AudioElement_Master;
using dj::audio::AudioMixer;
using orvane::test::audio::kOutputRate;
using orvane::test::audio::sineFrames;
using orvane::test::sound::card;

// One stored stereo route on the card "Card A" (driver "alsa:a:0").
struct StoredRoute {
    int type;
    int channel;
};

class EngineOutputsTest : public orvane::test::audio::OutputTest {
protected:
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

    // "Card A" with `channels` outputs, listed, with these routes stored for it.
    void cardWithRoutes(int channels, const std::vector<StoredRoute>& routes)
    {
        fake->add(card("alsa:a:0", "Card A", channels, 0));
        list();
        pumpedCard = "alsa:a:0";
        dj::settings_manager& store = *dj::settings_manager::instance();
        store.set_property(dj::SETTINGS_audio, QStringLiteral("default-output"), QStringLiteral("Card A;alsa:a:0;0"));
        store.set_property(dj::SETTINGS_audio, QStringLiteral("audio-elements-num"), QString::number(routes.size()));
        for (std::size_t n = 0; n < routes.size(); ++n) {
            const QMap<QString, QString> route{
                {"type", QString::number(routes[n].type)}, {"device-name", "Card A"}, {"device-id", "alsa:a:0"},
                {"device-type", "0"}, {"mono", "0"}, {"mono-type", "0"}, {"channel", QString::number(routes[n].channel)}};
            store.set_advanced_property(dj::SETTINGS_audio, QStringLiteral("audioelement%1").arg(n + 1), route);
        }
    }
    // The engine over scripted decks whose start-up wait renders the output
    // instead of sleeping.
    void makeEngine()
    {
        engine = scriptedEngine(decks, [this](ScriptedDeck& deck) {
            deck.setWaiter([this](std::chrono::milliseconds) { renderSome(); });
        });
        log.connectTo(engine.get());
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
    void toneIntoDeckOne(float amplitude)
    {
        inEngine([&] {
            const snd::Handle tone = source(sineFrames(kOutputRate * 2, 441.0, kOutputRate, amplitude));
            ASSERT_TRUE(snd::mixerAddChannel(decks[0]->deckMixerStream(), tone, 0));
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
    SignalLog log;
    std::string pumpedCard;  // empty: the no-sound output renders
};

bool isClearingMessage(const dj::UIDJError& m)
{
    return m.kind == dj::DJERROR_none && m.text.isEmpty() && m.priority == 10;
}

bool isNoMasterMessage(const dj::UIDJError& m)
{
    return m.priority == 15;
}

TEST_F(EngineOutputsTest, MasterAndHeadphonesOnAFourChannelCardAndTheirClose)
{
    cardWithRoutes(4, {{AudioElement_Master, 0}, {AudioElement_Headphones, 2}});
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    EXPECT_EQ(countOf(sent, isNoMasterMessage), 0);
    EXPECT_EQ(countOf(sent, isClearingMessage), 1);
    inEngine([&] {
        const QVector<AudioMixer*>& mixers = engine->outputMixers();
        ASSERT_EQ(mixers.size(), 2);
        EXPECT_EQ(mixers[0]->route().type, AudioElement_Master);
        EXPECT_EQ(mixers[1]->route().type, AudioElement_Headphones);
        EXPECT_NE(mixers[0]->stream(), 0u);
        EXPECT_NE(mixers[1]->stream(), 0u);
        EXPECT_NE(mixers[0]->stream(), mixers[1]->stream());
        EXPECT_EQ(engine->recorder().mixer(), mixers[0]);
        for (ScriptedDeck* deck : decks) {
            EXPECT_EQ(deck->splitters().size(), 2u) << "Master and Headphones";
            EXPECT_NE(deck->deckMixerStream(), 0u);
        }
    });
    EXPECT_GT(fake->openStreams("alsa:a:0", false), 0);

    inEngine([this] { engine->CloseMixers(); });
    EXPECT_EQ(fake->openStreams("alsa:a:0", false), 0);
    inEngine([&] {
        EXPECT_TRUE(engine->outputMixers().isEmpty());
        for (ScriptedDeck* deck : decks)
            EXPECT_TRUE(deck->splitters().empty());
    });
}

TEST_F(EngineOutputsTest, MasterAndDeckAOnOnePlacementShareOneStreamWithOneVolumeStage)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckA, 0}});
    makeEngine();
    openOutputs();
    inEngine([&] {
        const QVector<AudioMixer*>& mixers = engine->outputMixers();
        ASSERT_EQ(mixers.size(), 2);
        EXPECT_EQ(mixers[1]->stream(), mixers[0]->stream());
        EXPECT_TRUE(mixers[0]->ownsStream());
        EXPECT_FALSE(mixers[1]->ownsStream());
        EXPECT_NE(mixers[0]->volumeStage(), 0u);
        EXPECT_EQ(mixers[1]->volumeStage(), 0u);
        EXPECT_EQ(mixers[1]->limiter(), nullptr);
    });
}

TEST_F(EngineOutputsTest, HeadphonesAloneLeaveTheRecorderWithoutAMixer)
{
    cardWithRoutes(2, {{AudioElement_Headphones, 0}});
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    ASSERT_EQ(countOf(sent, isNoMasterMessage), 1);
    const auto it = std::find_if(sent.begin(), sent.end(), isNoMasterMessage);
    EXPECT_EQ(*it, (dj::UIDJError{dj::DJERROR_audio_device,
                                  QStringLiteral("No master channel present in audio settings. Master recording will "
                                                 "not be available."),
                                  15, 0}));
    inEngine([&] {
        EXPECT_EQ(engine->outputMixers().size(), 1);
        EXPECT_EQ(engine->recorder().mixer(), nullptr);
    });
}

TEST_F(EngineOutputsTest, ACardThatFailsGetsOneRetryWithTheDefaultsAndTheDecksStayUnplugged)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}});
    fake->setOpenFails("alsa:a:0", true);
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    EXPECT_EQ(countOf(sent, [](const dj::UIDJError& m) { return m.text == "Cannot init device: Card A"; }), 2)
        << "the stored Master route, then the default one; no third pass";
    EXPECT_EQ(countOf(sent, isClearingMessage), 0);
    inEngine([&] {
        EXPECT_TRUE(engine->outputMixers().isEmpty());
        for (ScriptedDeck* deck : decks) {
            EXPECT_NE(deck->deckMixerStream(), 0u) << "initialised";
            EXPECT_NE(deck->liveInputMixerStream(), 0u);
            EXPECT_TRUE(deck->splitters().empty()) << "not plugged";
        }
    });
}

TEST_F(EngineOutputsTest, MonitorTickWritesTheStallOfAMixer)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}});
    makeEngine();
    openOutputs();
    AudioMixer* mixer = nullptr;
    inEngine([&] {
        ASSERT_EQ(engine->outputMixers().size(), 1);
        mixer = engine->outputMixers()[0];
        dj::audio::StallSyncProc(0, mixer->stream(), 0, mixer);  // as the render thread reports it
        engine->onMonitorTimer();
        EXPECT_FALSE(mixer->reportStall()) << "the tick has written the stall line already";
    });
}

TEST_F(EngineOutputsTest, HeadphoneLevelsFollowMixVolumeAndPfl)
{
    cardWithRoutes(4, {{AudioElement_Master, 0}, {AudioElement_Headphones, 2}});
    makeEngine();
    openOutputs();
    inEngine([&] {
        snd::deviceSet(snd::kNoSoundDevice);
        const snd::Handle prelisten = snd::streamCreatePush(kOutputRate, 2, snd::kFloat | snd::kDecode);
        ASSERT_NE(prelisten, 0u);
        sources.push_back(prelisten);
        decks[1]->setPrelisten(prelisten);
        decks[0]->pflSelected = true;
        decks[1]->pflSelected = false;
        for (ScriptedDeck* deck : decks) {
            deck->setVolume(100.0f);
            deck->applyFade(1.0f);
        }
        engine->setHeadphoneVolume(0.8f);
        engine->setHeadphoneMix(0.25f);

        const std::vector<float> pfl = splitterVolumes(*decks[0], true);
        const std::vector<float> noPfl = splitterVolumes(*decks[1], true);
        ASSERT_EQ(pfl.size(), 1u);
        ASSERT_EQ(noPfl.size(), 1u);
        EXPECT_FLOAT_EQ(pfl[0], 0.8f);
        EXPECT_FLOAT_EQ(noPfl[0], 0.2f);
        float prelistenVolume = -1.0f;
        ASSERT_TRUE(snd::channelGetAttribute(prelisten, snd::Attribute::Volume, prelistenVolume));
        EXPECT_FLOAT_EQ(prelistenVolume, 0.6f);
        EXPECT_EQ(splitterVolumes(*decks[0], false), std::vector<float>{1.0f}) << "the Master side keeps the fader";
        decks[1]->setPrelisten(0);
    });
}

TEST_F(EngineOutputsTest, StartUpRequestPlaysDeckOneOnTheNoSoundMasterAndAgainAfterReopening)
{
    list();  // no card: the no-sound output, 4 channels: Master on 0-1, Headphones on 2-3
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));  // the listing set the system clock again
    makeEngine();
    inEngine([this] {
        engine->setMasterVolume(0.5f);
        engine->receivePerformRealInit();
    });
    inEngine([&] {
        ASSERT_EQ(engine->outputMixers().size(), 2);
        EXPECT_EQ(engine->outputMixers()[0]->route().type, AudioElement_Master);
    });
    // deck volume 50 (its start value), master volume 0.5, +3 dB
    const float expected = 0.4f * 0.5f * 0.5f * AudioMixer::kPlusThreeDb;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "at start-up" : "after CloseMixers and OpenMixers");
        if (round == 1)
            inEngine([this] {
                engine->CloseMixers();
                engine->OpenMixers(kOutputRate);
            });
        capture();
        toneIntoDeckOne(0.4f);
        const auto peaks = peaksAfter(8820);
        EXPECT_NEAR(peaks[0], expected, expected * 0.02f);
        EXPECT_NEAR(peaks[1], expected, expected * 0.02f);
        EXPECT_LT(peaks[2], 1e-6f) << "headphone mix 0 and no PFL: nothing on the headphones";
        EXPECT_LT(peaks[3], 1e-6f);
    }
}

} // namespace
} // namespace orvane::test::engine
