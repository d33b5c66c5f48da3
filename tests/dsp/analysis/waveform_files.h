#pragma once
// Audio files for the waveform scanner tests, made in the test process's
// private temporary folder: WAV files written here (16-bit or float, any rate
// and channel count), MP3 and FLAC encoded from them with the ffmpeg command;
// and the reference waveform, computed in one pass over the decoded samples.
#include "dsp/analysis/peak_scanner.h"
#include "dsp/analysis/waveform_color.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"
#include "platform/sound/wav_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test::analysis {

namespace fs = std::filesystem;

// Sample of `channel` at `frame`.
using SampleFunction = std::function<float(std::int64_t frame, int channel)>;

// Stereo "music": two sweeping tones under a slow swell with a little noise,
// so that peaks and colours change from point to point.
inline float musicSample(std::int64_t frame, int channel, int rate)
{
    const double t = double(frame) / rate;
    std::uint32_t noise = std::uint32_t(frame) * 2654435761u + std::uint32_t(channel) * 40503u;
    noise ^= noise >> 15;
    const double n = (double(noise & 0xFFFF) / 65536.0 - 0.5) * 0.05;
    const double swell = 0.5 + 0.45 * std::sin(2 * M_PI * 0.7 * t);
    const double tone = channel == 0 ? std::sin(2 * M_PI * (150 + 900 * t) * t)
                                     : std::sin(2 * M_PI * (4000 - 300 * t) * t);
    return float(swell * 0.8 * tone + n);
}

inline fs::path scratchDir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "waveform-files";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A WAV file of `frames` frames in `format` (16-bit samples are rounded from
// the function's values).
inline fs::path writeWav(const std::string& name, const snd::SampleFormat& format, std::int64_t frames,
                         const SampleFunction& sample)
{
    const fs::path path = scratchDir() / name;
    const std::uint64_t dataBytes = std::uint64_t(frames) * format.bytesPerFrame();
    const std::vector<unsigned char> header = snd::detail::wavHeader(format, dataBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < format.channels; ++c) {
            const float v = sample(f, c);
            if (format.isFloat) {
                out.write(reinterpret_cast<const char*>(&v), 4);
            } else {
                const auto s = std::int16_t(std::lrint(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
                out.write(reinterpret_cast<const char*>(&s), 2);
            }
        }
    return path;
}

inline fs::path writeMusicWav(const std::string& name, int rate, int channels, double seconds, bool isFloat = false)
{
    const auto frames = std::int64_t(std::llround(seconds * rate));
    return writeWav(name, {rate, channels, isFloat}, frames,
                    [rate](std::int64_t f, int c) { return musicSample(f, c, rate); });
}

// `name` encoded from `source` with the ffmpeg output options.
inline fs::path encodeWith(const fs::path& source, const std::string& name, const std::string& options)
{
    const fs::path path = scratchDir() / name;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + source.string() + "' " +
                                options + " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "ffmpeg could not make " << name;
    return path;
}

// What the scanner should hold after a complete scan, from one pass over the
// decoded samples in blocks of 10 ms.
struct ReferenceWaveform {
    int points = 0;
    int blockFrames = 0;
    std::int64_t frames = 0;
    std::vector<float> peaks;
    std::vector<float> averages;
    std::vector<unsigned int> colours;
    std::vector<float> energy;
    std::vector<int> blockLengths;  // frames of each written point's block
};

inline ReferenceWaveform referenceWaveform(const fs::path& path, const dj::audio::WaveformColorTable& table)
{
    ReferenceWaveform ref;
    const snd::Handle stream = snd::streamCreateFile(path.string(), snd::kDecode | snd::kFloat | snd::kPrescan);
    EXPECT_NE(stream, 0u) << path;
    if (!stream)
        return ref;
    snd::ChannelInfo info;
    snd::channelGetInfo(stream, info);
    const std::int64_t length = snd::channelGetLength(stream);
    ref.points = dj::audio::BassDetectPeaksThread::pointCount(snd::channelBytes2Seconds(stream, length));
    ref.blockFrames = info.rate / 100;
    std::vector<float> samples(std::size_t(length / 4));
    const std::int64_t got = snd::channelGetData(stream, samples.data(), std::uint32_t(length), snd::kDataFloat);
    EXPECT_EQ(got, length);
    snd::streamFree(stream);
    ref.frames = length / (4 * info.channels);

    ref.peaks.assign(std::size_t(2 * ref.points), 0.0f);
    ref.averages.assign(std::size_t(ref.points), 0.0f);
    ref.colours.assign(std::size_t(ref.points), 0u);
    ref.energy.assign(std::size_t(ref.points), 0.0f);
    for (int point = 0; std::int64_t(point) * ref.blockFrames < ref.frames; ++point) {
        const std::int64_t first = std::int64_t(point) * ref.blockFrames;
        const int n = int(std::min<std::int64_t>(ref.blockFrames, ref.frames - first));
        float left = 0, right = 0, energy = 0, previous = 0;
        for (int f = 0; f < n; ++f) {
            const float* frame = &samples[std::size_t((first + f) * info.channels)];
            const float l = frame[0];
            const float r = info.channels > 1 ? frame[1] : l;
            left = std::max(left, std::fabs(l));
            right = std::max(right, std::fabs(r));
            const float mono = info.channels > 1 ? 0.5f * (l + r) : l;
            energy += std::fabs(mono - previous);
            previous = mono;
        }
        ref.peaks[std::size_t(2 * point)] = left;
        ref.peaks[std::size_t(2 * point + 1)] = right;
        ref.averages[std::size_t(point)] = 0.5f * (left + right);
        ref.energy[std::size_t(point)] = energy;
        ref.colours[std::size_t(point)] = dj::audio::waveformPointColor(table, energy, 0.5f * (left + right), n);
        ref.blockLengths.push_back(n);
    }
    return ref;
}

} // namespace orvane::test::analysis
