// File streams: what opens, what is refused, the flags, and the read path.
#include "file_fixtures.h"

namespace orvane::test::sound {
namespace {

// The fixture's helpers all build on this class. Each case below sets up its own files and
// streams.
class FileOpenTest : public SoundTest {
protected:
    // With the default flags a plain open(path) gives a float, prescanned decoding stream, like
    // the decode tests use. A refused open returns 0, so callers check snd::lastError() right
    // after it.
    snd::Handle open(const fs::path& path, std::uint32_t flags = snd::kDecode | snd::kFloat | snd::kPrescan)
    {
        return keep(snd::streamCreateFile(path.string(), flags));
    }
    static fs::path writeText(const std::string& name, const std::string& text)
    {
        const fs::path p = fixtureDir() / name;
        // Writing replaces any file left from an earlier run, so the text is exactly what the case
        // expects.
        std::ofstream(p) << text;
        return p;
    }
    // encoded() reuses a file by name alone, so these options must stay the same as those of every
    // other user of "chirp.mp3" in the process.
    static fs::path mp3() { return encoded(Source::Chirp, "chirp.mp3", "-c:a libmp3lame -b:a 192k"); }
};

TEST_F(FileOpenTest, CoverArtBeforeTheAudioIsSkipped)
{
    const fs::path cover = fixtureDir() / "cover.png";
    // This makes a single 64x64 frame from the lavfi colour source to serve as the attached
    // picture.
    ASSERT_TRUE(ffmpeg("-f lavfi -i color=c=red:s=64x64 -frames:v 1 " + quoted(cover)));
    // The picture is the file's first stream in both.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"cover.mp3", "-c:a libmp3lame -c:v mjpeg -id3v2_version 3"},
        {"cover.m4a", "-c:a aac -c:v png -movie_timescale 44100"},
    };
    for (const auto& [name, codecs] : files) {
        SCOPED_TRACE(name);
        const fs::path p = fixtureDir() / name;
        // Mapping the picture first (-map 0:v) puts it at stream index 0, so the open must find
        // the audio stream rather than take the first one. The attached_pic disposition marks the
        // picture as cover art.
        ASSERT_TRUE(ffmpeg("-i " + quoted(cover) + " -i " + quoted(sourceWav(Source::Chirp)) +
                           " -map 0:v -map 1:a " + codecs + " -disposition:v attached_pic " + quoted(p)));
        const snd::Handle h = open(p);
        ASSERT_NE(h, 0u) << snd::lastErrorCode();
        // Float stereo is 8 bytes per frame, so 100010 frames give 800080 bytes. readAll returns
        // floats, two per frame.
        EXPECT_EQ(snd::channelGetLength(h), kFixtureFrames * 8);
        EXPECT_EQ(std::int64_t(readAll(h, 32768).size()), kFixtureFrames * 2);
    }
}

TEST_F(FileOpenTest, WhatIsNotALocalAudioFileFailsCleanly)
{
    // The playlists and scripts point at an absolute path that exists. So any refusal comes from
    // the file's content, not from a target that is missing.
    const fs::path wav = sourceWav(Source::Ramp);
    const std::string target = fs::absolute(wav).string();
    struct Case {
        std::string what;
        fs::path path;
        snd::Error error;
    };
    // Cases refused for their content give BadFormat. Cases refused for their path (missing,
    // empty, URL, protocol prefix) give BadArgument.
    const std::vector<Case> cases = {
        {"text named .mp3", writeText("notes.mp3", std::string(4000, 'x') + "\nnot audio at all\n"),
         snd::Error::BadFormat},
        {"empty file", writeText("empty.mp3", ""), snd::Error::BadFormat},
        // Playlists and scripts that would make FFmpeg open another file.
        {"HLS playlist named .mp3",
         writeText("hls.mp3", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + target +
                                  "\n#EXT-X-ENDLIST\n"),
         snd::Error::BadFormat},
        {"plain playlist named .mp3", writeText("list.mp3", "#EXTM3U\n#EXTINF:2,Ramp\n" + target + "\n"),
         snd::Error::BadFormat},
        {"concat script named .mp3", writeText("concat.mp3", "ffconcat version 1.0\nfile '" + target + "'\n"),
         snd::Error::BadFormat},
        {"missing file", fixtureDir() / "missing.mp3", snd::Error::BadArgument},
        {"empty path", fs::path(), snd::Error::BadArgument},
        // A URL is a (missing) local name: no other protocol is used.
        {"URL", fs::path("http://127.0.0.1:9/track.mp3"), snd::Error::BadArgument},
        {"protocol prefix", fs::path("subfile,,start,0,end,0,,:" + target), snd::Error::BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error is read straight after the failing open of the same case.
        EXPECT_EQ(open(c.path), 0u);
        EXPECT_EQ(snd::lastError(), c.error);
    }
    // For a folder only the 0 handle is checked, not the error code.
    EXPECT_EQ(open(fixtureDir()), 0u) << "a folder";
}

TEST_F(FileOpenTest, NonAsciiPathOpens)
{
    // The folder and file names mix non-Latin letters, a colon, spaces and single quotes. The copy
    // overwrites, so a rerun in the same temp folder still works.
    const fs::path folder = fixtureDir() / "Müsik ♫ 日本語";
    fs::create_directories(folder);
    const fs::path p = folder / "Track: ünïcode 'quoted'.flac";
    fs::copy_file(encoded(Source::Ramp, "ramp.flac", "-c:a flac"), p, fs::copy_options::overwrite_existing);
    const snd::Handle h = open(p);
    ASSERT_NE(h, 0u) << snd::lastErrorCode();
    // FLAC is lossless, so the decoded floats must equal the source's scaled samples exactly.
    EXPECT_TRUE(readAll(h, 32768) == sourceFloats(Source::Ramp));
    EXPECT_EQ(snd::streamGetFileSize(h), std::int64_t(fs::file_size(p)));
}

TEST_F(FileOpenTest, FlagsDecideTheFormatAndTheKindOfStream)
{
    // Leaving out kDecode is refused with NotAvailable. kNonStop together with kDecode is refused
    // with BadFormat instead.
    EXPECT_EQ(open(mp3(), snd::kFloat | snd::kPrescan), 0u) << "files are decoded, never played";
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_EQ(open(mp3(), snd::kDecode | snd::kNonStop), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadFormat);

    // For each accepted set, info.flags echoes the flags unchanged and no sound device is
    // attached. The length is 800080 bytes with kFloat and 400040 without it.
    const std::uint32_t accepted[] = {snd::kDecode | snd::kPrescan | snd::kFloat | snd::kSoftware,
                                      snd::kDecode | snd::kPrescan | snd::kFloat, snd::kDecode | snd::kPrescan};
    for (std::uint32_t flags : accepted) {
        const snd::Handle h = open(mp3(), flags);
        ASSERT_NE(h, 0u) << flags;
        snd::ChannelInfo info;
        ASSERT_TRUE(snd::channelGetInfo(h, info));
        EXPECT_EQ(info.flags, flags);
        EXPECT_EQ(info.device, snd::kNoSoundDevice);
        EXPECT_EQ(snd::channelGetLength(h), kFixtureFrames * 2 * ((flags & snd::kFloat) ? 4 : 2));
        float rate = 0;
        ASSERT_TRUE(snd::channelGetAttribute(h, snd::Attribute::Rate, rate));
        EXPECT_EQ(rate, float(kFixtureRate));
        // Play is refused on a decoding stream, again with NotAvailable.
        EXPECT_EQ(snd::channelPlay(h), false);
        EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    }
    Ramp ramp;
    // A stream made by decodeRamp has no file behind it, so asking for its file size gives -1 and
    // sets NotAvailable.
    const snd::Handle user = decodeRamp(ramp);
    EXPECT_EQ(snd::streamGetFileSize(user), -1);
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
}

TEST_F(FileOpenTest, WithoutPrescanTheLengthIsAnEstimateAndDecodingIsTheSame)
{
    // `exact` has kPrescan; `quick` does not. The estimate must be within 2% of 800080 bytes,
    // which is about ±16002 bytes.
    const snd::Handle exact = open(mp3());
    const snd::Handle quick = open(mp3(), snd::kDecode | snd::kFloat);
    ASSERT_NE(quick, 0u);
    const std::int64_t estimate = snd::channelGetLength(quick);
    EXPECT_NEAR(double(estimate), double(kFixtureFrames * 8), kFixtureFrames * 8 * 0.02);
    // Both streams seek to frame 54321 (byte 434568). What they deliver from there on must be
    // identical, so a missing prescan changes only the reported length.
    ASSERT_TRUE(snd::channelSetPosition(quick, 54321 * 8));
    ASSERT_TRUE(snd::channelSetPosition(exact, 54321 * 8));
    EXPECT_TRUE(readAll(quick, 8000) == readAll(exact, 8000));
}

TEST_F(FileOpenTest, OneReadDecodesAWholeFile)
{
    // A sample slot reads its file in one call of the stream's length.
    const snd::Handle h = open(encoded(Source::Chirp, "chirp.m4a", "-c:a aac -aac_pns 0 -b:a 160k -movie_timescale 44100"));
    ASSERT_NE(h, 0u);
    const std::int64_t length = snd::channelGetLength(h);
    std::vector<float> all(std::size_t(length / 4));
    EXPECT_EQ(snd::channelGetData(h, all.data(), std::uint32_t(length)), length);
    EXPECT_EQ(snd::channelGetPosition(h), length);
    // Delivering the last byte still leaves the channel Playing. Only the next read, which returns
    // kReadEnded, moves it to Stopped.
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Playing);
    EXPECT_EQ(snd::channelGetData(h, all.data(), 4096), snd::kReadEnded);
    EXPECT_EQ(snd::lastError(), snd::Error::Ended);
    EXPECT_EQ(snd::channelIsActive(h), snd::ActiveState::Stopped);
    // A 16-bit stream read 1024 bytes at a time as float: position in its own bytes.
    const snd::Handle h16 = open(mp3(), snd::kDecode | snd::kPrescan);
    std::vector<float> block(256);
    // 1024 bytes of float output are 256 samples, or 128 stereo frames. In the stream's own 16-bit
    // bytes that is 128 × 4 = 512, which is the position reported.
    ASSERT_EQ(snd::channelGetData(h16, block.data(), 1024, snd::kDataFloat), 1024);
    EXPECT_EQ(snd::channelGetPosition(h16), 512);
}

TEST_F(FileOpenTest, KeepsTheFilesRateAndChannels)
{
    struct Layout {
        int rate;
        int channels;
    };
    // The layouts differ from the 44.1 kHz stereo default in both rate and channel count. 30001
    // frames is not a multiple of a FLAC block.
    for (const Layout l : {Layout{48000, 1}, Layout{96000, 6}, Layout{8000, 3}}) {
        SCOPED_TRACE(l.channels);
        const std::string stem = "layout" + std::to_string(l.rate) + "x" + std::to_string(l.channels);
        const fs::path wav = fixtureDir() / (stem + ".wav");
        writeWav16(wav, l.channels, 30001, &rampSample, l.rate);
        const fs::path flac = fixtureDir() / (stem + ".flac");
        ASSERT_TRUE(ffmpeg("-i " + quoted(wav) + " -c:a flac " + quoted(flac)));
        const snd::Handle h = open(flac, snd::kDecode | snd::kPrescan);
        ASSERT_NE(h, 0u);
        snd::ChannelInfo info;
        ASSERT_TRUE(snd::channelGetInfo(h, info));
        EXPECT_EQ(info.rate, l.rate);
        EXPECT_EQ(info.channels, l.channels);
        std::vector<std::int16_t> data(std::size_t(30001 * l.channels));
        // A single request for all 30001 frames must return them all. FLAC is lossless, so each
        // sample is compared exactly against rampSample.
        ASSERT_EQ(snd::channelGetData(h, data.data(), std::uint32_t(data.size() * 2)), std::int64_t(data.size() * 2));
        for (std::int64_t f = 0; f < 30001; ++f)
            for (int c = 0; c < l.channels; ++c)
                ASSERT_EQ(data[std::size_t(f * l.channels + c)], rampSample(f, c)) << f << ' ' << c;
    }
}

TEST_F(FileOpenTest, LaterFormatChangesAreConverted)
{
    // MP3 frames can be joined: 44.1 kHz stereo, then 22.05 kHz mono.
    const fs::path first = encoded(Source::Chirp, "join-a.mp3", "-c:a libmp3lame -write_xing 0");
    // With -write_xing 0, neither part writes the Xing header frame. Joined, the file is plain MP3
    // frames with a change of rate and channels halfway through.
    const fs::path second = encoded(Source::Chirp, "join-b.mp3", "-c:a libmp3lame -write_xing 0 -ac 1 -ar 22050");
    const fs::path joined = fixtureDir() / "joined.mp3";
    {
        std::ofstream out(joined, std::ios::binary);
        // The two files' bytes are streamed one after the other into the joined file. It closes at
        // the end of the block, before it is opened.
        out << std::ifstream(first, std::ios::binary).rdbuf() << std::ifstream(second, std::ios::binary).rdbuf();
    }
    const snd::Handle h = open(joined);
    ASSERT_NE(h, 0u);
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(h, info));
    // The stream keeps the format of the first part, 44.1 kHz stereo.
    EXPECT_EQ(info.rate, kFixtureRate);
    EXPECT_EQ(info.channels, 2);
    const std::vector<float> all = readAll(h, 32768);
    EXPECT_EQ(std::int64_t(all.size()) * 4, snd::channelGetLength(h));
    // The second part lasts as long as the first, at the stream's rate.
    const std::int64_t frames = std::int64_t(all.size()) / 2;
    // Resampled to 44.1 kHz, the second part's 100010 source frames add about as many frames
    // again, giving about 200020. The 4096-frame tolerance absorbs codec priming and padding.
    EXPECT_NEAR(double(frames), 2.0 * kFixtureFrames, 4096.0);
    // ... and is the mono chirp on both sides.
    const std::size_t probe = std::size_t(frames - kFixtureFrames / 2) * 2;
    float peak = 0;
    for (std::size_t i = probe; i < probe + 2000; i += 2) {
        EXPECT_EQ(all[i], all[i + 1]);
        peak = std::max(peak, std::fabs(all[i]));
    }
    EXPECT_GT(peak, 0.2f);
}

}  // namespace
}  // namespace orvane::test::sound
