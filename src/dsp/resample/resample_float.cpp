#include "dsp/resample/resample_float.h"

#include <cstdint>

CResampleFloat::CResampleFloat(int zeroCrossings, int maxBlockFrames, int channels, int userArg)
    : CResampleBase(zeroCrossings, maxBlockFrames, channels, userArg, static_cast<int>(sizeof(float)))
{
}

CResampleFloat::~CResampleFloat() = default;

void CResampleFloat::InitTables(int length)
{
    auto* table = static_cast<float*>(m_pTable);
    auto* diff = static_cast<float*>(m_pDiff);
    table[0] = m_fRollOff;
    for (int i = 1; i < length; ++i) {
        table[i] = sinc(static_cast<float>(i) / 256.0f) * window(static_cast<float>(i), length);
        diff[i - 1] = table[i] - table[i - 1];
    }
    diff[length - 1] = 0.0f;
}

// One output per step: the left wing runs from the input frame at or before
// the output time backwards, the right wing from the next frame forwards, each
// while the distance stays within the table (in units of 1/128 entry, S per frame).
double CResampleFloat::ResampleData(int c, double time, double step, int count, float gain, char* out)
{
    const auto* table = static_cast<const float*>(m_pTable);
    const auto* diff = static_cast<const float*>(m_pDiff);
    const auto* samples = reinterpret_cast<const float*>(origin()) + c;
    auto* dst = reinterpret_cast<float*>(out) + c;
    const int channels = m_iChannels;
    const int s = m_iTableStep;
    const int leftEnd = m_iTableLength * 128;
    const int rightEnd = leftEnd - 128;
    constexpr float kFraction = 1.0f / 128.0f;
    for (int i = 0; i < count; ++i) {
        const int64_t p = static_cast<int64_t>(time * 32768.0);
        const int64_t frame = p >> 15;
        const int phase = static_cast<int>(p & 32767);

        float left = 0.0f;
        const float* x = samples + frame * channels;
        for (int h = (phase * s) >> 15; h < leftEnd; h += s, x -= channels) {
            const int k = h >> 7;
            left += (table[k] + diff[k] * static_cast<float>(h & 127) * kFraction) * *x;
        }
        float right = 0.0f;
        x = samples + (frame + 1) * channels;
        int h = (static_cast<int>((-p) & 32767) * s) >> 15;
        if (phase == 0) {
            h += s;
        }
        for (; h < rightEnd; h += s, x += channels) {
            const int k = h >> 7;
            right += (table[k] + diff[k] * static_cast<float>(h & 127) * kFraction) * *x;
        }
        dst[static_cast<std::ptrdiff_t>(i) * channels] = (left + right) * gain;
        time += step;
    }
    return time;
}
