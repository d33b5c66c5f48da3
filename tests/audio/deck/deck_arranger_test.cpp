// The deck's sequencer hooks and its place in the deck's chain: the start
// with a manual-mode tempo clock ticking the sequencer through its thread, the
// stop of every pad, and a deck mixer re-created while the sequencer plays.
#include "arranger_test_support.h"
#include "deck_chain_support.h"

#include "platform/sound/sound_mixer.h"

#include <gtest/gtest.h>

namespace {

using namespace orvane::test::deck;

class DeckSequencer : public ChainedDeck {
protected:
    void SetUp() override
    {
        ChainedDeck::SetUp();
        deck.plugToMixer(1);
    }
    dj::audio::ArrangerDeck& seq() { return deck.arranger(); }
};

TEST_F(DeckSequencer, PlayRestartsAManualClockWhoseTicksStepTheSequencer)
{
    deck.tempoProvider().setManualBeats(true);
    ASSERT_FALSE(deck.tempoProvider().isStarted());
    DeckLog log(deck);
    ASSERT_TRUE(deck.playArranger());
    EXPECT_TRUE(deck.tempoProvider().isStarted());
    EXPECT_TRUE(seq().isPlaying());
    ASSERT_FALSE(log.emissions.empty());
    EXPECT_EQ(log.emissions[0].code, dj::AUDIO_arranger_playing);
    EXPECT_EQ(log.emissions[0].channel, 10000);
    EXPECT_EQ(log.emissions[0].value, QVariant(true));
    // The clock's first tick (-8) is a beat: the sequencer steps on its own.
    EXPECT_TRUE(waitUntil([&] { return seq().getPosition() >= 2.0 / 16; }));
    EXPECT_TRUE(waitUntil([&] { return countCode(log.emissions, dj::AUDIO_arranger_position) >= 2; }))
        << "positions reach the deck from the sequencer's thread";

    ASSERT_TRUE(deck.stopArranger());
    EXPECT_FALSE(deck.tempoProvider().isStarted());
    EXPECT_EQ(seq().getPosition(), -1.0);
}

TEST_F(DeckSequencer, StopSilencesEveryPadAndReports)
{
    for (int row = 0; row < 4; ++row) {
        const fs::path file = clickWav("deck-pad-" + std::to_string(row) + ".wav", kSeqRate);
        ASSERT_TRUE(seq().openSample(QString::fromStdString(file.string()), row));
        seq().toggleBeat(row, 0);
    }
    seq().playArranger(0.0f);
    tick(seq(), 0);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(seq().pad(row)->hitStreams().size(), 1) << row;

    DeckLog log(deck);
    ASSERT_TRUE(deck.stopArranger());
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(seq().pad(row)->hitStreams().isEmpty()) << row;
    ASSERT_EQ(log.emissions.size(), 2u);
    EXPECT_EQ(log.emissions[0].code, dj::AUDIO_arranger_playing);
    EXPECT_EQ(log.emissions[0].value, QVariant(false));
    EXPECT_EQ(log.emissions[1].code, dj::AUDIO_arranger_position);
    EXPECT_EQ(log.emissions[1].value, QVariant(-1));
    EXPECT_EQ(log.emissions[1].channel, 10000);
}

TEST_F(DeckSequencer, AReCreatedDeckMixerKeepsThePatternAndPlaysAgain)
{
    ASSERT_TRUE(seq().openSample(QString::fromStdString(clickWav("deck-rebuilt.wav", 2000).string()), 1));
    seq().toggleBeat(1, 0);
    seq().toggleBeat(1, 2);
    EXPECT_EQ(snd::mixerOf(seq().sequencerMixer()), deck.deckMixerStream());
    ASSERT_TRUE(deck.playArranger());
    tick(seq(), 0);
    const snd::Handle oldMixer = seq().sequencerMixer();

    deck.unplugFromMixer(1);
    EXPECT_TRUE(seq().isPlaying()) << "the flag stays while unplugged";
    ASSERT_TRUE(deck.init(kRate));
    EXPECT_NE(seq().sequencerMixer(), oldMixer);
    EXPECT_EQ(snd::channelGetPosition(oldMixer), -1) << "the previous sequencer mixer is freed";
    deck.plugToMixer(1);

    EXPECT_EQ(snd::mixerOf(seq().sequencerMixer()), deck.deckMixerStream());
    EXPECT_TRUE(seq().isPlaying());
    EXPECT_EQ(seq().getPosition(), 0.0) << "restarted, waiting for a beat";
    EXPECT_TRUE(seq().beat(1, 0));
    EXPECT_TRUE(seq().beat(1, 2));
    EXPECT_EQ(seq().pad(1)->pattern()[2], 1);

    // The pads sound in the new chain: two set steps, two onsets. (The
    // re-creation reloaded the pads from the application's folder; the test
    // puts its own click back on the row.)
    ASSERT_TRUE(seq().openSample(QString::fromStdString(clickWav("deck-rebuilt.wav", 2000).string()), 1));
    deck.setGain(0.0f);
    std::vector<float> all;
    for (long long t = 8; t < 8 + 4 * 2; t += 2) {
        tick(seq(), t);
        const auto block = pull(1378);
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(countOnsets(all), 2);
}

}  // namespace
