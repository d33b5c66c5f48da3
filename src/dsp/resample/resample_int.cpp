/*
 * Implements the 16-bit converter in fixed point. InitTables stores the wing scaled by 32767,
 * along with the differences of neighbouring entries. ResampleData turns the float gain into an
 * integer scale over 32768 and runs the shared wing walk with Int16Format. Taps and sums stay
 * integer, and only Output rescales and saturates.
 */
#include "dsp/resample/resample_int.h"

#include "dsp/resample/resample_wings.h"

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
    // Entry 0 takes the roll-off, the limit of the sinc at zero, and is truncated rather than
    // rounded like the other entries.
    table[0] = static_cast<int16_t>(m_fRollOff * 32767.0f);
    for (int i = 1; i < length; ++i) {
        table[i] = static_cast<int16_t>(
            std::lrintf(sinc(static_cast<float>(i) / 256.0f) * 32767.0f * window(static_cast<float>(i), length)));
        diff[i - 1] = static_cast<int16_t>(table[i] - table[i - 1]);
    }
    diff[length - 1] = 0;
}

namespace {
// As the float converter, in fixed point: coefficients interpolated with a
// 7-bit fraction, products shifted right by 8 and summed in 64 bits; the
// output saturates at the 16-bit range.
struct Int16Format {
    using Sample = int16_t;
    using Sum = int64_t;

    int64_t Tap(int h, int16_t x) const
    {
        const int k = h >> 7;
        // The integer fraction mirrors the float path: a difference of 100 at h & 127 = 64 adds
        // (100 x 64) >> 7 = 50.
        const int coefficient = table[k] + ((diff[k] * (h & 127)) >> 7);
        return (static_cast<int64_t>(coefficient) * x) >> 8;
    }
    int16_t Output(int64_t sum) const
    {
        // Taps were already shifted right by 8; the 7 more here undo the 2^15 table scale, and the
        // gain is then applied as scale / 32768.
        const int64_t value = ((sum >> 7) * scale) >> 15;
        return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
    }

    const int16_t* table;
    const int16_t* diff;
    int64_t scale;
};
} // namespace

double CResampleInt::ResampleData(int c, double time, double step, int count, float gain, char* out)
{
    // The cast truncates: gain 0.99 gives a scale of 32440.
    const Int16Format format{static_cast<const int16_t*>(m_pTable), static_cast<const int16_t*>(m_pDiff),
                             static_cast<int64_t>(gain * 32768.0f)};
    return ResampleWings(format, reinterpret_cast<const int16_t*>(origin()) + c, reinterpret_cast<int16_t*>(out) + c,
                         m_iChannels, m_iTableStep, m_iTableLength, time, step, count);
}
