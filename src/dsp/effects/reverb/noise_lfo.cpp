/*
 * Seeds each generator from std::rand() times 32767, wrapping modulo 2^32; SetFreq zeroes the
 * seed.
 */
#include "dsp/effects/reverb/noise_lfo.h"

#include <cstdlib>

namespace fxreverb {

CNoiseLFO::CNoiseLFO(float sampleRate)
    : CLFO(sampleRate)
    , m_uG(static_cast<uint32_t>(std::rand()) * 32767u)
{}

void CNoiseLFO::SetFreq(float)
{
    m_uG = 0;
}

} // namespace fxreverb
