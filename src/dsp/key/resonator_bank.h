#pragma once
// A bank of two-pole resonators, each followed by the exponential magnitude
// smoother: every resonator computes exactly what a CResonantFilter feeding
// a CAverage computes, sample for sample, but the bank steps all of them
// together through each input sample, so the independent recursions run side
// by side (four to a vector) instead of one long dependency chain each.
#include "dsp/key/resonant_filter.h"

#include <cstddef>
#include <vector>

namespace dsp {

class CResonatorBank {
public:
    explicit CResonatorBank(int size);

    int GetSize() const { return m_iSize; }
    // Sets resonator i (see CResonantFilter::Design); its memory is kept.
    void SetParameters(int i, double frequency, double bandwidth, double sampleRate);
    // Runs the n samples through every resonator and its smoother.
    void Process(const float* in, int n);
    // The smoothed magnitude of resonator i after the last sample.
    float GetEnergy(int i) const { return m_afEnergy[static_cast<size_t>(i / kLanes)][i % kLanes]; }

    // Four floats that the compiler treats as one vector; arithmetic on it
    // is lane by lane with the same IEEE operations as on single floats.
    using Lanes = float __attribute__((vector_size(16)));
    static constexpr int kLanes = 4;

private:
    // Lane i % 4 of vector i / 4 becomes `value` (a lane is written through
    // its vector: no reference to a single lane is taken).
    static void setLane(std::vector<Lanes>& v, int i, float value)
    {
        v[static_cast<size_t>(i / kLanes)][i % kLanes] = value;
    }

    int m_iSize;
    int m_iGroups;  // vectors per array: the resonators in fours, the last padded
    // The resonators' values, four to a vector.
    std::vector<Lanes> m_afG;
    std::vector<Lanes> m_afC1;
    std::vector<Lanes> m_afC2;
    std::vector<Lanes> m_afY1;
    std::vector<Lanes> m_afY2;
    std::vector<Lanes> m_afEnergy;
};

} // namespace dsp
