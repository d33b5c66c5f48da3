/*
 * Sets the triangle oscillator's step and phase setting. The setting chooses the polarity and, for
 * the quarter settings, advances both running phases.
 */
#include "dsp/effects/common/triang_lfo.h"

namespace fxpack {

// Cycles per sample; the triangle has no smoothing state, so unlike the saw oscillator nothing
// else is cleared.
void CTriangLFO::SetFreq(float hz) { m_fIncrement = hz / m_fSampleRate; }

void CTriangLFO::SetPhase(LFOPhase phase)
{
    m_iPhase = phase;
    const bool quarter = phase == kLFOPhase1 || phase == kLFOPhase3;
    if (phase == kLFOPhase0 || phase == kLFOPhase1) {
        m_fPolarity = 1.f;
    } else if (phase == kLFOPhase2 || phase == kLFOPhase3) {
        m_fPolarity = -1.f;
    }
    if (quarter) {
        // Both phases move by the same quarter, so they stay half a cycle apart. The step adds to
        // their current values.
        m_fA += 0.25f;
        m_fB += 0.25f;
    }
}

void CTriangLFO::Reset()
{
    m_fA = 0.f;
    m_fB = 0.5f;
    // Reset restores 0 and 0.5 and then applies the stored setting again. For example, setting 1
    // gives 0.25 and 0.75.
    SetPhase(static_cast<LFOPhase>(m_iPhase));
}

} // namespace fxpack
