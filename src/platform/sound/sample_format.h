#pragma once
// Sample format of a channel and the conversions between 16-bit and float.

#include <cstdint>

namespace snd {

struct SampleFormat {
    int rate = 0;
    int channels = 0;
    bool isFloat = true;

    std::uint32_t bytesPerSample() const { return isFloat ? 4u : 2u; }
    std::uint32_t bytesPerFrame() const { return bytesPerSample() * std::uint32_t(channels); }
};

// 16-bit samples map to [-1, 1) as s / 32768; floats are clipped on the way back.
void s16ToFloat(const std::int16_t* in, float* out, std::uint32_t samples);
void floatToS16(const float* in, std::int16_t* out, std::uint32_t samples);

}  // namespace snd
