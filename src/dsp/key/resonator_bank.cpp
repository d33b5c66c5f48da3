#include "dsp/key/resonator_bank.h"

#include "dsp/key/average.h"

#include <cstdint>
#include <cstring>

namespace dsp {
namespace {

using Lanes = CResonatorBank::Lanes;
using Bits = std::int32_t __attribute__((vector_size(16)));

// |v| lane by lane: the sign bit cleared, as std::fabs does.
Lanes magnitude(Lanes v)
{
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0x7fffffff;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

CResonatorBank::CResonatorBank(int size)
    : m_iSize(size), m_iGroups((size + kLanes - 1) / kLanes), m_afG(static_cast<size_t>(m_iGroups), Lanes{}),
      m_afC1(m_afG), m_afC2(m_afG), m_afY1(m_afG), m_afY2(m_afG), m_afEnergy(m_afG)
{
}

void CResonatorBank::SetParameters(int i, double frequency, double bandwidth, double sampleRate)
{
    const CResonantFilter::Coefficients c = CResonantFilter::Design(frequency, bandwidth, sampleRate);
    setLane(m_afG, i, c.g);
    setLane(m_afC1, i, c.c1);
    setLane(m_afC2, i, c.c2);
}

void CResonatorBank::Process(const float* in, int n)
{
    const Lanes* __restrict g = m_afG.data();
    const Lanes* __restrict c1 = m_afC1.data();
    const Lanes* __restrict c2 = m_afC2.data();
    Lanes* __restrict y1 = m_afY1.data();
    Lanes* __restrict y2 = m_afY2.data();
    Lanes* __restrict e = m_afEnergy.data();
    const int groups = m_iGroups;
    for (int i = 0; i < n; ++i) {
        const float x = in[i];
        // The same operations, in the same order, as CResonantFilter::Process
        // and CAverage::Process, so every lane's result is equal to the last
        // bit. (Padding lanes have zero coefficients and stay at zero.)
        for (int k = 0; k < groups; ++k) {
            const Lanes y = g[k] * x + c1[k] * y1[k] - c2[k] * y2[k];
            y2[k] = y1[k];
            y1[k] = y;
            e[k] = CAverage::kKeep * e[k] + CAverage::kTake * magnitude(y);
        }
    }
}

} // namespace dsp
