#pragma once
// Exponential smoothing of a signal's magnitude, sample by sample:
// e = 0.95 e + 0.05 |x|. The value carries over between calls.

namespace dsp {

class CAverage {
public:
    static constexpr float kKeep = 0.95f;
    static constexpr float kTake = 0.05f;

    // Runs the n samples through the smoother; returns the value after the last.
    float Process(const float* in, int n);
    float GetValue() const { return m_fValue; }
    void Reset() { m_fValue = 0.f; }

private:
    float m_fValue = 0.f;
};

} // namespace dsp
