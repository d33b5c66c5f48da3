#pragma once
// Audio files for the file stream tests, made in the test process's private
// temporary folder: a source WAV written here, encoded with the ffmpeg command.

#include "sound_test_support.h"

#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace orvane::test::sound {

namespace fs = std::filesystem;

constexpr int kFixtureRate = 44100;
constexpr std::int64_t kFixtureFrames = 100010;  // no codec's frame multiple

// Sample c of frame f of the lossless ramp (stereo, 16-bit).
inline std::int16_t rampSample(std::int64_t f, int c)
{
    return std::int16_t(((f * 2 + c) % 65536) - 32768);
}

// Two chirps (never periodic, so a lag between two decodes shows).
inline std::int16_t chirpSample(std::int64_t f, int c)
{
    const double t = double(f) / kFixtureRate;
    const double v = c == 0 ? 0.4 * std::sin(2 * M_PI * (200 * t + 900 * t * t))
                            : 0.3 * std::sin(2 * M_PI * (3000 * t - 500 * t * t));
    return std::int16_t(std::lrint(v * 32767));
}

inline fs::path fixtureDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "sound-file-fixtures";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

inline void writeWav16(const fs::path& path, int channels, std::int64_t frames,
                       std::int16_t (*sample)(std::int64_t, int), int rate = kFixtureRate)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = std::uint32_t(frames * channels * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::vector<std::int16_t> block;
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            block.push_back(sample(f, c));
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs ffmpeg quietly; false when it fails.
inline bool ffmpeg(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
    return std::system(command.c_str()) == 0;
}

enum class Source { Ramp, Chirp };

inline fs::path sourceWav(Source source)
{
    const fs::path p = fixtureDir() / (source == Source::Ramp ? "ramp.wav" : "chirp.wav");
    if (!fs::exists(p))
        writeWav16(p, 2, kFixtureFrames, source == Source::Ramp ? &rampSample : &chirpSample);
    return p;
}

// `name` (with its suffix) encoded from the source with the given ffmpeg
// output options; made once per test process.
inline fs::path encoded(Source source, const std::string& name, const std::string& options)
{
    const fs::path p = fixtureDir() / name;
    if (!fs::exists(p) && !ffmpeg("-i " + quoted(sourceWav(source)) + " " + options + " " + quoted(p)))
        ADD_FAILURE() << "ffmpeg could not make " << name;
    return p;
}

inline std::vector<float> sourceFloats(Source source, std::int64_t from = 0, std::int64_t frames = kFixtureFrames)
{
    std::vector<float> v;
    for (std::int64_t f = from; f < from + frames && f < kFixtureFrames; ++f)
        for (int c = 0; c < 2; ++c)
            v.push_back(float(source == Source::Ramp ? rampSample(f, c) : chirpSample(f, c)) / 32768.0f);
    return v;
}

// A file decoded as the analysis decodes it: 32-bit floats, every frame,
// interleaved.
struct FloatDecoded {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    std::int64_t frames() const { return channels ? std::int64_t(samples.size()) / channels : 0; }
};

inline FloatDecoded decodeFloats(const fs::path& path)
{
    FloatDecoded d;
    snd::HandleOwner stream(snd::streamCreateFile(path.string(), snd::kDecode | snd::kFloat | snd::kPrescan));
    snd::ChannelInfo info;
    if (!stream || !snd::channelGetInfo(stream.get(), info)) {
        ADD_FAILURE() << "cannot decode " << path;
        return d;
    }
    d.rate = info.rate;
    d.channels = info.channels;
    std::vector<float> block(std::size_t(4096 * info.channels));
    for (;;) {
        const std::int64_t got =
            snd::channelGetData(stream.get(), block.data(), std::uint32_t(block.size() * 4), snd::kDataFloat);
        if (got <= 0)
            break;
        d.samples.insert(d.samples.end(), block.begin(), block.begin() + got / 4);
    }
    return d;
}

}  // namespace orvane::test::sound
