/*
 * Combines an ungated programme meter with a 3 s windowed meter. CreateInstance configures both
 * and then resets. Process feeds the same frames to each in turn and, while the programme meter is
 * measuring, tracks the largest short-term reading seen at the end of a call. Pause and Start
 * switch only the programme meter, so the short-term window always runs.
 */
#include "dsp/metering/loudness_atsca85.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"

#include <algorithm>

namespace dspMetering {

int CLoudnessATSCA85::CreateInstance(CLoudnessATSCA85*& out, int sampleRate, int channels, int blockSize)
{
    if (sampleRate <= 0 || channels <= 0 || blockSize <= 0) {
        return kDspErrInvalidArgument;
    }
    dspVecLibDispatcher(-1);
    out = new CLoudnessATSCA85();
    if (!out) {
        return kDspErrMemory;
    }
    int result = out->m_programme.Configure(sampleRate, channels, blockSize);
    if (result == kDspOk) {
        result = out->m_shortTerm.Configure(sampleRate, channels, CWindowedLoudnessMeter::kfShortTerm3s, blockSize);
    }
    if (result != kDspOk) {
        DestroyInstance(out);
        return result;
    }
    out->Reset();
    return kDspOk;
}

int CLoudnessATSCA85::DestroyInstance(CLoudnessATSCA85*& p)
{
    delete p;
    p = nullptr;
    return kDspOk;
}

void CLoudnessATSCA85::SetChannelConfig(const CLoudnessIf::ChannelType_t* types)
{
    m_programme.SetChannelConfig(types);
    m_shortTerm.SetChannelConfig(types);
}

int CLoudnessATSCA85::Process(const float* const* channels, int frames)
{
    int result = m_programme.ProcessNextBlock(channels, frames);
    if (result == kDspOk) {
        result = m_shortTerm.ProcessNextBlock(channels, frames);
    }
    if (result == kDspOk && m_programme.IsMeasuring()) {
        // The maximum is sampled once per call, after the whole call, so a louder window in the
        // middle of a long call is not seen.
        m_fMaxShortTermLoudness = std::max(m_fMaxShortTermLoudness, m_shortTerm.GetLUFS());
    }
    return result;
}

float CLoudnessATSCA85::GetMomentaryLoudness() const
{
    // This meter has no momentary stage, so the momentary readings, the loudness range and its
    // bounds are always the undefined value.
    return kfUndefinedLUFS;
}

float CLoudnessATSCA85::GetShortTermLoudness() const
{
    return m_shortTerm.GetLUFS();
}

float CLoudnessATSCA85::GetMaximumMomentaryLoudness() const
{
    return kfUndefinedLUFS;
}

float CLoudnessATSCA85::GetMaximumShortTermLoudness() const
{
    return m_fMaxShortTermLoudness;
}

float CLoudnessATSCA85::GetProgrammeLoudness() const
{
    return m_programme.GetLUFS();
}

float CLoudnessATSCA85::GetLoudnessRange() const
{
    return kfUndefinedLUFS;
}

float CLoudnessATSCA85::GetLoudnessRange(float& low, float& high)
{
    low = kfUndefinedLUFS;
    high = kfUndefinedLUFS;
    return kfUndefinedLUFS;
}

bool CLoudnessATSCA85::IsRunning() const
{
    return m_programme.IsMeasuring();
}

void CLoudnessATSCA85::Reset()
{
    // Only the programme meter and the maximum are reset; the short-term window keeps its content.
    m_programme.ResetInstance();
    m_fMaxShortTermLoudness = kfUndefinedLUFS;
}

void CLoudnessATSCA85::Pause()
{
    m_programme.SetIsMeasuring(false);
}

void CLoudnessATSCA85::Start()
{
    m_programme.SetIsMeasuring(true);
}

void CLoudnessATSCA85::ResetInstance()
{
    // Empties both meters but keeps the short-term maximum.
    m_programme.ResetInstance();
    m_shortTerm.ResetInstance();
}

} // namespace dspMetering
