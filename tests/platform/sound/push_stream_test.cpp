// Push streams: dry, rewind, refill; data queued from another thread.
#include "sound_test_support.h"

#include <thread>

namespace orvane::test::sound {
namespace {

class PushStreamTest : public SoundTest {
protected:
    // A 44.1 kHz push stream, stereo float decoding by default, registered with keep for cleanup.
    snd::Handle push(int channels = 2, std::uint32_t flags = snd::kFloat | snd::kDecode)
    {
        return keep(snd::streamCreatePush(44100, channels, flags));
    }
};

TEST_F(PushStreamTest, RunsDryRewindsRefillsAndPlaysAgain)
{
    const snd::Handle h = push();
    ASSERT_NE(h, 0u);
    const auto data = rampData(0, 300, 2);
    // All 300 stereo float frames are accepted: 2400 bytes.
    ASSERT_EQ(snd::streamPutData(h, data.data(), std::uint32_t(data.size() * 4)), std::int64_t(data.size() * 4));

    std::vector<float> buf(1000 * 2);
    // Whatever is queued, then "nothing now" (not the end): the stream stays alive.
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 300 * 8);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.begin()));
    // 0 means nothing is queued right now, not the end.
    EXPECT_EQ(snd::channelGetData(h, buf.data(), 64), 0);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Playing);
    EXPECT_EQ(snd::channelGetPosition(h), 300 * 8);  // bytes consumed

    // The pads' reuse: position 0 rewinds, then the whole sample again.
    ASSERT_TRUE(snd::channelSetPosition(h, 0));
    EXPECT_EQ(snd::channelGetPosition(h), 0);
    // Refilled with the same 300 frames after the rewind.
    snd::streamPutData(h, data.data(), std::uint32_t(data.size() * 4));
    ASSERT_EQ(snd::channelGetData(h, buf.data(), 100 * 8), 100 * 8);
    EXPECT_EQ(snd::channelGetPosition(h), 100 * 8);
    // 100 stereo frames are the first 200 floats of the data.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 200, buf.begin()));
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 200 * 8);
    EXPECT_EQ(snd::channelGetPosition(h), 300 * 8);
}

TEST_F(PushStreamTest, RewindDropsWhatIsStillQueued)
{
    const snd::Handle h = push();
    const auto data = rampData(0, 300, 2);
    snd::streamPutData(h, data.data(), std::uint32_t(data.size() * 4));
    std::vector<float> buf(100 * 2);
    snd::channelGetData(h, buf.data(), 100 * 8);
    // The rewind discards the 200 frames still queued, so the next read finds nothing.
    ASSERT_TRUE(snd::channelSetPosition(h, 0));
    EXPECT_EQ(snd::channelGetData(h, buf.data(), 64), 0);
    EXPECT_FALSE(snd::channelSetPosition(h, 8));  // only a rewind
    // The failed seek leaves its reason in lastError.
    EXPECT_EQ(snd::lastError(), snd::Error::BadPosition);
}

TEST_F(PushStreamTest, PartialFramesWaitForTheirRest)
{
    const snd::Handle h = push(1, snd::kDecode);  // 16-bit mono: 2-byte frames
    const std::int16_t samples[3] = {100, 200, 300};
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples);
    // Three bytes are one 2-byte frame and half of the next.
    snd::streamPutData(h, bytes, 3);  // one frame and a half
    std::int16_t out[3] = {};
    // Only the whole frame comes out; the odd byte stays queued.
    EXPECT_EQ(snd::channelGetData(h, out, sizeof out), 2);
    EXPECT_EQ(out[0], 100);
    // The next 3 bytes complete frame 1 and add frame 2, so 4 bytes are read.
    snd::streamPutData(h, bytes + 3, 3);
    EXPECT_EQ(snd::channelGetData(h, out, sizeof out), 4);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[1], 300);
}

TEST_F(PushStreamTest, PutOnAUserStreamFails)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    const float x = 0;
    // A stream fed by a callback takes no pushed data: -1, with the reason in lastError.
    EXPECT_EQ(snd::streamPutData(h, &x, 4), -1);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
}

TEST_F(PushStreamTest, LargePushesFromAnotherThreadArriveWholeAndInOrder)
{
    const snd::Handle h = push();
    constexpr std::uint64_t kFrames = 200000;
    const auto data = rampData(0, kFrames, 2);
    std::thread writer([&] {
        // Pieces of uneven size, some of them large.
        const std::uint64_t sizes[] = {1, 4096, 100000, 3, 50000};
        std::uint64_t at = 0;
        for (std::size_t i = 0; at < kFrames; ++i) {
            // The sizes cycle: after 1, 4096, 100000, 3, 50000, 1 and 4096 frames, 158197 are
            // sent, and the last 100000 is cut to the 41803 that remain.
            const std::uint64_t n = std::min(sizes[i % 5], kFrames - at);
            ASSERT_GE(snd::streamPutData(h, data.data() + at * 2, std::uint32_t(n * 8)), 0);
            at += n;
        }
    });
    std::vector<float> got;
    got.reserve(data.size());
    std::vector<float> buf(777 * 2);
    while (got.size() < data.size()) {
        const std::int64_t n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4));
        // Any negative result would be an error; 0 only means nothing has arrived yet.
        ASSERT_GE(n, 0);
        got.insert(got.end(), buf.begin(), buf.begin() + n / 4);
        // Yields while the queue is empty so the writer thread can catch up.
        if (n == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_TRUE(got == data);
    // The position counts every byte consumed: 200000 frames of 8 bytes.
    EXPECT_EQ(snd::channelGetPosition(h), std::int64_t(kFrames * 8));
}

}  // namespace
}  // namespace orvane::test::sound
