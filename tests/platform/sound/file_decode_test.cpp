// File streams: every accepted file type decodes with the right length and
// content; seeks land on the asked frame.
#include "file_fixtures.h"

#include <algorithm>
#include <random>

namespace orvane::test::sound {
namespace {

enum class Kind {
    Lossless,     // sample for sample the source
    ExactLength,  // lossy, gapless: the source's length, aligned with it
    FrameLength,  // lossy without delay or padding information (see `lead`)
};

struct FileFormat {
    const char* name;
    Source source;
    const char* file;
    const char* options;  // ffmpeg output options
    Kind kind;
    // FrameLength: the decoder's frame; the stream is the source moved by
    // `lead` frames (priming kept at the start, or frames lost there) plus
    // padding up to the end of its last codec frame.
    int codecFrame = 0;
    int lead = 0;
};

std::ostream& operator<<(std::ostream& os, const FileFormat& f) { return os << f.name; }

// The types of the track library (and FLAC, a lossless fixture).
const FileFormat kFormats[] = {
    {"wav16", Source::Ramp, "ramp16.wav", "-c:a pcm_s16le", Kind::Lossless},
    {"wavFloat", Source::Ramp, "rampf.wav", "-c:a pcm_f32le", Kind::Lossless},
    {"aiff", Source::Ramp, "ramp.aiff", "-c:a pcm_s16be", Kind::Lossless},
    {"aif", Source::Ramp, "ramp.aif", "-c:a pcm_s16be", Kind::Lossless},
    {"aifcFloat", Source::Ramp, "rampf.aifc", "-c:a pcm_f32be -f aiff", Kind::Lossless},
    {"aifcALaw", Source::Chirp, "chirp-alaw.aifc", "-c:a pcm_alaw -f aiff", Kind::ExactLength},
    {"flac", Source::Ramp, "ramp.flac", "-c:a flac", Kind::Lossless},
    {"mp3", Source::Chirp, "chirp.mp3", "-c:a libmp3lame -b:a 192k", Kind::ExactLength},
    // A movie clock in samples: the edit list gives the length to the sample.
    {"m4a", Source::Chirp, "chirp.m4a", "-c:a aac -aac_pns 0 -b:a 160k -movie_timescale 44100", Kind::ExactLength},
    {"ogg", Source::Chirp, "chirp.ogg", "-c:a libvorbis -q:a 5", Kind::ExactLength},
    // Raw ADTS keeps the encoder's 1024 priming frames; WMA loses its first frame.
    {"adts", Source::Chirp, "chirp.aac", "-c:a aac -aac_pns 0 -b:a 160k -f adts", Kind::FrameLength, 1024, 1024},
    {"wma", Source::Chirp, "chirp.wma", "-c:a wmav2 -b:a 128k", Kind::FrameLength, 2048, -2048},
};

class FileFormatTest : public SoundTest, public ::testing::WithParamInterface<FileFormat> {
protected:
    fs::path file() const { return encoded(GetParam().source, GetParam().file, GetParam().options); }

    snd::Handle open(std::uint32_t flags)
    {
        const snd::Handle h = keep(snd::streamCreateFile(file().string(), snd::kDecode | flags));
        EXPECT_NE(h, 0u) << "error " << snd::lastErrorCode();
        return h;
    }
};

// The shift (in frames) that best lines `decoded` up with the source:
// decoded[n] ~ source[n - lag], searched over +-3000 frames in the middle.
int measuredLag(const std::vector<float>& decoded, const std::vector<float>& source, double& residual)
{
    const std::int64_t from = 30000;
    const std::int64_t window = 4096;
    double best = 1e30;
    int bestLag = 0;
    for (int lag = -3000; lag <= 3000; ++lag) {
        double sum = 0;
        for (std::int64_t n = from; n < from + window; ++n) {
            const std::int64_t s = n - lag;
            const std::size_t d = std::size_t(n) * 2;
            if (d + 1 >= decoded.size() || s < 0 || std::size_t(s) * 2 + 1 >= source.size()) {
                sum = 1e30;
                break;
            }
            for (int c = 0; c < 2; ++c) {
                const double e = decoded[d + c] - source[std::size_t(s) * 2 + c];
                sum += e * e;
            }
        }
        if (sum < best) {
            best = sum;
            bestLag = lag;
        }
    }
    residual = std::sqrt(best / double(window * 2));
    return bestLag;
}

TEST_P(FileFormatTest, DecodesWithTheSourcesLengthAndContent)
{
    const FileFormat& f = GetParam();
    const snd::Handle h = open(snd::kFloat | snd::kPrescan);
    ASSERT_NE(h, 0u);
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(h, info));
    EXPECT_EQ(info.rate, kFixtureRate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(snd::streamGetFileSize(h), std::int64_t(fs::file_size(file())));

    const std::int64_t length = snd::channelGetLength(h);
    const std::vector<float> decoded = readAll(h, 4096 * 8);
    EXPECT_EQ(std::int64_t(decoded.size()) * 4, length) << "the length is what a decode delivers";
    EXPECT_EQ(snd::channelGetData(h, nullptr, 0), snd::kReadEnded);
    const std::int64_t frames = length / 8;
    const std::vector<float> source = sourceFloats(f.source);

    switch (f.kind) {
    case Kind::Lossless:
        EXPECT_EQ(frames, kFixtureFrames);
        EXPECT_TRUE(decoded == source) << "sample-exact";
        break;
    case Kind::ExactLength: {
        EXPECT_EQ(frames, kFixtureFrames);
        double residual = 0;
        EXPECT_EQ(measuredLag(decoded, source, residual), 0) << "gapless";
        EXPECT_LT(residual, 0.05);
        break;
    }
    case Kind::FrameLength: {
        // Exact only to the codec frame: whole frames, covering the source.
        EXPECT_EQ(frames % f.codecFrame, 0);
        const std::int64_t padding = frames - (kFixtureFrames + f.lead);
        EXPECT_GE(padding, 0);
        EXPECT_LT(padding, f.codecFrame);
        double residual = 0;
        EXPECT_EQ(measuredLag(decoded, source, residual), f.lead);
        EXPECT_LT(residual, 0.05);
        break;
    }
    }
}

// Lossless: random seeks land exactly. Lossy: what a seek delivers is what a
// decode from the start delivers at the same frame.
TEST_P(FileFormatTest, SeeksLandOnTheAskedFrame)
{
    const snd::Handle h = open(snd::kFloat | snd::kPrescan);
    ASSERT_NE(h, 0u);
    const std::vector<float> linear = readAll(h, 4096 * 8);
    const std::int64_t frames = std::int64_t(linear.size()) / 2;
    ASSERT_GT(frames, 20000);

    std::mt19937 random(7);
    std::vector<std::int64_t> targets = {0, 1, 1151, 1152, 1153, 4095, 8193, frames - 4000, frames - 1};
    for (int i = 0; i < 12; ++i)
        targets.push_back(std::uniform_int_distribution<std::int64_t>(0, frames - 1)(random));
    std::shuffle(targets.begin(), targets.end(), random);  // backwards and forwards

    std::vector<float> buf(1500 * 2);
    for (std::int64_t target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(snd::channelSetPosition(h, std::uint64_t(target) * 8));
        EXPECT_EQ(snd::channelGetPosition(h), target * 8);
        const std::int64_t n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4));
        const std::int64_t expectFrames = std::min<std::int64_t>(1500, frames - target);
        ASSERT_EQ(n, expectFrames * 8);
        float worst = 0;
        for (std::int64_t i = 0; i < expectFrames * 2; ++i)
            worst = std::max(worst, std::fabs(buf[std::size_t(i)] - linear[std::size_t(target * 2 + i)]));
        if (GetParam().kind == Kind::Lossless) {
            EXPECT_EQ(worst, 0.0f);
        } else {
            EXPECT_LT(worst, 1e-4f) << "a shift of one frame shows as 1e-2 and more";
        }
    }
    // At the end: the read ends; past it: refused.
    ASSERT_TRUE(snd::channelSetPosition(h, std::uint64_t(frames) * 8));
    EXPECT_EQ(snd::channelGetData(h, buf.data(), 64), snd::kReadEnded);
    EXPECT_FALSE(snd::channelSetPosition(h, std::uint64_t(frames + 1) * 8));
    EXPECT_EQ(snd::lastError(), snd::Error::BadPosition);
}

TEST_P(FileFormatTest, SixteenBitStreamReadAsFloatIsItsSamplesScaled)
{
    const snd::Handle h16 = open(snd::kPrescan);
    const snd::Handle hf = open(snd::kPrescan);
    ASSERT_NE(h16, 0u);
    ASSERT_NE(hf, 0u);
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(h16, info));
    EXPECT_EQ(info.flags & snd::kFloat, 0u);
    EXPECT_EQ(snd::channelGetLength(h16) % 4, 0);

    std::vector<std::int16_t> s16(4096 * 2);
    std::vector<float> asFloat(4096 * 2);
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t n16 = snd::channelGetData(h16, s16.data(), std::uint32_t(s16.size() * 2));
        const std::int64_t nf = snd::channelGetData(hf, asFloat.data(), std::uint32_t(asFloat.size() * 4),
                                                    snd::kDataFloat);
        if (n16 < 0) {
            EXPECT_EQ(nf, snd::kReadEnded);
            break;
        }
        ASSERT_EQ(nf, n16 * 2);
        for (std::int64_t i = 0; i < n16 / 2; ++i)
            ASSERT_EQ(asFloat[std::size_t(i)], float(s16[std::size_t(i)]) / 32768.0f) << total + i;
        if (GetParam().kind == Kind::Lossless) {
            for (std::int64_t i = 0; i < n16 / 2; ++i)
                ASSERT_EQ(s16[std::size_t(i)], rampSample((total + i) / 2, int((total + i) % 2)));
        }
        total += n16 / 2;
    }
    EXPECT_EQ(snd::channelGetLength(h16), total * 2);
}

INSTANTIATE_TEST_SUITE_P(AcceptedTypes, FileFormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::test::sound
