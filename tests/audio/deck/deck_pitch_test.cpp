// Pitch, tempo and key of a deck on an installed track pair: the factors the
// scratcher gets from the slider with and without keylock, the key shift,
// the pitch reset, pitch bends, and renders that hear the result.
#include "deck_on_track_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace orvane::test::deck;

class DeckPitch : public ::testing::Test {
protected:
    // Each test gets its own two-channel, two-second file, deck and pair.
    DeckPitch()
        : t(writeIndexWav("pitch.wav", 2, 2 * kRate))
    {
    }
    double rate() const { return t.rig.scratcher->rateFactor(); }
    double tempo() const { return t.rig.scratcher->tempoFactor(); }
    double key() const { return t.rig.scratcher->keyFactor(); }

    DeckOnTrack t;
};

TEST_F(DeckPitch, WithoutKeylockThePitchMovesTheRateInWholeSamples)
{
    t.deck.setKeylock(false);
    DeckLog log(t.deck);
    ASSERT_TRUE(t.deck.setPitch(8.0f, false));
    // Without keylock 8 % moves the rate by a whole number of samples, 44100 × 1.08 = 47628, held
    // as a float ratio, while the tempo stays 1.
    EXPECT_DOUBLE_EQ(rate(), double(float(47628.0 / 44100.0)));
    EXPECT_EQ(tempo(), 1.0);
    EXPECT_NEAR(t.deck.getPercentSamplerate(), 8.0f, 1e-4f);
    EXPECT_NEAR(t.deck.getPitch(), 8.0f, 1e-4f);
    EXPECT_EQ(t.deck.getSamplerate(), 47628);
    const auto got = log.take();
    // One change sends two messages: the pitch value, then the stretch ratio 1.08.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_pitch);
    EXPECT_DOUBLE_EQ(propValue(got[0].value), 8.0);
    EXPECT_EQ(got[1].code, dj::AUDIO_stretch_ratio);
    EXPECT_NEAR(got[1].value.toDouble(), 1.08, 1e-6);
}

TEST_F(DeckPitch, TheRateRefusesWhatTheTempoClamps)
{
    // The rate refuses values out of range and NaN and stays at 1, but the tempo clamps 150 to 100
    // %, which is a factor of 2.
    EXPECT_FALSE(t.deck.setPercentSamplerate(150.0f));
    EXPECT_FALSE(t.deck.setPercentSamplerate(std::nanf("")));
    EXPECT_EQ(rate(), 1.0);
    t.deck.setKeylock(false);
    EXPECT_TRUE(t.deck.setTempo(150.0f));
    EXPECT_EQ(tempo(), 2.0);
    EXPECT_NEAR(t.deck.getTempo(), 100.0f, 1e-4f);
}

TEST_F(DeckPitch, WithKeylockTheTopOfTheRangeDoublesTheSpeedOverAnyRate)
{
    t.deck.setKeylock(false);
    ASSERT_TRUE(t.deck.setPitch(8.0f, false));
    t.deck.setKeylock(true);
    // Switching keylock on after an 8 % rate keeps the speed, so the product is still 1.08; at 100
    // % the product is 2.
    EXPECT_NEAR(rate() * tempo(), 1.08, 1e-6) << "keylock keeps the speed";
    ASSERT_TRUE(t.deck.setPitch(100.0f, false));
    EXPECT_NEAR(rate() * tempo(), 2.0, 1e-6);
    EXPECT_NEAR(t.deck.getPitch(), 100.0f, 1e-4f);
}

TEST_F(DeckPitch, ThePitchIsClampedToItsRange)
{
    t.deck.pitch.min = -8.0;
    t.deck.pitch.max = 8.0;
    // 12 is clamped to the ±8 range, and the 8 % shows up as a tempo of 1.08.
    ASSERT_TRUE(t.deck.setPitch(12.0f, true));
    EXPECT_EQ(t.deck.pitch.value, 8.0);
    EXPECT_NEAR(tempo(), 1.08, 1e-6);
}

TEST_F(DeckPitch, KeylockOnAtMinusOneHundredLeavesEveryFactorFinite)
{
    t.deck.setKeylock(false);
    ASSERT_TRUE(t.deck.setPitch(-100.0f, false));
    // Switching keylock on from a zero rate must leave every factor finite and the deck stopped,
    // and the slider must still restart it.
    EXPECT_EQ(rate(), 0.0) << "-100 % stops the deck";
    t.deck.setKeylock(true);
    EXPECT_TRUE(std::isfinite(rate()) && std::isfinite(tempo()) && std::isfinite(key()));
    EXPECT_EQ(rate() * tempo(), 0.0) << "still stopped";
    ASSERT_TRUE(t.deck.setPitch(10.0f, false));
    EXPECT_NEAR(rate() * tempo(), 1.1, 1e-6) << "the slider moves the deck again";
}

TEST_F(DeckPitch, KeyShiftsAreMusicalIntervalsAppliedOnlyWhileSwitchedOn)
{
    EXPECT_FALSE(t.deck.setKey(5.0f)) << "key shift is off";
    EXPECT_EQ(key(), 1.0);
    t.deck.toggleKey(1);
    // The factor is 2^(semitones/12), so -3 gives 0.840896 and 6 gives √2; 100 is shown as 60, and
    // 2^(60/12) is the factor 32.
    const struct {
        float semitones;
        double factor;
        float shown;
    } cases[] = {
        {-3.0f, 0.840896, -3.0f}, {6.0f, 1.414214, 6.0f},  {12.0f, 2.0, 12.0f},   {-12.0f, 0.5, -12.0f},
        {1.0f, 1.059463, 1.0f},   {-7.0f, 0.667420, -7.0f}, {0.0f, 1.0, 0.0f},    {100.0f, 32.0, 60.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.semitones);
        DeckLog log(t.deck);
        EXPECT_TRUE(t.deck.setKey(c.semitones));
        EXPECT_NEAR(key(), c.factor, 1e-6);
        EXPECT_EQ(t.deck.getKey(), c.shown);
        // Each key change sends only AUDIO_key.
        EXPECT_EQ(log.codes(), std::vector<int>{dj::AUDIO_key});
    }
    DeckLog log(t.deck);
    // Switching key shift off resets the factor to 1 and sends a single toggle message carrying
    // false.
    t.deck.toggleKey(-1);
    EXPECT_EQ(key(), 1.0);
    ASSERT_EQ(log.emissions.size(), 1u);
    EXPECT_EQ(log.emissions[0].code, dj::AUDIO_toggle_key);
    EXPECT_EQ(log.emissions[0].value, QVariant(false));
}

TEST_F(DeckPitch, AResetGlidesHalfAPercentPerTickAndStopsAtZero)
{
    // From 2.3 the reset goes 1.8, 1.3, 0.8, 0.3 and then stops at 0 on the fifth tick instead of
    // passing below zero.
    ASSERT_TRUE(t.deck.setPitch(2.3f, false));
    DeckLog log(t.deck);
    ASSERT_TRUE(t.deck.pitchReset_start());
    EXPECT_FALSE(t.deck.pitchReset_start()) << "one reset at a time";
    EXPECT_TRUE(t.deck.isPitchReseting());
    for (int tick = 0; tick < 5; ++tick)
        runSlot(t.deck, "onTimer_pitch_reset");
    EXPECT_FALSE(t.deck.isPitchReseting());

    std::vector<double> pitches;
    std::vector<int> codes;
    // Stretch-ratio messages are skipped; the other codes must be just the started and stopped
    // pair.
    for (const DeckEmission& e : log.take()) {
        if (e.code == dj::AUDIO_pitch)
            pitches.push_back(propValue(e.value));
        else if (e.code != dj::AUDIO_stretch_ratio)
            codes.push_back(e.code);
    }
    const std::vector<double> expected = {1.8, 1.3, 0.8, 0.3, 0.0};
    ASSERT_EQ(pitches.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(pitches[i], expected[i], 1e-5) << i;
    EXPECT_EQ(pitches.back(), 0.0);
    EXPECT_EQ(codes, (std::vector<int>{dj::AUDIO_pitch_reset_started, dj::AUDIO_pitch_reset_stopped}));
    EXPECT_EQ(tempo(), 1.0);
}

TEST_F(DeckPitch, ABendWhilePausedChangesNothing)
{
    DeckLog log(t.deck);
    // While the deck is paused, bends are accepted but change no factor and send nothing.
    EXPECT_TRUE(t.deck.setPitchBend(0.05, 0));
    EXPECT_TRUE(t.deck.setPitchBend(0.05, 100));
    EXPECT_EQ(tempo(), 1.0);
    EXPECT_TRUE(log.emissions.empty());
}

TEST_F(DeckPitch, AnInstantBendMovesTempoAndRateUntilReleased)
{
    t.deck.play();
    t.deck.setKeylock(false);
    DeckLog log(t.deck);
    // A bend with no duration adds its amount to the tempo and, without keylock, to the rate; a
    // bend of 0 releases it.
    EXPECT_TRUE(t.deck.setPitchBend(0.01, 0));
    EXPECT_NEAR(tempo(), 1.01, 1e-6);
    EXPECT_NEAR(rate(), 1.01, 1e-6);
    EXPECT_TRUE(t.deck.setPitchBend(0.0, 0));
    EXPECT_NEAR(tempo(), 1.0, 1e-6);
    EXPECT_EQ(rate(), 1.0);
    const auto got = log.take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, dj::AUDIO_pitch_bend);
    EXPECT_NEAR(got[0].value.toDouble(), 0.01, 1e-6);
    EXPECT_EQ(got[1].value, QVariant(0.0));
}

TEST_F(DeckPitch, ATimedBendLastsWhileRequestsComeAndThenRestoresTheTempo)
{
    t.deck.play();
    // A running timed bend takes further requests as additions and returns false for them: 0.02 +
    // 0.01 gives 1.03 at the first tick, and a tick with no new request ends the bend.
    EXPECT_TRUE(t.deck.setPitchBend(0.02, 50));
    EXPECT_FALSE(t.deck.setPitchBend(0.01, 50)) << "adds to the running bend";
    runSlot(t.deck, "onTimer_pitch_bend");
    EXPECT_NEAR(tempo(), 1.03, 1e-6);
    runSlot(t.deck, "onTimer_pitch_bend");  // no request since the last tick
    EXPECT_NEAR(tempo(), 1.0, 1e-6);
    EXPECT_TRUE(t.deck.setPitchBend(0.02, 50)) << "the bend ended: a new one starts";
}

// Renders through the installed pair.
class DeckPitchRender : public ::testing::Test {
protected:
    DeckPitchRender()
        : t(sineFile("pitch-render.wav", 500.0, 6 * kRate), true)
    {
    }
    DeckOnTrack t;
};

TEST_F(DeckPitchRender, KeylockKeepsTheFrequencyAndShortensTheTrack)
{
    ASSERT_TRUE(t.deck.setPitch(8.0f, false));
    const qint64 n = 3 * kRate;
    const auto out = t.rig.render(n);
    // With keylock at 8 % the position moves 1.08 frames per rendered frame, to within 1 %, while
    // the tone measured after the first half second stays at 500 Hz.
    EXPECT_NEAR(double(t.rig.scratcher->getPosition(false)), 1.08 * double(n), 0.01 * double(n));
    EXPECT_NEAR(crossingsPerSecond(out, kRate / 2, n), 500.0, 1.5);
}

TEST_F(DeckPitchRender, AKeyShiftMovesTheFrequencyByItsInterval)
{
    t.deck.toggleKey(1);
    for (float semitones : {1.0f, -7.0f}) {
        SCOPED_TRACE(semitones);
        ASSERT_TRUE(t.deck.setKey(semitones));
        const qint64 n = kRate;
        const auto out = t.rig.render(n);
        const double hz = crossingsPerSecond(out, n / 4, n);
        // The interval is measured in cents, 1200 per octave, so one semitone should read +100 and
        // -7 should read -700, within 5.
        const double cents = 1200.0 * std::log2(hz / 500.0);
        EXPECT_NEAR(cents, 100.0 * semitones, 5.0);
    }
}

}  // namespace
