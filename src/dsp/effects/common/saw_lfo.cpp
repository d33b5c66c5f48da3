/*
 * Sets the saw oscillator's step and phase setting. Reset zeroes the accumulator and then applies
 * the stored phase setting again.
 */
#include "dsp/effects/common/saw_lfo.h"

namespace fxpack {

void CSawLFO::SetFreq(float hz)
{
    // The increment is in cycles per sample. For example, 1 Hz at 48000 Hz gives about 2.08e-5.
    m_fIncrement = hz / m_fSampleRate;
    m_fY = 0.f;
}

void CSawLFO::SetPhase(LFOPhase phase)
{
    m_iPhase = phase;
    switch (phase) {
    case kLFOPhase0:
        m_fPolarity = 1.f;
        break;
    case kLFOPhase1:
        // The half cycle is added to the current accumulator rather than set, so repeated settings
        // add up. GetVal's fraction brings the sum back below 1.
        m_fAcc += 0.5f;
        m_fPolarity = 1.f;
        break;
    case kLFOPhase2:
        m_fPolarity = -1.f;
        break;
    case kLFOPhase3:
        m_fAcc += 0.5f;
        m_fPolarity = -1.f;
        break;
    default:
        break;
    }
}

void CSawLFO::Reset()
{
    m_fAcc = 0.f;
    // m_iPhase holds the setting last given to SetPhase.
    SetPhase(static_cast<LFOPhase>(m_iPhase));
}

} // namespace fxpack
