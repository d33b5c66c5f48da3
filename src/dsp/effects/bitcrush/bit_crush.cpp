#include "dsp/effects/bitcrush/bit_crush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace fxBitCrush {

namespace {

// Accepted range of each parameter, bounds included.
const float kBitCrushRange[CBitCrushIf::kNumOfParameters][2] = {
    {1.f, 32.f}, {1.f, 128.f}, {-100.f, 0.f}, {0.f, 1.f},
};

// The whole part of a scaled sample as a 64-bit level index. The limiters
// keep finite input within -1.5 .. 1.5 of the level count; what is not
// finite is pinned so the conversion stays defined.
std::int64_t levelIndex(float scaled)
{
    constexpr float kLimit = 4.0e18f;
    if (!(scaled > -kLimit)) {
        return std::int64_t(-kLimit);
    }
    if (!(scaled < kLimit)) {
        return std::int64_t(kLimit);
    }
    return std::int64_t(scaled);
}

} // namespace

CBitCrush::CBitCrush(float sampleRate, int channels)
    : m_fSampleRate(sampleRate)
    , m_iNumChannels(channels)
{}

int CBitCrush::SetParam(BitCrushParameter_t parameter, float value)
{
    if (parameter < 0 || parameter >= kNumOfParameters) {
        return kBadArgument;
    }
    if (!(value >= kBitCrushRange[parameter][0] && value <= kBitCrushRange[parameter][1])) {
        return kBadArgument;
    }
    m_afParam[parameter] = value;
    if (parameter == kDownsample) {
        m_iCounter = int(value);
    }
    return kOk;
}

float CBitCrush::GetParam(BitCrushParameter_t parameter) const
{
    return parameter >= 0 && parameter < kNumOfParameters ? m_afParam[parameter] : 0.f;
}

int CBitCrush::SetBypass(bool bypass)
{
    m_bBypass = bypass;
    return kOk;
}

int CBitCrush::Reset()
{
    m_iCounter = int(m_afParam[kDownsample]);
    return kOk;
}

int CBitCrush::Process(float** in, float** out, int frames)
{
    if (in == nullptr || out == nullptr || frames < 1) {
        return kBadArgument;
    }
    // 2^d levels for d up to 32: the count and the truncation in 64 bits.
    const int depth = int(m_afParam[kBitDepth]);
    const float levels = float(std::uint64_t(1) << depth);
    const float half = 1.f / (2.f * levels);
    const int factor = int(m_afParam[kDownsample]);
    void (*limit)(float&) = m_afParam[kOverflow] > 0.5f ? OverflowSample : ClipSample;
    const float threshold = m_afParam[kClipThreshold];
    const float gain = int(threshold) != 0 ? 2.f * std::pow(10.f, threshold / 20.f) : 2.f;

    if (m_bBypass) {
        for (int c = 0; c < m_iNumChannels; ++c) {
            if (in[c] != out[c]) {
                std::copy(in[c], in[c] + frames, out[c]);
            }
        }
        return kOk;
    }
    for (int c = 0; c < m_iNumChannels; ++c) {
        const float* src = in[c];
        float* dst = out[c];
        for (int k = 0; k < frames; ++k) {
            if (m_iCounter >= factor) {
                float x = src[k] / gain;
                limit(x);
                const std::int64_t index = levelIndex((x + 0.5f + half) * levels);
                dst[k] = (float(index) / levels - 0.5f) * gain;
                m_iCounter = 1;
            } else {
                dst[k] = 0.f;
                ++m_iCounter;
            }
        }
    }
    return kOk;
}

} // namespace fxBitCrush
