/*
 * Converts between 16-bit and float samples, scaling by 32768, with rounding and clipping on the
 * way back to 16 bits.
 */
#include "platform/sound/sample_format.h"

#include <cmath>

namespace snd {

void s16ToFloat(const std::int16_t* in, float* out, std::uint32_t samples)
{
    for (std::uint32_t i = 0; i < samples; ++i)
        out[i] = float(in[i]) * (1.0f / 32768.0f);
}

void floatToS16(const float* in, std::int16_t* out, std::uint32_t samples)
{
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Example: 1.0 rounds to 32768 and is clipped to 32767, while -1.0 gives exactly -32768.
        const float v = std::nearbyint(in[i] * 32768.0f);
        out[i] = std::int16_t(v >= 32767.0f ? 32767.0f : (v <= -32768.0f ? -32768.0f : v));
    }
}

}  // namespace snd
