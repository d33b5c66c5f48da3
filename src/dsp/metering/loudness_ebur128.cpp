/*
 * Runs an EBU R128 measurement on two gated stages fed with the same frames. The momentary stage
 * supplies the momentary, maximum momentary and programme loudness; the short-term stage supplies
 * the short-term, maximum short-term and loudness range. Every control call is passed to both
 * stages, so they stay in step.
 */
#include "dsp/metering/loudness_ebur128.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

namespace dspMetering {

int CLoudnessEBUR128::CreateInstance(CLoudnessEBUR128*& out, int sampleRate, int channels,
                                     unsigned long long lengthInFrames, int blockSize)
{
    if (sampleRate <= 0 || channels <= 0 || lengthInFrames == 0 || blockSize <= 0) {
        return kDspErrInvalidArgument;
    }
    dspVecLibDispatcher(-1);
    out = new CLoudnessEBUR128();
    if (!out) {
        return kDspErrMemory;
    }
    // The short-term stage is configured only when the momentary one succeeded; any failure
    // destroys the meter and nulls out.
    int result = out->m_momentary.Configure(sampleRate, channels, lengthInFrames, blockSize);
    if (result == kDspOk) {
        result = out->m_shortTerm.Configure(sampleRate, channels, lengthInFrames, blockSize);
    }
    if (result != kDspOk) {
        DestroyInstance(out);
        return result;
    }
    return kDspOk;
}

int CLoudnessEBUR128::DestroyInstance(CLoudnessEBUR128*& p)
{
    delete p;
    p = nullptr;
    return kDspOk;
}

void CLoudnessEBUR128::SetChannelConfig(const CLoudnessIf::ChannelType_t* types)
{
    m_momentary.SetChannelConfig(types);
    m_shortTerm.SetChannelConfig(types);
}

int CLoudnessEBUR128::Process(const float* const* channels, int frames)
{
    // A failing momentary stage ends the call before the short-term stage sees any frame.
    const int result = m_momentary.ProcessNextBlock(channels, frames);
    if (result != kDspOk) {
        return result;
    }
    return m_shortTerm.ProcessNextBlock(channels, frames);
}

float CLoudnessEBUR128::GetMomentaryLoudness() const
{
    return m_momentary.GetCurrentLoudness();
}

float CLoudnessEBUR128::GetShortTermLoudness() const
{
    return m_shortTerm.GetCurrentLoudness();
}

float CLoudnessEBUR128::GetMaximumMomentaryLoudness() const
{
    return m_momentary.GetMaximumLoudness();
}

float CLoudnessEBUR128::GetMaximumShortTermLoudness() const
{
    return m_shortTerm.GetMaximumLoudness();
}

float CLoudnessEBUR128::GetProgrammeLoudness() const
{
    // The programme loudness comes from the 400 ms blocks of the momentary stage.
    return m_momentary.GetProgrammeLoudness();
}

float CLoudnessEBUR128::GetLoudnessRange() const
{
    return m_shortTerm.GetLoudnessRange();
}

float CLoudnessEBUR128::GetLoudnessRange(float& low, float& high)
{
    return m_shortTerm.GetLoudnessRange(low, high);
}

bool CLoudnessEBUR128::IsRunning() const
{
    // Running is read from the momentary stage alone, which is enough because Pause and Start
    // always switch both stages together.
    return m_momentary.IsMeasuring();
}

void CLoudnessEBUR128::Reset()
{
    // Only flags the reset; both stages drop their blocks at the next Process.
    m_momentary.ResetResult();
    m_shortTerm.ResetResult();
}

void CLoudnessEBUR128::Pause()
{
    m_momentary.SetIsMeasuring(false);
    m_shortTerm.SetIsMeasuring(false);
}

void CLoudnessEBUR128::Start()
{
    m_momentary.SetIsMeasuring(true);
    m_shortTerm.SetIsMeasuring(true);
}

void CLoudnessEBUR128::ResetInstance()
{
    m_momentary.ResetInstance();
    m_shortTerm.ResetInstance();
}

} // namespace dspMetering
