/*
 * Builds the analysis object after checking its arguments, destroys it, and runs the concert-pitch
 * tracker that every analysis shares. CKeyAnalysisV2 fills m_afEnergy from its resonators and then
 * calls UpdateConcertPitch, which sums the lower, centre and upper energies over all semitones
 * into a signed imbalance. The pitch then moves by an adaptive relative step towards the stronger
 * side; SetFilterFrequencies retunes the bands whenever the value changes.
 */
#include "dsp/key/key_analysis_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/key/engine_factory.h"
#include "dsp/key/key_analysis_v2.h"

#include <algorithm>
#include <cmath>

namespace dspKeyScan {
namespace {

constexpr float kDeadZone = 0.005f;
constexpr float kGrow = 1.1f;
constexpr float kMaxStep = 0.001f;
constexpr float kMinStep = 1e-9f;
constexpr float kRate = 0.001f;

} // namespace

int CKeyAnalysisIf::CreateInstance(CKeyAnalysisIf*& out, int rate, int blockSize, int octaves, float concertPitch)
{
    out = nullptr;
    // The highest tracked band must stay below half the rate: at rate 8192 with 4 octaves, 110 x
    // 16 = 1760 <= 4096 passes, while 6 octaves give 7040 and are rejected.
    if (rate <= 0 || blockSize <= 0 || octaves <= 0 || octaves > 8 ||
        110.0 * std::ldexp(1.0, octaves) > rate / 2.0) {
        return kDspErrInvalidArgument;
    }
    return AdoptInitialised(out, new CKeyAnalysisV2(rate, blockSize, octaves, concertPitch));
}

int CKeyAnalysisIf::DestroyInstance(CKeyAnalysisIf*& p)
{
    return dspDestroyObject(p);
}

float CKeyAnalysisIf::UpdateConcertPitch(int frames, float weight)
{
    float low = 0.f;
    float centre = 0.f;
    float high = 0.f;
    for (int k = 0; k < kSemitones; ++k) {
        low += m_afEnergy[3 * k];
        centre += m_afEnergy[3 * k + 1];
        high += m_afEnergy[3 * k + 2];
    }
    const float sum = low + centre + high;
    // A zero total gives c = 0, which falls inside the dead zone, so the pitch stays put.
    const float c = sum > 0.f ? weight * (high - low) / sum : 0.f;
    if (std::fabs(c) <= kDeadZone) {
        return m_fConcertPitch;
    }
    const int direction = c > 0.f ? 1 : -1;
    // The step grows by 10% per repeat of the same direction, up to 0.001, and halves on a
    // reversal, down to 1e-9. The first call always halves, because m_iDirection starts at 0: 2e-6
    // becomes 1e-6.
    m_fStep = direction == m_iDirection ? std::min(m_fStep * kGrow, kMaxStep) : std::max(m_fStep * 0.5f, kMinStep);
    m_iDirection = direction;
    // With 256 frames and a step of 2e-6, the relative change is 256 x 2e-6 x 0.001 = 5.12e-7,
    // about 0.000225 Hz at 440 Hz.
    const float pitch =
        m_fConcertPitch * (1.f + static_cast<float>(frames) * m_fStep * kRate * static_cast<float>(direction));
    // A change too small for float precision can round away; the filters are retuned only when the
    // stored value really differs.
    if (pitch != m_fConcertPitch) {
        m_fConcertPitch = pitch;
        SetFilterFrequencies();
    }
    return m_fConcertPitch;
}

} // namespace dspKeyScan
