// End to end through the engine's command entry alone: a generated MP3 of
// two tones (441 Hz for 2 s, then 882 Hz) is loaded on deck 1, played, cued,
// sought and scratched; the Master of the no-sound output (captured) carries
// the tone of the place the deck plays at each moment, and silence after a
// pause.
#include "engine_commands_fixture.h"

#include "audio/deck/scratcher.h"

#include <algorithm>

namespace orvane::test::engine {
namespace {

constexpr double kFirstTone = 441.0;
constexpr double kSecondTone = 882.0;

double masterPeak(const std::vector<float>& column)
{
    float peak = 0.0f;
    for (float v : column)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

class CommandPlaybackTest : public EngineCommandsTest {
protected:
    // The Master over `seconds`, of which the first 0.1 s is dropped (what
    // the output had pulled before the command).
    std::vector<float> heard(double seconds)
    {
        std::vector<float> column = renderMaster(seconds);
        column.erase(column.begin(), column.begin() + std::ptrdiff_t(0.1 * kOutputRate));
        return column;
    }
    void expectTone(double hz, double seconds)
    {
        const std::vector<float> column = heard(seconds);
        EXPECT_GT(masterPeak(column), 0.1);
        EXPECT_GT(toneShare(column, hz), 0.9) << hz << " Hz";
    }
    void expectSilence(double seconds) { EXPECT_LT(masterPeak(heard(seconds)), 1e-4); }
    // seek to a place in seconds (the 0..32766 scale over the track).
    void seekTo(double seconds, bool touched)
    {
        const double length = onDeck<double>(1, [](dj::audio::BassStream& d) { return d.getOriginalLength(); });
        dj::control_value v = pressedValue(seconds / length * 32766.0);
        v.kind = dj::VALUE_set;
        v.extra = touched;
        command(dj::ACTION_seek, 1, v);
    }
};

TEST_F(CommandPlaybackTest, LoadPlayCueSeekScratchAndPauseOnTheMaster)
{
    const QString file = toneMp3("two-tones.mp3", {{2.0, kFirstTone}, {2.0, kSecondTone}});
    load(1, file);
    ASSERT_TRUE(onDeck<bool>(1, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));
    expectSilence(0.3);

    // A cue at 0.5 s on the stopped deck, then play from there: the low tone.
    seekTo(0.5, false);
    command(dj::ACTION_cue_stop, 1, pressedValue(0, true));
    command(dj::ACTION_cue_stop, 1, pressedValue(0, false));
    command(dj::ACTION_play, 1);
    expectTone(kFirstTone, 0.4);

    // Sought to 3 s while playing (the wheel touched): the high tone.
    seekTo(3.0, true);
    EXPECT_NEAR(position(1), 3.0, 0.01);
    expectTone(kSecondTone, 0.4);

    // cue_stop during play: paused at the cue, silence; cue_play's release plays from it.
    command(dj::ACTION_cue_stop, 1, pressedValue(0, true));
    EXPECT_NEAR(position(1), 0.5, 0.01);
    expectSilence(0.3);
    command(dj::ACTION_cue_stop, 1, pressedValue(0, false));
    command(dj::ACTION_cue_play, 1, pressedValue(0, false));
    expectTone(kFirstTone, 0.4);

    // A jog scratch while playing: the wheel's place moves by 4000 / 32766 of
    // 1.82 s; released, the deck plays on.
    placeAt(1, 0.8);
    renderMaster(0.2);
    const double grabbed = position(1);
    command(dj::ACTION_scratch, 1, pressedValue(4000));
    command(dj::ACTION_scratch, 1, pressedValue(4000));
    const double target = onDeck<double>(1, [](dj::audio::BassStream& d) {
        return d.scratcher().getScratcher()->jogTargetSeconds();
    });
    EXPECT_NEAR(target, grabbed + 4000.0 / 32766.0 * 1.8181818, 1e-6);
    // Held: the place runs to the target, and the Master carries the tone
    // passing by, not a held sample.
    const std::vector<float> scratched = heard(0.5);
    EXPECT_NEAR(position(1), target, 0.001);
    const auto [low, high] = std::minmax_element(scratched.begin(), scratched.end());
    EXPECT_GT(*high - *low, 0.2) << "a constant " << *low;
    command(dj::ACTION_scratch, 1, pressedValue(0, false));
    EXPECT_TRUE(playing(1));
    expectTone(kFirstTone, 0.4);

    command(dj::ACTION_pause, 1);
    expectSilence(0.3);
}

} // namespace
} // namespace orvane::test::engine
