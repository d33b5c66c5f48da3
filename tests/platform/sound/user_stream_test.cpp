// User streams and the channel calls on decoding streams.
#include "sound_test_support.h"

#include <cmath>

namespace orvane::test::sound {
namespace {

class UserStreamTest : public SoundTest {};

TEST_F(UserStreamTest, ReadFillsTheWholeRequestAcrossShortAnswers)
{
    Ramp ramp;
    // A request for 5000 frames takes 135 answers of 37 frames (4995) and one of 5, and the read
    // must loop until all arrive.
    ramp.chunk = 37;  // the procedure answers at most 37 frames per call
    const snd::Handle h = decodeRamp(ramp);
    std::vector<float> buf(5000 * 2);
    // 5000 stereo float frames at 8 bytes each are 40000 bytes.
    ASSERT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 5000 * 8);
    EXPECT_TRUE(buf == rampData(0, 5000, 2));
}

TEST_F(UserStreamTest, NothingNowEndsTheReadShortWithoutEndingTheStream)
{
    Ramp ramp;
    ramp.chunk = 10;
    // With 10 frames per call, calls one and two give 20 frames and call three gives none, so each
    // read returns 20 frames, 160 bytes.
    ramp.dryEvery = 3;  // every third call has nothing
    const snd::Handle h = decodeRamp(ramp);
    std::vector<float> buf(100 * 2);
    EXPECT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 20 * 8);
    // An empty answer does not end the stream; it stays Playing, and the next read gets another 20
    // frames.
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Playing);
    EXPECT_EQ(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)), 20 * 8);
}

TEST_F(UserStreamTest, EndIsDistinctFromFailureAndCallerLoopsFinish)
{
    Ramp ramp;
    // 12288 frames in reads of 4096 frames: three full reads, then the end shows as -1, not as a
    // short read.
    ramp.frames = 4096 * 3;  // an exact multiple of the read size
    const snd::Handle h = decodeRamp(ramp);
    // 4096 stereo float frames, 32768 bytes per read.
    std::vector<float> buf(4096 * 2);
    int reads = 0;
    std::int64_t n = 0;
    while ((n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4), snd::kDataFloat)) != -1)
        ASSERT_LT(++reads, 10);  // loop "until -1"
    EXPECT_EQ(reads, 3);
    // The end answers kReadEnded, which the loop's test shows equals -1, and sets Ended as the
    // last error.
    EXPECT_EQ(n, snd::kReadEnded);
    EXPECT_EQ(snd::lastError(), snd::Error::Ended);

    // Loop "until 0 or -1" on a stream that runs dry without ending.
    const snd::Handle push = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    snd::streamPutData(push, buf.data(), 8192);
    reads = 0;
    while ((n = snd::channelGetData(push, buf.data(), 1000)) != 0 && n != -1)
        ASSERT_LT(++reads, 10);
    // The push stream runs dry without ending, so the loop stops on 0 rather than -1.
    EXPECT_EQ(n, 0);

    // A failure is its own result.
    EXPECT_EQ(snd::channelGetData(0xFFFFFFF0u, buf.data(), 64), snd::kReadFailed);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
}

TEST_F(UserStreamTest, EndedStreamPlaysAgainAfterPositionZero)
{
    Ramp ramp;
    ramp.frames = 500;
    const snd::Handle h = decodeRamp(ramp);
    // 500 stereo frames give 1000 floats before the stream ends.
    EXPECT_EQ(readAll(h, 4000).size(), 1000u);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Stopped);
    const int callsAtEnd = ramp.calls;
    float buf[16];
    // Once ended, a read answers kReadEnded without calling the procedure again.
    EXPECT_EQ(snd::channelGetData(h, buf, sizeof buf), snd::kReadEnded);
    EXPECT_EQ(ramp.calls, callsAtEnd);  // an ended stream is not asked again

    // The procedure keeps its own count, so it is rewound by hand before position 0 restarts the
    // stream.
    ramp.next = 0;
    // Setting the position revives an ended stream, which is Playing again afterwards.
    ASSERT_TRUE(snd::channelSetPosition(h, 0));
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Playing);
    const auto again = readAll(h, 4000);
    EXPECT_TRUE(again == rampData(0, 500, 2));
}

TEST_F(UserStreamTest, SetPositionRoundsDownToAFrameAndRestartsTheCount)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    float buf[200];
    snd::channelGetData(h, buf, sizeof buf);
    // 85 bytes lie 5 bytes into the eleventh 8-byte frame, so the position rounds down to 80, the
    // start of that frame.
    ASSERT_TRUE(snd::channelSetPosition(h, 8 * 10 + 5));
    EXPECT_EQ(snd::channelGetPosition(h), 80);
    snd::channelGetData(h, buf, 16);
    // The count restarts at 80 and grows by the 16 bytes read, giving 96, whatever was read before
    // the seek.
    EXPECT_EQ(snd::channelGetPosition(h), 96);
}

// Seconds convert to whole frames by rounding down; e.g. 1.2345 s at 44100 Hz is 54441.45 frames,
// so 54441 mono 16-bit frames, 108882 bytes, and 0.00001 s at 48000 Hz is 0.48 of a frame, so 0.
TEST_F(UserStreamTest, SecondsAndBytesUseWholeFramesOfTheOwnSampleSize)
{
    struct Case {
        int rate;
        int channels;
        std::uint32_t flags;
        double seconds;
        std::int64_t bytes;
    };
    // The flags decide the sample size: kFloat gives 4 bytes, none gives 2, times the channels for
    // a frame.
    const Case cases[] = {
        {44100, 2, snd::kFloat, 1.0, 44100 * 8},
        {44100, 2, snd::kFloat, 0.1, 4410 * 8},
        {44100, 2, 0, 0.1, 4410 * 4},
        {44100, 1, 0, 1.2345, 54441 * 2},
        {48000, 2, snd::kFloat, 61.5, 2952000 * 8},
        {48000, 6, 0, 0.00001, 0},
        {22050, 1, snd::kFloat, 3.0, 66150 * 4},
    };
    for (const Case& c : cases) {
        Ramp ramp;
        ramp.channels = c.channels;
        const snd::Handle h =
            keep(snd::streamCreate(c.rate, c.channels, c.flags | snd::kDecode, &Ramp::proc, &ramp));
        EXPECT_EQ(snd::channelSeconds2Bytes(h, c.seconds), c.bytes) << c.rate << " " << c.seconds;
        const std::int64_t frameBytes = c.channels * ((c.flags & snd::kFloat) ? 4 : 2);
        // Up to frameBytes - 1 extra bytes are a partial frame and are dropped, so the seconds
        // still match the whole frames in c.bytes.
        EXPECT_DOUBLE_EQ(snd::channelBytes2Seconds(h, c.bytes + frameBytes - 1),
                         double(c.bytes / frameBytes) / c.rate);
    }
}

TEST_F(UserStreamTest, InfoAttributesAndLength)
{
    Ramp ramp;
    ramp.channels = 1;
    const snd::Handle h = keep(snd::streamCreate(22050, 1, snd::kDecode, &Ramp::proc, &ramp));
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(h, info));
    EXPECT_EQ(info.rate, 22050);
    EXPECT_EQ(info.channels, 1);
    // Only the flags the stream was created with are reported, here kDecode alone.
    EXPECT_EQ(info.flags, std::uint32_t(snd::kDecode));
    // A decoding stream belongs to the no-sound device.
    EXPECT_EQ(info.device, snd::kNoSoundDevice);

    float v = 0;
    ASSERT_TRUE(snd::channelGetAttribute(h, snd::Attribute::Rate, v));
    EXPECT_EQ(v, 22050.0f);
    ASSERT_TRUE(snd::channelGetAttribute(h, snd::Attribute::Volume, v));
    EXPECT_EQ(v, 1.0f);
    ASSERT_TRUE(snd::channelSetAttribute(h, snd::Attribute::Volume, 0.25f));
    snd::channelGetAttribute(h, snd::Attribute::Volume, v);
    EXPECT_EQ(v, 0.25f);
    // A negative volume and a rate of 0 are refused, and the stored values are left as they were.
    EXPECT_FALSE(snd::channelSetAttribute(h, snd::Attribute::Volume, -1.0f));
    EXPECT_FALSE(snd::channelSetAttribute(h, snd::Attribute::Rate, 0.0f));

    // A user stream has no known length, so the length answers -1 with NotAvailable.
    EXPECT_EQ(snd::channelGetLength(h), -1);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
}

// The level packs the left peak in the low 16 bits and the right in the high 16, on a scale where
// 1.0 is 32768 and larger magnitudes are capped there.
TEST_F(UserStreamTest, LevelOfTheLastBlockPacksLeftLowAndRightHigh)
{
    struct Fixed {
        float left;
        float right;
        int channels;
        // Fills every block with constant values, left on even samples and right on odd ones in
        // stereo, and left everywhere in mono.
        static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
        {
            auto* f = static_cast<Fixed*>(user);
            auto* out = static_cast<float*>(buffer);
            for (std::uint32_t i = 0; i < bytes / 4; ++i)
                out[i] = (f->channels == 1 || i % 2 == 0) ? f->left : f->right;
            return {bytes, false};
        }
    };
    // 0.5 gives 16384 and -0.25 gives 8192, since the sign is dropped; -2.0 and 1.5 both cap at
    // 32768; mono 0.75 gives 24576 in both halves.
    const struct {
        Fixed source;
        std::uint32_t level;
    } cases[] = {
        {{0.5f, -0.25f, 2}, 16384u | (8192u << 16)},
        {{1.0f, 0.0f, 2}, 32768u},
        {{-2.0f, 1.5f, 2}, 32768u | (32768u << 16)},
        {{0.75f, 0.0f, 1}, 24576u | (24576u << 16)},
    };
    // Each iteration copies its case, and the stream's procedure reads the copy's source through
    // the user pointer.
    for (auto c : cases) {
        const snd::Handle h = keep(
            snd::streamCreate(44100, c.source.channels, snd::kFloat | snd::kDecode, &Fixed::proc, &c.source));
        // The level is 0 until a block has been processed.
        EXPECT_EQ(snd::channelGetLevel(h), 0u);  // nothing processed yet
        float buf[64];
        snd::channelGetData(h, buf, sizeof buf);
        EXPECT_EQ(snd::channelGetLevel(h), c.level);
    }
}

}  // namespace
}  // namespace orvane::test::sound
