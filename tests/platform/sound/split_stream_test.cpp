// Split streams: readers of one source with their own channel maps and read
// indices; nesting with mixers; lagging, rewinding and ending sources.
#include "mixer_test_support.h"

#include <thread>

namespace orvane::test::sound {
namespace {

// SplitBufferMs is a global setting, so TearDown sets it back to 2000 after the streams are freed.
// Otherwise a test that shrinks or grows the ring would change the tests after it.
class SplitTest : public SoundTest {
protected:
    void TearDown() override
    {
        SoundTest::TearDown();
        snd::configSet(snd::Config::SplitBufferMs, 2000);
    }
    // Creates a decoding reader of `source`, owned by the fixture. The map lists source channels
    // and ends with -1; a null map takes every channel.
    snd::Handle split(snd::Handle source, const int* map)
    {
        return keep(snd::splitCreate(source, snd::kDecode, map));
    }
};

TEST_F(SplitTest, ANestedChainDeliversTheSameMappedDataToEveryReader)
{
    // push stream -> decoding mixer -> 4-channel mixer (on channels 2/3) -> two splits
    const snd::Handle push = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    const snd::Handle inner = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode | snd::kNonStop));
    const snd::Handle outer = keep(snd::mixerCreate(44100, 4, snd::kFloat | snd::kDecode));
    ASSERT_TRUE(snd::mixerAddChannel(inner, push, 0));
    ASSERT_TRUE(snd::mixerAddChannel(outer, inner, snd::kMixerMatrix));
    // This is 4 output rows by 2 input columns. Row 2 is {1, 0} and row 3 is {0, 1}, so the inner
    // left channel lands on outer channel 2 and the inner right channel on channel 3.
    const float onTwoAndThree[8] = {0, 0, 0, 0, 1, 0, 0, 1};
    ASSERT_TRUE(snd::mixerSetMatrix(inner, onTwoAndThree, 4, 2));
    const int mono[] = {2, -1};
    const int stereo[] = {2, 3, -1};
    const snd::Handle a = split(outer, mono);
    const snd::Handle b = split(outer, stereo);
    const std::vector<float> data = rampData(0, 20000, 2);
    snd::streamPutData(push, data.data(), std::uint32_t(data.size() * 4));

    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(a, info));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 44100);
    // Different request sizes on each reader.
    const std::vector<float> left = readFrames(a, 1, 20000, 300);
    const std::vector<float> both = readFrames(b, 2, 20000, 1700);
    // Reader a maps only outer channel 2, which carries the push stream's left side. Reader b maps
    // channels 2 and 3, so it returns the pushed stereo data unchanged.
    EXPECT_EQ(left, channelOf(data, 2, 0));
    EXPECT_EQ(both, data);
}

TEST_F(SplitTest, ReadersOnTwoThreadsGetIdenticalStreams)
{
    // The ring (10 s) holds the whole source, so however far one reader
    // runs ahead of the other, neither loses a frame.
    ASSERT_TRUE(snd::configSet(snd::Config::SplitBufferMs, 10000));
    Ramp ramp;
    // 200000 frames is about 4.5 s, well inside the 441000 frames of a 10 s ring at 44.1 kHz.
    ramp.frames = 200000;
    ramp.chunk = 333;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    std::vector<float> gotA;
    std::vector<float> gotB;
    std::thread ta([&] { gotA = readAll(a, 4096); });
    std::thread tb([&] { gotB = readAll(b, 1200); });
    ta.join();
    tb.join();
    const std::vector<float> expected = rampData(0, 200000, 2);
    EXPECT_EQ(gotA, expected);
    EXPECT_EQ(gotB, expected);
    // After the end, a reports Stopped and a further read of b returns kReadEnded.
    EXPECT_EQ(snd::channelIsActive(a), snd::ActiveState::Stopped);
    float buf[8];
    EXPECT_EQ(snd::channelGetData(b, buf, sizeof buf), snd::kReadEnded);
}

TEST_F(SplitTest, AReaderThatIsNotReadFallsBehindAndCatchesUp)
{
    Ramp ramp;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    EXPECT_EQ(readFrames(a, 2, 3000), rampData(0, 3000, 2));
    EXPECT_EQ(snd::splitAvailable(a), 0);
    // Availability is in bytes: 3000 frames × 2 channels × 4 bytes = 24000, the 3000 frames that a
    // pulled and b has not read.
    EXPECT_EQ(snd::splitAvailable(b), 3000 * 8);
    // b gets what a got, then both go on from the source.
    EXPECT_EQ(readFrames(b, 2, 4000), rampData(0, 4000, 2));
    // Reader b pulled frames 3000 to 3999 from the source, so they are now buffered for a.
    EXPECT_EQ(snd::splitAvailable(a), 1000 * 8);
    EXPECT_EQ(readFrames(a, 2, 1000), rampData(3000, 1000, 2));
}

TEST_F(SplitTest, AReaderMoreThanTheRingBehindContinuesFromTheOldestFrameKept)
{
    ASSERT_TRUE(snd::configSet(snd::Config::SplitBufferMs, 100));  // 4410 frames at 44.1 kHz
    Ramp ramp;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    ASSERT_EQ(readFrames(a, 2, 10000).size(), 20000u);
    EXPECT_EQ(snd::splitAvailable(b), 4410 * 8);
    // Reader a pulled 10000 frames but the ring keeps only the last 4410, so b continues from
    // frame 5590.
    EXPECT_EQ(readFrames(b, 2, 4410), rampData(10000 - 4410, 4410, 2));
    EXPECT_EQ(readFrames(b, 2, 100), rampData(10000, 100, 2));  // pulled by b now
    EXPECT_EQ(readFrames(a, 2, 100), rampData(10000, 100, 2));
}

TEST_F(SplitTest, APausedReaderInAMixerFallsBehindTheOtherMixer)
{
    Ramp ramp;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle m1 = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    const snd::Handle m2 = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    ASSERT_TRUE(snd::mixerAddChannel(m1, a, 0));
    ASSERT_TRUE(snd::mixerAddChannel(m2, b, snd::kMixerPaused));
    EXPECT_EQ(readFrames(m1, 2, 2000), rampData(0, 2000, 2));
    ASSERT_TRUE(snd::mixerSetSourcePaused(b, false));
    // b resumes where it was paused: 2000 frames behind, which it keeps.
    EXPECT_EQ(readFrames(m2, 2, 3000), rampData(0, 3000, 2));
    // Reading 3000 frames through m2 pulled 1000 new frames from the source. Reader b is now level
    // with the source, and those 1000 frames wait for a.
    EXPECT_EQ(snd::splitAvailable(b), 0);
    EXPECT_EQ(readFrames(m1, 2, 1000), rampData(2000, 1000, 2));
}

TEST_F(SplitTest, RewindingTheSourceDropsWhatTheReadersHadBuffered)
{
    Ramp ramp;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    ASSERT_EQ(readFrames(a, 2, 3000).size(), 6000u);
    // Ramp keeps its own cursor, so it is reset to produce frame 0 again after the source is
    // rewound.
    ramp.next = 0;
    ASSERT_TRUE(snd::channelSetPosition(source, 0));
    EXPECT_EQ(snd::splitAvailable(b), 0);
    EXPECT_EQ(readFrames(b, 2, 500), rampData(0, 500, 2));
    EXPECT_EQ(readFrames(a, 2, 500), rampData(0, 500, 2));
}

TEST_F(SplitTest, ReadersEndAfterTheSourcesLastFrame)
{
    Ramp ramp;
    ramp.frames = 2500;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle a = split(source, nullptr);
    const snd::Handle b = split(source, nullptr);
    EXPECT_EQ(readAll(a, 4000), rampData(0, 2500, 2));
    float buf[8];
    EXPECT_EQ(snd::channelGetData(a, buf, sizeof buf), snd::kReadEnded);
    // Reader a reaching the end leaves all 2500 frames, 20000 bytes, buffered for b.
    EXPECT_EQ(snd::splitAvailable(b), 2500 * 8);
    EXPECT_EQ(readAll(b, 4000), rampData(0, 2500, 2));
    EXPECT_EQ(snd::channelGetData(b, buf, sizeof buf), snd::kReadEnded);
}

TEST_F(SplitTest, SixteenBitSourcesGiveSixteenBitReaders)
{
    const snd::Handle source = keep(snd::streamCreatePush(44100, 2, snd::kDecode));
    const std::int16_t pcm[] = {100, -200, 300, -400};
    snd::streamPutData(source, pcm, sizeof pcm);
    const int right[] = {1, -1};
    const snd::Handle r = split(source, right);
    std::int16_t out[4] = {};
    // Map {1} picks the right samples (-200 and -400). Two mono 16-bit samples make 4 bytes, which
    // is also the reader's position.
    EXPECT_EQ(snd::channelGetData(r, out, sizeof out), 4);
    EXPECT_EQ(out[0], -200);
    EXPECT_EQ(out[1], -400);
    EXPECT_EQ(snd::channelGetPosition(r), 4);
}

TEST_F(SplitTest, WrongMapsAndSourcesAreRefused)
{
    Ramp ramp;
    const snd::Handle source = decodeRamp(ramp);
    // Channel 2 does not exist in a stereo source, and a map holding only the terminator selects
    // nothing.
    const int beyond[] = {0, 2, -1};
    EXPECT_EQ(snd::splitCreate(source, snd::kDecode, beyond), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    const int empty[] = {-1};
    EXPECT_EQ(snd::splitCreate(source, snd::kDecode, empty), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    // A handle that is not a split reader has no availability, so the call answers -1.
    EXPECT_EQ(snd::splitAvailable(source), -1);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);

    // A channel is read either by its mixer or by its split streams.
    const snd::Handle m = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    const snd::Handle reader = split(source, nullptr);
    ASSERT_NE(reader, 0u);
    EXPECT_FALSE(snd::mixerAddChannel(m, source, 0));
    EXPECT_EQ(snd::lastError(), snd::Error::Busy);
    Ramp other;
    const snd::Handle mixed = decodeRamp(other);
    ASSERT_TRUE(snd::mixerAddChannel(m, mixed, 0));
    EXPECT_EQ(snd::splitCreate(mixed, snd::kDecode, nullptr), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::Busy);
    // Once its last reader is freed, the source may join a mixer.
    ASSERT_TRUE(snd::streamFree(reader));
    EXPECT_TRUE(snd::mixerAddChannel(m, source, 0));
}

}  // namespace
}  // namespace orvane::test::sound
