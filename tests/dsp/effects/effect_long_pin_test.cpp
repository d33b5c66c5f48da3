// The reverb, chorus/flanger and dynamics engines over twelve seconds of a
// varied stereo signal (noise at several levels, music, digital silence,
// bursts above full scale, a quiet sweep) in blocks of changing sizes: the
// output's bits hash to the values recorded from the engines as they sound
// now. Any change of any output sample, however small, changes the hash; the
// speed work on these engines must keep every floating-point operation.
#include "effect_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace long_pin {

using orvane::test::EffectCase;
using orvane::test::effectCases;
using orvane::test::kEffectRate;

constexpr int kSegment = 66150; // 1.5 s
constexpr int kSegments = 8;
constexpr int kFrames = kSegment * kSegments;

// One channel of the signal; the channels differ in noise seed and pitch.
std::vector<float> longInput(int channel)
{
    std::vector<float> out(std::size_t(kFrames), 0.f);
    std::uint32_t state = 0x9e3779b9u + std::uint32_t(channel) * 104729u;
    auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24) - 0.5f;
    };
    for (int i = 0; i < kFrames; ++i) {
        const int segment = i / kSegment;
        const double t = double(i % kSegment) / kEffectRate;
        const double detune = 1.0 + 0.01 * channel;
        double v = 0.0;
        switch (segment) {
        case 0: v = 0.9 * noise(); break;
        case 1:
            for (double hz : {98.0, 196.0, 246.9, 293.7})
                v += 0.2 * std::sin(2.0 * std::numbers::pi * hz * detune * t);
            v += 0.7 * std::exp(-std::fmod(t, 0.25) * 30.0) * std::sin(2.0 * std::numbers::pi * 50.0 * t);
            break;
        case 2: break; // digital silence: the tails decay into it
        case 3: v = 1.6 * std::copysign(1.0, std::sin(2.0 * std::numbers::pi * 73.0 * detune * t)); break;
        case 4: v = 0.003 * std::sin(2.0 * std::numbers::pi * (40.0 + 4000.0 * t) * t); break;
        case 5: v = (std::fmod(t, 0.4) < 0.05 ? 1.0 : 0.02) * noise(); break;
        case 6: break;
        default: v = 0.05 * noise() + 0.4 * std::sin(2.0 * std::numbers::pi * 440.0 * detune * t); break;
        }
        out[std::size_t(i)] = float(v);
    }
    return out;
}

std::uint64_t hashOf(const std::vector<float>& left, const std::vector<float>& right)
{
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const auto* channel : {&left, &right}) {
        for (float v : *channel) {
            std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
            for (int b = 0; b < 4; ++b, bits >>= 8) {
                h ^= bits & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

std::uint64_t renderHash(const EffectCase& c)
{
    std::vector<float> left = longInput(0), right = longInput(1);
    std::srand(1u); // the engines' denormal-noise tables come from rand()
    const orvane::test::StereoProcess process = c.make(true);
    static constexpr int kSizes[] = {512, 441, 1, 4096, 37, 1000, 256, 64, 2048, 129};
    int block = 0;
    for (int done = 0; done < kFrames; ++block) {
        const int n = std::min(kSizes[block % 10], kFrames - done);
        float* channels[2] = {left.data() + done, right.data() + done};
        process(channels, n, block);
        done += n;
    }
    return hashOf(left, right);
}

struct Pin {
    const char* name;
    std::uint64_t hash;
};

constexpr Pin kPins[] = {
    {"reverb_plate", 0x53ddb88c9ca3168cull},
    {"reverb_cathedral_hold", 0xbaca841e4dd9aab2ull},
    {"reverb_half_rate", 0x5d4264944dd3e424ull},
    {"compressor", 0x4d91f973475eebbfull},
    {"compressor_look_ahead", 0x22ff3e3a2c61cff1ull},
    {"limiter", 0x6a65ed8af08cd3dfull},
    {"expander", 0xc658dd96068de8c3ull},
    {"noise_gate", 0x9ebcfdebb5fc1ca1ull},
    {"chorus", 0x8cba9cabb74b9cb2ull},
    {"chorus_white", 0x782d65800661c43full},
    {"flanger", 0x5841aefea5ec970cull},
    {"flanger_feedback", 0xedc0182701dcbceaull},
};

TEST(EffectLongPin, OutputBitsAsRecorded)
{
    const std::vector<EffectCase> cases = effectCases();
    for (const Pin& pin : kPins) {
        SCOPED_TRACE(pin.name);
        const auto c = std::find_if(cases.begin(), cases.end(), [&](const EffectCase& e) { return e.name == pin.name; });
        ASSERT_NE(c, cases.end()) << "no such effect case";
        const std::uint64_t hash = renderHash(*c);
        EXPECT_EQ(hash, pin.hash) << std::hex << "0x" << hash;
    }
}

} // namespace long_pin
