/*
 * Keeps one oscillator per channel in an allocated pointer array. Create builds the set, SetType
 * swaps every oscillator for a new one of another shape, and SetPhaseOffset, SetFreq and Reset
 * pass settings on to each channel. release frees the set and runs both in the destructor and
 * before any rebuild, so Create may be called again on a filled set.
 */
#include "dsp/effects/common/channel_lfos.h"

#include "dsp/base/dsp_result.h"

namespace fxpack {

namespace {
constexpr int kLfoTypeBadArgument = 2;
}

CChannelLfos::~CChannelLfos() { release(); }

void CChannelLfos::release()
{
    // The null test lets release run on a set that was never created or whose pointer array could
    // not be allocated.
    for (int c = 0; m_ppLfo != nullptr && c < m_iChannels; ++c) {
        CLFO::DestroyInstance(m_ppLfo[c]);
    }
    dspAllocator::free(m_ppLfo);
    m_ppLfo = nullptr;
    m_iChannels = 0;
}

bool CChannelLfos::Create(int channels, float sampleRate, fxLfoType_t type)
{
    release();
    m_fSampleRate = sampleRate;
    m_eType = type;
    m_ppLfo = static_cast<CLFO**>(dspAllocator::malloc(int(sizeof(CLFO*)) * channels, dspAlloc::kAlign4));
    if (m_ppLfo == nullptr) {
        return false;
    }
    // Every slot is nulled before any oscillator is made. The count is stored first, so a failure
    // at channel c lets release destroy the oscillators already made and pass only nulls for the
    // rest.
    for (int c = 0; c < channels; ++c) {
        m_ppLfo[c] = nullptr;
    }
    m_iChannels = channels;
    for (int c = 0; c < channels; ++c) {
        if (CLFO::CreateInstance(m_ppLfo[c], sampleRate, CLFO::LFOType(type)) != kDspOk) {
            release();
            return false;
        }
    }
    return true;
}

int CChannelLfos::SetType(fxLfoType_t type, float frequency)
{
    // The type is checked before anything changes, so a refused type leaves every oscillator and
    // the stored type as they were.
    if (type < kFxLfoSine || type > kFxLfoNoise) {
        return kLfoTypeBadArgument;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        CLFO* fresh = nullptr;
        // Each new oscillator is made before the old one is destroyed. A failure leaves channel c
        // and the later ones with their old oscillators, while the stored type stays the old one.
        if (CLFO::CreateInstance(fresh, m_fSampleRate, CLFO::LFOType(type)) != kDspOk) {
            return kDspErrMemory;
        }
        CLFO::DestroyInstance(m_ppLfo[c]);
        m_ppLfo[c] = fresh;
        fresh->SetFreq(frequency);
    }
    m_eType = type;
    // The new oscillators do not carry the old phases, so the stored offset is applied again. For
    // example, offset kFxPhase90 on two channels gives channel 1 phase 1.
    return SetPhaseOffset(m_eOffset);
}

int CChannelLfos::SetPhaseOffset(fxPhaseOffsetBetweenChannels_t offset)
{
    m_eOffset = offset;
    // The step is the offset modulo 4 and channel c gets c times it. For example, offset
    // kFxPhase180 on two channels gives phases 0 and 2.
    const int step = int(offset) % 4;
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLfo[c]->SetPhase(CLFO::LFOPhase(c * step));
    }
    return 0;
}

void CChannelLfos::SetFreq(float hz)
{
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLfo[c]->SetFreq(hz);
    }
}

void CChannelLfos::Reset()
{
    for (int c = 0; c < m_iChannels; ++c) {
        m_ppLfo[c]->Reset();
    }
}

} // namespace fxpack
