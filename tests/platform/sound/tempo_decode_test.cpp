// The tempo decoder on files written here and decoded by the layer: drum
// patterns as float WAV and MP3 and a click track as 16-bit WAV give their
// tempo within half a BPM, from the start or from later on, to the end or
// past it; silence and stretches below 8 seconds give no tempo; the failures answer -1
// with their code; the channel is freed on request, whatever the outcome.
#include "file_fixtures.h"

#include "dsp/beat/drum_pattern.h"
#include "dsp/beat/onset_signals.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/tempo/tempo_decode.h"
#include "platform/sound/wav_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test::sound {
namespace {

// Half a BPM either way counts as the right tempo for every case below.
constexpr double kTolerance = 0.5;  // BPM, as the beat tracker's own tests allow

// A mono signal as a WAV file of `channels` equal channels (16-bit or float).
fs::path signalWav(const std::string& name, const std::vector<float>& signal, int channels, bool isFloat,
                   int rate = kFixtureRate)
{
    // Each sample of the mono signal is repeated on every channel, so a stereo file of 100 float
    // samples holds 800 data bytes, as the header states.
    const fs::path path = fixtureDir() / name;
    const snd::SampleFormat format{rate, channels, isFloat};
    const auto header = snd::detail::wavHeader(format, std::uint64_t(signal.size()) * format.bytesPerFrame());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (float v : signal)
        for (int c = 0; c < channels; ++c) {
            if (isFloat) {
                out.write(reinterpret_cast<const char*>(&v), 4);
            } else {
                // Clamping to 32767/32768 lets 1.0 map to 32767 rather than overflow an int16,
                // while -1.0 maps to -32768.
                const auto s = std::int16_t(std::lrint(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
                out.write(reinterpret_cast<const char*>(&s), 2);
            }
        }
    return path;
}

fs::path drumsWav(const std::string& name, double bpm, double seconds, int rate = kFixtureRate)
{
    // Drum fixtures are always stereo float WAV files.
    return signalWav(name, beattest::drumPattern(rate, bpm, seconds).samples, 2, true, rate);
}

// The drums of drumsWav encoded as MP3 by the ffmpeg command.
fs::path drumsMp3(const std::string& name, double bpm, double seconds)
{
    // The MP3 is encoded from the same drum WAV, so the two formats carry the same pattern.
    const fs::path wav = drumsWav(name + ".wav", bpm, seconds);
    const fs::path mp3 = fixtureDir() / (name + ".mp3");
    // An existing MP3 is reused, and ffmpeg runs only when it is missing; on failure the path is
    // still returned, so opening it later fails with its own message.
    if (!fs::exists(mp3) && !ffmpeg("-i " + quoted(wav) + " -c:a libmp3lame -b:a 192k " + quoted(mp3)))
        ADD_FAILURE() << "ffmpeg could not make " << mp3;
    return mp3;
}

// Noise clicks on every beat, nothing between them.
fs::path clickTrackWav(const std::string& name, double bpm, double seconds)
{
    const int frames = int(seconds * kFixtureRate);
    // Frames per beat: 60 / bpm seconds, rounded; e.g. at a 44100 Hz rate, 100 BPM gives 26460
    // frames.
    const int step = int(std::lround(60.0 / bpm * kFixtureRate));
    // Written as mono 16-bit, unlike the stereo float drums.
    return signalWav(
        name, beattest::bursts(frames, kFixtureRate, beattest::everyFrames(kFixtureRate / 5, step, frames)), 1, false);
}

// Opens a file as a decoding, pre-scanned stream; flags default to kFloat, and 0 leaves the
// samples 16-bit.
snd::Handle openDecoding(const fs::path& path, std::uint32_t flags = snd::kFloat)
{
    // The no-sound device is selected first, so the stream is not tied to whatever output an
    // earlier test left current.
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle h = snd::streamCreateFile(path.string(), snd::kDecode | snd::kPrescan | flags);
    // A helper that returns a value cannot use ASSERT, so it records the failure and each caller
    // asserts on the handle.
    EXPECT_NE(h, 0u) << path << ": " << snd::errorText(snd::lastError());
    return h;
}

struct TempoCase {
    const char* what;
    // A function rather than a path, so each fixture file is made only when its case is reached.
    std::function<fs::path()> file;
    std::uint32_t flags;  // stream flags besides decode and pre-scan
    // Start and end of the measured stretch in seconds; an end past the file is allowed.
    double start;
    double end;
    double bpm;
};

TEST(TempoDecode, DecodedBeatsGiveTheirTempo)
{
    const TempoCase cases[] = {
        {"drums, float WAV", [] { return drumsWav("tempo-drums-120.wav", 120.0, 40.0); }, snd::kFloat, 0.0, 30.0,
         120.0},
        {"drums, MP3 read as 16-bit", [] { return drumsMp3("tempo-drums-128", 128.0, 32.0); }, 0, 0.0, 30.0, 128.0},
        {"drums from 5 s on", [] { return drumsWav("tempo-drums-120.wav", 120.0, 40.0); }, snd::kFloat, 5.0, 35.0,
         120.0},
        {"drums to past the end", [] { return drumsWav("tempo-drums-96.wav", 96.0, 20.0); }, snd::kFloat, 0.0, 1e9,
         96.0},
        {"click track, 16-bit mono", [] { return clickTrackWav("tempo-clicks-100.wav", 100.0, 30.0); }, 0, 0.0, 30.0,
         100.0},
        {"8 s of drums, the shortest stretch measured", [] { return drumsWav("tempo-drums-100-8s.wav", 100.0, 8.0); },
         snd::kFloat, 0.0, 30.0, 100.0},
        {"drums at 48 kHz", [] { return drumsWav("tempo-drums-140-48k.wav", 140.0, 30.0, 48000); }, snd::kFloat, 0.0,
         30.0, 140.0},
    };
    // After a measurement the channel stays valid and its position stands at the requested end, or
    // at the channel's end when that comes first.
    for (const TempoCase& c : cases) {
        SCOPED_TRACE(c.what);
        snd::HandleOwner stream(openDecoding(c.file(), c.flags));
        ASSERT_TRUE(stream);
        // Without kTempoFreeSource the stream is left open, which is what the info and position
        // checks below rely on.
        const float bpm = snd::decodeTempo(stream.get(), c.start, c.end);
        EXPECT_EQ(snd::lastError(), snd::Error::None);
        EXPECT_NEAR(bpm, c.bpm, kTolerance);
        snd::ChannelInfo info;
        // The cap at 1e6 seconds keeps the 1e9 end of the past-the-end case from being converted
        // to bytes; channelGetLength then wins the min.
        EXPECT_TRUE(snd::channelGetInfo(stream.get(), info)) << "kept without kTempoFreeSource";
        // Read up to the end asked for: the position stands there (or at the channel's end).
        EXPECT_EQ(snd::channelGetPosition(stream.get()),
                  std::min(snd::channelSeconds2Bytes(stream.get(), std::min(c.end, 1e6)),
                           snd::channelGetLength(stream.get())));
    }
}

TEST(TempoDecode, SilenceAndShortStretchesHaveNoTempo)
{
    // Silence, drums under 8 seconds, a 7.9-second stretch of a longer track and an empty stretch
    // all answer 0 with no error, unlike the 8-second case above, which gives a tempo.
    const struct {
        const char* what;
        fs::path file;
        double end;
    } cases[] = {
        {"30 s of silence", signalWav("tempo-silence.wav", std::vector<float>(30 * kFixtureRate, 0.0f), 2, true), 30.0},
        {"2 s of drums", drumsWav("tempo-drums-2s.wav", 120.0, 2.0), 30.0},
        {"7.9 s of drums", drumsWav("tempo-drums-7s.wav", 128.0, 7.9), 30.0},
        {"7.9 s of a longer track", drumsWav("tempo-drums-120.wav", 120.0, 40.0), 7.9},
        {"an empty stretch", drumsWav("tempo-drums-120.wav", 120.0, 40.0), 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        snd::HandleOwner stream(openDecoding(c.file));
        ASSERT_TRUE(stream);
        // 0 means no tempo found, which is distinct from the -1 of a failure.
        EXPECT_EQ(snd::decodeTempo(stream.get(), 0.0, c.end), 0.0f);
        EXPECT_EQ(snd::lastError(), snd::Error::None);
    }
}

// Each bad input answers -1 and sets its own error code; a start past the end is BadPosition,
// while a reversed range, a negative or NaN start and an unknown flag are BadArgument.
TEST(TempoDecode, FailuresAnswerMinusOneWithTheirCode)
{
    // One 40-second drum file is shared by most cases; a start of 50 s lies past its end.
    const fs::path drums = drumsWav("tempo-drums-120.wav", 120.0, 40.0);
    const struct {
        const char* what;
        fs::path file;
        double start;
        double end;
        std::uint32_t flags;
        snd::Error error;
    } cases[] = {
        {"a start below 0", drums, -1.0, 30.0, 0, snd::Error::BadArgument},
        {"an end before the start", drums, 10.0, 5.0, 0, snd::Error::BadArgument},
        {"a start that is no number", drums, std::nan(""), 30.0, 0, snd::Error::BadArgument},
        {"an unknown flag", drums, 0.0, 30.0, 1u << 4, snd::Error::BadArgument},
        {"a start past the end", drums, 50.0, 60.0, 0, snd::Error::BadPosition},
        {"8000 Hz", drumsWav("tempo-drums-8k.wav", 120.0, 10.0, 8000), 0.0, 10.0, 0, snd::Error::BadFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        snd::HandleOwner stream(openDecoding(c.file));
        ASSERT_TRUE(stream);
        // The flags are passed to decodeTempo, so 1u << 4 is checked as a tempo flag, not a stream
        // flag.
        EXPECT_EQ(snd::decodeTempo(stream.get(), c.start, c.end, c.flags), -1.0f);
        EXPECT_EQ(snd::lastError(), c.error);
    }
    // Handle 0 is refused with BadHandle before any decoding.
    EXPECT_EQ(snd::decodeTempo(0, 0.0, 30.0), -1.0f);
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);

    // A stream that is not decoding: a push stream played on the no-sound output.
    ASSERT_TRUE(snd::deviceInit(snd::kNullOutputDevice, kFixtureRate));
    // A push stream created on the null output device is a playing stream, not a decoding one.
    ASSERT_TRUE(snd::deviceSet(snd::kNullOutputDevice));
    {
        snd::HandleOwner played(snd::streamCreatePush(kFixtureRate, 2, snd::kFloat));
        // The no-sound device is selected again right away, so later openDecoding calls start from
        // it.
        snd::deviceSet(snd::kNoSoundDevice);
        ASSERT_TRUE(played);
        // A stream that is not decoding gives NotAvailable.
        EXPECT_EQ(snd::decodeTempo(played.get(), 0.0, 30.0), -1.0f);
        EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    }
    // The inner block has ended before the device is freed.
    EXPECT_TRUE(snd::deviceFree(snd::kNullOutputDevice));
}

// kTempoFreeSource frees the channel both when the measurement succeeds and when it fails on a
// negative start.
TEST(TempoDecode, TheChannelIsFreedOnRequestWhateverTheOutcome)
{
    const fs::path drums = drumsWav("tempo-drums-120.wav", 120.0, 40.0);
    for (const double start : {0.0, -1.0}) {
        SCOPED_TRACE(start);
        const snd::Handle stream = openDecoding(drums);
        // The raw handle is used so the test can check afterwards that it has become invalid.
        const float bpm = snd::decodeTempo(stream, start, 30.0, snd::kTempoFreeSource);
        if (start == 0.0) {
            EXPECT_NEAR(bpm, 120.0, kTolerance);
            EXPECT_EQ(snd::lastError(), snd::Error::None);
        } else {
            EXPECT_EQ(bpm, -1.0f);
            // The error read back is the one from the failed argument check, and freeing the
            // channel does not overwrite it.
            EXPECT_EQ(snd::lastError(), snd::Error::BadArgument) << "the failure's code, not the free's";
        }
        snd::ChannelInfo info;
        // BadHandle from channelGetInfo shows the channel was freed in both outcomes.
        EXPECT_FALSE(snd::channelGetInfo(stream, info));
        EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    }
}

}  // namespace
}  // namespace orvane::test::sound
