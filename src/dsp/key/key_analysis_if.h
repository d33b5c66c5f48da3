#pragma once
// Per-block analysis of the key detector: tracks the concert pitch and turns
// each block into a 12-value pitch-class profile (chroma, position 0 = A).
// The base holds the concert-pitch tracker; CKeyAnalysisV2 does the work.
#include "dsp/base/dsp_allocator.h"

namespace dspKeyScan {

class CKeyAnalysisIf : public dspAllocated {
public:
    static constexpr int kSemitones = 24;                     // tracked semitones, A3 upward
    static constexpr int kResonators = 3 * kSemitones;        // lower, centre, upper per semitone
    static constexpr float kInitialStep = 256.f * 1e-6f / 128.f;

    // Builds a CKeyAnalysisV2; out is null unless the result is 0. 0;
    // 5000003 when 110 x 2^octaves exceeds half the rate or an argument is
    // not above 0; 1000001 when memory could not be had.
    static int CreateInstance(CKeyAnalysisIf*& out, int rate, int blockSize, int octaves, float concertPitch);
    // 5000003 for null; else destroys it, p becomes null, 0.
    static int DestroyInstance(CKeyAnalysisIf*& p);

    virtual ~CKeyAnalysisIf() = default;
    CKeyAnalysisIf(const CKeyAnalysisIf&) = delete;
    CKeyAnalysisIf& operator=(const CKeyAnalysisIf&) = delete;

    // Analyses one block of `frames` samples; chroma (12 floats) receives the
    // windowed chroma. Returns the concert pitch after the block.
    virtual float Process(const float* block, int frames, float* chroma) = 0;
    // The windowed chroma normalised to sum 1.
    virtual void GetRtResult(float* chroma) const = 0;
    // The mean chroma of all blocks normalised to sum 1.
    virtual void GetOverallResult(float* chroma) const = 0;
    // The energy of the mean chroma before it is normalised, 0 .. 1: a block
    // too quiet to analyse adds an all-zero chroma, every other one a chroma
    // of sum 1, so this is the share of the blocks that had sound.
    virtual float GetOverallEnergy() const = 0;
    // Delay of the windowed chroma behind the input, seconds.
    virtual float GetPitchLatency() const { return 0.f; }
    // Recomputes the band centres and resonators for the current concert pitch.
    virtual void SetFilterFrequencies() = 0;

    // One adaptation step from the resonator energies (lower, centre and
    // upper of each semitone, in GetResonatorEnergies order) after `frames`
    // samples: moves the concert pitch towards the side with more energy,
    // calling SetFilterFrequencies when it changed. Returns the concert pitch.
    float UpdateConcertPitch(int frames, float weight);

    float GetConcertPitch() const { return m_fConcertPitch; }
    float GetAdaptationStep() const { return m_fStep; }
    // kResonators values: for semitone k, [3k] lower, [3k + 1] centre, [3k + 2] upper.
    float* GetResonatorEnergies() { return m_afEnergy; }

protected:
    explicit CKeyAnalysisIf(float concertPitch) : m_fConcertPitch(concertPitch) {}

    float m_fConcertPitch;
    float m_fStep = kInitialStep;
    int m_iDirection = 0;  // sign of the last adaptation
    float m_afEnergy[kResonators] = {};
};

} // namespace dspKeyScan
