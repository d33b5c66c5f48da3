// Recordings from a scripted input: periods, pause and resume, conversion of
// rate and channels, input volumes and the end of a recording.
#include "hw_test_support.h"

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace orvane::test::sound {
namespace {

// Device id under which SetUp registers the fake card; deliver and the stream settings of each
// test address the input through it.
constexpr const char* kMic = "alsa:usb-mic:0";

// Builds interleaved frames that start at absolute frame `first`, so a later call can carry on the
// same tone without a phase jump. Channel c is scaled by c + 1, so with two channels the left side
// peaks at 0.5 and the right at 1.0. For example, 1000 Hz at 48000 Hz gives 48 samples per cycle.
std::vector<float> sine(double frequency, int rate, int channels, std::uint64_t first, std::uint32_t frames)
{
    // Both factors are cast to size_t before they are multiplied, so frames × channels is not
    // computed in 32-bit arithmetic.
    std::vector<float> v(std::size_t(frames) * std::size_t(channels));
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v[std::size_t(f) * std::size_t(channels) + std::size_t(c)] =
                float(0.5 * std::sin(2.0 * M_PI * frequency * double(first + f) / rate)) * float(c + 1);
    return v;
}

// What the recording procedure received.
struct Received {
    // Guards every other field: the procedure writes them under it, and tests read them only while
    // holding its mutex.
    Signal signal;
    // One entry per procedure call, holding the byte count of that call.
    std::vector<std::uint32_t> sizes;
    // The same delivered bytes are kept twice, once read as floats and once as 16-bit values; a
    // test reads whichever matches the format it requested.
    std::vector<float> samples;
    std::vector<std::int16_t> samples16;
    // The id of the thread that made the latest call, which is compared with the test thread.
    std::thread::id thread;
    int stopAfter = 0;  // answer false at this call (0: never)

    // Runs on the recording thread and records the call inside signal.update, so waitCalls can see
    // it. Returning false ends the recording: with stopAfter = 2 the first call answers true (1 <
    // 2) and the second answers false (2 < 2 fails).
    static bool proc(snd::Handle, const void* buffer, std::uint32_t bytes, void* user)
    {
        auto* r = static_cast<Received*>(user);
        bool more = true;
        r->signal.update([&] {
            r->sizes.push_back(bytes);
            r->thread = std::this_thread::get_id();
            // Float and 16-bit recordings are told apart by the test, not here.
            const auto* f = static_cast<const float*>(buffer);
            r->samples.insert(r->samples.end(), f, f + bytes / 4);
            const auto* s = static_cast<const std::int16_t*>(buffer);
            r->samples16.insert(r->samples16.end(), s, s + bytes / 2);
            more = r->stopAfter == 0 || int(r->sizes.size()) < r->stopAfter;
        });
        return more;
    }
    // Blocks on the signal until sizes holds at least n entries.
    void waitCalls(std::size_t n)
    {
        signal.waitFor([&] { return sizes.size() >= n; });
    }
};

// SetUp adds a fake two-channel card whose inputs are Line at index 0 and Mic at index 1. It then
// lists the devices and initialises recording device 0, which every test records from.
class RecordTest : public HwTest {
protected:
    void SetUp() override
    {
        HwTest::SetUp();
        auto mic = card(kMic, "USB Microphone", 0, 2);
        mic.inputs = {{"Line", snd::hw::InputKind::Line}, {"Mic", snd::hw::InputKind::Mic}};
        fake->add(mic);
        list();
        ASSERT_TRUE(snd::recordInit(0));
        EXPECT_EQ(snd::recordCurrent(), 0);
    }
    // Outlives the recordings: TearDown frees the device first.
    Received got;

    // The frame count is the sample count divided by channels, so 882 floats at 2 channels is 441
    // frames. A failing ASSERT here returns only from this helper.
    void deliver(const std::vector<float>& frames, int channels = 2)
    {
        ASSERT_TRUE(fake->deliver(kMic, frames.data(), std::uint32_t(frames.size() / std::size_t(channels))));
    }
};

// 4410 frames at 44.1 kHz is 0.1 s, which is ten periods of 441 frames. Each period is 441 × 2
// channels × 4 bytes = 3528 bytes.
TEST_F(RecordTest, AnInputReachesTheProcedureInTenMillisecondPeriodsOnTheRecordingThread)
{
    const snd::Handle rec = snd::recordStart(44100, 2, snd::kFloat, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(snd::recordIsActive(rec), snd::ActiveState::Playing);
    const auto input = sine(1000.0, 44100, 2, 0, 4410);
    deliver(input);
    got.waitCalls(10);
    // The recording thread may still be calling the procedure, so the vectors are read under the
    // signal's mutex.
    std::lock_guard lock(got.signal.mutex());
    EXPECT_EQ(got.sizes, std::vector<std::uint32_t>(10, 441u * 2u * 4u));
    EXPECT_NE(got.thread, std::this_thread::get_id());
    ASSERT_EQ(got.samples.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ(got.samples[i], input[i]) << i;
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::recordGetChannelInfo(rec, info));
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 2);
}

// Only data delivered while playing arrives. That is two periods of -0.5, then one period of 0.75;
// the 0.25 blocks fall in paused spans and are dropped.
TEST_F(RecordTest, APausedStartDeliversNothingUntilPlayed)
{
    const snd::Handle rec = snd::recordStart(44100, 2, snd::kFloat | snd::kRecordPause, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(snd::recordIsActive(rec), snd::ActiveState::Paused);
    deliver(std::vector<float>(441 * 2 * 5, 0.25f));  // captured while paused: dropped
    ASSERT_TRUE(snd::recordPlay(rec));
    EXPECT_EQ(snd::recordIsActive(rec), snd::ActiveState::Playing);
    deliver(std::vector<float>(441 * 2 * 2, -0.5f));
    got.waitCalls(2);
    ASSERT_TRUE(snd::recordPause(rec));
    deliver(std::vector<float>(441 * 2 * 3, 0.25f));
    ASSERT_TRUE(snd::recordPlay(rec));
    deliver(std::vector<float>(441 * 2, 0.75f));
    got.waitCalls(3);
    std::lock_guard lock(got.signal.mutex());
    ASSERT_EQ(got.sizes.size(), 3u);
    for (std::size_t i = 0; i < 441 * 2 * 2; ++i)
        ASSERT_EQ(got.samples[i], -0.5f) << i;
    for (std::size_t i = 441 * 2 * 2; i < got.samples.size(); ++i)
        ASSERT_EQ(got.samples[i], 0.75f) << i;
}

TEST_F(RecordTest, AHardwareRateIsConvertedToTheRequestedRate)
{
    fake->setStreamRate(kMic, 48000);
    const snd::Handle rec = snd::recordStart(44100, 1, snd::kFloat, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    // One second of a 1 kHz tone at 48 kHz (the right side is twice the left).
    deliver(sine(1000.0, 48000, 2, 0, 48000));
    // One second at 44.1 kHz makes 100 periods; the test waits for 95 of them.
    got.waitCalls(95);
    std::lock_guard lock(got.signal.mutex());
    // Mono float periods are 441 frames × 1 channel × 4 bytes = 1764 bytes.
    for (std::uint32_t bytes : got.sizes)
        ASSERT_EQ(bytes, 441u * 4u);
    // Rising zero crossings over 80 periods (0.8 s at 44.1 kHz), after the
    // converter's start.
    int rising = 0;
    // Periods 10 through 89 span 35280 samples, so a 1 kHz tone should cross upward 1000 × 0.8 =
    // 800 times.
    for (std::size_t i = 441u * 10u; i < 441u * 90u; ++i)
        rising += got.samples[i - 1] < 0.0f && got.samples[i] >= 0.0f;
    EXPECT_NEAR(rising, 800, 1);
    float peak = 0.0f;
    // The scan starts after the first period. The left side peaks at 0.5 and the right at 1.0, so
    // their mean peaks at 0.75.
    for (std::size_t i = 441; i < 441u * 90u; ++i)
        peak = std::max(peak, std::fabs(got.samples[i]));
    EXPECT_NEAR(peak, 0.75f, 0.02f) << "mono from stereo is the mean of both sides";
}

TEST_F(RecordTest, InputVolumesScaleTheCapturedDataAndSixteenBitIsDelivered)
{
    snd::RecordInput input;
    ASSERT_TRUE(snd::recordGetInput(1, input));
    EXPECT_EQ(input.type, snd::InputType::Mic);
    EXPECT_FALSE(input.selected);
    // Only inputs 0 and 1 exist, so index 2 is refused.
    EXPECT_FALSE(snd::recordGetInput(2, input));
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    ASSERT_TRUE(snd::recordSetInput(1, snd::kInputSelect, 0.5f));
    ASSERT_TRUE(snd::recordSetInput(snd::kMasterInput, 0, 0.5f));
    ASSERT_TRUE(snd::recordSetInput(0, 0, 0.0f));  // not selected: no effect
    ASSERT_TRUE(snd::recordGetInput(1, input));
    EXPECT_TRUE(input.selected);
    EXPECT_FLOAT_EQ(input.volume, 0.5f);
    // The master input can take a volume but cannot be selected.
    EXPECT_FALSE(snd::recordSetInput(snd::kMasterInput, snd::kInputSelect, 1.0f));
    snd::RecordInfo info;
    ASSERT_TRUE(snd::recordGetInfo(info));
    EXPECT_EQ(info.inputChannels, 2);
    EXPECT_EQ(info.inputs, 2);

    // Flags 0 requests 16-bit samples, so one stereo period is 441 × 2 × 2 = 1764 bytes. The
    // factor 0.25 is the Mic volume of 0.5 times the master volume of 0.5.
    const snd::Handle rec = snd::recordStart(44100, 2, 0, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    deliver(std::vector<float>(441 * 2, 0.5f));
    got.waitCalls(1);
    std::lock_guard lock(got.signal.mutex());
    ASSERT_EQ(got.sizes, std::vector<std::uint32_t>{441u * 2u * 2u});
    for (std::size_t i = 0; i < 441 * 2; ++i)
        ASSERT_EQ(got.samples16[i], 4096) << i;  // 0.5 x 0.25 x 32768
}

TEST_F(RecordTest, FalseFromTheProcedureEndsTheRecording)
{
    got.stopAfter = 2;
    const snd::Handle rec = snd::recordStart(44100, 2, snd::kFloat, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    deliver(std::vector<float>(441 * 2 * 2, 0.1f));
    got.waitCalls(2);
    // The thread marks the end after the procedure returned; the ended state
    // then refuses play.
    while (snd::recordIsActive(rec) != snd::ActiveState::Stopped)
        std::this_thread::yield();
    // Data delivered after the end must not reach the procedure, so sizes stays at 2.
    deliver(std::vector<float>(441 * 2 * 4, 0.1f));
    EXPECT_FALSE(snd::recordPlay(rec));
    EXPECT_EQ(snd::lastError(), snd::Error::Ended);
    // Stopping an ended recording still succeeds and releases the handle, which is why the second
    // stop reports BadHandle.
    ASSERT_TRUE(snd::recordStop(rec));
    EXPECT_FALSE(snd::recordStop(rec));
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    std::lock_guard lock(got.signal.mutex());
    EXPECT_EQ(got.sizes.size(), 2u);
}

// Freeing the device closes the fake input stream (the open count goes from 1 to 0) and stops the
// recording. Later starts fail until recordInit is called again.
TEST_F(RecordTest, FreeingTheDeviceEndsItsRecordingsAndClosesTheInput)
{
    const snd::Handle rec = snd::recordStart(44100, 2, snd::kFloat, &Received::proc, &got);
    ASSERT_NE(rec, 0u);
    EXPECT_EQ(fake->openStreams(kMic, true), 1);
    EXPECT_FALSE(snd::recordInit(0));
    EXPECT_EQ(snd::lastError(), snd::Error::AlreadyInitialised);
    ASSERT_TRUE(snd::recordFree(0));
    EXPECT_EQ(fake->openStreams(kMic, true), 0);
    EXPECT_EQ(snd::recordIsActive(rec), snd::ActiveState::Stopped);
    EXPECT_EQ(snd::recordStart(44100, 2, snd::kFloat, &Received::proc, &got), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::NotInitialised);
}

// Each refusal returns handle 0 and sets its own error: a null procedure, zero channels, the
// kDecode flag, and an input whose open fails.
TEST_F(RecordTest, StartChecksItsArguments)
{
    EXPECT_EQ(snd::recordStart(44100, 2, snd::kFloat, nullptr, &got), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    EXPECT_EQ(snd::recordStart(44100, 0, snd::kFloat, &Received::proc, &got), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);
    EXPECT_EQ(snd::recordStart(44100, 2, snd::kDecode, &Received::proc, &got), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);
    fake->setOpenFails(kMic, true);
    EXPECT_EQ(snd::recordStart(44100, 2, snd::kFloat, &Received::proc, &got), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadDevice);
}

}  // namespace
}  // namespace orvane::test::sound
