#pragma once
// A stereo 32-bit float WAV file of a detuned chord with a little noise, the
// test signal of the deck benchmarks; written once per path.
#include "platform/sound/wav_header.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <vector>

namespace orvane::bench {

inline std::filesystem::path chordWav(const std::filesystem::path& path, int rate, std::int64_t frames)
{
    if (std::filesystem::exists(path))
        return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{rate, 2, true}, std::uint64_t(frames * 8));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::mt19937 random(12);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> block;
    for (std::int64_t f = 0; f < frames; ++f) {
        const double t = double(f) / rate;
        float v = 0.0f;
        for (double hz : {110.0, 220.5, 277.2, 329.6, 441.0})
            v += 0.12f * float(std::sin(2.0 * std::numbers::pi * hz * t));
        block.push_back(v + noise(random));
        block.push_back(v + noise(random));
        if (block.size() >= 1 << 16 || f + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 4));
            block.clear();
        }
    }
    return path;
}

} // namespace orvane::bench
