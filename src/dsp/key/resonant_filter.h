#pragma once
// Two-pole resonator with unit gain at its centre frequency:
//   y = g x + 2 rho cos(theta) y1 - rho^2 y2,
// rho = exp(-pi B / R) for a bandwidth B in Hz, theta = 2 pi f / R, and
// g = sqrt((sin(theta) (rho^2 - 1))^2 + ((1 - rho)^2 cos(theta))^2).
// The filter memory carries over between calls and coefficient changes.

namespace dsp {

class CResonantFilter {
public:
    // The coefficients for a centre frequency and bandwidth in Hz.
    struct Coefficients {
        float g = 0.f;
        float c1 = 0.f;  // 2 rho cos(theta)
        float c2 = 0.f;  // rho^2
        float rho = 0.f;
    };
    static Coefficients Design(double frequency, double bandwidth, double sampleRate);

    void SetParameters(double frequency, double bandwidth, double sampleRate);
    // out may equal in.
    void Process(const float* in, float* out, int n);
    void Reset() { m_y1 = m_y2 = 0.f; }

    float GetGain() const { return m_g; }
    float GetPoleRadius() const { return m_rho; }

private:
    float m_g = 0.f;
    float m_c1 = 0.f;  // 2 rho cos(theta)
    float m_c2 = 0.f;  // rho^2
    float m_rho = 0.f;
    float m_y1 = 0.f;
    float m_y2 = 0.f;
};

} // namespace dsp
