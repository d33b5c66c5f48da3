#include "dsp/resample/resample_int.h"

#include <algorithm>
#include <cmath>

CResampleInt::CResampleInt(int zeroCrossings, int maxBlockFrames, int channels, int userArg)
    : CResampleBase(zeroCrossings, maxBlockFrames, channels, userArg, static_cast<int>(sizeof(int16_t)))
{
}

CResampleInt::~CResampleInt() = default;

void CResampleInt::InitTables(int length)
{
    auto* table = static_cast<int16_t*>(m_pTable);
    auto* diff = static_cast<int16_t*>(m_pDiff);
    table[0] = static_cast<int16_t>(m_fRollOff * 32767.0f);
    for (int i = 1; i < length; ++i) {
        table[i] = static_cast<int16_t>(
            std::lrintf(sinc(static_cast<float>(i) / 256.0f) * 32767.0f * window(static_cast<float>(i), length)));
        diff[i - 1] = static_cast<int16_t>(table[i] - table[i - 1]);
    }
    diff[length - 1] = 0;
}

// As the float converter, in fixed point: coefficients interpolated with a
// 7-bit fraction, products shifted right by 8 and summed in 64 bits.
double CResampleInt::ResampleData(int c, double time, double step, int count, float gain, char* out)
{
    const auto* table = static_cast<const int16_t*>(m_pTable);
    const auto* diff = static_cast<const int16_t*>(m_pDiff);
    const auto* samples = reinterpret_cast<const int16_t*>(origin()) + c;
    auto* dst = reinterpret_cast<int16_t*>(out) + c;
    const int channels = m_iChannels;
    const int s = m_iTableStep;
    const int leftEnd = m_iTableLength * 128;
    const int rightEnd = leftEnd - 128;
    const int64_t scale = static_cast<int64_t>(gain * 32768.0f);
    for (int i = 0; i < count; ++i) {
        const int64_t p = static_cast<int64_t>(time * 32768.0);
        const int64_t frame = p >> 15;
        const int phase = static_cast<int>(p & 32767);

        int64_t left = 0;
        const int16_t* x = samples + frame * channels;
        for (int h = (phase * s) >> 15; h < leftEnd; h += s, x -= channels) {
            const int k = h >> 7;
            const int coefficient = table[k] + ((diff[k] * (h & 127)) >> 7);
            left += (static_cast<int64_t>(coefficient) * *x) >> 8;
        }
        int64_t right = 0;
        x = samples + (frame + 1) * channels;
        int h = (static_cast<int>((-p) & 32767) * s) >> 15;
        if (phase == 0) {
            h += s;
        }
        for (; h < rightEnd; h += s, x += channels) {
            const int k = h >> 7;
            const int coefficient = table[k] + ((diff[k] * (h & 127)) >> 7);
            right += (static_cast<int64_t>(coefficient) * *x) >> 8;
        }
        const int64_t value = (((left + right) >> 7) * scale) >> 15;
        dst[static_cast<std::ptrdiff_t>(i) * channels] = static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
        time += step;
    }
    return time;
}
