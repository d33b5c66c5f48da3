// The no-sound output device driven frame by frame by a test clock.
#include "platform/sound/output_clock.h"
#include "sound_test_support.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace orvane::test::sound {
namespace {

// Records what a stream hands on after its other DSPs (lowest priority).
struct Recorder {
    // Guards samples and largestBytes, which the DSP callback fills as the device renders while
    // the test body reads them after run().
    std::mutex mutex;
    std::vector<float> samples;
    // Size in bytes of the biggest block one DSP call received; the first test expects it to stop
    // at 441 frames of stereo float, 3528 bytes.
    std::uint32_t largestBytes = 0;
    static void dsp(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void* user)
    {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        // Samples are 4-byte floats, so bytes / 4 of them are appended in the order the device
        // handed them on.
        r->samples.insert(r->samples.end(), s, s + bytes / 4);
        r->largestBytes = std::max(r->largestBytes, bytes);
    }
};

// Collects sync callbacks: the data of every stall sync in arrival order, the number of end syncs
// and the thread the last end sync ran on.
struct Events {
    std::mutex mutex;
    std::vector<std::uint32_t> stalls;
    int ends = 0;
    std::thread::id thread;
    static void stall(snd::Handle, snd::Handle, std::uint32_t data, void* user)
    {
        auto* e = static_cast<Events*>(user);
        std::lock_guard lock(e->mutex);
        e->stalls.push_back(data);
    }
    static void end(snd::Handle, snd::Handle, std::uint32_t, void* user)
    {
        auto* e = static_cast<Events*>(user);
        std::lock_guard lock(e->mutex);
        ++e->ends;
        // Kept so the test can check that the end sync fired on a thread other than the test's.
        e->thread = std::this_thread::get_id();
    }
};

class NullOutputTest : public SoundTest {
protected:
    // The device gets four channels while the streams are mono or stereo, so the tests can check
    // that channels 2 and 3 stay silent.
    static constexpr int kChannels = 4;
    static constexpr int kRate = 44100;

    void SetUp() override
    {
        SoundTest::SetUp();
        // The channel count and the manual clock are set before deviceInit, so the device opens
        // with four channels and renders only when the clock is advanced.
        ASSERT_TRUE(snd::configSet(snd::Config::NullOutputChannels, kChannels));
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, kRate));
        ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
        ASSERT_TRUE(snd::deviceCaptureStart(snd::kNullOutputDevice, 200000));
    }
    // Restores the global settings the tests change, the channel count to 2 and the global stream
    // volume to 10000, so later tests start from those values.
    void TearDown() override
    {
        SoundTest::TearDown();
        snd::deviceFree(snd::kNullOutputDevice);
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
        snd::configSet(snd::Config::NullOutputChannels, 2);
        snd::configSet(snd::Config::GlobalStreamVolume, 10000);
    }
    // Blocks until the device has rendered the granted frames, so positions, captures and syncs
    // checked afterwards already reflect them.
    void run(std::uint64_t frames)
    {
        clock->advance(frames);
        clock->waitRendered();
    }
    // De-interleaves one device channel from a capture with a stride of kChannels.
    static std::vector<float> channelOf(const std::vector<float>& capture, int c)
    {
        std::vector<float> out;
        for (std::size_t i = std::size_t(c); i < capture.size(); i += kChannels)
            out.push_back(capture[i]);
        return out;
    }

    // Each test gets its own clock, starting at zero rendered frames.
    std::shared_ptr<snd::ManualClock> clock = std::make_shared<snd::ManualClock>();
};

TEST_F(NullOutputTest, RendersExactlyTheFramesAskedAndCapturesWhatTheStreamProduced)
{
    Ramp ramp;
    const snd::Handle h = keep(snd::streamCreate(kRate, 2, snd::kFloat, &Ramp::proc, &ramp));
    ASSERT_NE(h, 0u);
    Recorder produced;
    // The priority -1000000 puts the recorder after any other DSP on the stream.
    snd::channelSetDSP(h, &Recorder::dsp, &produced, -1000000);
    ASSERT_TRUE(snd::channelPlay(h));

    std::uint64_t total = 0;
    // Steps below, at and just above 441 frames (10 ms at 44.1 kHz) plus one large grant; they add
    // up to 22106 frames.
    for (std::uint64_t step : {1u, 219u, 441u, 442u, 1000u, 20000u, 3u}) {
        run(step);
        total += step;
        EXPECT_EQ(clock->framesRendered(), total);
        // Position is in bytes: a stereo float frame is 8 bytes, so 22106 frames end at 176848.
        EXPECT_EQ(snd::channelGetPosition(h), std::int64_t(total * 8)) << "after " << step;
    }
    const auto capture = snd::deviceCaptureTake(snd::kNullOutputDevice);
    ASSERT_EQ(capture.size(), total * kChannels);
    std::lock_guard lock(produced.mutex);
    ASSERT_EQ(produced.samples.size(), total * 2);
    // The stereo stream lands on the first two device channels unchanged; the other two stay zero.
    for (std::size_t f = 0; f < total; ++f) {
        ASSERT_EQ(capture[f * kChannels + 0], produced.samples[f * 2 + 0]) << f;
        ASSERT_EQ(capture[f * kChannels + 1], produced.samples[f * 2 + 1]) << f;
        ASSERT_EQ(capture[f * kChannels + 2], 0.0f);
        ASSERT_EQ(capture[f * kChannels + 3], 0.0f);
    }
    // Stream and device share a rate, so the capture is the ramp itself with no conversion or
    // gain.
    EXPECT_TRUE(produced.samples == rampData(0, total, 2));
    // One update period (10 ms) at most per block, however much the clock granted.
    EXPECT_EQ(produced.largestBytes, 441u * 8);
}

TEST_F(NullOutputTest, MixesStreamsWithTheirVolumesAndTheGlobalStreamVolume)
{
    struct Constant {
        float value;
        static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
        {
            std::fill_n(static_cast<float*>(buffer), bytes / 4, static_cast<Constant*>(user)->value);
            return {bytes, false};
        }
    };
    Constant mono{0.5f}, stereo{0.25f};
    const snd::Handle a = keep(snd::streamCreate(kRate, 1, snd::kFloat, &Constant::proc, &mono));
    const snd::Handle b = keep(snd::streamCreate(kRate, 2, snd::kFloat, &Constant::proc, &stereo));
    snd::channelSetAttribute(b, snd::Attribute::Volume, 0.5f);
    snd::channelPlay(a);
    snd::channelPlay(b);
    run(100);
    auto capture = snd::deviceCaptureTake(snd::kNullOutputDevice);
    ASSERT_EQ(capture.size(), 100u * kChannels);
    EXPECT_FLOAT_EQ(capture[0], 0.625f);  // mono on both first channels + half of 0.25
    EXPECT_FLOAT_EQ(capture[1], 0.625f);
    EXPECT_FLOAT_EQ(capture[2], 0.0f);

    // 5000 halves every stream and the device volume halves again: 0.625 * 0.5 * 0.5 = 0.15625.
    snd::configSet(snd::Config::GlobalStreamVolume, 5000);
    snd::deviceSetVolume(snd::kNullOutputDevice, 0.5f);
    run(100);
    capture = snd::deviceCaptureTake(snd::kNullOutputDevice);
    ASSERT_EQ(capture.size(), 100u * kChannels);
    EXPECT_FLOAT_EQ(capture[0], 0.625f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(snd::deviceGetVolume(snd::kNullOutputDevice), 0.5f);
    // Set back here because TearDown does not reset the device volume.
    snd::deviceSetVolume(snd::kNullOutputDevice, 1.0f);
}

TEST_F(NullOutputTest, EndedStreamStopsOnTheDeviceAndPlaysAgainAfterPositionZero)
{
    Ramp ramp;
    ramp.frames = 1000;
    const snd::Handle h = keep(snd::streamCreate(kRate, 2, snd::kFloat, &Ramp::proc, &ramp));
    Events events;
    snd::channelSetSync(h, snd::SyncType::End, 0, &Events::end, &events);
    snd::channelPlay(h);
    // The ramp ends after 1000 frames; the device still renders all 1500, the last 500 as silence.
    run(1500);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Stopped);
    {
        std::lock_guard lock(events.mutex);
        EXPECT_EQ(events.ends, 1);
        EXPECT_NE(events.thread, std::this_thread::get_id());  // the device's thread
    }
    auto capture = snd::deviceCaptureTake(snd::kNullOutputDevice);
    ASSERT_EQ(capture.size(), 1500u * kChannels);
    EXPECT_EQ(channelOf(capture, 0)[999], rampData(999, 1, 2)[0]);
    EXPECT_EQ(channelOf(capture, 0)[1000], 0.0f);

    // Restarts the ramp's own counter so the replayed data begins with the values of frame 0
    // again.
    ramp.next = 0;
    ASSERT_TRUE(snd::channelSetPosition(h, 0));
    ASSERT_TRUE(snd::channelPlay(h));
    run(10);
    capture = snd::deviceCaptureTake(snd::kNullOutputDevice);
    EXPECT_EQ(capture[0], rampData(0, 1, 2)[0]);
    // Frame 9, channel 1 of the four-channel capture.
    EXPECT_EQ(capture[kChannels * 9 + 1], rampData(9, 1, 2)[1]);
}

// Dry for 100 frames it stalls; the 500 queued frames play within the next 300 and are used up in
// the following 300, so it stalls again.
TEST_F(NullOutputTest, DryPushStreamStallsAndResumes)
{
    const snd::Handle h = keep(snd::streamCreatePush(kRate, 2, snd::kFloat));
    Events events;
    snd::channelSetSync(h, snd::SyncType::Stall, 0, &Events::stall, &events);
    snd::channelPlay(h);
    run(100);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Stalled);
    const auto data = rampData(0, 500, 2);
    snd::streamPutData(h, data.data(), std::uint32_t(data.size() * 4));
    run(300);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Playing);
    run(300);
    std::lock_guard lock(events.mutex);
    // Stall, resume, stall: one sync each time the state changes.
    EXPECT_EQ(events.stalls, (std::vector<std::uint32_t>{0, 1, 0}));
    // Exactly the 500 queued frames were consumed, 8 bytes each.
    EXPECT_EQ(snd::channelGetPosition(h), 500 * 8);
}

TEST_F(NullOutputTest, PausedAndStoppedStreamsAreNotRendered)
{
    Ramp ramp;
    const snd::Handle h = keep(snd::streamCreate(kRate, 2, snd::kFloat, &Ramp::proc, &ramp));
    snd::channelPlay(h);
    run(100);
    ASSERT_TRUE(snd::channelPause(h));
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Paused);
    run(100);
    // Frames rendered while paused do not move the position.
    EXPECT_EQ(snd::channelGetPosition(h), 100 * 8);
    snd::channelPlay(h);
    run(100);
    ASSERT_TRUE(snd::channelStop(h));
    run(100);
    EXPECT_EQ(snd::channelGetPosition(h), 200 * 8);
    // The device renders all four runs, 400 frames, whether or not the stream plays.
    const auto left = channelOf(snd::deviceCaptureTake(snd::kNullOutputDevice), 0);
    ASSERT_EQ(left.size(), 400u);
    EXPECT_EQ(left[150], 0.0f);
    // Device frame 200 is the first after resuming and carries ramp frame 100, where the pause
    // began.
    EXPECT_EQ(left[200], rampData(100, 1, 2)[0]);  // resumed where it paused
}

TEST_F(NullOutputTest, FreeingTheDeviceEndsItsStreams)
{
    Ramp ramp;
    // Not kept: both belong to the null device, the current device since SetUp, and freeing it
    // frees them, the decoding one included although it never played.
    const snd::Handle played = snd::streamCreate(kRate, 2, snd::kFloat, &Ramp::proc, &ramp);
    const snd::Handle decoding = snd::streamCreate(kRate, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    snd::deviceSet(snd::kNoSoundDevice);
    // Created after switching to the no-sound device, so freeing the null device leaves it alive.
    const snd::Handle elsewhere = keep(snd::streamCreatePush(kRate, 2, snd::kFloat | snd::kDecode));
    snd::channelPlay(played);
    run(50);
    ASSERT_TRUE(snd::deviceFree(snd::kNullOutputDevice));
    snd::ChannelInfo info;
    EXPECT_FALSE(snd::channelGetInfo(played, info));
    EXPECT_FALSE(snd::channelGetInfo(decoding, info));
    EXPECT_TRUE(snd::channelGetInfo(elsewhere, info));
}

}  // namespace
}  // namespace orvane::test::sound
