// A deck's modes on its real chain: what each change of mode reports and
// stops, the recording switch of the time-shift buffer, and the live input
// pulled offline through the deck mixer (directly, or through the
// time-shift buffer in direct-recording mode, with the transport acting on
// the input's scratcher in external-input mode).
#include "deck_chain_support.h"

#include "audio/deck/recording_circular_buffer.h"
#include "audio/deck/sample_slot.h"
#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_media_info.h"
#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Named: the deck tests are compiled in unity batches.
namespace deck_modes_tests {

using namespace orvane::test::deck;
using dj::audio::ScratchModePlay;
using dj::audio::ScratchModeRecord;

constexpr int E = dj::AUDIO_pause;             // 12
constexpr int S = dj::AUDIO_samples;           // 45
constexpr int A = dj::AUDIO_arranger_playing;  // 64
constexpr int M = dj::AUDIO_media_info;        // 22
constexpr int D = dj::AUDIO_deck_mode;         // 112

// The codes of a log that a change of mode may send, in order.
std::vector<int> modeCodes(const std::vector<DeckEmission>& log)
{
    // Error emissions and any code outside these five are dropped, so other traffic during
    // setDeckMode does not disturb the comparison; order and repeats are kept, which is how the
    // four S entries of the entering sequence are checked.
    std::vector<int> out;
    for (const DeckEmission& e : log)
        if (!e.error && (e.code == E || e.code == S || e.code == A || e.code == M || e.code == D))
            out.push_back(e.code);
    return out;
}

dj::AudioMediaInfo lastMediaInfo(const std::vector<DeckEmission>& log)
{
    // Scanning from the back makes the latest media info the one checked when a change sends more
    // than one.
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->code == M && !it->error)
            return it->value.value<dj::AudioMediaInfo>();
    // With no media info the test fails here but carries on with a default info, so the remaining
    // expectations still run.
    ADD_FAILURE() << "no media info";
    return {};
}

using DeckModes = FreshChainedDeck;

TEST_F(DeckModes, EachChangeOfModeReportsAndStopsWhatItShould)
{
    const fs::path file = sineFile("modes-track.wav", 441.0);
    load(file);
    // The samples must be read so that slot 2 exists for each step to play; the check on slot 4
    // shows that four slots were made.
    deck.readSamples();
    ASSERT_NE(deck.sampleSlot(4), nullptr);
    // Entering external-source mode sends a pause, four sample reports, the arranger's state, the
    // media info and, last, the mode itself.
    const std::vector<int> enter{E, S, S, S, S, A, M, D};
    struct Step {
        dj::UIPanelDeckMode mode;
        std::vector<int> codes;
        dj::audio::ScratchMode_enum scratch;
        const char* title;  // of the media info sent, if any
    };
    // The table enters external source twice in a row to show that the whole stop sequence is sent
    // again even when the mode does not change; only external source and the sampler send media
    // info, and an unnamed mode 5 is accepted with the mode report alone.
    const std::vector<Step> steps{
        {dj::DECKMODE_track_player, {D}, ScratchModePlay, nullptr},
        {dj::DECKMODE_external_source, enter, ScratchModeRecord, "External Source"},
        {dj::DECKMODE_external_source, enter, ScratchModeRecord, "External Source"},  // pauses again
        {dj::DECKMODE_sampler, {M, D}, ScratchModePlay, "Generated"},
        {dj::DECKMODE_sequencer, {D}, ScratchModePlay, nullptr},
        {dj::DECKMODE_external_source, enter, ScratchModeRecord, "External Source"},
        {dj::UIPanelDeckMode(5), {D}, ScratchModePlay, nullptr},  // accepted, no message
        {dj::DECKMODE_track_player, {D}, ScratchModePlay, nullptr},
    };
    for (std::size_t n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        SCOPED_TRACE(testing::Message() << "step " << n << " to mode " << int(step.mode));
        // The track, sample 2 and the arranger are started before every step, so each step shows
        // what its change stops; the logger is made afterwards and catches only what setDeckMode
        // sends.
        ASSERT_TRUE(deck.play());
        deck.playSample(2);
        ASSERT_TRUE(deck.playArranger());
        DeckLog log(deck);
        deck.setDeckMode(step.mode);
        EXPECT_EQ(modeCodes(log.emissions), step.codes);
        EXPECT_EQ(deck.getDeckMode(), step.mode);
        EXPECT_EQ(deck.scratcher().scratchMode(), step.scratch);
        // Whatever else is sent, the mode report comes last and carries the new mode as an int.
        EXPECT_EQ(log.emissions.back().code, D);
        EXPECT_EQ(log.emissions.back().value.toInt(), int(step.mode));
        if (step.title) {
            const dj::AudioMediaInfo info = lastMediaInfo(log.emissions);
            EXPECT_EQ(info.title, QString::fromLatin1(step.title));
            // A live input has no known length and is reported as -1, while the sampler's info
            // reuses the loaded track's length.
            EXPECT_EQ(info.length, step.mode == dj::DECKMODE_external_source ? -1.0 : deck.trackInfo.mediaInfo.length);
        }
        if (step.mode == dj::DECKMODE_external_source) {
            // The pause shows on the track's own play scratcher, whose play factor drops to zero.
            EXPECT_EQ(deck.scratcher().getPlayScratcher()->playFactor(), 0.0) << "the track is paused";
            EXPECT_FALSE(deck.sampleIsPlaying(2));
            EXPECT_FALSE(deck.arranger().isPlaying());
            for (const DeckEmission& e : log.emissions) {
                if (e.code == A) {
                    // In this mode the arranger's state goes out on channel 10000, not on the
                    // deck's channel.
                    EXPECT_EQ(e.channel, 10000);
                }
            }
        }
        // Both are stopped so that the next step starts them again from the same state.
        deck.stopSample(2);
        deck.stopArranger();
    }
}

TEST_F(DeckModes, TheRecordingSwitchFlipsTheBufferAndReportsIt)
{
    ASSERT_NE(deck.timeShiftBuffer(), nullptr);
    ASSERT_FALSE(deck.timeShiftBuffer()->isRecording());
    DeckLog log(deck);
    // Each toggle succeeds because the chained deck has a time-shift buffer, and each flips its
    // recording state.
    EXPECT_TRUE(deck.toggleDeckRecording());
    EXPECT_TRUE(deck.timeShiftBuffer()->isRecording());
    EXPECT_TRUE(deck.toggleDeckRecording());
    EXPECT_FALSE(deck.timeShiftBuffer()->isRecording());
    // Exactly one AUDIO_deck_record per toggle, on the deck's channel 1, carrying the new state:
    // true, then false.
    ASSERT_EQ(log.emissions.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        EXPECT_EQ(log.emissions[n].code, dj::AUDIO_deck_record);
        EXPECT_EQ(log.emissions[n].channel, 1);
        EXPECT_EQ(log.emissions[n].value.toBool(), n == 0);
    }

    // Without a buffer the toggle fails, yet it still reports false once, on this deck's channel
    // 2.
    TestDeck bare(2);  // no chain, so no buffer
    DeckLog bareLog(bare);
    EXPECT_FALSE(bare.toggleDeckRecording());
    ASSERT_EQ(bareLog.emissions.size(), 1u);
    EXPECT_EQ(bareLog.emissions[0].code, dj::AUDIO_deck_record);
    EXPECT_EQ(bareLog.emissions[0].channel, 2);
    EXPECT_FALSE(bareLog.emissions[0].value.toBool());
}

// A line input stands in as a push stream in the deck's input mixer.
class LiveInputChain : public DeckModes {
protected:
    static constexpr double kHz = 441.0;
    static constexpr float kAmplitude = 0.5f;

    void SetUp() override
    {
        DeckModes::SetUp();
        deck.setGain(0.0f);
        // With no sound device the chain's streams are driven only by the test's pulls.
        snd::deviceSet(snd::kNoSoundDevice);
        // A stereo float push stream: its audio is whatever streamPutData queues, here eight
        // seconds of the same sine on both interleaved channels, more than any test pulls.
        input = snd::streamCreatePush(kRate, 2, snd::kFloat | snd::kDecode);
        ASSERT_NE(input, 0u);
        std::vector<float> tone(std::size_t(8 * kRate) * 2);
        for (qint64 f = 0; f < 8 * kRate; ++f)
            tone[std::size_t(2 * f)] = tone[std::size_t(2 * f + 1)] = sineSample(f, kHz, kAmplitude);
        // The size is in bytes, four per float, and the call must accept all of them.
        ASSERT_EQ(snd::streamPutData(input, tone.data(), std::uint32_t(tone.size() * 4)),
                  std::int64_t(tone.size() * 4));
        // Joining the deck's live input mixer is what makes this stream the deck's external input.
        ASSERT_TRUE(snd::mixerAddChannel(deck.liveInputMixerStream(), input, 0));
    }
    void TearDown() override
    {
        snd::streamFree(input);
        // The direct-recording setting is global, so it is put back on before the next test builds
        // its deck.
        setDirectMode(true);
        DeckModes::TearDown();
    }
    void setDirectMode(bool on)
    {
        dj::global_settings.record.update([on](dj::cfg_record& r) { r.direct_mode = on; });
        // The deck sees the changed setting only through this notification.
        deck.receiveSettingsChanged(dj::SETTINGS_record);
    }
    static float peak(const std::vector<float>& out, qint64 from, qint64 to)
    {
        float p = 0.0f;
        // Frames are stereo, so frames from..to cover the interleaved indexes 2*from up to 2*to.
        for (qint64 k = 2 * from; k < 2 * to; ++k)
            p = std::max(p, std::fabs(out[std::size_t(k)]));
        return p;
    }

    snd::Handle input = 0;
};

TEST_F(LiveInputChain, WithoutDirectRecordingTheInputIsHeardAtOnce)
{
    setDirectMode(false);
    deck.setDeckMode(dj::DECKMODE_external_source);
    // Every frame of both channels must match the tone from frame 0, which means the input passes
    // with no delay.
    const std::vector<float> out = pull(4410);
    double worst = 0.0;
    for (qint64 f = 0; f < 4410; ++f)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::abs(double(out[std::size_t(2 * f + c)]) - sineSample(f, kHz, kAmplitude)));
    EXPECT_LT(worst, 1e-5);
    // With direct mode off the time-shift buffer stays empty even in external-source mode.
    EXPECT_EQ(deck.timeShiftBuffer()->getPseudoLength(), 0) << "nothing is recorded";
}

TEST_F(LiveInputChain, DirectRecordingPlaysTheInputOnlyThroughTheTimeShiftBufferAndTheTransportMovesIt)
{
    setDirectMode(true);
    deck.setDeckMode(dj::DECKMODE_external_source);
    ASSERT_TRUE(deck.toggleDeckRecording());
    ASSERT_EQ(deck.scratcher().scratchMode(), ScratchModeRecord);
    // In record mode getScratcher gives the input's scratcher, not the track's.
    dj::audio::Scratcher* inputScratcher = deck.scratcher().getScratcher();
    ASSERT_NE(inputScratcher, nullptr);

    // Half a second recorded while the input's scratcher stands: silence,
    // although the input mixer carries the tone.
    std::vector<float> block(2 * 1024, 0.0f);
    std::vector<float> heard;
    qint64 pulled = 0;
    const auto pullBlock = [&] {
        pullInto(block);
        heard.insert(heard.end(), block.begin(), block.end());
        pulled += 1024;
        // After each block the test waits until the buffer holds 8 bytes per pulled frame, one
        // stereo float frame each; for example, after 2048 frames it waits for 16384, so recording
        // keeps pace before the next pull.
        ASSERT_TRUE(waitUntil([&] { return deck.timeShiftBuffer()->getPseudoLength() >= pulled * 8; }));
    };
    // The first block is pulled outside the watch, so only the second block, once set-up work is
    // done, must allocate nothing.
    pullInto(block);
    heard.insert(heard.end(), block.begin(), block.end());
    pulled = 1024;
    orvane::test::AllocationCounts allocations;
    {
        orvane::test::AllocationWatch watch;
        pullInto(block);  // the input DSP queues the block into the buffer and silences it
        allocations = watch.counts();
    }
    EXPECT_EQ(allocations, orvane::test::AllocationCounts{});
    heard.insert(heard.end(), block.begin(), block.end());
    pulled = 2048;
    while (pulled < kRate / 2)
        pullBlock();
    // The input scratcher stands, so nothing is heard although the mixer carries the tone.
    EXPECT_LT(peak(heard, 0, pulled), 1e-6f);

    // Played: the recording from its start, half a second behind the input.
    ASSERT_TRUE(deck.play());
    // Playing starts the input's scratcher rather than the track's.
    EXPECT_EQ(inputScratcher->playFactor(), 1.0);
    const qint64 playedFrom = pulled;
    dj::audio::BassCircularBuffer* recordingRing = deck.scratcher().getFileBuffer();
    ASSERT_NE(recordingRing, nullptr);
    while (pulled < playedFrom + kRate) {
        pullBlock();
        // The recording's ring reads ahead in a whole pass begun after the block.
        const qint64 passes = recordingRing->counters().passes;
        // Waiting for two more passes makes sure a whole read-ahead pass began after the block was
        // pulled.
        ASSERT_TRUE(waitUntil([&] { return recordingRing->counters().passes >= passes + 2; }));
    }
    // Only the second half of the played second is measured, where the tone must be back at full
    // amplitude and 441 Hz.
    const qint64 lateFrom = playedFrom + kRate / 2;
    EXPECT_NEAR(peak(heard, lateFrom, pulled), kAmplitude, 0.02f);
    EXPECT_NEAR(crossingsPerSecond(heard, lateFrom, pulled), kHz, 5.0);
    const qint64 position = inputScratcher->getPosition(false);
    EXPECT_GT(position, 0);
    // Playback began at the recording's start half a second after recording did, so the position
    // stays more than a quarter second behind the frames pulled.
    EXPECT_LT(position, pulled - kRate / 4) << "behind the live input";

    // Pause and seek act on the input's scratcher, not on the track's.
    ASSERT_TRUE(deck.pause());
    EXPECT_EQ(inputScratcher->playFactor(), 0.0);
    ASSERT_TRUE(deck.setBytesPosition(4410));
    // The seek becomes the input scratcher's pending position.
    EXPECT_EQ(inputScratcher->pendingPosition(), 4410);
}

TEST_F(LiveInputChain, TheTrackKeepsItsPositionWhileTheInputSeeks)
{
    load(sineFile("modes-seek.wav", 441.0));
    dj::audio::Scratcher* track = deck.scratcher().getPlayScratcher();
    ASSERT_NE(track, nullptr);
    // The track is sought before the mode change; the seek after it reaches only the input's
    // scratcher, and play leaves the track paused.
    ASSERT_TRUE(deck.setBytesPosition(1000));
    deck.setDeckMode(dj::DECKMODE_external_source);
    ASSERT_TRUE(deck.setBytesPosition(3000));
    EXPECT_EQ(track->pendingPosition(), 1000);
    EXPECT_EQ(deck.scratcher().getScratcher()->pendingPosition(), 3000);
    ASSERT_TRUE(deck.play());
    EXPECT_EQ(track->playFactor(), 0.0);
    deck.setDeckMode(dj::DECKMODE_track_player);
    // Back in track-player mode, getScratcher gives the track's scratcher again.
    EXPECT_EQ(deck.scratcher().getScratcher(), track);
}

}  // namespace deck_modes_tests
