/*
 * Computes the sine oscillator's coefficient from its frequency and the sample rate, and maps each
 * phase setting onto a selector and a polarity. Reset restarts the pair m_fC, m_fS from the
 * half-step cosine and zero.
 */
#include "dsp/effects/common/sine_lfo.h"

#include <cmath>
#include <numbers>

namespace fxpack {

float CSineLFO::halfStep() const
{
    // Formed in single precision; the trigonometry itself runs in double.
    return m_fFreq * std::numbers::pi_v<float> / m_fSampleRate;
}

void CSineLFO::SetFreq(float hz)
{
    m_fFreq = hz;
    // m_fK is 2 sin(half step) and is recomputed on every frequency change.
    m_fK = 2.f * static_cast<float>(std::sin(static_cast<double>(halfStep())));
}

void CSineLFO::SetPhase(LFOPhase phase)
{
    // Settings 0 and 2 share selector 1, settings 1 and 3 share selector 0, and settings 2 and 3
    // use polarity +1. Any other value leaves both unchanged.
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
    // Reset reads the stored frequency, so a frequency change should come before it for the
    // restart to use the new step.
    m_fC = static_cast<float>(std::cos(static_cast<double>(halfStep())));
    m_fS = 0.f;
}

} // namespace fxpack
