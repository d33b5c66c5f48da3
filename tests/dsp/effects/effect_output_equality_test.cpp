// Every effect engine's output on a fixed noise-and-music signal, compared
// with the output the engines gave before their speed work (files under
// reference/): equal within -120 dBFS. With ORVANE_WRITE_EFFECT_REFERENCE=1
// the test writes the files that are missing instead (run it on the code
// whose sound is the reference).
#include "effect_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using orvane::test::EffectCase;
using orvane::test::effectCases;

constexpr int kFrames = 8192;
constexpr int kNoiseFrames = 2048;
constexpr float kTolerance = 1e-6f; // -120 dBFS

// Two seconds' worth is not needed: a burst of white noise, then a chord with
// a decaying low drum hit, different in the two channels.
std::vector<float> inputChannel(int channel)
{
    std::vector<float> out(kFrames);
    std::uint32_t state = 0x1234567u + std::uint32_t(channel) * 7919u;
    for (int i = 0; i < kNoiseFrames; ++i) {
        state = state * 1664525u + 1013904223u;
        out[std::size_t(i)] = 0.8f * (float(state >> 8) / float(1u << 24) - 0.5f);
    }
    for (int i = kNoiseFrames; i < kFrames; ++i) {
        const double t = double(i - kNoiseFrames) / orvane::test::kEffectRate;
        double v = 0.0;
        for (double hz : {110.0, 220.5, 277.2, 329.6 + 2.0 * channel})
            v += 0.15 * std::sin(2.0 * std::numbers::pi * hz * t);
        const double hit = std::fmod(t, 0.05);
        v += 0.6 * std::exp(-hit * 60.0) * std::sin(2.0 * std::numbers::pi * 55.0 * hit);
        out[std::size_t(i)] = float(v);
    }
    return out;
}

// The engine's output for the input, in blocks of changing sizes (the
// parameter moves of the cases fall on block 12).
std::vector<float> render(const EffectCase& c)
{
    std::vector<float> left = inputChannel(0), right = inputChannel(1);
    const orvane::test::StereoProcess process = c.make(true);
    static constexpr int kSizes[] = {441, 256, 37, 1000, 128, 1};
    int block = 0;
    for (int done = 0; done < kFrames; ++block) {
        const int n = std::min(kSizes[block % 6], kFrames - done);
        float* channels[2] = {left.data() + done, right.data() + done};
        process(channels, n, block);
        done += n;
    }
    std::vector<float> out(std::size_t(kFrames) * 2);
    std::copy(left.begin(), left.end(), out.begin());
    std::copy(right.begin(), right.end(), out.begin() + kFrames);
    return out;
}

std::string referencePath(const std::string& name)
{
    return std::string(ORVANE_EFFECT_REFERENCE_DIR) + "/" + name + ".f32";
}

std::vector<float> readReference(const std::string& name)
{
    std::ifstream in(referencePath(name), std::ios::binary);
    std::vector<float> out(std::size_t(kFrames) * 2);
    if (!in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float))))
        out.clear();
    return out;
}

TEST(EffectOutputEquality, EveryEngineSoundsAsBefore)
{
    const bool write = std::getenv("ORVANE_WRITE_EFFECT_REFERENCE") != nullptr;
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = render(c);
        if (write && readReference(c.name).empty()) {
            std::ofstream file(referencePath(c.name), std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
            continue;
        }
        const std::vector<float> reference = readReference(c.name);
        ASSERT_EQ(reference.size(), out.size()) << "no reference file " << referencePath(c.name);
        double peak = 0.0;
        for (float v : reference)
            peak = std::max(peak, double(std::fabs(v)));
        EXPECT_GT(peak, 0.01) << "the reference is silent: the case shows nothing";
        std::size_t worst = 0;
        float worstDiff = 0.f;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float diff = std::fabs(out[i] - reference[i]);
            if (!(diff <= worstDiff)) // NaN counts as the worst
                worstDiff = diff, worst = i;
        }
        EXPECT_LE(worstDiff, kTolerance) << "sample " << worst % kFrames << " of channel " << worst / kFrames << ": "
                                         << out[worst] << " instead of " << reference[worst];
    }
}

// The reverb's and the phaser's speed work moved no operation: their
// outputs equal the references bit for bit (denormal noise on, as pinned).
TEST(EffectOutputEquality, ReverbAndPhaserAreBitExact)
{
    for (const EffectCase& c : effectCases()) {
        if (c.name.rfind("reverb", 0) != 0 && c.name.rfind("phaser", 0) != 0)
            continue;
        SCOPED_TRACE(c.name);
        const std::vector<float> out = render(c);
        const std::vector<float> reference = readReference(c.name);
        ASSERT_EQ(reference.size(), out.size()) << "no reference file " << referencePath(c.name);
        std::size_t differing = 0;
        std::size_t first = out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (std::memcmp(&out[i], &reference[i], sizeof(float)) != 0) {
                ++differing;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(differing, 0u) << "first at sample " << first % kFrames << " of channel " << first / kFrames;
    }
}

} // namespace
