// The deck mixer chain pulled offline (file rate = output rate): the track at
// the gain after the glide without allocating, the 30 s played report, the
// end of the track, a rebuilt chain while playing, the gain snap and the
// volume clamps, stale syncs and file errors, and the time-shift buffer's
// size setting.
#include "deck_chain_support.h"

#include "audio/deck/recording_circular_buffer.h"
#include "audio/deck/scratcher.h"
#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace orvane::test::deck;

// Frames of delay the stretcher adds between the file and the chain's output.
constexpr qint64 kStretcherDelay = 2;

// Largest difference from `gain` x the sine file (delayed by the stretcher) over [from, to).
double worstAgainstSine(const std::vector<float>& out, qint64 offset, qint64 from, qint64 to, double hz, double gain)
{
    double worst = 0.0;
    for (qint64 k = from; k < to; ++k)
        for (int c = 0; c < 2; ++c)
            worst = std::max(worst, std::abs(double(out[std::size_t(2 * k + c)]) -
                                             gain * sineSample(offset + k - kStretcherDelay, hz + c)));
    return worst;
}

TEST_F(ChainedDeck, PlaysTheFileAtTheGainAfterTheGlideWithoutAllocating)
{
    load(sineFile("chain-gain.wav", 441.0, 6 * kRate));
    deck.setGain(0.0f);
    ASSERT_TRUE(deck.play());
    // Afterwards the first block starts at file frame kRate / 2; it holds kRate floats, which is
    // kRate / 2 stereo frames, so the second block starts at file frame kRate.
    pull(kRate / 2);  // past the fade-in of the first seek
    std::vector<float> first(kRate, 0.0f);
    std::vector<float> second(kRate, 0.0f);
    orvane::test::AllocationCounts allocations[2];
    {
        orvane::test::AllocationWatch watch;
        pullInto(first);
        // Only the pull is watched, so reports made by setGain on this thread are not counted.
        allocations[0] = watch.counts();
    }
    deck.setGain(-6.0f);  // reports the gain: allocates in this thread, not in the callbacks
    {
        orvane::test::AllocationWatch watch;
        pullInto(second);
        allocations[1] = watch.counts();
    }
    EXPECT_EQ(allocations[0], orvane::test::AllocationCounts{});
    EXPECT_EQ(allocations[1], orvane::test::AllocationCounts{});
    EXPECT_LT(worstAgainstSine(first, kRate / 2, 0, kRate / 2, 441.0, 1.0), 1e-4);
    // The first 50 frames glide; the rest is at the new gain.
    const double gain = std::pow(10.0, -6.0 / 20.0);
    EXPECT_LT(worstAgainstSine(second, kRate, 50, kRate / 2, 441.0, gain), 1e-4);
    EXPECT_GT(worstAgainstSine(second, kRate, 0, 50, 441.0, gain), 1e-4);
}

TEST_F(ChainedDeck, ThePlayedReportComesOnceAfterThirtySecondsOfPlaying)
{
    load(sineFile("chain-played.wav", 441.0, 40 * kRate));
    DeckLog log(deck);
    ASSERT_TRUE(deck.play());
    // Paced pulls let the clock move; 20 s playing, then 15 s pulled while paused, which must not
    // count.
    pullPaced(20 * kRate);
    ASSERT_TRUE(deck.pause());
    pull(15 * kRate);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_track_played), 0);
    EXPECT_NEAR(deck.playedTime(), 20.0, 0.1);
    ASSERT_TRUE(deck.play());
    // 29 s played in all: no report yet; the next 2 s pass 30 s, and the 5 s after check that only
    // one report comes.
    pullPaced(9 * kRate);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_track_played), 0);
    pullPaced(2 * kRate);
    pullPaced(5 * kRate);
    const auto played = log.take();
    ASSERT_EQ(countCode(played, dj::AUDIO_track_played), 1);
    for (const DeckEmission& e : played)
        if (e.code == dj::AUDIO_track_played) {
            EXPECT_EQ(e.channel, 1);
            EXPECT_EQ(e.value.toString(), deck.trackInfo.mediaInfo.path);
        }
}

TEST_F(ChainedDeck, TheEndOfTheTrackStopsAtZeroAndIsReportedOnce)
{
    load(sineFile("chain-end.wav", 441.0, kRate));
    DeckLog log(deck);
    ASSERT_TRUE(deck.play());
    // 2 s pulled from a 1 s file reaches the end; queued reports are delivered, and one more pull
    // and delivery show the end is reported once.
    pull(2 * kRate);
    deliverQueued();
    pull(kRate);
    deliverQueued();
    const auto events = log.take();
    ASSERT_EQ(countCode(events, dj::AUDIO_track_end_reached), 1);
    for (const DeckEmission& e : events)
        if (e.code == dj::AUDIO_track_end_reached) {
            EXPECT_EQ(e.channel, 0);
            EXPECT_EQ(e.value.toInt(), 1);
        }
    EXPECT_EQ(countCode(events, dj::AUDIO_stop), 1);
    EXPECT_FALSE(deck.isPlaying());
    EXPECT_EQ(deck.getOriginalSecPosition(), 0.0);
}

TEST_F(ChainedDeck, ARebuiltChainKeepsTheScratcherPlayingAndReappliesTheLevels)
{
    load(sineFile("chain-rebuild.wav", 441.0, 6 * kRate));
    deck.setGain(-3.0f);
    ASSERT_TRUE(deck.setVolume(80.0f));
    ASSERT_TRUE(deck.play());
    pull(kRate / 2);
    const dj::audio::Scratcher* scratcher = deck.scratcher().getPlayScratcher();
    const snd::Handle oldMixer = deck.deckMixerStream();
    DeckLog log(deck);
    // A second init builds a new deck mixer; the scratcher and track stream must move onto it
    // unpaused.
    ASSERT_TRUE(deck.init(kRate));
    EXPECT_NE(deck.deckMixerStream(), oldMixer);
    EXPECT_EQ(deck.scratcher().getPlayScratcher(), scratcher);
    EXPECT_EQ(snd::mixerOf(deck.trackStream()), deck.deckMixerStream());
    EXPECT_EQ(snd::mixerGetSourceFlags(deck.trackStream()) & snd::kMixerPaused, 0);
    EXPECT_TRUE(deck.isPlaying());
    EXPECT_FLOAT_EQ(deck.getGain(), -3.0f);
    EXPECT_NEAR(deck.gainTarget(), std::pow(10.0, -3.0 / 20.0), 1e-6);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_level), 1);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_gain), 1);
    EXPECT_EQ(deck.getVolume(), 80.0f);
    const auto out = pull(kRate / 2);
    float peak = 0.0f;
    // Only the second half of the interleaved block is scanned, after the gain glide has settled.
    for (std::size_t i = out.size() / 2; i < out.size(); ++i)
        peak = std::max(peak, std::abs(out[i]));
    // 0.5 amplitude x 10^(-3/20) ≈ 0.354.
    EXPECT_NEAR(peak, 0.5 * std::pow(10.0, -3.0 / 20.0), 0.01);
}

TEST_F(ChainedDeck, GainSnapsToItsDefaultAndVolumesAreClamped)
{
    struct Case {
        float asked;
        float stored;
    };
    // The gain snaps to the default -7.2361 when within 1.2 dB (-7.0 and -8.4; -5.9 is 1.34 dB off
    // and stays) and is clamped to default ± 12 dB: -19.2361 and 4.7639.
    for (const Case& c : {Case{-7.0f, -7.2361f}, Case{-5.9f, -5.9f}, Case{-8.4f, -7.2361f}, Case{-40.0f, -19.2361f},
                          Case{9.0f, 4.7639f}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_TRUE(deck.setGain(c.asked));
        EXPECT_FLOAT_EQ(deck.getGain(), c.stored);
    }
    DeckLog log(deck);
    // 150 is clamped to 100 and reported once, with the clamped value.
    EXPECT_TRUE(deck.setVolume(150.0f));
    EXPECT_EQ(deck.getVolume(), 100.0f);
    ASSERT_EQ(log.emissions.size(), 1u);
    EXPECT_EQ(propValue(log.emissions[0].value), 100.0);
    deck.applyFade(1.5f);
    EXPECT_EQ(deck.getFade(), 1.5f);
}

TEST_F(ChainedDeck, TheLowPassStaysBelowTheTrackNyquistAndOffWithoutOneIsOne)
{
    // Turning the filter off with no track still returns 1.
    EXPECT_EQ(deck.SetLPF(0.0f, 0), 1);
    load(sineFile("chain-lpf.wav", 441.0, kRate));
    EXPECT_EQ(deck.SetLPF(30000.0f, 1), 1);
    snd::BiquadParameters parameters;
    ASSERT_TRUE(snd::filterGetParameters(deck.lowPassFilter(), parameters));
    EXPECT_EQ(parameters.kind, snd::BiquadKind::LowPass);
    EXPECT_FLOAT_EQ(parameters.q, 0.1f);
    // A 30 kHz request stays below the track's 22050 Hz Nyquist.
    EXPECT_LE(parameters.centre, 22049.0f);
    EXPECT_EQ(deck.SetLPF(0.0f, 0), 1);
    EXPECT_EQ(deck.lowPassFilter(), 0u);
    EXPECT_EQ(deck.SetHPF(200.0f, 1), 1);
    EXPECT_EQ(deck.SetNotch(1000.0f, 1), 1);
    // The chain's rebuild switches the low-pass and high-pass off and drops the notch.
    ASSERT_TRUE(deck.init(kRate));
    EXPECT_EQ(deck.SetHPF(0.0f, 0), 1);
    EXPECT_EQ(deck.SetNotch(0.0f, 0), 1);
}

TEST_F(ChainedDeck, AnEndSyncQueuedBeforeALoadLeavesTheNewTrackPlaying)
{
    load(sineFile("stale-end-a.wav", 441.0, kRate / 2));
    ASSERT_TRUE(deck.play());
    // A 0.5 s track pulled for 1 s queues its end sync; it is delivered only after the second
    // track has loaded.
    pull(kRate);  // the end sync of the first track is queued, not delivered
    load(sineFile("stale-end-b.wav", 441.0, 4 * kRate));
    ASSERT_TRUE(deck.play());
    DeckLog log(deck);
    deliverQueued();
    EXPECT_TRUE(deck.isPlaying());
    // The stale sync must neither report an end nor stop the new track.
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_track_end_reached), 0);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_stop), 0);
}

TEST_F(ChainedDeck, AFileErrorAfterCloseDoesNothing)
{
    load(sineFile("stale-error.wav", 441.0, kRate));
    // The error is queued before the close and delivered after it.
    emit deck.scratcher().getPlayBuffer()->sendFileError(QStringLiteral("File gone could not be read"));
    deck.close();
    DeckLog log(deck);
    deliverQueued();
    // Nor does anything else the closed track queued (its waveform reports).
    EXPECT_TRUE(log.emissions.empty());
}

TEST_F(ChainedDeck, ATrackDeletedDuringPlayGivesOneErrorThenTheUnload)
{
    const fs::path file = sineFile("deleted-during-play.wav", 441.0, 60 * kRate);
    load(file);
    ASSERT_TRUE(deck.play());
    pull(kRate / 4);
    // Cut to 44 bytes and deleted, so the seek to 50 s makes the buffer read past what the file
    // has.
    fs::resize_file(file, 44);
    fs::remove(file);
    DeckLog log(deck);
    ASSERT_TRUE(deck.setSecPosition(50.0, 0));
    ASSERT_TRUE(waitUntil([&] {
        // Pulled only while a track is loaded, since the unload ends the chain's work.
        if (deck.isTrackLoaded())
            pull(1024);
        return countCode(log.emissions, dj::DJERROR_track_load, true) > 0;
    }));
    // About 100 ms more of delivery, so a second error or unload would show up.
    for (int i = 0; i < 20; ++i) {
        deliverQueued();
        QThread::msleep(5);
    }
    std::vector<int> codes;
    for (const DeckEmission& e : log.emissions)
        if (e.error || e.code == dj::AUDIO_track_unloaded)
            codes.push_back(e.error ? -e.code : e.code);
    EXPECT_EQ(codes, (std::vector<int>{-8, 54}));
    EXPECT_FALSE(deck.isTrackLoaded());
}

TEST_F(ChainedDeck, TheRecordSettingResizesTheTimeShiftBufferOnlyWhenItDiffers)
{
    ASSERT_NE(deck.timeShiftBuffer(), nullptr);
    const int size = deck.timeShiftBuffer()->getBufferSizeInMB();
    DeckLog log(deck);
    // The unchanged setting must not resize the buffer or report a status.
    deck.receiveSettingsChanged(dj::SETTINGS_record);
    EXPECT_EQ(countCode(log.emissions, dj::AUDIO_record_buffer_status), 0);
    dj::global_settings.record.update([](dj::cfg_record& r) { r.buffer_size = 8; });
    deck.receiveSettingsChanged(dj::SETTINGS_record);
    EXPECT_EQ(deck.timeShiftBuffer()->getBufferSizeInMB(), 8);
    EXPECT_GE(countCode(log.emissions, dj::AUDIO_record_buffer_status), 1);
    // The global size is put back for later tests.
    dj::global_settings.record.update([size](dj::cfg_record& r) { r.buffer_size = size; });
}

} // namespace
