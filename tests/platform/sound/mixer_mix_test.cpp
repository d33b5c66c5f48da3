// Mixing: placement by default and by matrix, volumes, pausing, the
// "nothing now" and non-stop behaviours, ended and rewound sources, nesting.
#include "mixer_test_support.h"

namespace orvane::test::sound {
namespace {

class MixerTest : public SoundTest {
protected:
    snd::Handle mixer(int channels, std::uint32_t flags = 0, int rate = 44100)
    {
        // Every mixer is kept, with float decoding output.
        return keep(snd::mixerCreate(rate, channels, snd::kFloat | snd::kDecode | flags));
    }
    // A float push stream whose channel c holds (c + 1) / 10 for `frames` frames.
    snd::Handle levels(int channels, std::size_t frames = 4096, int rate = 44100)
    {
        // For 2 channels the data alternates 0.1, 0.2; for 1 channel it is all 0.1.
        const snd::Handle h = keep(snd::streamCreatePush(rate, channels, snd::kFloat | snd::kDecode));
        std::vector<float> data(frames * std::size_t(channels));
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = float(i % std::size_t(channels) + 1) / 10.0f;
        snd::streamPutData(h, data.data(), std::uint32_t(data.size() * 4));
        return h;
    }
    // Frame 100 of a mixer read (every frame of these sources is alike).
    std::vector<float> oneFrame(snd::Handle m, int channels)
    {
        // Reads 200 frames, so each call moves the mixer on by 200 frames. A short read returns an
        // empty frame, which makes the caller's size check fail instead of indexing past the end.
        const std::vector<float> v = readFrames(m, channels, 200);
        EXPECT_EQ(v.size(), 200u * std::size_t(channels));
        if (v.size() < 200u * std::size_t(channels))
            return {};
        return {v.begin() + 100 * channels, v.begin() + 101 * channels};
    }
};

struct Placement {
    int sourceChannels;
    int mixerChannels;
    std::vector<float> expected;  // one mixer frame
};

TEST_F(MixerTest, SourcesWithoutAMatrixArePlacedByDefault)
{
    // Mono goes to both channels of a stereo mixer but only the first two of four. Stereo fills
    // the first two. A 6-channel source keeps channels 0 and 1, and stereo into mono keeps channel
    // 0.
    const Placement cases[] = {
        {1, 2, {0.1f, 0.1f}},              // mono on both sides
        {1, 4, {0.1f, 0.1f, 0.0f, 0.0f}},  // mono on the first two
        {2, 4, {0.1f, 0.2f, 0.0f, 0.0f}},  // stereo on the first two
        {6, 2, {0.1f, 0.2f}},              // a wider source keeps its first channels
        {2, 1, {0.1f}},
        {1, 1, {0.1f}},
    };
    for (const Placement& p : cases) {
        SCOPED_TRACE(testing::Message() << p.sourceChannels << " into " << p.mixerChannels);
        const snd::Handle m = mixer(p.mixerChannels);
        ASSERT_TRUE(snd::mixerAddChannel(m, levels(p.sourceChannels), 0));
        const std::vector<float> frame = oneFrame(m, p.mixerChannels);
        ASSERT_EQ(frame.size(), p.expected.size());
        for (std::size_t c = 0; c < frame.size(); ++c)
            EXPECT_FLOAT_EQ(frame[c], p.expected[c]) << "mixer channel " << c;
    }
}

TEST_F(MixerTest, AMatrixPlacesAStereoSourceOnChannels2And3)
{
    const snd::Handle m = mixer(4);
    const snd::Handle s = levels(2);
    // kMixerMatrix asks for matrix placement when the source is added.
    ASSERT_TRUE(snd::mixerAddChannel(m, s, snd::kMixerMatrix));
    // The matrix has one row per mixer channel and one column per source channel (4 × 2, as passed
    // below). Rows 2 and 3 pick source channels 0 and 1, and rows 0 and 1 stay silent.
    const float matrix[4 * 2] = {0, 0, 0, 0, 1, 0, 0, 1};
    ASSERT_TRUE(snd::mixerSetMatrix(s, matrix, 4, 2));
    const std::vector<float> frame = oneFrame(m, 4);
    EXPECT_EQ(frame, (std::vector<float>{0.0f, 0.0f, 0.1f, 0.2f}));
    float back[8] = {};
    ASSERT_TRUE(snd::mixerGetMatrix(s, back, 4, 2));
    EXPECT_TRUE(std::equal(back, back + 8, matrix));
}

TEST_F(MixerTest, AMatrixMixesSourceChannelsAndChangesWhileMixing)
{
    const snd::Handle m = mixer(2);
    const snd::Handle s = levels(2, 20000);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.1f, 0.2f}));
    // Row 0 {0, 1} takes source channel 1, giving 0.2. Row 1 {0.5, 0.5} averages both: (0.1 + 0.2)
    // / 2 = 0.15.
    const float swapAndSum[4] = {0.0f, 1.0f, 0.5f, 0.5f};
    // A matrix may also be set on a source added with flag 0, while it is being mixed.
    ASSERT_TRUE(snd::mixerSetMatrix(s, swapAndSum, 2, 2));
    const std::vector<float> frame = oneFrame(m, 2);
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_FLOAT_EQ(frame[0], 0.2f);
    EXPECT_FLOAT_EQ(frame[1], 0.15f);
}

TEST_F(MixerTest, AMatrixOfTheWrongShapeIsRefused)
{
    const snd::Handle m = mixer(4);
    const snd::Handle s = levels(2);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    const float matrix[8] = {};
    // A 2 × 4 matrix does not fit a 4-channel mixer and a stereo source, so it fails with
    // BadArgument.
    EXPECT_FALSE(snd::mixerSetMatrix(s, matrix, 2, 4));
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    EXPECT_FALSE(snd::mixerSetMatrix(s, nullptr, 4, 2));
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    const float notFinite[8] = {NAN, 0, 0, 0, 0, 0, 0, 0};
    // A NaN entry makes the matrix refused.
    EXPECT_FALSE(snd::mixerSetMatrix(s, notFinite, 4, 2));
    EXPECT_FALSE(snd::mixerSetMatrix(levels(2), matrix, 4, 2));  // in no mixer
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
}

TEST_F(MixerTest, EachSourcesVolumeScalesItsContribution)
{
    const snd::Handle m = mixer(2);
    const snd::Handle a = levels(2);
    const snd::Handle b = levels(1);
    ASSERT_TRUE(snd::mixerAddChannel(m, a, 0));
    ASSERT_TRUE(snd::mixerAddChannel(m, b, 0));
    ASSERT_TRUE(snd::channelSetAttribute(a, snd::Attribute::Volume, 0.5f));
    ASSERT_TRUE(snd::channelSetAttribute(b, snd::Attribute::Volume, 0.25f));
    const std::vector<float> frame = oneFrame(m, 2);
    ASSERT_EQ(frame.size(), 2u);
    // Mono b goes on both channels: 0.05 + 0.025 = 0.075 on the left and 0.1 + 0.025 = 0.125 on
    // the right.
    EXPECT_FLOAT_EQ(frame[0], 0.5f * 0.1f + 0.25f * 0.1f);
    EXPECT_FLOAT_EQ(frame[1], 0.5f * 0.2f + 0.25f * 0.1f);
}

TEST_F(MixerTest, ANestedMixersVolumeAppliesWhereItIsMixed)
{
    const snd::Handle outer = mixer(2);
    const snd::Handle inner = mixer(2);
    const snd::Handle s = levels(2);
    ASSERT_TRUE(snd::mixerAddChannel(inner, s, 0));
    ASSERT_TRUE(snd::mixerAddChannel(outer, inner, 0));
    ASSERT_TRUE(snd::channelSetAttribute(inner, snd::Attribute::Volume, 0.5f));
    EXPECT_EQ(snd::mixerOf(s), inner);
    EXPECT_EQ(snd::mixerOf(inner), outer);
    // The inner mixer's 0.5 scales s when outer mixes inner: 0.1 → 0.05 and 0.2 → 0.1.
    EXPECT_EQ(oneFrame(outer, 2), (std::vector<float>{0.05f, 0.1f}));
}

TEST_F(MixerTest, SixteenBitSourcesAreMixedAsFloat)
{
    const snd::Handle m = mixer(2);
    // Without kFloat the push stream takes 16-bit samples; 2000 samples are 1000 frames, 4000
    // bytes.
    const snd::Handle s = keep(snd::streamCreatePush(44100, 2, snd::kDecode));
    std::vector<std::int16_t> pcm(2000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = i % 2 ? -8192 : 16384;
    snd::streamPutData(s, pcm.data(), std::uint32_t(pcm.size() * 2));
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    // 16384 / 32768 = 0.5 and -8192 / 32768 = -0.25.
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.5f, -0.25f}));
}

TEST_F(MixerTest, PausedSourcesAreNotPulledUntilResumed)
{
    const snd::Handle m = mixer(2, snd::kNonStop);
    const snd::Handle s = levels(2);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, snd::kMixerPaused));
    EXPECT_EQ(snd::mixerGetSourceFlags(s), std::int64_t(snd::kMixerPaused));
    // The non-stop mixer gives silence, and the paused source is not read: its position stays 0.
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(snd::channelGetPosition(s), 0);
    ASSERT_TRUE(snd::mixerSetSourcePaused(s, false));
    EXPECT_EQ(snd::mixerGetSourceFlags(s), 0);
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.1f, 0.2f}));
    // One oneFrame read pulls 200 frames, 200 × 8 = 1600 bytes.
    EXPECT_EQ(snd::channelGetPosition(s), 200 * 8);
    ASSERT_TRUE(snd::mixerSetSourcePaused(s, true));
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.0f, 0.0f}));
    // Paused again, the source keeps its 1600-byte position while the mixer reads on.
    EXPECT_EQ(snd::channelGetPosition(s), 200 * 8);
}

TEST_F(MixerTest, APlainMixerHasNothingWhileItsSourcesAreDryAndResumes)
{
    const snd::Handle m = mixer(2);
    const snd::Handle s = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    // 512 floats, 2048 bytes, 256 stereo frames per read.
    float buf[512];
    EXPECT_EQ(snd::channelGetData(m, buf, sizeof buf), 0);  // no source has data
    const snd::Handle empty = mixer(2);
    EXPECT_EQ(snd::channelGetData(empty, buf, sizeof buf), 0);  // no source at all
    const std::vector<float> data(100 * 2, 0.25f);
    snd::streamPutData(s, data.data(), 100 * 8);
    // The read is not padded to 2048 bytes: it returns 100 frames × 8 = 800, then 0 again.
    EXPECT_EQ(snd::channelGetData(m, buf, sizeof buf), 100 * 8);  // what the source had
    // The right sample of frame 99, the last one with data.
    EXPECT_FLOAT_EQ(buf[199], 0.25f);
    EXPECT_EQ(snd::channelGetData(m, buf, sizeof buf), 0);
    EXPECT_EQ(snd::channelIsActive(m), snd::ActiveState::Playing);  // mixers never end
}

TEST_F(MixerTest, ANonStopMixerDeliversSilenceWithoutData)
{
    const snd::Handle m = mixer(2, snd::kNonStop);
    // Filled with 1.0 so the check shows the mixer wrote zeros, not that the buffer was left
    // alone.
    std::vector<float> buf(512, 1.0f);
    EXPECT_EQ(snd::channelGetData(m, buf.data(), 2048), 2048);
    EXPECT_EQ(buf, std::vector<float>(512, 0.0f));
    const snd::Handle s = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    const std::vector<float> data(10 * 2, 0.5f);
    snd::streamPutData(s, data.data(), 10 * 8);
    ASSERT_EQ(snd::channelGetData(m, buf.data(), 2048), 2048);
    // buf[19] is the right sample of the tenth and last frame with data.
    EXPECT_FLOAT_EQ(buf[19], 0.5f);
    EXPECT_FLOAT_EQ(buf[20], 0.0f);  // the rest of the block is silence
}

TEST_F(MixerTest, AnEndedSourceStaysAndTheMixerResumesWhenItIsRewound)
{
    const snd::Handle m = mixer(2);
    Ramp ramp;
    ramp.frames = 3000;
    const snd::Handle s = decodeRamp(ramp);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    // Asked for 10000 frames, the mixer returns exactly the 3000 the ramp had.
    EXPECT_EQ(readFrames(m, 2, 10000), rampData(0, 3000, 2));
    EXPECT_EQ(snd::channelIsActive(s), snd::ActiveState::Stopped);
    // The ended source is stopped but stays in its mixer.
    EXPECT_EQ(snd::mixerOf(s), m);
    float buf[64];
    EXPECT_EQ(snd::channelGetData(m, buf, sizeof buf), 0);
    // Resets the ramp's generator as well as the stream's position, so the data starts again from
    // frame 0.
    ramp.next = 0;
    ASSERT_TRUE(snd::channelSetPosition(s, 0));
    EXPECT_EQ(readFrames(m, 2, 500), rampData(0, 500, 2));
}

TEST_F(MixerTest, RemovedSourcesLeaveTheMixAndMayJoinAnother)
{
    const snd::Handle m = mixer(2, snd::kNonStop);
    const snd::Handle other = mixer(2);
    const snd::Handle s = levels(2, 10000);
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    // A source is in one mixer at a time; the second add fails with Busy.
    EXPECT_FALSE(snd::mixerAddChannel(other, s, 0));  // one mixer at a time
    EXPECT_EQ(snd::lastError(), snd::Error::Busy);
    ASSERT_TRUE(snd::mixerRemoveChannel(s));
    EXPECT_EQ(snd::mixerOf(s), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_FALSE(snd::mixerRemoveChannel(s));
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    // m is non-stop, so without its source it gives silence rather than nothing.
    EXPECT_EQ(oneFrame(m, 2), (std::vector<float>{0.0f, 0.0f}));
    ASSERT_TRUE(snd::mixerAddChannel(other, s, 0));
    EXPECT_EQ(oneFrame(other, 2), (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(MixerTest, AddingIsRefusedWhereItCannotWork)
{
    const snd::Handle a = mixer(2);
    const snd::Handle b = mixer(2);
    const snd::Handle s = levels(2);
    EXPECT_FALSE(snd::mixerAddChannel(a, a, 0));  // itself
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    ASSERT_TRUE(snd::mixerAddChannel(a, b, 0));
    EXPECT_FALSE(snd::mixerAddChannel(b, a, 0));  // a loop
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    // Bit 3 is not a flag this mixer accepts, so BadArgument.
    EXPECT_FALSE(snd::mixerAddChannel(a, s, 1u << 3));  // unknown flag
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    // The target s is a push stream, not a mixer, so NotAvailable rather than BadArgument.
    EXPECT_FALSE(snd::mixerAddChannel(s, levels(2), 0));  // not a mixer
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_FALSE(snd::mixerAddChannel(a, 999999, 0));
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    // 33 channels are refused with BadFormat, as is kPrescan on a mixer.
    EXPECT_EQ(snd::mixerCreate(44100, 33, snd::kDecode), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);
    EXPECT_EQ(snd::mixerCreate(44100, 2, snd::kDecode | snd::kPrescan), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);
}

TEST_F(MixerTest, SettingTheMixersPositionDropsWhatItBufferedOfItsSources)
{
    const snd::Handle m = mixer(2, 0, 44100);
    Sine sine;
    sine.rate = 48000;
    // 48000 into a 44100 mixer, so the source is resampled.
    const snd::Handle s = keep(snd::streamCreate(48000, 2, snd::kFloat | snd::kDecode, &Sine::proc, &sine));
    ASSERT_TRUE(snd::mixerAddChannel(m, s, 0));
    EXPECT_EQ(readFrames(m, 2, 1000).size(), 2000u);
    ASSERT_TRUE(snd::channelSetPosition(m, 0));
    EXPECT_EQ(snd::channelGetPosition(m), 0);
    EXPECT_EQ(readFrames(m, 2, 1000).size(), 2000u);
    // The position counts the mixer's output since the reset: 1000 frames × 8 bytes = 8000.
    EXPECT_EQ(snd::channelGetPosition(m), 1000 * 8);
}

}  // namespace
}  // namespace orvane::test::sound
