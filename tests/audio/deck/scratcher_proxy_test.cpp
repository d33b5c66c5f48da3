// The scratcher proxy: answers without a track, forwards to the pair of the
// deck mode, and sets tempo, key and rate on both scratchers.
#include "audio/deck/scratcher_proxy.h"

#include "scratcher_test_support.h"

#include <gtest/gtest.h>

namespace {

using dj::audio::LoopInterval;
using dj::audio::ScratcherProxy;
using namespace orvane::test::deck;

// A proxy without scratchers answers with nulls, false states, ratio 1 and rate 44100. setTempo
// and setPitch must be harmless calls.
TEST(ScratcherProxy, AnswersWithoutATrack)
{
    ScratcherProxy proxy;
    EXPECT_EQ(proxy.getScratcher(), nullptr);
    EXPECT_EQ(proxy.getFileBuffer(), nullptr);
    EXPECT_FALSE(proxy.isPlaying());
    EXPECT_FALSE(proxy.isScratching());
    EXPECT_FALSE(proxy.isStopped());
    EXPECT_EQ(proxy.getStrechRatio(), 1.0);
    EXPECT_EQ(proxy.getAudioRate(), 44100);
    proxy.setTempo(1.1f);  // nothing to set
    proxy.setPitch(1.1f);
}

struct ProxyRig {
    ScratchRig track;
    Scratcher input;
    ScratcherProxy proxy;
    // A 48000 Hz file whose scratcher is paused with no pending seek. The same ring serves both
    // the play pair and the record pair, and the record scratcher has no file of its own.
    ProxyRig()
        : track(writeIndexWav("proxy.wav", 2, 2 * B, 48000))
    {
        track.scratcher->setPlayFactor(0.0);
        track.scratcher->setPendingPosition(-1);
        proxy.SetPlayScratcher(track.scratcher.get(), track.ring.get());
        proxy.SetRecordScratcher(&input, track.ring.get());
    }
    // Plays 30,000 frames from the start with the loop 1000 .. 9000 set.
    void playLoop(LoopInterval& loop)
    {
        // The position and play are set before the loop. At ratio 1, 30000 frames lap the
        // 8000-frame loop several times.
        loop.start = 1000;
        loop.end = 9000;
        proxy.setPosition(0);
        proxy.play();
        proxy.setLoop(&loop);
        track.render(30000);
    }
};

// Rate and length come from the track's file: 1.5 s × 48000 = 72000 samples, and 24000 samples are
// 0.5 s.
TEST(ScratcherProxy, ForwardsToTheTrackPair)
{
    ProxyRig rig;
    EXPECT_TRUE(rig.proxy.isStopped());
    EXPECT_EQ(rig.proxy.getAudioRate(), 48000);
    EXPECT_EQ(rig.proxy.getLengthInSamples(), quint64(2 * B));
    EXPECT_DOUBLE_EQ(rig.proxy.getLengthInSeconds(), double(2 * B) / 48000.0);
    EXPECT_EQ(rig.proxy.seconds2Samples(1.5), 72000);
    EXPECT_DOUBLE_EQ(rig.proxy.samples2Seconds(24000.0), 0.5);
    EXPECT_EQ(rig.proxy.getAudioChannelCount(), 2);

    // -1 passes through to the scratcher unchanged.
    rig.proxy.setPosition(-1);
    EXPECT_EQ(rig.track.scratcher->pendingPosition(), -1);
    rig.proxy.setPosition(1234);
    EXPECT_EQ(rig.track.scratcher->pendingPosition(), 1234);
    EXPECT_EQ(rig.proxy.getPosition(false), 1234);

    rig.proxy.play();
    EXPECT_TRUE(rig.proxy.isPlaying());
    rig.proxy.setReverse(true);
    EXPECT_TRUE(rig.proxy.getReverse());
    rig.proxy.pause();
    EXPECT_FALSE(rig.proxy.isPlaying());
}

// setPitch clamps the rate to -2 .. 2 on both scratchers. In record mode, play starts only the
// input scratcher, while tempo and key still go to both; the stretch ratio reports the tempo.
TEST(ScratcherProxy, ClampsTheRateAndSetsBothScratchers)
{
    ProxyRig rig;
    rig.proxy.setPitch(3.5f);
    EXPECT_EQ(rig.track.scratcher->rateFactor(), 2.0);
    EXPECT_EQ(rig.input.rateFactor(), 2.0);
    rig.proxy.setPitch(-7.0f);
    EXPECT_EQ(rig.track.scratcher->rateFactor(), -2.0);
    rig.proxy.setPitch(1.0f);

    rig.proxy.setScratchMode(dj::audio::ScratchModeRecord);
    EXPECT_EQ(rig.proxy.getScratcher(), &rig.input);
    rig.proxy.play();
    EXPECT_EQ(rig.input.playFactor(), 1.0);
    EXPECT_EQ(rig.track.scratcher->playFactor(), 0.0);
    rig.proxy.setTempo(1.25f);
    rig.proxy.setKey(0.8);
    for (Scratcher* s : {rig.track.scratcher.get(), &rig.input}) {
        EXPECT_EQ(s->tempoFactor(), 1.25);
        EXPECT_EQ(s->keyFactor(), 0.8);
    }
    EXPECT_EQ(rig.proxy.getStrechRatio(), 1.25);
}

// Removing a loop seeks the scratcher to the audible position, so play resumes where it was last
// heard inside 1000 .. 9000.
TEST(ScratcherProxy, RemovingALoopResumesAtTheAudiblePosition)
{
    ProxyRig rig;
    LoopInterval loop;
    rig.playLoop(loop);
    const qint64 looped = rig.proxy.getPosition(false);
    EXPECT_GE(looped, 1000);
    EXPECT_LT(looped, 9000);
    rig.proxy.removeLoop();
    EXPECT_EQ(rig.track.scratcher->loop(), nullptr);
    EXPECT_EQ(rig.track.scratcher->pendingPosition(), looped);
}

// With the running-loop flag, getPosition(true) advances as if there were no loop, about 30000
// after 30000 frames. Removing the loop resumes there.
TEST(ScratcherProxy, RemovingALoopInRunningModeResumesWhereTheTrackWouldBe)
{
    ProxyRig rig;
    std::atomic<bool> runningLoop{true};
    rig.track.scratcher->setRunningLoopFlag(&runningLoop);
    LoopInterval loop;
    rig.playLoop(loop);
    const qint64 running = rig.proxy.getPosition(true);
    EXPECT_NEAR(double(running), 30000.0, 400.0);
    rig.proxy.removeLoop();
    EXPECT_EQ(rig.track.scratcher->pendingPosition(), running);
}

}  // namespace
