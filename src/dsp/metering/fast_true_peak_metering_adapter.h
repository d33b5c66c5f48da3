#pragma once
// Level meter of type 7: every frame becomes its true peak through the cubic
// Hermite interpolation at x4.13 (see true_peak_metering_adapter.h).
#include "dsp/metering/true_peak_metering_adapter.h"

namespace dspMetering {

class CFastTruePeakMeter;

extern template class CTruePeakAdapter<CFastTruePeakMeter>;

class CFastTruePeakMeteringAdapter : public CTruePeakAdapter<CFastTruePeakMeter> {
public:
    using CTruePeakAdapter::CTruePeakAdapter;
};

} // namespace dspMetering
