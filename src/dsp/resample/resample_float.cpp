/*
 * Implements the float converter. InitTables fills one wing of the windowed sinc and the
 * differences of neighbouring entries. ResampleData hands those tables, this channel's first
 * sample at the origin and the gain to the shared wing walk, which calls FloatFormat for each tap
 * and output.
 */
#include "dsp/resample/resample_float.h"

#include "dsp/resample/resample_wings.h"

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
    // sinc returns 1 at zero, but sin(roll-off pi x) / (pi x) tends to the roll-off there, so
    // entry 0 is set to the roll-off directly.
    table[0] = m_fRollOff;
    for (int i = 1; i < length; ++i) {
        table[i] = sinc(static_cast<float>(i) / 256.0f) * window(static_cast<float>(i), length);
        diff[i - 1] = table[i] - table[i - 1];
    }
    // The walk keeps h below length x 128, so the last entry can be reached and its difference
    // must be defined.
    diff[length - 1] = 0.0f;
}

namespace {
// Float tables and samples; the interpolation fraction is 1/128.
struct FloatFormat {
    using Sample = float;
    using Sum = float;
    static constexpr float kFraction = 1.0f / 128.0f;

    float Tap(int h, float x) const
    {
        // h counts 1/128 entries: h = 300 gives entry 2 plus 44/128 of its difference.
        const int k = h >> 7;
        return (table[k] + diff[k] * static_cast<float>(h & 127) * kFraction) * x;
    }
    float Output(float sum) const { return sum * gain; }

    const float* table;
    const float* diff;
    float gain;
};
} // namespace

double CResampleFloat::ResampleData(int c, double time, double step, int count, float gain, char* out)
{
    const FloatFormat format{static_cast<const float*>(m_pTable), static_cast<const float*>(m_pDiff), gain};
    return ResampleWings(format, reinterpret_cast<const float*>(origin()) + c, reinterpret_cast<float*>(out) + c,
                         m_iChannels, m_iTableStep, m_iTableLength, time, step, count);
}
