/*
 * Builds the reverb's all-pass from a fractional delay line and a sine oscillator, optionally with
 * a one-level nested all-pass whose coefficient and delay are derived from the outer ones. Samples
 * run one at a time through ProcessSample, over a block through a Runner, or through
 * ProcessBlockAhead when ReadsBeforeBlock proves every read of the block lands on a sample pushed
 * before it. The ring is written downward: sample i of a block goes to slot w - i, and a read k
 * samples back is slot w - i + k, interpolated with the next slot.
 */
#include "dsp/effects/reverb/all_pass.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_destroy.h"
#include "dsp/effects/reverb/ring_lanes.h"

#include <algorithm>
#include <cmath>

namespace fxreverb {
namespace {

// Example: g = 0.5 gives sqrt(0.4 x 0.5), about 0.447.
float nestedCoeff(float g)
{
    return std::sqrt((g - 0.1f) * g);
}

// Example: 0.03 s gives 0.06 / 3.01 + 0.007, about 0.0269 s.
float nestedDelay(float seconds)
{
    return 2.f * seconds / 3.01f + 0.007f;
}

} // namespace

CAllPass::CAllPass(float sampleRate, float delaySeconds, float excursionSeconds, float coefficient, bool nested)
    : m_fSampleRate(sampleRate)
    , m_fDelay(delaySeconds)
    , m_fCoeff(coefficient)
    , m_fExcursion(excursionSeconds)
    , m_iNested(nested ? 1 : 0)
{}

// The nested all-pass exists only when nested was asked for, so it is destroyed only when present.
CAllPass::~CAllPass()
{
    CFracDelay::DestroyInstance(m_pLine);
    CLFO::DestroyInstance(m_pLFO);
    if (m_pNested) {
        DestroyInstance(m_pNested);
    }
}

// Parts are made in order: nested all-pass, sine, delay line. The first failure stops the chain,
// and its result is returned.
int CAllPass::CreateInstance(CAllPass*& out, int sampleRate, float delaySeconds, float excursionSeconds, float lfoHz,
                             float coefficient, bool nested)
{
    out = nullptr;
    if (sampleRate < 0) {
        return kDspErrInvalidArgument;
    }
    CAllPass* made = new CAllPass(static_cast<float>(sampleRate), delaySeconds, excursionSeconds, coefficient, nested);
    if (!made) {
        return kDspErrMemory;
    }
    int result = kDspOk;
    if (nested) {
        // The inner all-pass is created with no excursion, no sine rate and nested false, so
        // nesting never goes deeper than one level.
        result = CreateInstance(made->m_pNested, sampleRate, nestedDelay(delaySeconds), 0.f, 0.f,
                                nestedCoeff(coefficient), false);
    }
    if (result == kDspOk) {
        result = CLFO::CreateInstance(made->m_pLFO, sampleRate, CLFO::kLFOSine);
    }
    if (result == kDspOk) {
        made->m_pLFO->SetFreq(lfoHz);
        result = CFracDelay::CreateInstance(made->m_pLine, sampleRate, 2.f * delaySeconds + excursionSeconds);
    }
    // Deleting made runs the destructor over whichever parts were made before the failure.
    if (result != kDspOk) {
        delete made;
        return result;
    }
    out = made;
    return kDspOk;
}

int CAllPass::DestroyInstance(CAllPass*& p)
{
    return dspDestroyObject(p);
}

int CAllPass::SetCoeff(float g)
{
    m_fCoeff = g;
    if (m_pNested) {
        m_pNested->SetCoeff(nestedCoeff(g));
    }
    return 0;
}

int CAllPass::SetDelayTime(float seconds)
{
    m_fDelay = seconds;
    if (m_pNested) {
        m_pNested->SetDelayTime(nestedDelay(seconds));
    }
    return 0;
}

// Each in[i] is read before out[i] is written, so in and out may be the same buffer.
void CAllPass::Process(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = ProcessSample(in[i]);
    }
}

// The Runner pushes v straight into the line, so a nested all-pass, which must filter v before the
// push, takes the per-sample path.
void CAllPass::ProcessBlock(float* x, int n)
{
    if (m_pNested) {
        Process(x, x, n);
        return;
    }
    Runner run(*this);
    for (int i = 0; i < n; ++i) {
        x[i] = run.Step(x[i]);
    }
    run.Finish();
}

// The nearest read, in samples, is (D - 1.01 |X|) x rate, with 1.01 as the margin for the sine's
// amplitude. Example: D = 0.01 s, X = 0.001 s, rate 48000 gives 431.52, so blocks up to n = 430
// qualify. A nested all-pass never qualifies.
bool CAllPass::ReadsBeforeBlock(int n) const
{
    if (m_pNested) {
        return false;
    }
    // The sine's recursion keeps its amplitude within a hair of 1.
    const float nearest = (m_fDelay - 1.01f * std::fabs(m_fExcursion)) * m_pLine->GetSampleRate();
    return nearest >= static_cast<float>(n + 1);
}

// Equivalent to n ProcessSample steps, but all reads come from samples before the block.
// Afterwards the write index, the previous index and the line's last output match what n single
// steps leave.
void CAllPass::ProcessBlockAhead(const float* x, float* y, int n, const float* o)
{
    if (n <= 0) {
        return;
    }
    CRingBuffer<float>& ring = *m_pLine->GetRing();
    float* data = ring.m_pData;
    const int mask = ring.m_iMask;
    const int w = ring.m_iWriteIdx;
    const float rate = m_pLine->GetSampleRate();
    const float g = m_fCoeff;
    const bool modulated = m_fExcursion != 0.f;
    const float delay = m_fDelay;
    const float excursion = m_fExcursion;
    // The fixed read position is split into an integer part k and weights h = 1 - f and f, as
    // Runner::At splits it.
    const float fixed = m_fDelay * rate + 1.f;
    const int k = static_cast<int>(fixed);
    const float f = fixed - static_cast<float>(k);
    const float h = 1.f - f;
    float d = 0.f;
    int i = 0;
#if ORVANE_REVERB_LANES
    // Four samples at a time: their reads reach before the block, so they
    // may all come before the four pushes.
    const __m128 gain = _mm_set1_ps(g);
    const __m128 one = _mm_set1_ps(1.f);
    __m128 dv = _mm_setzero_ps();
    if (modulated) {
        const __m128 delays = _mm_set1_ps(delay);
        const __m128 excursions = _mm_set1_ps(excursion);
        const __m128 rates = _mm_set1_ps(rate);
        const __m128i masks = _mm_set1_epi32(mask);
        const __m128i ones = _mm_set1_epi32(1);
        // _mm_set_epi32 lists lanes from high to low, so lane j gets offset -j: sample i + j's
        // slot w - i - j.
        const __m128i lanes = _mm_set_epi32(-3, -2, -1, 0);
        alignas(16) int at0[4];
        alignas(16) int at1[4];
        for (; i + 4 <= n; i += 4) {
            const __m128 position =
                _mm_add_ps(_mm_mul_ps(_mm_add_ps(delays, _mm_mul_ps(_mm_loadu_ps(o + i), excursions)), rates), one);
            const __m128i kv = _mm_cvttps_epi32(position);
            const __m128 fv = _mm_sub_ps(position, _mm_cvtepi32_ps(kv));
            const __m128 hv = _mm_sub_ps(one, fv);
            __m128 a;
            __m128 b;
            // The sweep is slow: mostly the four reads share their whole
            // delay, and their slots are neighbours.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(kv, _mm_shuffle_epi32(kv, 0))) == 0xffff) {
                const int top = w - i + _mm_cvtsi128_si32(kv);
                a = ringLanes(data, top, mask);
                b = ringLanes(data, top + 1, mask);
            } else {
                const __m128i at = _mm_add_epi32(_mm_add_epi32(_mm_set1_epi32(w - i), lanes), kv);
                _mm_store_si128(reinterpret_cast<__m128i*>(at0), _mm_and_si128(at, masks));
                _mm_store_si128(reinterpret_cast<__m128i*>(at1), _mm_and_si128(_mm_add_epi32(at, ones), masks));
                a = _mm_set_ps(data[at0[3]], data[at0[2]], data[at0[1]], data[at0[0]]);
                b = _mm_set_ps(data[at1[3]], data[at1[2]], data[at1[1]], data[at1[0]]);
            }
            dv = _mm_add_ps(_mm_mul_ps(hv, a), _mm_mul_ps(fv, b));
            const __m128 v = _mm_sub_ps(_mm_loadu_ps(x + i), _mm_mul_ps(gain, dv));
            // The four values go to slots w - i down to w - i - 3, after all four reads, which the
            // block-ahead condition makes legal.
            storeRingLanes(data, w - i, mask, v);
            _mm_storeu_ps(y + i, _mm_add_ps(dv, _mm_mul_ps(gain, v)));
        }
    } else {
        const __m128 fv = _mm_set1_ps(f);
        const __m128 hv = _mm_set1_ps(h);
        while (i + 4 <= n) {
            // Runs of steps whose five read slots and four write slots
            // all lie inside the ring go without the wrap test; their
            // lanes are kept in slot order (the samples reversed), so
            // only the input and the output turn round.
            int r = (w - i + k - 3) & mask;
            int s = (w - i - 3) & mask;
            // r is the lowest of the five read slots of a four-sample group and s the lowest of
            // its four write slots. Each group lowers both by 4, so the run is capped to keep them
            // at or above 0. Example: r = 10, s = 6, 40 samples left gives min(10, 3, 2) = 2
            // groups.
            int run = r + 4 <= mask && s + 3 <= mask ? std::min({(n - i) / 4, r / 4 + 1, s / 4 + 1}) : 0;
            if (run > 0) {
                __m128 dr = _mm_setzero_ps();
                for (; run > 0; --run, i += 4, r -= 4, s -= 4) {
                    const __m128 xr = _mm_loadu_ps(x + i);
                    // Slots r .. r + 3 hold the delayed samples for i + 3 down to i, so each
                    // register's lanes run in reverse sample order.
                    dr = _mm_add_ps(_mm_mul_ps(hv, _mm_loadu_ps(data + r)), _mm_mul_ps(fv, _mm_loadu_ps(data + r + 1)));
                    const __m128 v = _mm_sub_ps(_mm_shuffle_ps(xr, xr, _MM_SHUFFLE(0, 1, 2, 3)), _mm_mul_ps(gain, dr));
                    _mm_storeu_ps(data + s, v);
                    const __m128 yr = _mm_add_ps(dr, _mm_mul_ps(gain, v));
                    _mm_storeu_ps(y + i, _mm_shuffle_ps(yr, yr, _MM_SHUFFLE(0, 1, 2, 3)));
                }
                // dv goes back to sample order so that lane 3 holds the last sample's d.
                dv = _mm_shuffle_ps(dr, dr, _MM_SHUFFLE(0, 1, 2, 3));
                continue;
            }
            // This handles groups whose slots wrap or come near the ring's ends, using masked
            // gathers.
            const __m128 a = ringLanes(data, w - i + k, mask);
            const __m128 b = ringLanes(data, w - i + k + 1, mask);
            dv = _mm_add_ps(_mm_mul_ps(hv, a), _mm_mul_ps(fv, b));
            const __m128 v = _mm_sub_ps(_mm_loadu_ps(x + i), _mm_mul_ps(gain, dv));
            storeRingLanes(data, w - i, mask, v);
            _mm_storeu_ps(y + i, _mm_add_ps(dv, _mm_mul_ps(gain, v)));
            i += 4;
        }
    }
    if (i > 0) {
        // The last group's d is kept in case no scalar tail follows. The line's last output must
        // be the final sample's d.
        d = _mm_cvtss_f32(_mm_shuffle_ps(dv, dv, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; i < n; ++i) {
        if (modulated) {
            // o[i] stands in for the sine value that ProcessSample would take from the oscillator
            // at this sample.
            const float position = (delay + o[i] * excursion) * rate + 1.f;
            const int km = static_cast<int>(position);
            const float fm = position - static_cast<float>(km);
            d = (1.f - fm) * data[(w - i + km) & mask] + fm * data[(w - i + km + 1) & mask];
        } else {
            d = h * data[(w - i + k) & mask] + f * data[(w - i + k + 1) & mask];
        }
        const float v = x[i] - g * d;
        data[(w - i) & mask] = v;
        y[i] = d + g * v;
    }
    // The previous index is the slot of the final push, and the write index is one slot below it.
    ring.m_iPrevIdx = (w - (n - 1)) & mask;
    ring.m_iWriteIdx = (w - n) & mask;
    m_pLine->SetLastOutput(d);
}

} // namespace fxreverb
