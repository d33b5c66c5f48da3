// The external command-line encoder: a program fed a WAV stream on its input.
#include "encode_test_support.h"

#include <cmath>

namespace orvane::test::sound {
namespace {

// A 440 Hz sine, float stereo.
struct Sine {
    std::uint64_t frames = 0;
    std::uint64_t next = 0;
    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* s = static_cast<Sine*>(user);
        const std::uint64_t n = std::min<std::uint64_t>(bytes / 8, s->frames - s->next);
        auto* out = static_cast<float*>(buffer);
        for (std::uint64_t f = 0; f < n; ++f)
            out[2 * f] = out[2 * f + 1] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(s->next + f) / 44100.0));
        s->next += n;
        return {std::uint32_t(n * 8), s->next == s->frames};
    }
};

class EncodeCommandTest : public SoundTest {
protected:
    // Reads the stream to its end in reads of 10000 bytes.
    std::uint64_t drainStream(snd::Handle h)
    {
        std::vector<unsigned char> buf(10000);
        std::uint64_t total = 0;
        for (std::int64_t n; (n = snd::channelGetData(h, buf.data(), std::uint32_t(buf.size()))) > 0;)
            total += std::uint64_t(n);
        return total;
    }
};

// The recording's own arguments: [encoder, "-b", bitrate, "-", file]; the
// file name may hold quotes, spaces and shell characters.
TEST_F(EncodeCommandTest, LameWritesAnMp3OfTheRightLength)
{
    const std::string folder = freshFolder("rec 'mix' \"A\"");
    for (const std::string name : {"plain.mp3", "it's a \"mix\" $(touch pwned) `x`; 1.mp3"}) {
        SCOPED_TRACE(name);
        Sine sine;
        sine.frames = 2 * 44100 + 777;
        const snd::Handle h = keep(snd::streamCreate(44100, 2, snd::kFloat | snd::kDecode, &Sine::proc, &sine));
        const std::string path = folder + "/" + name;
        const snd::Handle enc = snd::encoderStartCommand(h, "lame", {"-b", "128", "-", path}, snd::kEncodeQueue);
        ASSERT_NE(enc, 0u) << snd::lastErrorCode();
        EXPECT_EQ(drainStream(h), sine.frames * 8);
        ASSERT_TRUE(snd::encoderStop(enc, true));
        const Bytes decoded = decodeWithFfmpeg(path, "f32le");
        const double frames = double(decoded.size()) / 8.0;
        EXPECT_NEAR(frames, double(sine.frames), 1152.0);  // within one MP3 frame
    }
    EXPECT_NE(::access((folder + "/pwned").c_str(), F_OK), 0);
    EXPECT_NE(::access("pwned", F_OK), 0);
}

// The program gets its arguments untouched and a WAV stream on its input:
// the header with unknown sizes, then exactly the samples read.
TEST_F(EncodeCommandTest, ProgramGetsItsArgumentsAndTheStream)
{
    const std::string folder = freshFolder("args");
    const std::string script = folder + "/capture";
    writeScript(script, "printf '%s\\n' \"$@\" > \"$1\"\ncat > \"$2\"");
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        Int16Ramp source;
        source.frames = 50001;
        const snd::Handle h = keep(snd::streamCreate(32000, 2, snd::kDecode, &Int16Ramp::proc, &source));
        const std::string args = folder + "/args.txt";
        const std::string out = folder + "/out \"1\".wav";
        const std::vector<std::string> arguments{args, out, "two words", "'quoted'", "$HOME", ""};
        const snd::Handle enc = snd::encoderStartCommand(h, script, arguments, queued ? snd::kEncodeQueue : 0u);
        ASSERT_NE(enc, 0u);
        EXPECT_EQ(drainStream(h), source.frames * 4);
        ASSERT_TRUE(snd::encoderStop(enc, true));

        std::string expectedArgs;
        for (const auto& a : arguments)
            expectedArgs += a + "\n";
        const Bytes written = readFile(args);
        EXPECT_EQ(std::string(written.begin(), written.end()), expectedArgs);

        const Bytes stream = readFile(out);
        const Bytes samples = asBytes(source.expected(0, source.frames));
        ASSERT_EQ(stream.size(), 44 + samples.size());
        EXPECT_EQ(std::string(stream.begin(), stream.begin() + 4), "RIFF");
        EXPECT_EQ(le32(stream, 4), 0xFFFFFFFFu);  // length unknown
        EXPECT_EQ(le16(stream, 20), 1);
        EXPECT_EQ(le32(stream, 24), 32000u);
        EXPECT_EQ(std::string(stream.begin() + 36, stream.begin() + 40), "data");
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), stream.begin() + 44));
        // FFmpeg reads the stream as it stands (sizes unknown).
        EXPECT_TRUE(decodeWithFfmpeg(out, "s16le") == samples);
    }
}

TEST_F(EncodeCommandTest, MissingEncoderReturnsZero)
{
    Ramp ramp;
    const snd::Handle h = decodeRamp(ramp);
    const std::string folder = freshFolder("missing");
    const std::string notExecutable = folder + "/not-executable";
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    for (const std::string& program : {folder + "/no-such-encoder", std::string("no-such-encoder-in-path"),
                                      notExecutable, folder}) {
        EXPECT_EQ(snd::encoderStartCommand(h, program, {"-", folder + "/x.mp3"}, snd::kEncodeQueue), 0u) << program;
        EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    }
    EXPECT_EQ(snd::encoderStartCommand(h, "", {}, 0), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    EXPECT_EQ(snd::encoderStartCommand(123456789u, "lame", {}, 0), 0u);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    // Reading goes on without an encoder.
    float buf[512];
    EXPECT_EQ(snd::channelGetData(h, buf, sizeof buf), std::int64_t(sizeof buf));
}

// A program that ends at once, before reading anything: the writes fail with
// a broken pipe instead of ending our process, the encoder reports itself
// dead and the program is reaped by the stop.
TEST_F(EncodeCommandTest, ProgramThatExitsAtOnceIsReportedAndReaped)
{
    const std::string folder = freshFolder("quits");
    const std::string script = folder + "/quits_at_once";
    writeScript(script, "exit 0");
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        Ramp ramp;
        ramp.frames = 200000;  // 1.6 MB: far more than a pipe holds
        const snd::Handle h = decodeRamp(ramp);
        const snd::Handle enc = snd::encoderStartCommand(h, script, {}, queued ? snd::kEncodeQueue : 0u);
        ASSERT_NE(enc, 0u);
        EXPECT_EQ(drainStream(h), ramp.frames * 8);  // reading is not disturbed
        if (!queued) {
            EXPECT_EQ(snd::encoderGetState(enc), snd::EncoderState::Dead);
        }
        EXPECT_FALSE(snd::encoderStop(enc, true));
        EXPECT_EQ(snd::lastError(), snd::Error::Ended);
        EXPECT_EQ(zombieChildren("quits_at_once"), 0);
    }
}

TEST_F(EncodeCommandTest, FailureStatusOfTheProgramFailsTheStop)
{
    const std::string script = freshFolder("status") + "/fails";
    writeScript(script, "cat > /dev/null; exit 3");
    Ramp ramp;
    ramp.frames = 5000;
    const snd::Handle h = decodeRamp(ramp);
    const snd::Handle enc = snd::encoderStartCommand(h, script, {}, 0);
    ASSERT_NE(enc, 0u);
    drainStream(h);
    EXPECT_EQ(snd::encoderGetState(enc), snd::EncoderState::Running);
    EXPECT_FALSE(snd::encoderStop(enc, true));
    EXPECT_EQ(snd::lastError(), snd::Error::Unknown);
}

}  // namespace
}  // namespace orvane::test::sound
