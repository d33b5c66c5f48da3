// The crossfader end to end on the no-sound output: both decks play a tone,
// the linear curves arrive as mixer settings, and the Master columns carry
// each deck at its curve's gain through the volume stage.
#include "engine_outputs_fixture.h"

#include "settings/types/cfg_mixer.h"

namespace orvane::test::engine {
namespace {

TEST_F(EngineOutputsTest, CrossfaderMixesBothDecksOnTheMasterByTheirCurves)
{
    list();  // no card: the no-sound output, 4 channels: Master on 0-1, Headphones on 2-3
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));  // the listing set the system clock again
    makeEngine();
    inEngine([this] { engine->receivePerformRealInit(); });
    dj::cfg_mixer linear;
    linear.curve_a = {{0, 0}, {100, 100}};
    linear.curve_b = {{0, 100}, {100, 0}};
    inEngine([&] {
        for (ScriptedDeck* deck : decks)
            ASSERT_TRUE(deck->setVolume(100.0f));
        engine->receivedMixerValuesChanged(linear);
    });

    struct Case {
        float position;
        float deckOne;
        float deckTwo;
    };
    const float one = 0.2f;  // the decks' tone amplitudes, in phase
    const float two = 0.1f;
    for (const Case& c : {Case{25.0f, 0.75f, 0.25f}, Case{100.0f, 0.0f, 1.0f}, Case{50.0f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "crossfader at " << c.position);
        inEngine([&] { engine->setCrossfader(c.position); });
        capture();
        toneIntoDeck(0, one);
        toneIntoDeck(1, two);
        const auto peaks = peaksAfter(8820);
        const float expected = (c.deckOne * one + c.deckTwo * two) * AudioMixer::kPlusThreeDb;
        EXPECT_NEAR(peaks[0], expected, expected * 0.02f);
        EXPECT_NEAR(peaks[1], expected, expected * 0.02f);
        inEngine([&] {  // the next round starts from silence
            for (std::size_t i = sources.size() - 2; i < sources.size(); ++i)
                snd::mixerRemoveChannel(sources[i]);
        });
    }
}

} // namespace
} // namespace orvane::test::engine
