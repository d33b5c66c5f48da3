/*
 * Creates, resets and frees the per-channel records, an allocated array of Channel structs, each
 * holding its own fractional delay line and a feedback value and sum starting at zero. The inline
 * feedback and cross-feed steps in the header work on the records this file sets up.
 */
#include "dsp/effects/common/feedback_lines.h"

#include "dsp/base/dsp_result.h"

namespace fxpack {

CFeedbackLines::~CFeedbackLines() { release(); }

void CFeedbackLines::release()
{
    for (int c = 0; m_pChannel != nullptr && c < m_iChannels; ++c) {
        // After a failed Create some entries are still null, so only the lines actually made are
        // destroyed.
        if (m_pChannel[c].line != nullptr) {
            CFracDelay::DestroyInstance(m_pChannel[c].line);
        }
    }
    dspAllocator::free(m_pChannel);
    m_pChannel = nullptr;
    m_iChannels = 0;
}

bool CFeedbackLines::Create(int channels, float sampleRate, float maxDelaySeconds)
{
    release();
    m_pChannel = static_cast<Channel*>(dspAllocator::malloc(int(sizeof(Channel)) * channels, dspAlloc::kAlign4));
    if (m_pChannel == nullptr) {
        return false;
    }
    // The records are zeroed and the count is stored before any line is made, so release after a
    // failure at channel c skips the null lines from c onwards.
    for (int c = 0; c < channels; ++c) {
        m_pChannel[c] = Channel{nullptr, 0.f, 0.f};
    }
    m_iChannels = channels;
    for (int c = 0; c < channels; ++c) {
        if (CFracDelay::CreateInstance(m_pChannel[c].line, sampleRate, maxDelaySeconds) != kDspOk) {
            release();
            return false;
        }
    }
    return true;
}

void CFeedbackLines::Reset()
{
    for (int c = 0; c < m_iChannels; ++c) {
        // Reset dereferences every line, so it relies on Create having succeeded for all channels.
        m_pChannel[c].line->Reset();
        m_pChannel[c].feedback = 0.f;
        m_pChannel[c].sum = 0.f;
    }
}

} // namespace fxpack
