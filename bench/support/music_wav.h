#pragma once
// A stereo 32-bit float WAV file of synthetic dance music at 44.1 kHz: a kick
// on every beat at 120 bpm, a noise snare on beats 2 and 4, closed hi-hats on
// the eighths and a chord that changes every two seconds, slightly different
// in the two channels; the input of the effect peer and silence benchmarks.
// Written once per path; the samples are also returned planar.
#include "platform/sound/wav_header.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace orvane::bench {

struct StereoMusic {
    std::vector<float> left, right;
};

inline StereoMusic makeMusic(int rate, double seconds)
{
    const auto frames = std::size_t(seconds * rate);
    StereoMusic m;
    m.left.resize(frames);
    m.right.resize(frames);
    static constexpr double kChords[4][3] = {
        {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {164.8, 196.0, 246.9}};
    std::uint32_t noise = 2024u;
    const double twoPi = 2.0 * std::numbers::pi;
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        const double beat = std::fmod(t, 0.5);
        const double eighth = std::fmod(t, 0.25);
        const bool snareBeat = int(t / 0.5) % 2 == 1;
        noise = noise * 1664525u + 1013904223u;
        const double n = double(noise >> 8) / double(1u << 24) - 0.5;
        const double kick =
            0.7 * std::exp(-beat * 18.0) * std::sin(twoPi * (50.0 + 60.0 * std::exp(-beat * 40.0)) * beat);
        const double snare = snareBeat ? 0.35 * std::exp(-beat * 25.0) * n : 0.0;
        const double hat = 0.08 * std::exp(-eighth * 120.0) * n;
        const auto& chord = kChords[int(t / 2.0) % 4];
        double pad[2] = {0.0, 0.0};
        for (double hz : chord) {
            pad[0] += 0.07 * std::sin(twoPi * hz * t);
            pad[1] += 0.07 * std::sin(twoPi * hz * 1.003 * t + 0.3);
        }
        m.left[f] = float(kick + snare + hat + pad[0]);
        m.right[f] = float(kick + 0.8 * snare + 1.2 * hat + pad[1]);
    }
    return m;
}

inline void writeMusicWav(const std::filesystem::path& path, const StereoMusic& m, int rate)
{
    if (std::filesystem::exists(path))
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{rate, 2, true}, std::uint64_t(m.left.size() * 8));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<float> interleaved(m.left.size() * 2);
    for (std::size_t f = 0; f < m.left.size(); ++f) {
        interleaved[2 * f] = m.left[f];
        interleaved[2 * f + 1] = m.right[f];
    }
    out.write(reinterpret_cast<const char*>(interleaved.data()), std::streamsize(interleaved.size() * 4));
}

}  // namespace orvane::bench
