#pragma once
// Windowed-sinc rate converter for 32-bit float samples (see CResampleBase).
#include "dsp/resample/resample_base.h"

class CResampleFloat : public CResampleBase {
public:
    CResampleFloat(int zeroCrossings, int maxBlockFrames, int channels, int userArg);
    ~CResampleFloat() override;

    // T[0] = roll-off; T[i] = sinc(i / 256) x window(i, length); D[i] = T[i + 1] - T[i], D[length - 1] = 0.
    void InitTables(int length) override;

    const float* GetTable() const { return static_cast<const float*>(m_pTable); }

protected:
    double ResampleData(int c, double time, double step, int count, float gain, char* out) override;
};
