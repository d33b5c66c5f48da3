/*
 * Early reflections: the input is low-passed into a main ring, and six taps are summed alternately
 * into two outputs, with the channel selector deciding which sum takes the even taps. Each sum is
 * pushed into its own short cross line. Each output is 0.7 times one sum plus the other line's
 * low-passed cross tap. ProcessPair runs two channels together, on an SSE path when
 * tapsBeforeBlock holds for both and otherwise through each channel's ProcessBlock. The
 * constructor keeps its allocation result in m_iCreateResult.
 */
#include "dsp/effects/reverb/early_refl.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/ring_lanes.h"

#include <algorithm>

namespace fxreverb {

// The time is rounded to samples before scaling, and the product is truncated. Example: 0.01 s at
// 48000 with scale 1.5 gives (480.5 x 1.5) = 720.75, so 720.
int CEarlyRefl::ScaledDelay(float seconds, float rate, float scale)
{
    return static_cast<int>((seconds * rate + 0.5f) * scale);
}

CEarlyRefl::CEarlyRefl(float sampleRate, float gain)
    : m_fSampleRate(sampleRate)
    , m_iCross(static_cast<int>(0.0008f * sampleRate + 1.5f))
{
    for (int i = 0; i < kTaps; ++i) {
        m_afGain[i] = kTapGains[i] * gain;
    }
    ScaleDelays(1.f);
    // The longest tap after a push is k samples back, which needs k + 1 slots.
    const int longest = ScaledDelay(kTapSeconds[kTaps - 1], sampleRate, kMaxDelayScale) + 1;
    const int mainLength = std::max(static_cast<int>(0.1f * sampleRate + 1.5f), longest);
    // A failure stops the following allocations, and the destructor skips rings left null.
    int result = CRingBuffer<float>::CreateInstance(m_pMain, static_cast<unsigned int>(mainLength));
    // Likewise the cross tap of c samples needs c + 1 slots.
    for (int c = 0; c < 2 && result == kDspOk; ++c) {
        result = CRingBuffer<float>::CreateInstance(m_apCross[c], static_cast<unsigned int>(m_iCross + 1));
    }
    m_iCreateResult = result;
}

CEarlyRefl::~CEarlyRefl()
{
    for (CRingBuffer<float>* ring : {m_pMain, m_apCross[0], m_apCross[1]}) {
        if (ring) {
            CRingBuffer<float>::DestroyInstance(ring);
        }
    }
}

void CEarlyRefl::ScaleDelays(float scale)
{
    for (int i = 0; i < kTaps; ++i) {
        m_aiDelay[i] = ScaledDelay(kTapSeconds[i], m_fSampleRate, scale);
    }
}

// Selector kChannel0 sends taps 0, 2 and 4 to o[1] and taps 1, 3 and 5 to o[0]. Any other selector
// reverses this.
void CEarlyRefl::ProcessSample(float x, float* out, LPFilterIntermediateOutput_t selector)
{
    float o[2] = {0.f, 0.f};
    const int p = selector == kChannel0 ? 1 : 0;
    const int q = 1 - p;

    // The push comes before the taps, so Tap(k) reads the sample k pushed before this one.
    m_pMain->Push(m_inputLP.ProcessSample(x));
    o[p] += m_afGain[0] * m_pMain->Tap(m_aiDelay[0]);
    o[q] += m_afGain[1] * m_pMain->Tap(m_aiDelay[1]);
    o[p] += m_afGain[2] * m_pMain->Tap(m_aiDelay[2]);
    o[q] += m_afGain[3] * m_pMain->Tap(m_aiDelay[3]);
    o[p] += m_afGain[4] * m_pMain->Tap(m_aiDelay[4]);
    o[q] += m_afGain[5] * m_pMain->Tap(m_aiDelay[5]);

    m_apCross[0]->Push(o[0]);
    m_apCross[1]->Push(o[1]);
    // Output 0 takes sum 1 plus sum 0 delayed by m_iCross through its low-pass, and output 1 the
    // mirror.
    out[0] = 0.7f * (o[1] + m_crossLP[0].ProcessSample(m_apCross[0]->Tap(m_iCross)));
    out[1] = 0.7f * (o[0] + m_crossLP[1].ProcessSample(m_apCross[1]->Tap(m_iCross)));
}

void CEarlyRefl::ProcessBlock(const float* x, float* out0, float* out1, int n, LPFilterIntermediateOutput_t selector)
{
    if (n <= 0) {
        return;
    }
    Runner run(*this, selector);
    for (int i = 0; i < n; ++i) {
        run.Step(x[i], out0[i], out1[i]);
    }
    run.Finish();
}

// Scratch arrays hold at most kPairBlock samples, and the cross delay must fit each cross ring.
// Every main tap must be at least n samples so sample i's read, i - k, was pushed before the
// block. Every main tap must also be at most the capacity less n.
bool CEarlyRefl::tapsBeforeBlock(int n) const
{
    if (n > kPairBlock || m_iCross < 0 || m_iCross > m_apCross[0]->m_iMask || m_iCross > m_apCross[1]->m_iMask) {
        return false;
    }
    for (const int delay : m_aiDelay) {
        if (delay < n || delay > m_pMain->m_iCapacity - n) {
            return false;
        }
    }
    return true;
}

// swap puts the even taps in o[1], matching ProcessSample's choice for kChannel0.
void CEarlyRefl::tapBlock(float (*o)[kPairBlock], int n, bool swap) const
{
    const CRingBuffer<float>& main = *m_pMain;
    const float* data = main.m_pData;
    const int mask = main.m_iMask;
    const int w = main.m_iWriteIdx;
    // Sample j is (or will be) in slot w - j; the tap of k samples of sample
    // i reads sample i - k, pushed before the block.
    float* op = o[swap ? 1 : 0];
    float* oq = o[swap ? 0 : 1];
    const int* k = m_aiDelay;
    const float* g = m_afGain;
    int i = 0;
#if ORVANE_REVERB_LANES
    __m128 gv[kTaps];
    for (int t = 0; t < kTaps; ++t) {
        gv[t] = _mm_set1_ps(g[t]);
    }
    for (; i + 4 <= n; i += 4) {
        const int at = w - i;
        __m128 p = _mm_setzero_ps();
        __m128 q = _mm_setzero_ps();
        p = _mm_add_ps(p, _mm_mul_ps(gv[0], ringLanes(data, at + k[0], mask)));
        q = _mm_add_ps(q, _mm_mul_ps(gv[1], ringLanes(data, at + k[1], mask)));
        p = _mm_add_ps(p, _mm_mul_ps(gv[2], ringLanes(data, at + k[2], mask)));
        q = _mm_add_ps(q, _mm_mul_ps(gv[3], ringLanes(data, at + k[3], mask)));
        p = _mm_add_ps(p, _mm_mul_ps(gv[4], ringLanes(data, at + k[4], mask)));
        q = _mm_add_ps(q, _mm_mul_ps(gv[5], ringLanes(data, at + k[5], mask)));
        _mm_storeu_ps(op + i, p);
        _mm_storeu_ps(oq + i, q);
    }
#endif
    for (; i < n; ++i) {
        const int at = w - i;
        float p = 0.f;
        float q = 0.f;
        p += g[0] * data[(at + k[0]) & mask];
        q += g[1] * data[(at + k[1]) & mask];
        p += g[2] * data[(at + k[2]) & mask];
        q += g[3] * data[(at + k[3]) & mask];
        p += g[4] * data[(at + k[4]) & mask];
        q += g[5] * data[(at + k[5]) & mask];
        op[i] = p;
        oq[i] = q;
    }
}

// hist[line][j] is the cross tap for sample j, which is sample j - c of that line. Samples before
// the block come from the ring, the rest from the block's own pushes. Example: c = 39, n = 64
// gives 39 ring reads and o[0 .. 24].
void CEarlyRefl::crossBlock(const float (*o)[kPairBlock], float (*hist)[kPairBlock], int n)
{
    const int c = m_iCross;
    const int old = std::min(c, n);
    for (int line = 0; line < 2; ++line) {
        CRingBuffer<float>& ring = *m_apCross[line];
        float* data = ring.m_pData;
        const int mask = ring.m_iMask;
        const int w = ring.m_iWriteIdx;
        // Sample j (negative before the block) sits in slot w - j.
        for (int j = 0; j < old; ++j) {
            hist[line][j] = data[(w - j + c) & mask];
        }
        // When c >= n, old equals n and nothing is copied. When c = 0, hist is o itself.
        std::copy(o[line], o[line] + (n - old), hist[line] + old);
        // The block's pushes follow the history reads, so the reads still see pre-block slots.
        pushRingBlock(ring, o[line], n);
    }
}

void CEarlyRefl::ProcessPair(CEarlyRefl* const pair[2], const float* const x[2], float* const out[2][2], int n)
{
    if (n <= 0) {
        return;
    }
#if ORVANE_REVERB_LANES
    // Both channels must qualify, because their low-passes share registers.
    if (pair[0]->tapsBeforeBlock(n) && pair[1]->tapsBeforeBlock(n)) {
        // Every tap reads before the block: the taps and cross lines come
        // first, then the input and cross low-passes step side by side, then
        // the block's pushes into the main lines.
        float o[2][2][kPairBlock];    // [channel][cross line]: the pushes
        float hist[2][2][kPairBlock]; // the cross taps
        for (int c = 0; c < 2; ++c) {
            // tapBlock and crossBlock only read pre-block samples of the main ring, so they can
            // run before any input low-pass step.
            pair[c]->tapBlock(o[c], n, c == kChannel0);
            pair[c]->crossBlock(o[c], hist[c], n);
        }
        // Lanes [channel 0 line 0, channel 0 line 1, channel 1 line 0,
        // channel 1 line 1] and, for the input low-passes, [channel 0,
        // channel 1, unused, unused].
        // The unused lanes hold 1 (0 x + 1 x 1), never a state the tiny test clears.
        COnePole unused(0.f, 1.f);
        unused.m_fState = 1.f;
        COnePole* const cross[4] = {&pair[0]->m_crossLP[0], &pair[0]->m_crossLP[1], &pair[1]->m_crossLP[0],
                                    &pair[1]->m_crossLP[1]};
        COnePole* const input[4] = {&pair[0]->m_inputLP, &pair[1]->m_inputLP, &unused, &unused};
        COnePoleQuad crossLP(cross);
        COnePoleQuad inputLP(input);
        float y[4][kPairBlock];
        float u[2][kPairBlock];
        int i = 0;
        // The transpose turns four line histories into four sample steps, each with the four cross
        // lines in its lanes. low holds both channels' inputs for samples i and i + 1, and movehl
        // brings sample i + 1 into lanes 0 and 1. The input steps thus follow sample order.
        for (; i + 4 <= n; i += 4) {
            __m128 h0 = _mm_loadu_ps(hist[0][0] + i);
            __m128 h1 = _mm_loadu_ps(hist[0][1] + i);
            __m128 h2 = _mm_loadu_ps(hist[1][0] + i);
            __m128 h3 = _mm_loadu_ps(hist[1][1] + i);
            _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
            const __m128 x0 = _mm_loadu_ps(x[0] + i);
            const __m128 x1 = _mm_loadu_ps(x[1] + i);
            const __m128 low = _mm_unpacklo_ps(x0, x1);
            const __m128 high = _mm_unpackhi_ps(x0, x1);
            __m128 y0 = crossLP.Step(h0);
            const __m128 u0 = inputLP.Step(low);
            __m128 y1 = crossLP.Step(h1);
            const __m128 u1 = inputLP.Step(_mm_movehl_ps(low, low));
            __m128 y2 = crossLP.Step(h2);
            const __m128 u2 = inputLP.Step(high);
            __m128 y3 = crossLP.Step(h3);
            const __m128 u3 = inputLP.Step(_mm_movehl_ps(high, high));
            _MM_TRANSPOSE4_PS(y0, y1, y2, y3);
            _mm_storeu_ps(y[0] + i, y0);
            _mm_storeu_ps(y[1] + i, y1);
            _mm_storeu_ps(y[2] + i, y2);
            _mm_storeu_ps(y[3] + i, y3);
            // [u0 ch0, u0 ch1, u1 ch0, u1 ch1] and likewise for u2, u3.
            const __m128 first = _mm_movelh_ps(u0, u1);
            const __m128 second = _mm_movelh_ps(u2, u3);
            // Shuffling the even lanes gathers channel 0's outputs for i .. i + 3 and the odd
            // lanes channel 1's.
            _mm_storeu_ps(u[0] + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(u[1] + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        // The tail steps one sample at a time, feeding zeros to the unused lanes.
        for (; i < n; ++i) {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, crossLP.Step(_mm_setr_ps(hist[0][0][i], hist[0][1][i], hist[1][0][i], hist[1][1][i])));
            for (int j = 0; j < 4; ++j) {
                y[j][i] = lanes[j];
            }
            _mm_store_ps(lanes, inputLP.Step(_mm_setr_ps(x[0][i], x[1][i], 0.f, 0.f)));
            u[0][i] = lanes[0];
            u[1][i] = lanes[1];
        }
        // Filter states go back to their owners before the block ends, so the next call continues
        // from them.
        crossLP.Store(cross);
        inputLP.Store(input);
        for (int c = 0; c < 2; ++c) {
            // The low-passed inputs are pushed into the main rings only after every tap and cross
            // read of the block.
            pushRingBlock(*pair[c]->m_pMain, u[c], n);
            // Output 0 takes line 1's push and line 0's low-passed tap, output 1 the reverse.
            for (int j = 0; j < n; ++j) {
                out[c][0][j] = 0.7f * (o[c][1][j] + y[2 * c][j]);
                out[c][1][j] = 0.7f * (o[c][0][j] + y[2 * c + 1][j]);
            }
        }
        return;
    }
#endif
    // Both channels run in turn through ProcessBlock, with channel index c as the selector.
    for (int c = 0; c < 2; ++c) {
        pair[c]->ProcessBlock(x[c], out[c][0], out[c][1], n, static_cast<LPFilterIntermediateOutput_t>(c));
    }
}

// Clears the rings and low-pass states. Tap delays and gains stay as they are.
void CEarlyRefl::Reset()
{
    m_pMain->Reset();
    m_apCross[0]->Reset();
    m_apCross[1]->Reset();
    m_inputLP.m_fState = 0.f;
    m_crossLP[0].m_fState = 0.f;
    m_crossLP[1].m_fState = 0.f;
}

} // namespace fxreverb
