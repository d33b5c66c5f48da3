// An Ogg Vorbis stream that changes between long and short blocks (a click
// track: every click makes the encoder switch) decodes to FFmpeg's own
// decoding, sample for sample and at its length. The Ogg demuxer states the
// duration of a packet where the blocks change as 128 frames while the
// decoder gives 576: a file stream that cut such frames to the stated
// duration left 448 frames of silence in place of music every few clicks.
#include "file_fixtures.h"
#include "platform/sound/handle_owner.h"

#include <cstdio>
#include <memory>

namespace orvane::test::sound {
namespace {

// Clicks of 5 ms every 0.3 s over a quiet tone, stereo.
std::int16_t clickTrackSample(std::int64_t frame, int channel)
{
    const std::int64_t inClick = frame % 13230;
    const double tone = 0.05 * std::sin(2 * M_PI * (220.0 + 110.0 * channel) * double(frame) / kFixtureRate);
    const double click = inClick < 220 ? 0.8 * std::sin(2 * M_PI * 3000.0 * double(inClick) / kFixtureRate) : 0.0;
    return std::int16_t(std::lrint((tone + click) * 32767.0));
}

std::vector<float> decodeWithStream(const fs::path& path)
{
    snd::HandleOwner stream(snd::streamCreateFile(path.string(), snd::kDecode | snd::kFloat | snd::kPrescan));
    std::vector<float> samples;
    if (!stream) {
        ADD_FAILURE() << "cannot open " << path;
        return samples;
    }
    std::vector<float> block(8192);
    for (;;) {
        const std::int64_t got =
            snd::channelGetData(stream.get(), block.data(), std::uint32_t(block.size() * 4), snd::kDataFloat);
        if (got <= 0)
            break;
        samples.insert(samples.end(), block.begin(), block.begin() + got / 4);
    }
    return samples;
}

// FFmpeg's decoding of the file as interleaved 32-bit floats.
std::vector<float> decodeOggWithFfmpeg(const fs::path& path)
{
    const fs::path raw = fixtureDir() / (path.filename().string() + ".f32");
    std::vector<float> samples;
    if (!ffmpeg("-i " + quoted(path) + " -f f32le -c:a pcm_f32le " + quoted(raw))) {
        ADD_FAILURE() << "ffmpeg could not decode " << path;
        return samples;
    }
    samples.resize(std::size_t(fs::file_size(raw) / sizeof(float)));
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(raw.c_str(), "rb"), &std::fclose);
    if (!in || std::fread(samples.data(), sizeof(float), samples.size(), in.get()) != samples.size())
        ADD_FAILURE() << "cannot read " << raw;
    return samples;
}

class OggBlockSwitch : public SoundTest {};

TEST_F(OggBlockSwitch, DecodesEveryFrameAsFfmpegDoes)
{
    const fs::path wav = fixtureDir() / "clicks.wav";
    writeWav16(wav, 2, 10 * kFixtureRate, &clickTrackSample);
    const fs::path ogg = fixtureDir() / "clicks.ogg";
    ASSERT_TRUE(ffmpeg("-i " + quoted(wav) + " -c:a libvorbis -q:a 5 " + quoted(ogg)));

    const std::vector<float> ours = decodeWithStream(ogg);
    const std::vector<float> reference = decodeOggWithFfmpeg(ogg);
    ASSERT_EQ(ours.size(), reference.size());
    std::size_t differing = 0;
    std::size_t first = ours.size();
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (std::fabs(ours[i] - reference[i]) > 1e-5f) {
            ++differing;
            first = std::min(first, i);
        }
    }
    EXPECT_EQ(differing, 0u) << "first at frame " << first / 2;
}

} // namespace
} // namespace orvane::test::sound
