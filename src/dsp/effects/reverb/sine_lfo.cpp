/*
 * SetFreq sets the recursion's k = 2 sin(pi f / rate) and c = cos(pi f / rate) and restarts s at
 * zero. SetPhase picks which state is output and with what sign. Reset restarts c and s but keeps
 * k.
 */
#include "dsp/effects/reverb/sine_lfo.h"

#include <cmath>

namespace fxreverb {

float CSineLFO::halfStep() const
{
    // Half the per-sample phase step: at 1 Hz and 48000 Hz it is pi / 48000, about 6.5e-5 rad.
    return m_fFreq * 3.1415927f / m_fSampleRate;
}

void CSineLFO::SetFreq(float hz)
{
    m_fFreq = hz;
    const float t = halfStep();
    m_fK = 2.f * static_cast<float>(std::sin(static_cast<double>(t)));
    m_fC = static_cast<float>(std::cos(static_cast<double>(t)));
    m_fS = 0.f;
}

void CSineLFO::SetPhase(LFOPhase phase)
{
    switch (phase) {
    case kLFOPhase0:
        m_iSelector = 1;
        m_fPolarity = -1.f;
        break;
    case kLFOPhase1:
        m_iSelector = 0;
        m_fPolarity = -1.f;
        break;
    case kLFOPhase2:
        m_iSelector = 1;
        m_fPolarity = 1.f;
        break;
    case kLFOPhase3:
        m_iSelector = 0;
        m_fPolarity = 1.f;
        break;
    default:
        break;
    }
}

void CSineLFO::Reset()
{
    m_fC = static_cast<float>(std::cos(static_cast<double>(halfStep())));
    m_fS = 0.f;
}

} // namespace fxreverb
