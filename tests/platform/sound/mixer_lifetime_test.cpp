// Freeing sources, mixers and split streams, also while the mixer runs on
// another thread and from inside the callbacks of the mixing thread.
#include "mixer_test_support.h"
#include "platform/sound/output_clock.h"

#include <thread>

namespace orvane::test::sound {
namespace {

class MixerLifetimeTest : public SoundTest {
protected:
    // Kept decoding mixer, non-stop unless flags says otherwise; 0 gives a mixer that returns
    // nothing while its sources are dry.
    snd::Handle decodingMixer(std::uint32_t flags = snd::kNonStop)
    {
        return keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | flags));
    }
};

// Counts its calls; `afterFree` counts those that came after `freed` was set.
struct CallCounter {
    // Atomics because dsp runs on the mixing thread while the test thread sets freed.
    std::atomic<int> calls{0};
    std::atomic<bool> freed{false};
    std::atomic<int> afterFree{0};
    static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
    {
        auto* c = static_cast<CallCounter*>(user);
        ++c->calls;
        if (c->freed.load())
            ++c->afterFree;
    }
};

TEST_F(MixerLifetimeTest, FreeingASourceTakesItOutOfItsMixer)
{
    const snd::Handle m = decodingMixer(0);
    const snd::Handle gone = snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode);
    const snd::Handle stays = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    // 2000 floats are 1000 stereo frames, 8000 bytes, for each stream.
    const std::vector<float> a(2000, 0.25f), b(2000, 0.5f);
    snd::streamPutData(gone, a.data(), 8000);
    snd::streamPutData(stays, b.data(), 8000);
    ASSERT_TRUE(snd::mixerAddChannel(m, gone, 0));
    ASSERT_TRUE(snd::mixerAddChannel(m, stays, 0));
    ASSERT_TRUE(snd::streamFree(gone));
    // A freed source reports no mixer with BadHandle, unlike a live source outside any mixer,
    // which gives NotAvailable.
    EXPECT_EQ(snd::mixerOf(gone), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    // Only stays is mixed: 0.5 on every sample, with nothing of gone's 0.25 added.
    EXPECT_EQ(readFrames(m, 2, 1000), std::vector<float>(2000, 0.5f));
}

TEST_F(MixerLifetimeTest, FreeingAMixerLetsItsSourcesGoWithoutFreeingThem)
{
    // Not kept, because the test frees it itself.
    const snd::Handle m = snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode);
    Ramp ramp;
    const snd::Handle s = decodeRamp(ramp);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    ASSERT_EQ(readFrames(m, 2, 100).size(), 200u);
    ASSERT_TRUE(snd::streamFree(m));
    EXPECT_EQ(snd::mixerOf(s), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    // Reading the mixer moved s to frame 100; freeing the mixer leaves s there, so a direct read
    // gives frames 100 to 199.
    EXPECT_EQ(readFrames(s, 2, 100), rampData(100, 100, 2));
    const snd::Handle next = decodingMixer(0);
    ASSERT_TRUE(snd::mixerAddChannel(next, s, 0));
    // The next mixer picks s up at frame 200, where the direct read stopped.
    EXPECT_EQ(readFrames(next, 2, 100), rampData(200, 100, 2));
}

TEST_F(MixerLifetimeTest, AStreamSharedByTwoOwnersIsFreedOnce)
{
    const snd::Handle m = snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | snd::kNonStop);
    ASSERT_TRUE(snd::streamFree(m));
    // The second free of the same handle fails.
    EXPECT_FALSE(snd::streamFree(m));  // the second owner's free
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
}

TEST_F(MixerLifetimeTest, SplitReadersEndWhenTheirSourceIsFreed)
{
    Ramp ramp;
    const snd::Handle source = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    const snd::Handle a = keep(snd::splitCreate(source, snd::kDecode, nullptr));
    const snd::Handle b = keep(snd::splitCreate(source, snd::kDecode, nullptr));
    // a pulls 500 frames from the source; b has not read, so those frames are held for it.
    ASSERT_EQ(readFrames(a, 2, 500).size(), 1000u);
    ASSERT_TRUE(snd::streamFree(source));
    // Asked for 1000 frames, b gets only the 500 it had buffered, then reads end with kReadEnded.
    EXPECT_EQ(readFrames(b, 2, 1000), rampData(0, 500, 2));  // what was buffered
    float buf[8];
    EXPECT_EQ(snd::channelGetData(b, buf, sizeof buf), snd::kReadEnded);
    EXPECT_EQ(snd::channelGetData(a, buf, sizeof buf), snd::kReadEnded);
    ASSERT_TRUE(snd::streamFree(a));
    // Freeing the sibling a does not revive b; it stays ended with nothing to read.
    EXPECT_EQ(readFrames(b, 2, 10).size(), 0u);
}

// A reader thread pulls the mixer while the main thread frees a resampled
// source, a split reader in the mixer, the split's source and the mixer.
TEST_F(MixerLifetimeTest, FreeingWhileTheMixerRunsOnAnotherThread)
{
    for (int round = 0; round < 20; ++round) {
        const snd::Handle m = snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | snd::kNonStop);
        Sine sine{1000.0, 48000, 2};
        // Made at 48000 and added to a 44100 mixer, so the mixer has to resample it.
        const snd::Handle resampled =
            snd::streamCreate(48000, 2, snd::kFloat | snd::kDecode, &Sine::proc, &sine);
        Ramp ramp;
        const snd::Handle splitSource = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
        const snd::Handle reader = snd::splitCreate(splitSource, snd::kDecode, nullptr);
        const snd::Handle other = snd::splitCreate(splitSource, snd::kDecode, nullptr);
        CallCounter onResampled, onReader;
        snd::channelSetDSP(resampled, &CallCounter::dsp, &onResampled, 0);
        snd::channelSetDSP(reader, &CallCounter::dsp, &onReader, 0);
        // A peaking EQ with priority 1 on the resampled source, changed later while the mixer
        // runs.
        const snd::Handle eq = snd::channelSetFilter(resampled, snd::FilterType::PeakingEq, 1);
        snd::PeakingEqBand band;
        band.bandwidth = 1.0f;
        band.gainDb = -6.0f;
        snd::filterSetParameters(eq, band);
        ASSERT_TRUE(snd::mixerAddChannel(m, resampled, 0));
        ASSERT_TRUE(snd::mixerAddChannel(m, reader, 0));

        std::atomic<int> blocks{0};
        // Reads 512 stereo frames per call until channelGetData returns zero or less, which
        // happens once m is freed.
        std::thread mixing([&] {
            std::vector<float> buf(2 * 512);
            while (snd::channelGetData(m, buf.data(), std::uint32_t(buf.size() * 4)) > 0)
                ++blocks;
        });
        // Waits until both DSPs have run three times, so the mixing thread is surely inside its
        // loop before the frees.
        while (onResampled.calls.load() < 3 || onReader.calls.load() < 3)
            std::this_thread::yield();
        band.gainDb = -12.0f;
        EXPECT_TRUE(snd::filterSetParameters(eq, band));  // while mixing
        EXPECT_TRUE(snd::streamFree(resampled));
        // freed is set only after streamFree returned, so any DSP call counted in afterFree would
        // have started after the free.
        onResampled.freed = true;
        EXPECT_TRUE(snd::streamFree(reader));
        onReader.freed = true;
        EXPECT_TRUE(snd::streamFree(splitSource));
        const int seen = blocks.load();
        // Three more blocks show that the non-stop mixer goes on producing after all its sources
        // are freed.
        while (blocks.load() < seen + 3)
            std::this_thread::yield();  // the mixer goes on with silence
        // Freeing the mixer ends the mixing thread's read loop, so the join returns.
        EXPECT_TRUE(snd::streamFree(m));
        mixing.join();
        EXPECT_EQ(onResampled.afterFree.load(), 0);
        EXPECT_EQ(onReader.afterFree.load(), 0);
        // The second split reader was never mixed or read, and is freed here.
        EXPECT_TRUE(snd::streamFree(other));
    }
}

// Frees, from a DSP of a source (run by the mixing thread), the source
// itself, another source of the same mixer, or the mixer.
struct FreeFromInside {
    snd::Handle victim = 0;
    int calls = 0;
    static void dsp(snd::Handle, snd::Handle, float*, std::uint32_t, void* user)
    {
        auto* f = static_cast<FreeFromInside*>(user);
        // Only the second call frees, so each source has been mixed once before.
        if (++f->calls == 2) {
            EXPECT_TRUE(snd::streamFree(f->victim));
        }
    }
};

TEST_F(MixerLifetimeTest, FreeingFromInsideTheMixingThreadStopsThere)
{
    enum Victim { Itself, Sibling, TheMixer };
    for (const Victim victim : {Itself, Sibling, TheMixer}) {
        SCOPED_TRACE(int(victim));
        const snd::Handle m = snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | snd::kNonStop);
        Ramp r1, r2;
        const snd::Handle s1 = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &r1);
        const snd::Handle s2 = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &r2);
        FreeFromInside freer;
        freer.victim = victim == Itself ? s1 : victim == Sibling ? s2 : m;
        snd::channelSetDSP(s1, &FreeFromInside::dsp, &freer, 0);
        ASSERT_TRUE(snd::mixerAddChannel(m, s1, 0));
        ASSERT_TRUE(snd::mixerAddChannel(m, s2, 0));
        std::vector<float> buf(2 * 4096);
        // 8192 floats are 32768 bytes, 4096 stereo frames: four blocks of 1024 frames.
        const std::int64_t n = snd::channelGetData(m, buf.data(), std::uint32_t(buf.size() * 4));
        if (victim == TheMixer) {
            // 2 blocks × 1024 frames × 8 bytes = 16384: the first block and the second, in which
            // the DSP freed the mixer.
            EXPECT_EQ(n, 2 * 1024 * 8);  // the read ends after the block that freed it
            EXPECT_EQ(snd::channelGetData(m, buf.data(), 64), snd::kReadFailed);
            EXPECT_EQ(snd::mixerOf(s1), 0u);
        } else {
            EXPECT_EQ(n, std::int64_t(buf.size() * 4));
            const auto bytes = std::uint32_t(buf.size() * 4);
            EXPECT_EQ(snd::channelGetData(m, buf.data(), bytes), std::int64_t(bytes));
            // The freed victim, s1 or s2, reports no mixer.
            EXPECT_EQ(snd::mixerOf(freer.victim), 0u);
            EXPECT_TRUE(snd::streamFree(m));
        }
        // Two reads of four blocks each; freeing itself or the mixer stops s1's calls.
        EXPECT_EQ(freer.calls, victim == Sibling ? 8 : 2);
        // The victim was freed inside the DSP; the remaining sources are freed here.
        for (snd::Handle h : {s1, s2}) {
            if (h != freer.victim) {
                EXPECT_TRUE(snd::streamFree(h));
            }
        }
    }
}

// A mixer played on the output device: its sources are pulled by the
// render thread; the device applies the mixer's own volume.
TEST_F(MixerLifetimeTest, APlayedMixerIsRenderedAndFreedWhileRendering)
{
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    ASSERT_TRUE(snd::deviceCaptureStart(snd::kNullOutputDevice, 10000));
    // Made while the null output device is current and without kDecode, so it can be played on
    // that device.
    const snd::Handle m = snd::mixerCreate(44100, 2, snd::kFloat | snd::kNonStop);
    const snd::Handle played = keep(snd::streamCreatePush(44100, 2, snd::kFloat));
    ASSERT_TRUE(snd::deviceSet(snd::kNoSoundDevice));
    // Played channels are the device's: no mixer or split stream reads them.
    EXPECT_FALSE(snd::mixerAddChannel(m, played, 0));
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_EQ(snd::splitCreate(played, snd::kDecode, nullptr), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    // kDecode keeps this one off the device, so the mixer may take it.
    const snd::Handle s = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    const std::vector<float> data(2 * 441, 0.5f);
    // 441 frames of 0.5, 441 × 8 = 3528 bytes.
    snd::streamPutData(s, data.data(), 441 * 8);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    ASSERT_TRUE(snd::channelSetAttribute(m, snd::Attribute::Volume, 0.5f));
    ASSERT_TRUE(snd::channelPlay(m));
    clock->advance(882);
    clock->waitRendered();
    const std::vector<float> captured = snd::deviceCaptureTake(snd::kNullOutputDevice);
    // 882 frames advanced and captured: 441 with data, 441 without.
    ASSERT_EQ(captured.size(), 2u * 882u);
    // The mixer's volume halves the source: 0.5 × 0.5 = 0.25.
    EXPECT_FLOAT_EQ(captured[0], 0.25f);
    // The right sample of frame 440, the last frame with data.
    EXPECT_FLOAT_EQ(captured[2 * 440 + 1], 0.25f);
    EXPECT_FLOAT_EQ(captured[2 * 441], 0.0f);  // non-stop: silence after the data
    // Rendering runs on while the mixer is freed below.
    clock->advance(100000);
    EXPECT_TRUE(snd::streamFree(m));
    clock->waitRendered();
    // Once the played mixer is freed, its source is in no mixer.
    EXPECT_EQ(snd::mixerOf(s), 0u);
    snd::deviceFree(snd::kNullOutputDevice);
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
}

}  // namespace
}  // namespace orvane::test::sound
