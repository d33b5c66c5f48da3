#pragma once
// Windowed-sinc rate converter for 16-bit integer samples (see
// CResampleBase): 16-bit tables scaled by 32767, products summed in 64 bits;
// the output saturates at the 16-bit range.
#include "dsp/resample/resample_base.h"

#include <cstdint>

class CResampleInt : public CResampleBase {
public:
    CResampleInt(int zeroCrossings, int maxBlockFrames, int channels, int userArg);
    ~CResampleInt() override;

    // T[0] = (int)(roll-off x 32767); T[i] = lrintf(sinc(i / 256) x 32767 x window(i, length));
    // D[i] = T[i + 1] - T[i], D[length - 1] = 0.
    void InitTables(int length) override;

    const int16_t* GetTable() const { return static_cast<const int16_t*>(m_pTable); }

protected:
    double ResampleData(int c, double time, double step, int count, float gain, char* out) override;
};
