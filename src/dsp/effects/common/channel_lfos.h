#pragma once
// One oscillator per channel with the rules that every modulating engine
// shares: the phase offset between neighbouring channels (channel i gets
// phase i x (offset mod 4)) and the change of shape (every oscillator
// replaced by a new one at the engine's rate and modulation frequency, the
// stored offset applied again).
#include "dsp/effects/common/lfo.h"
#include "dsp/effects/common/lfo_types.h"

namespace fxpack {

class CChannelLfos {
public:
    CChannelLfos() = default;
    ~CChannelLfos();
    CChannelLfos(const CChannelLfos&) = delete;
    CChannelLfos& operator=(const CChannelLfos&) = delete;

    // One oscillator of `type` per channel; false without memory (the set is
    // then empty and every oscillator made so far freed).
    bool Create(int channels, float sampleRate, fxLfoType_t type);

    // 2 for a type outside 0 .. 4 (every oscillator stays as it was);
    // kDspErrMemory when a new oscillator could not be made (the channels
    // already replaced keep theirs); else 0. The new oscillators get
    // `frequency` and the stored offset.
    int SetType(fxLfoType_t type, float frequency);
    fxLfoType_t GetType() const { return m_eType; }
    // Stores the offset and gives channel i the phase i x (offset mod 4), the
    // remainder taken with the sign of the offset. Always 0.
    int SetPhaseOffset(fxPhaseOffsetBetweenChannels_t offset);
    fxPhaseOffsetBetweenChannels_t GetPhaseOffset() const { return m_eOffset; }

    void SetFreq(float hz);
    void Reset();
    CLFO& operator[](int channel) { return *m_ppLfo[channel]; }

private:
    void release();

    CLFO** m_ppLfo = nullptr;
    int m_iChannels = 0;
    float m_fSampleRate = 0.f;
    fxLfoType_t m_eType = kFxLfoNone;
    fxPhaseOffsetBetweenChannels_t m_eOffset = kFxPhase0;
};

} // namespace fxpack
