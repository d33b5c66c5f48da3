// The read-path tap that encoders stand on.
#include "platform/sound/output_clock.h"
#include "sound_test_support.h"

#include <mutex>

namespace orvane::test::sound {
namespace {

// Collects every byte that a tap passes, with a call count, behind a mutex because in the
// played-stream test the callback may run on another thread than the test body that reads the log.
struct TapLog {
    std::mutex mutex;
    std::vector<unsigned char> bytes;
    int calls = 0;
    // Tap callback: the user pointer must be a TapLog, and the n bytes at data are appended in the
    // order the calls arrive.
    static void tap(snd::Handle, snd::Handle, const void* data, std::uint32_t n, void* user)
    {
        auto* t = static_cast<TapLog*>(user);
        std::lock_guard lock(t->mutex);
        const auto* b = static_cast<const unsigned char*>(data);
        t->bytes.insert(t->bytes.end(), b, b + n);
        ++t->calls;
    }
};

// A DSP that halves each float sample in place; it is handed floats even though the stream below
// it is 16-bit.
void halve(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void*)
{
    // The block is treated as 32-bit floats, so bytes / 4 samples are scaled and any remainder
    // under 4 bytes is left alone.
    for (std::uint32_t i = 0; i < bytes / 4; ++i)
        s[i] *= 0.5f;
}

class TapTest : public SoundTest {};

TEST_F(TapTest, SeesWhatIsReadAfterTheDspsInTheOwnFormat)
{
    // A 16-bit stream read as float: the tap still gets 16-bit samples.
    struct Source {
        // Running sample counter, so that successive calls continue the sequence instead of
        // restarting it.
        std::int16_t next = 0;
        static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
        {
            auto* s = static_cast<Source*>(user);
            auto* out = static_cast<std::int16_t*>(buffer);
            // Sample i holds 2 * i, so after halve the tap should see i; e.g. sample 5 is 10 at
            // the source and 5 at the tap.
            for (std::uint32_t i = 0; i < bytes / 2; ++i)
                out[i] = std::int16_t(2 * s->next++);
            return {bytes, false};
        }
    } source;
    const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kDecode, &Source::proc, &source));
    // The DSP runs before the tap, which is why the tap's values are half of what the source
    // wrote.
    snd::channelSetDSP(h, &halve, nullptr, 0);
    TapLog log;
    const snd::Handle tap = snd::channelAddTap(h, &TapLog::tap, &log);
    ASSERT_NE(tap, 0u);
    // 3000 stereo frames as floats: 6000 floats, or 24000 bytes requested.
    std::vector<float> buf(3000 * 2);
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4), snd::kDataFloat),
              std::int64_t(buf.size() * 4));
    // The tap counts in the stream's 16-bit format: 3000 * 2 * 2 = 12000 bytes, half of the 24000
    // float bytes returned.
    ASSERT_EQ(log.bytes.size(), 3000u * 2 * 2);  // counted in the stream's own bytes
    std::vector<std::int16_t> seen(log.bytes.size() / 2);
    std::memcpy(seen.data(), log.bytes.data(), log.bytes.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        ASSERT_EQ(seen[i], std::int16_t(i)) << i;  // halved by the DSP
        // The float output is the same 16-bit value over 32768; e.g. sample 16384 reads as 0.5.
        ASSERT_FLOAT_EQ(buf[i], float(i) / 32768.0f);
    }
    // After the tap is removed, a further read must leave the call count unchanged.
    const int calls = log.calls;
    ASSERT_TRUE(snd::channelRemoveTap(h, tap));
    snd::channelGetData(h, buf.data(), 64);
    EXPECT_EQ(log.calls, calls);
}

TEST_F(TapTest, SeesWhatADevicePullsFromAPlayedStream)
{
    // With a manual clock the null device renders only when advanced, so the exact amount the tap
    // sees is known.
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    snd::deviceSet(snd::kNullOutputDevice);
    Ramp ramp;
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp);
    TapLog log;
    snd::channelAddTap(h, &TapLog::tap, &log);
    snd::channelPlay(h);
    // Render 2000 frames, then wait for the render to finish before the log is inspected.
    clock->advance(2000);
    clock->waitRendered();
    {
        // The lock is taken because the tap writes to the log from the rendering side.
        std::lock_guard lock(log.mutex);
        const auto expected = rampData(0, 2000, 2);
        // 2000 stereo float frames are 4000 floats, or 16000 bytes, matching the ramp the stream
        // produced.
        ASSERT_EQ(log.bytes.size(), expected.size() * 4);
        EXPECT_EQ(std::memcmp(log.bytes.data(), expected.data(), log.bytes.size()), 0);
    }
    // The device is freed and the clock detached so that later tests start with the device in its
    // usual state.
    snd::deviceFree(snd::kNullOutputDevice);
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
}

}  // namespace
}  // namespace orvane::test::sound
