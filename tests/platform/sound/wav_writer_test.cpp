// The WAV file writer: header layout, sizes, samples as FFmpeg decodes them.
#include "encode_test_support.h"
#include "platform/sound/output_clock.h"

#include <ostream>


namespace orvane::test::sound {
namespace {

// One writer setup: the sample format, channel count, rate and whether the encoder runs with
// kEncodeQueue.
struct WavCase {
    const char* name;
    bool isFloat;
    int channels;
    int rate;
    bool queued;
};

// Gives GoogleTest a readable description of a case for its failure messages.
void PrintTo(const WavCase& c, std::ostream* os)
{
    *os << c.name << ": " << (c.isFloat ? "float" : "16-bit") << ", " << c.channels << " ch, " << c.rate
        << " Hz" << (c.queued ? ", queued" : "");
}

// What the header of a written file says, checked field by field.
void expectPlainHeader(const Bytes& file, const WavCase& c, std::uint64_t dataBytes)
{
    ASSERT_GE(file.size(), 44u);
    const std::size_t fmtSize = c.isFloat ? 18 : 16;
    const std::size_t dataChunk = 20 + fmtSize;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes.
    EXPECT_EQ(le32(file, 4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(file, 16), fmtSize);
    EXPECT_EQ(le16(file, 20), c.isFloat ? 3 : 1);  // IEEE float or PCM, never extensible
    EXPECT_EQ(le16(file, 22), c.channels);
    EXPECT_EQ(le32(file, 24), std::uint32_t(c.rate));
    const std::uint32_t frame = std::uint32_t(c.channels) * (c.isFloat ? 4u : 2u);
    // Byte rate is rate times frame size; e.g. 44100 Hz float stereo is 44100 * 8 = 352800.
    EXPECT_EQ(le32(file, 28), std::uint32_t(c.rate) * frame);
    EXPECT_EQ(le16(file, 32), frame);
    EXPECT_EQ(le16(file, 34), c.isFloat ? 32 : 16);
    // The Ogg re-encoder finds "data" by even steps below byte 60.
    EXPECT_LT(dataChunk, 60u);
    // Both data offsets, 36 and 38, are even and below 60.
    EXPECT_EQ(dataChunk % 2, 0u);
    EXPECT_EQ(std::string(file.begin() + std::ptrdiff_t(dataChunk), file.begin() + std::ptrdiff_t(dataChunk) + 4),
              "data");
    EXPECT_EQ(le32(file, dataChunk + 4), dataBytes);
    // Nothing may follow the data chunk.
    EXPECT_EQ(file.size(), dataChunk + 8 + dataBytes);
}

class WavWriterTest : public SoundTest, public ::testing::WithParamInterface<WavCase> {};

TEST_P(WavWriterTest, FileHoldsExactlyWhatWasReadAndFfmpegAgrees)
{
    const WavCase c = GetParam();
    Ramp floatSource;
    floatSource.channels = c.channels;
    // 100003 frames ensure that the last block written is a partial one.
    floatSource.frames = 100003;  // not a multiple of a block
    Int16Ramp intSource;
    intSource.channels = c.channels;
    intSource.frames = floatSource.frames;
    // Float cases read the float ramp and 16-bit cases the int16 ramp, so the file format follows
    // the stream's own format.
    const snd::Handle h =
        c.isFloat ? keep(snd::streamCreate(c.rate, c.channels, snd::kFloat | snd::kDecode, &Ramp::proc, &floatSource))
                  : keep(snd::streamCreate(c.rate, c.channels, snd::kDecode, &Int16Ramp::proc, &intSource));
    ASSERT_NE(h, 0u);
    // The space in the file name checks that such paths are written and passed to ffmpeg intact.
    const std::string path = freshFolder("wav") + "/take one.wav";
    const snd::Handle enc = snd::encoderStartWav(h, path, c.queued ? snd::kEncodeQueue : 0u);
    ASSERT_NE(enc, 0u) << snd::lastErrorCode();

    // Reads of an odd size, as float whatever the stream's format.
    std::vector<float> buf(3333);
    // Reads are 3333 floats, which is not a whole number of stereo or six-channel frames.
    std::uint64_t readBytes = 0;
    for (;;) {
        const std::int64_t n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4), snd::kDataFloat);
        if (n <= 0)
            break;
        readBytes += std::uint64_t(n);
    }
    const Bytes expected = c.isFloat ? asBytes(rampData(0, floatSource.frames, c.channels))
                                     : asBytes(intSource.expected(0, intSource.frames));
    // Bytes read are float bytes; / 4 gives samples and * 2 gives 16-bit file bytes, e.g. 200006
    // stereo samples are 800024 read bytes and 400012 file bytes.
    EXPECT_EQ(readBytes / 4 * (c.isFloat ? 4 : 2), expected.size());
    // Without the queue the encoder takes each block before the read returns, so its Fed count is
    // already final here.
    if (!c.queued) {  // taken before each read returned
        EXPECT_EQ(snd::encoderGetCount(enc, snd::EncoderCount::Fed), std::int64_t(expected.size()));
    }
    ASSERT_TRUE(snd::encoderStop(enc, true));
    EXPECT_EQ(snd::encoderGetState(enc), snd::EncoderState::Stopped);

    const Bytes file = readFile(path);
    expectPlainHeader(file, c, expected.size());
    // 46 or 44 bytes of header, as laid out in expectPlainHeader.
    const std::size_t headerBytes = c.isFloat ? 46 : 44;
    ASSERT_EQ(file.size(), headerBytes + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + std::ptrdiff_t(headerBytes)));
    // ffmpeg must decode exactly the same samples, in the file's own format, as the expected
    // bytes.
    const Bytes decoded = decodeWithFfmpeg(path, c.isFloat ? "f32le" : "s16le");
    ASSERT_EQ(decoded.size(), expected.size());
    EXPECT_TRUE(decoded == expected);
}

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Formats, WavWriterTest,
                         ::testing::Values(WavCase{"FloatStereo", true, 2, 44100, false},
                                           WavCase{"FloatStereoQueued", true, 2, 44100, true},
                                           WavCase{"FloatMonoQueued", true, 1, 48000, true},
                                           WavCase{"Int16Stereo", false, 2, 44100, false},
                                           WavCase{"Int16MonoQueued", false, 1, 22050, true},
                                           WavCase{"Int16SixChannels", false, 6, 96000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a file is written, its header already describes all but at most the
// last second of the samples on disk (whole frames, RIFF size to match): a
// writer killed now leaves a file that strict readers read up to there.
class WavGrowthTest : public SoundTest {};

// After each read the file on disk is checked: the declared data size is a whole number of 8-byte
// frames, it does not exceed what is on disk, and it lags by at most one second.
TEST_F(WavGrowthTest, HeaderSizesFollowTheSamplesWhileTheFileIsWritten)
{
    const struct {
        const char* name;
        unsigned flags;
        std::uint32_t readBytes;
    } cases[] = {{"direct, small reads", 0u, 3333 * 4}, {"direct, reads of 1.5 s", 0u, 529200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ramp source;
        // Four seconds of stereo float, so the one-second bound is crossed several times.
        source.frames = 4 * 44100;
        const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &source));
        ASSERT_NE(h, 0u);
        const std::string path = freshFolder("growing") + "/live.wav";
        const snd::Handle enc = snd::encoderStartWav(h, path, c.flags);
        ASSERT_NE(enc, 0u) << snd::lastErrorCode();
        // Float header size; the data size field sits in its last 4 bytes, at offset 42.
        constexpr std::size_t kHeader = 46;
        // One second of 44100 Hz stereo float is 352800 bytes.
        constexpr std::uint64_t kSecond = 44100 * 8;
        std::vector<unsigned char> buf(c.readBytes);
        std::uint64_t largestTail = 0;
        for (;;) {
            // The second case reads 529200 bytes, 1.5 seconds, at a time, more than the allowed
            // lag in a single read.
            if (snd::channelGetData(h, buf.data(), c.readBytes, snd::kDataFloat) <= 0)
                break;
            const Bytes file = readFile(path);
            ASSERT_GE(file.size(), kHeader);
            const std::uint64_t onDisk = file.size() - kHeader;
            const std::uint32_t declared = le32(file, kHeader - 4);
            EXPECT_EQ(declared % 8, 0u);
            // The RIFF size stays consistent with the declared data: declared + 46 - 8.
            EXPECT_EQ(le32(file, 4), declared + kHeader - 8);
            ASSERT_LE(declared, onDisk);
            largestTail = std::max(largestTail, onDisk - declared);
            // Once a full second is on disk, the header must declare some data.
            if (onDisk >= kSecond) {
                EXPECT_GT(declared, 0u) << onDisk << " bytes on disk";
            }
        }
        EXPECT_LE(largestTail, kSecond);
        ASSERT_TRUE(snd::encoderStop(enc, true));
        const Bytes file = readFile(path);
        // After the stop the header declares every byte on disk.
        EXPECT_EQ(le32(file, kHeader - 4), file.size() - kHeader);
    }
}

class WavCutTest : public SoundTest {};

// A stretch of a 16-bit stream read as float after a seek, 1024 bytes at a
// time until the position passes the end: the file holds exactly the 16-bit
// samples of what was read, from the seek on.
TEST_F(WavCutTest, SixteenBitStretchAfterASeek)
{
    // Ten seconds of 16-bit stereo, whose frames are 4 bytes.
    Int16Ramp source;
    source.frames = 10 * 44100;
    const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kDecode, &Int16Ramp::proc, &source));
    const std::string path = freshFolder("cut") + "/My Song_1234_1765.wav";
    const snd::Handle enc = snd::encoderStartWav(h, path, 0);
    ASSERT_NE(enc, 0u);
    // 1.2345 s is 54441 frames, 217764 bytes; 3.0 s is 132300 frames, 529200 bytes.
    const std::int64_t s = snd::channelSeconds2Bytes(h, 1.2345);
    const std::int64_t e = snd::channelSeconds2Bytes(h, 3.0);
    // The procedure reads from its own counter, so it is moved to the seek's frame before the
    // position is set.
    source.next = std::uint64_t(s) / 4;  // the procedure owns its source
    ASSERT_TRUE(snd::channelSetPosition(h, std::uint64_t(s)));
    float buf[256];
    // Each read asks for 1024 float bytes, 128 stereo frames, until the stream ends or the
    // position passes e.
    while (snd::channelGetData(h, buf, 1024, snd::kDataFloat) != -1 && snd::channelGetPosition(h) <= e) {
    }
    // The frames written are the position's advance since the seek, in 4-byte 16-bit frames.
    const std::uint64_t frames = (std::uint64_t(snd::channelGetPosition(h)) - std::uint64_t(s)) / 4;
    ASSERT_TRUE(snd::encoderStop(enc, false));
    // The expected bytes start at the seek frame, so nothing read before the seek belongs in the
    // file.
    const Bytes expected = asBytes(source.expected(std::uint64_t(s) / 4, frames));
    const Bytes file = readFile(path);
    expectPlainHeader(file, WavCase{"", false, 2, 44100, false}, expected.size());
    EXPECT_TRUE(decodeWithFfmpeg(path, "s16le") == expected);
}

// Every failed start returns handle 0; a missing folder gives NotAvailable, an empty path or
// unknown flag gives BadArgument, and an unknown handle gives BadHandle.
TEST_F(WavCutTest, FailedStartsReturnZero)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    const std::string folder = freshFolder("fail");
    EXPECT_EQ(snd::encoderStartWav(h, folder + "/missing folder/x.wav", 0), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    // A folder path also fails to start.
    EXPECT_EQ(snd::encoderStartWav(h, folder, 0), 0u);  // a folder is no file
    EXPECT_EQ(snd::encoderStartWav(h, "", 0), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    EXPECT_EQ(snd::encoderStartWav(h, folder + "/x.wav", 1u << 20), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    EXPECT_EQ(snd::encoderStartWav(987654321u, folder + "/x.wav", 0), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    EXPECT_FALSE(snd::encoderStop(987654321u, true));
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    // Counting on an unknown encoder answers -1.
    EXPECT_EQ(snd::encoderGetCount(987654321u, snd::EncoderCount::Fed), -1);
}

// An encoder on a played stream is fed by the device's render thread.
TEST_F(WavCutTest, QueuedWriterOnAPlayedStream)
{
    // The manual clock makes the device render exactly the 30000 frames that are advanced.
    auto clock = std::make_shared<snd::ManualClock>();
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, 44100));
    snd::deviceSet(snd::kNullOutputDevice);
    Ramp ramp;
    // Without kDecode the stream is played, so the encoder is fed as the device renders.
    const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kFloat, &Ramp::proc, &ramp));
    const std::string path = freshFolder("played") + "/rec_1.wav";
    const snd::Handle enc = snd::encoderStartWav(h, path, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    ASSERT_TRUE(snd::channelPlay(h));
    clock->advance(30000);
    clock->waitRendered();
    // The encoder is stopped before the device is freed.
    ASSERT_TRUE(snd::encoderStop(enc, true));
    snd::deviceFree(snd::kNullOutputDevice);
    snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    // The file holds exactly the 30000 frames the device pulled.
    const Bytes expected = asBytes(rampData(0, 30000, 2));
    EXPECT_TRUE(decodeWithFfmpeg(path, "f32le") == expected);
}

// A channel freed while its encoder runs: the encoder still finishes its file.
TEST_F(WavCutTest, ChannelFreedBeforeTheStop)
{
    // No keep here, since the test frees the stream itself.
    Ramp ramp;
    const snd::Handle h = snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Ramp::proc, &ramp);
    const std::string path = freshFolder("freed") + "/x.wav";
    const snd::Handle enc = snd::encoderStartWav(h, path, snd::kEncodeQueue);
    float buf[2048];
    // 2048 floats are 1024 stereo frames, the only data the encoder ever gets.
    ASSERT_EQ(snd::channelGetData(h, buf, sizeof buf), std::int64_t(sizeof buf));
    ASSERT_TRUE(snd::streamFree(h));
    ASSERT_TRUE(snd::encoderStop(enc, true));
    // The file ends at what was read before the free.
    EXPECT_TRUE(decodeWithFfmpeg(path, "f32le") == asBytes(rampData(0, 1024, 2)));
}

}  // namespace
}  // namespace orvane::test::sound
