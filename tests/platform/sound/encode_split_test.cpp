// Encoders on channels that only a split stream reads: the tap sees the pulls
// the split makes of its source, as the recorders use it.
#include "encode_test_support.h"
#include "platform/sound/sound_mixer.h"

namespace orvane::test::sound {
namespace {

class EncodeSplitTest : public SoundTest {};

// The master recorder's chain: pushed data, a split reader of the push
// stream carrying the encoder, the split read until it runs dry.
TEST_F(EncodeSplitTest, EncoderOnASplitStreamGetsEverythingPushed)
{
    const snd::Handle push = keep(snd::streamCreatePush(44100, 2, snd::kFloat | snd::kDecode));
    const int map[] = {0, 1, -1};
    const snd::Handle split = keep(snd::splitCreate(push, snd::kDecode, map));
    ASSERT_NE(split, 0u) << snd::lastErrorCode();
    const std::string path = freshFolder("master") + "/2026-03-03_21h07m05s_0rec.wav";
    const snd::Handle enc = snd::encoderStartWav(split, path, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    const std::vector<float> all = rampData(0, 30000, 2);
    std::vector<unsigned char> sink(8192);
    for (std::size_t at = 0; at < all.size(); at += 7000) {  // rounds of the recorder loop
        const std::size_t n = std::min<std::size_t>(7000, all.size() - at);
        ASSERT_GE(snd::streamPutData(push, all.data() + at, std::uint32_t(n * 4)), 0);
        while (snd::channelGetData(split, sink.data(), 8192) > 0) {
        }
        const std::int64_t fed = snd::encoderGetCount(enc, snd::EncoderCount::Fed);
        const std::int64_t queued = snd::encoderGetCount(enc, snd::EncoderCount::Queued);
        EXPECT_LE(fed + queued, std::int64_t((at + n) * 4));
    }
    ASSERT_TRUE(snd::encoderStop(enc, true));
    EXPECT_TRUE(decodeWithFfmpeg(path, "f32le") == asBytes(all));
}

// The sampler recording: the encoder sits on the deck's mixer, which only a
// split reads; the file holds the mixer's blocks the split pulled.
TEST_F(EncodeSplitTest, EncoderOnAMixerThatOnlyASplitReads)
{
    Ramp ramp;
    ramp.frames = 40 * snd::kMaxBlockFrames;
    const snd::Handle source = decodeRamp(ramp);
    const snd::Handle mixer = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    ASSERT_TRUE(snd::mixerAddChannel(mixer, source, 0));
    const snd::Handle split = keep(snd::splitCreate(mixer, snd::kDecode, nullptr));
    ASSERT_NE(split, 0u);
    const std::string path = freshFolder("sampler") + "/rec_1772571000.wav";
    const snd::Handle enc = snd::encoderStartWav(mixer, path, snd::kEncodeQueue);
    ASSERT_NE(enc, 0u);
    std::vector<float> buf(2 * snd::kMaxBlockFrames);
    std::uint64_t readFrames = 0;
    for (int i = 0; i < 20; ++i) {
        const std::int64_t n = snd::channelGetData(split, buf.data(), std::uint32_t(buf.size() * 4));
        ASSERT_GT(n, 0);
        readFrames += std::uint64_t(n) / 8;
    }
    ASSERT_TRUE(snd::encoderStop(enc, true));
    const Bytes decoded = decodeWithFfmpeg(path, "f32le");
    const std::uint64_t frames = decoded.size() / 8;
    EXPECT_GE(frames, readFrames);  // the split may have pulled ahead
    EXPECT_TRUE(decoded == asBytes(rampData(0, frames, 2)));
}

}  // namespace
}  // namespace orvane::test::sound
