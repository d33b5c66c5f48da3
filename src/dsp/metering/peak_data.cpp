/*
 * Reduces one strided channel of rectified upsampled values to one peak per output frame. Each
 * frame takes the maximum of a contiguous share of the values, and each share starts right after
 * the previous one ends.
 */
#include "dsp/metering/peak_data.h"

#include <algorithm>

namespace dspMetering {

int DownsamplePeaks(const float* u, int n, int uStride, float* out, int frames, int outStride)
{
    if (frames <= 0) {
        return 0;
    }
    if (n < 1) {
        for (int k = 0; k < frames; ++k) {
            out[k * outStride] = 0.f;
        }
        return 0;
    }
    const float perFrame = static_cast<float>(n) / static_cast<float>(frames);
    int next = 0;
    int used = 0;
    for (int k = 0; k < frames; ++k) {
        const int j = std::min(next, n - 1);
        // With n = 10 and frames = 4 (2.5 per frame), e runs 1, 4, 6, 9, so the frames cover 0..1,
        // 2..4, 5..6 and 7..9, and 10 is returned.
        const int e = std::min(static_cast<int>(perFrame * static_cast<float>(k + 1) - 1.f), n - 1);
        float peak = u[j * uStride];
        for (int i = j + 1; i <= e; ++i) {
            peak = std::max(peak, u[i * uStride]);
        }
        out[k * outStride] = peak;
        next = e + 1;
        used = std::max(e, j) + 1;
    }
    return used;
}

} // namespace dspMetering
