/*
 * Fills a noise table from rand(): each entry reads the wrapping 32-bit sum of two draws plus 2 as
 * a signed value and scales it by `scale` and 2^-31, which places it within plus or minus `scale`.
 */
#include "dsp/effects/common/denormal_noise.h"

#include <cstdint>
#include <cstdlib>

namespace fxpack {

void FillNoiseTable(float* table, int count, float scale)
{
    constexpr float kTwoToMinus31 = 4.656612873e-10f;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t r1 = static_cast<std::uint32_t>(std::rand());
        const std::uint32_t r2 = static_cast<std::uint32_t>(std::rand());
        // The addition wraps in unsigned arithmetic first; only then is the result read as a
        // signed 32-bit integer, which gives the entry its sign.
        const std::int32_t sum = static_cast<std::int32_t>(r1 + r2 + 2u);
        table[i] = static_cast<float>(sum) * scale * kTwoToMinus31;
    }
}

} // namespace fxpack
