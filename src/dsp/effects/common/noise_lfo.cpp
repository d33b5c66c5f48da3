/*
 * Seeds the noise oscillator from rand() and restarts its generator at 0 on every frequency
 * setting.
 */
#include "dsp/effects/common/noise_lfo.h"

#include <cstdlib>

namespace fxpack {

CNoiseLFO::CNoiseLFO(float sampleRate)
    : CLFO(sampleRate)
    , m_uG(static_cast<uint32_t>(std::rand()) * 32767u)
{}

void CNoiseLFO::SetFreq(float) { m_uG = 0u; }

} // namespace fxpack
