// The engine's mixer controls on scripted decks: the curve gains against an
// independent interpolation, the crossfader and the band crossfaders by
// crossfader side, moving the crossfader to a deck, the master, deck,
// stream and sample volumes, and the mixer settings taken as they arrive.
#include "engine_test_support.h"

#include "audio/engine/types/audio_prop.h"
#include "platform/sound/sound.h"
#include "settings/types/settings_meta_types.h"

#include <cmath>
#include <optional>

namespace orvane::test::engine {
namespace {

using dj::cfg_mixer;

// The gain of a curve at x by linear interpolation between the two points
// around x (the first two before the first point); none where the curve
// gives none.
std::optional<float> interpolated(const QList<QPointF>& curve, double x)
{
    // Returns none for fewer than two points or for x past the last point. Before the first point
    // k stays 1, so the first two points are extrapolated: linear A at x = -10 gives attenuation
    // -10 and a gain of 1.1. Since x is at most the last point's x, the loop always stops.
    if (curve.size() < 2 || x > curve.last().x())
        return std::nullopt;
    qsizetype k = 1;
    while (curve[k].x() < x)
        ++k;
    const QPointF a = curve[k - 1];
    const QPointF b = curve[k];
    // A vertical step, for example a curve starting (50,0),(50,100), gives none for every x up to
    // 50.
    if (a.x() == b.x())
        return std::nullopt;
    const double attenuation = std::lerp(a.y(), b.y(), (x - a.x()) / (b.x() - a.x()));
    // y is an attenuation in percent. On linear A, x = 25 gives attenuation 25 and a gain of 0.75.
    return float(1.0 - attenuation / 100.0);
}

cfg_mixer curves(QList<QPointF> a, QList<QPointF> b)
{
    cfg_mixer m;
    // crossfader_type is set to 2 together with the two curves in every mixer setting these tests
    // send.
    m.crossfader_type = 2;
    m.curve_a = std::move(a);
    m.curve_b = std::move(b);
    return m;
}

// A runs from no attenuation at 0 to full attenuation at 100, and B the reverse, so at x the gains
// are 1 - x/100 and x/100.
const QList<QPointF> kLinearA{{0, 0}, {100, 100}};
const QList<QPointF> kLinearB{{0, 100}, {100, 0}};

class MixerControlsTest : public EngineTest {
protected:
    // Decks with their mixers built (the band faders need them).
    void makeEngineWithDeckMixers()
    {
        // init(44100) on each deck builds its mixer on the no-sound device.
        makeEngine();
        inEngine([&] {
            snd::deviceInit(snd::kNoSoundDevice, 44100);  // usually open already
            for (ScriptedDeck* deck : decks)
                ASSERT_TRUE(deck->init(44100));
        });
    }
    void mixerSettings(const cfg_mixer& m)
    {
        inEngine([&] { engine->receivedMixerValuesChanged(m); });
    }
    // The AudioProp values of one code sent on channel 0.
    std::vector<double> sentValues(dj::AUDIOEnum code)
    {
        // Every emission is taken from the log. Those of other signals or codes are discarded, not
        // kept for later.
        std::vector<double> out;
        for (const Emission& e : log.take("property", code)) {
            EXPECT_EQ(e.channel, 0);
            out.push_back(e.value.value<dj::AudioProp>().value);
        }
        return out;
    }
};

TEST_F(MixerControlsTest, CurveGainsFollowTheInterpolationOfTheirPoints)
{
    const std::vector<cfg_mixer> settings{
        curves(kLinearA, kLinearB),
        // a sharp cut, a plateau and a curve that stops before the end
        curves({{0, 0}, {45, 0}, {50, 100}, {100, 100}}, {{10, 100}, {20, 30}, {60, 30}, {90, 0}}),
        // a vertical step, and a curve that starts with one
        curves({{0, 0}, {50, 0}, {50, 100}, {100, 100}}, {{50, 0}, {50, 100}, {100, 100}}),
        // a single point, and no points
        curves({{50, 50}}, {}),
    };
    makeEngine();
    for (std::size_t s = 0; s < settings.size(); ++s) {
        mixerSettings(settings[s]);
        inEngine([&] {
            // Half steps are exact in binary, so x does not drift. The range goes past both ends
            // of every curve.
            for (double x = -10.0; x <= 110.0; x += 0.5) {
                SCOPED_TRACE(testing::Message() << "settings " << s << " at " << x);
                // getFadeValues1 must leave a gain untouched where its curve gives none. The -5
                // sentinel then matches interpolated's none, which value_or also maps to -5.
                float gainA = -5.0f;
                float gainB = -5.0f;
                engine->getFadeValues1(float(x), gainA, gainB);
                EXPECT_NEAR(gainA, interpolated(settings[s].curve_a, x).value_or(-5.0f), 1e-5f);
                EXPECT_NEAR(gainB, interpolated(settings[s].curve_b, x).value_or(-5.0f), 1e-5f);
            }
        });
    }
}

TEST_F(MixerControlsTest, CrossfaderFadesEachDeckByItsSideAndDrivesTheOtherSidesMagicFader)
{
    makeEngineWithDeckMixers();
    mixerSettings(curves(kLinearA, kLinearB));
    log.take();
    inEngine([&] {
        // At 25, deck 1 (curve A) gets 0.75 and deck 2 (curve B) gets 0.25. Each deck's magic
        // amount equals the other deck's gain.
        engine->setCrossfader(25.0f);
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 0.75f);
        EXPECT_FLOAT_EQ(decks[0]->magicCrossfaderAmount(), 0.25f);
        EXPECT_FLOAT_EQ(decks[1]->getFade(), 0.25f);
        EXPECT_FLOAT_EQ(decks[1]->magicCrossfaderAmount(), 0.75f);
        EXPECT_FLOAT_EQ(engine->getCrossfader(), 25.0f);

        decks[0]->crossfaderSide = 0;
        // B at 80: attenuation lerp(100, 0, 0.8) = 20, so deck 2's gain is 0.8.
        engine->setCrossfader(80.0f);
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 1.0f) << "no side: full level";
        EXPECT_FLOAT_EQ(decks[0]->magicCrossfaderAmount(), 0.25f) << "no side: magic fader untouched";
        EXPECT_FLOAT_EQ(decks[1]->getFade(), 0.8f);
    });
    EXPECT_EQ(sentValues(dj::AUDIO_crossfader), (std::vector<double>{25.0, 80.0}));
}

TEST_F(MixerControlsTest, BandFadersScaleEachDecksBandAndADeckWithoutASideFollowsCurveA)
{
    makeEngineWithDeckMixers();
    mixerSettings(curves(kLinearA, kLinearB));
    log.take();
    inEngine([&] {
        // With no side, deck 1 follows curve A for the bands: bass 25 gives 0.75 on A and 0.25 on
        // B, mid 60 gives 0.4 and 0.6, high 90 gives 0.1 and 0.9.
        decks[0]->crossfaderSide = 0;
        engine->setBassfader(25);
        engine->setMediumfader(60);
        engine->setHighfader(90);
        EXPECT_FLOAT_EQ(decks[0]->eqFade(0), 0.75f);
        EXPECT_FLOAT_EQ(decks[1]->eqFade(0), 0.25f);
        EXPECT_FLOAT_EQ(decks[0]->eqFade(1), 0.4f);
        EXPECT_FLOAT_EQ(decks[1]->eqFade(1), 0.6f);
        EXPECT_FLOAT_EQ(decks[0]->eqFade(2), 0.1f);
        EXPECT_FLOAT_EQ(decks[1]->eqFade(2), 0.9f);
        EXPECT_EQ(engine->getBassfader(), 25);
        EXPECT_EQ(engine->getMediumfader(), 60);
        EXPECT_EQ(engine->getHighfader(), 90);
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 1.0f) << "the crossfader gain stays";
    });
    const std::vector<Emission> sent = log.take();
    // Exactly one report per band fader, in call order, and none for the crossfader.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, dj::AUDIO_bassfader);
    EXPECT_EQ(sent[1].code, dj::AUDIO_mediumfader);
    EXPECT_EQ(sent[2].code, dj::AUDIO_highfader);
    EXPECT_DOUBLE_EQ(sent[2].value.value<dj::AudioProp>().value, 90.0);
}

TEST_F(MixerControlsTest, BeforeTheMixerSettingsEveryGainIsFullLevel)
{
    makeEngineWithDeckMixers();
    inEngine([&] {
        // Without curves, both the crossfader and a band fader leave full level.
        engine->setCrossfader(10.0f);
        engine->setBassfader(10);
        for (ScriptedDeck* deck : decks) {
            EXPECT_FLOAT_EQ(deck->getFade(), 1.0f);
            EXPECT_FLOAT_EQ(deck->eqFade(0), 1.0f);
        }
    });
    // Settings apply from the next move on.
    mixerSettings(curves(kLinearA, kLinearB));
    inEngine([&] {
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 1.0f);
        engine->setCrossfader(10.0f);
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 0.9f);
    });
}

// A queued call by name needs cfg_mixer registered as a meta type, hence the registration before
// the engine is built.
TEST_F(MixerControlsTest, MixerSettingsArriveQueuedByTheirRegisteredName)
{
    dj::registerSettingsMetaTypes();
    makeEngineWithDeckMixers();
    const cfg_mixer m = curves(kLinearA, kLinearB);
    ASSERT_TRUE(QMetaObject::invokeMethod(engine.get(), "receivedMixerValuesChanged", Qt::BlockingQueuedConnection,
                                          Q_ARG(dj::cfg_mixer, m)));
    inEngine([&] {
        engine->setCrossfader(40.0f);
        // B at 40: attenuation 60, so deck 2's gain is 0.4.
        EXPECT_FLOAT_EQ(decks[1]->getFade(), 0.4f);
    });
}

TEST_F(MixerControlsTest, CrossfaderOnDeckMovesFullyToItsSide)
{
    struct Case {
        int side;
        bool deckGiven;
        float position;
    };
    // Each case starts at 50 and gives deck 2 a side. Side 2 moves the crossfader to 100; sides 1,
    // 0 and 5 move it to 0; a null deck moves it to 100 whatever the side.
    const Case cases[] = {{1, true, 0.0f}, {2, true, 100.0f}, {0, true, 0.0f}, {5, true, 0.0f}, {1, false, 100.0f}};
    makeEngine();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << (c.deckGiven ? "" : ", no deck"));
        inEngine([&] {
            engine->setCrossfader(50.0f);
            decks[1]->crossfaderSide = c.side;
            engine->setCrossfaderOnDeck(c.deckGiven ? decks[1] : nullptr);
            EXPECT_FLOAT_EQ(engine->getCrossfader(), c.position);
        });
    }
}

TEST_F(MixerControlsTest, ResetCrossfaderRestoresFullLevelAndSendsNothing)
{
    makeEngineWithDeckMixers();
    mixerSettings(curves(kLinearA, kLinearB));
    inEngine([&] { engine->setCrossfader(25.0f); });
    log.take();
    inEngine([&] {
        // The deck gains go back to full while the crossfader keeps 25, and no signal is sent.
        engine->resetCrossfader();
        EXPECT_FLOAT_EQ(decks[0]->getFade(), 1.0f);
        EXPECT_FLOAT_EQ(decks[1]->getFade(), 1.0f);
        EXPECT_FLOAT_EQ(engine->getCrossfader(), 25.0f);
    });
    EXPECT_TRUE(log.take().empty());
}

TEST_F(MixerControlsTest, MasterVolumeResetsTheDecksAndKeepsTheOldValueWhenADeckFails)
{
    makeEngine();
    inEngine([&] {
        // The decks start at 0.5 so the check below can see setMasterVolume put each back to 1.0.
        for (ScriptedDeck* deck : decks)
            ASSERT_TRUE(deck->setMasterDeckVolume(0.5f));
        EXPECT_TRUE(engine->setMasterVolume(0.6f));
        EXPECT_FLOAT_EQ(engine->getMasterVolume(), 0.6f);
        EXPECT_FLOAT_EQ(engine->masterVolumeLevel(), 0.6f);
        for (ScriptedDeck* deck : decks)
            EXPECT_FLOAT_EQ(deck->getMasterDeckVolume(), 1.0f);

        // The scripted deck records the call but returns false without setting its volume.
        decks[0]->failMasterDeckVolume = true;
        decks[1]->masterDeckVolumes.clear();
        EXPECT_FALSE(engine->setMasterVolume(0.3f));
        EXPECT_FLOAT_EQ(engine->getMasterVolume(), 0.6f) << "the views keep the old value";
        EXPECT_FLOAT_EQ(engine->masterVolumeLevel(), 0.3f) << "the volume stages take it";
        // A failing deck 1 does not stop deck 2 from being given 1.0.
        EXPECT_EQ(decks[1]->masterDeckVolumes, std::vector<float>{1.0f}) << "the other deck is still set";
    });
    // Only the successful 0.6 is reported. It is written as 0.6f because the value travels as the
    // float widened to double.
    EXPECT_EQ(sentValues(dj::AUDIO_master_volume), std::vector<double>{0.6f});
}

TEST_F(MixerControlsTest, DeckVolumesAreTrueOnlyWhenBothDecksTakeThem)
{
    makeEngine();
    inEngine([&] {
        // 1.7 returns true, yet each deck holds 1.0.
        EXPECT_TRUE(engine->setDeckVolumes(1.7f));
        for (ScriptedDeck* deck : decks)
            EXPECT_FLOAT_EQ(deck->getMasterDeckVolume(), 1.0f) << "clamped by the deck";
        // Deck 2's failure makes the result false. Deck 1 still takes 0.4 while deck 2 keeps 1.0.
        decks[1]->failMasterDeckVolume = true;
        EXPECT_FALSE(engine->setDeckVolumes(0.4f));
        EXPECT_FLOAT_EQ(decks[0]->getMasterDeckVolume(), 0.4f);
        EXPECT_FLOAT_EQ(decks[1]->getMasterDeckVolume(), 1.0f);
    });
}

TEST_F(MixerControlsTest, StreamAndSampleVolumesAreTheLayersGlobalVolumesInTenThousandths)
{
    struct Case {
        snd::Config option;
        // Member pointers let both volume kinds run the same steps.
        void (dj::audio::BassControl::*set)(float);
        float (dj::audio::BassControl::*get)();
    };
    const Case cases[] = {
        {snd::Config::GlobalStreamVolume, &dj::audio::BassControl::setStreamsVolume,
         &dj::audio::BassControl::getStreamsVolume},
        {snd::Config::GlobalSampleVolume, &dj::audio::BassControl::setSamplesVolume,
         &dj::audio::BassControl::getSamplesVolume},
    };
    makeEngine();
    for (const Case& c : cases) {
        inEngine([&] {
            (engine.get()->*c.set)(1.5f);
            EXPECT_EQ(snd::configGet(c.option), 10000);
            EXPECT_FLOAT_EQ((engine.get()->*c.get)(), 1.0f);
            (engine.get()->*c.set)(0.25f);
            EXPECT_EQ(snd::configGet(c.option), 2500);
            EXPECT_FLOAT_EQ((engine.get()->*c.get)(), 0.25f);
            (engine.get()->*c.set)(-1.0f);
            EXPECT_EQ(snd::configGet(c.option), 0);
            (engine.get()->*c.set)(1.0f);
        });
    }
}

} // namespace
} // namespace orvane::test::engine
