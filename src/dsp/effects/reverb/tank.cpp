/*
 * Runs one tank half either sample by sample or over a block. The input goes through the first
 * all-pass into the first line; that line's tap d1 is damped, scaled by the decay and passed
 * through the second all-pass into the second line. The second line's tap d2 times the decay is
 * the return to the other half. Seven taps over both lines and the second all-pass's own line sum
 * into outputs A and B. The ahead path pushes whole blocks stage by stage and is valid only when
 * ReadsBeforeBlock holds.
 */
#include "dsp/effects/reverb/tank.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/ring_lanes.h"

namespace fxreverb {
namespace {

int samples(float seconds, float rate, float offset)
{
    return static_cast<int>(seconds * rate + offset);
}

} // namespace

// Makes both lines, then both all-passes, and stops at the first failure, whose code is kept in
// m_iCreateResult. Tap times are also kept in seconds for the fractional reads of taps 2 and 5.
CTank::CTank(const TankParam* record)
    : m_fSampleRate(static_cast<float>(record->sampleRate))
    , m_fDecay(record->decay)
    , m_damping(record->dampingA, 1.f - record->dampingA)
{
    const float rate = m_fSampleRate;
    m_iD1 = samples(record->delay1, rate, 0.5f);
    m_iD2 = samples(record->delay2, rate, 0.5f);
    for (int i = 0; i < kTaps; ++i) {
        m_afTapTime[i] = record->taps[i];
        m_aiTap[i] = samples(record->taps[i], rate, 0.5f);
    }
    int result = CRingBuffer<float>::CreateInstance(m_pLine1, samples(record->delay1, rate, 1.5f));
    if (result == kDspOk) {
        result = CRingBuffer<float>::CreateInstance(m_pLine2, samples(record->delay2, rate, 1.5f));
    }
    if (result == kDspOk) {
        result = CAllPass::CreateInstance(m_pAllPass1, record->sampleRate, record->ap1Delay, record->ap1Excursion,
                                          record->ap1LfoHz, record->ap1Coeff, false);
    }
    if (result == kDspOk) {
        result = CAllPass::CreateInstance(m_pAllPass2, record->sampleRate, record->ap2Delay, record->ap2Excursion,
                                          record->ap2LfoHz, record->ap2Coeff, false);
    }
    m_iCreateResult = result;
}

// Frees only what the constructor managed to make, so a half whose creation failed part way can
// still be destroyed.
CTank::~CTank()
{
    if (m_pAllPass1) {
        CAllPass::DestroyInstance(m_pAllPass1);
    }
    if (m_pAllPass2) {
        CAllPass::DestroyInstance(m_pAllPass2);
    }
    if (m_pLine1) {
        CRingBuffer<float>::DestroyInstance(m_pLine1);
    }
    if (m_pLine2) {
        CRingBuffer<float>::DestroyInstance(m_pLine2);
    }
}

// Each line is pushed before it is tapped, so a tap of d reads the sample pushed d steps earlier.
// Taps 0, 1 and 3 add to A, tap 2 subtracts from A, and taps 4, 5 and 6 subtract from B.
float CTank::ProcessSample(float x)
{
    const float w = m_fTapGain;
    float a = 0.f;
    float b = 0.f;

    const float y = m_pAllPass1->ProcessSample(x);
    m_pLine1->Push(y);
    float e = m_pLine1->Tap(m_iD1);
    a += w * m_pLine1->Tap(m_aiTap[0]);
    a += w * m_pLine1->Tap(m_aiTap[1]);
    b -= w * m_pLine1->Tap(m_aiTap[4]);

    e = m_damping.ProcessSample(e);

    const float z = m_pAllPass2->ProcessSample(m_fDecay * e);
    m_pLine2->Push(z);
    a -= w * readSecondAllPass(m_afTapTime[2]);
    a += w * m_pLine2->Tap(m_aiTap[3]);
    b -= w * readSecondAllPass(m_afTapTime[5]);
    b -= w * m_pLine2->Tap(m_aiTap[6]);

    m_fOutA = a;
    m_fOutB = b;
    return m_fDecay * m_pLine2->Tap(m_iD2);
}

void CTank::Returns(float* out, int n) const
{
    const CRingBuffer<float>& line = *m_pLine2;
    // After the push of sample i the write index is w - i - 1; tap d2 reads
    // one slot above it plus d2.
    const int from = line.m_iWriteIdx + m_iD2;
    // Sample i of the block reads slot from - i, since each push moves the write index down one.
    // With n no more than d2, these slots hold samples pushed before the block.
    int i = 0;
#if ORVANE_REVERB_LANES
    const __m128 decay = _mm_set1_ps(m_fDecay);
    for (; i + 4 <= n; i += 4) {
        _mm_storeu_ps(out + i, _mm_mul_ps(decay, ringLanes(line.m_pData, from - i, line.m_iMask)));
    }
#endif
    for (; i < n; ++i) {
        out[i] = m_fDecay * line.m_pData[(from - i) & line.m_iMask];
    }
}

void CTank::ProcessBlock(const float* x, float* outA, float* outB, int n)
{
    if (n <= 0) {
        return;
    }
    // Both all-passes are stepped through runners for the whole block, and the runners are
    // finished only after the loop.
    CAllPass::Runner first(*m_pAllPass1);
    CAllPass::Runner second(*m_pAllPass2);
    // Taps 2 and 5 read the second all-pass's line at fixed fractional positions. They are
    // resolved once here, with the same + 1 as readSecondAllPass.
    const CAllPass::Runner::Position at2 = second.At(m_afTapTime[2] * second.Rate() + 1.f);
    const CAllPass::Runner::Position at5 = second.At(m_afTapTime[5] * second.Rate() + 1.f);
    CRingBuffer<float>& line1 = *m_pLine1;
    CRingBuffer<float>& line2 = *m_pLine2;
    float* data1 = line1.m_pData;
    float* data2 = line2.m_pData;
    const int mask1 = line1.m_iMask;
    const int mask2 = line2.m_iMask;
    // In a power-of-two ring, adding the capacity less one and masking steps an index down one
    // slot. With a capacity of 8192, index 0 becomes 8191, as Push moves it.
    const int down1 = line1.m_iCapacity - 1;
    const int down2 = line2.m_iCapacity - 1;
    int w1 = line1.m_iWriteIdx;
    int w2 = line2.m_iWriteIdx;
    int p1 = line1.m_iPrevIdx;
    int p2 = line2.m_iPrevIdx;
    // Integer taps after a push: one slot above the write index plus the delay.
    const int d1 = m_iD1 + 1;
    int k[kTaps];
    for (int t = 0; t < kTaps; ++t) {
        k[t] = m_aiTap[t] + 1;
    }
    const float w = m_fTapGain;
    const float decay = m_fDecay;
    COnePole damping = m_damping;
    for (int i = 0; i < n; ++i) {
        float a = 0.f;
        float b = 0.f;
        // Writes at w1 and then steps down, so a read at w1 + d1 matches Tap(m_iD1) after a Push.
        // p1 keeps the slot last written, as m_iPrevIdx does.
        data1[w1] = first.Step(x[i]);
        p1 = w1;
        w1 = (w1 + down1) & mask1;
        float e = data1[(w1 + d1) & mask1];
        a += w * data1[(w1 + k[0]) & mask1];
        a += w * data1[(w1 + k[1]) & mask1];
        b -= w * data1[(w1 + k[4]) & mask1];
        e = damping.ProcessSample(e);
        data2[w2] = second.Step(decay * e);
        p2 = w2;
        w2 = (w2 + down2) & mask2;
        a -= w * second.Read(at2);
        a += w * data2[(w2 + k[3]) & mask2];
        b -= w * second.Read(at5);
        b -= w * data2[(w2 + k[6]) & mask2];
        outA[i] = a;
        outB[i] = b;
    }
    line1.m_iWriteIdx = w1;
    line1.m_iPrevIdx = p1;
    line2.m_iWriteIdx = w2;
    line2.m_iPrevIdx = p2;
    m_damping = damping;
    first.Finish();
    second.Finish();
    m_fOutA = outA[n - 1];
    m_fOutB = outB[n - 1];
}

bool CTank::ReadsBeforeBlock(int n) const
{
    if (n > kAheadBlock || !m_pAllPass1->ReadsBeforeBlock(n) || !m_pAllPass2->ReadsBeforeBlock(n)) {
        return false;
    }
    // A read of delay t after the block's pushes must neither reach into the
    // block (t at least n) nor wrap onto a slot the block pushed later than
    // the sample that reads it (t at most the capacity less n).
    const auto clear = [n](int t, const CRingBuffer<float>& ring) { return t >= n && t <= ring.m_iCapacity - n; };
    const CFracDelay& own = *m_pAllPass2->GetDelayLine();
    const float rate = own.GetSampleRate();
    // Example: with n = 128 and a ring of 8192, delays from 128 to 8064 pass, so 7182 is clear.
    bool taps = clear(m_iD1, *m_pLine1) && clear(m_iD2, *m_pLine2);
    for (int t = 0; t < kTaps; ++t) {
        const bool first = t == 0 || t == 1 || t == 4;
        if (t == 2 || t == 5) {
            // Taps 2 and 5 are fractional reads around k, so both ends, k - 1 and k + 1, are
            // checked on the second all-pass's line. The other taps are checked on the line they
            // read: 0, 1 and 4 on the first, 3 and 6 on the second.
            const int k = static_cast<int>(m_afTapTime[t] * rate + 1.f);
            taps = taps && clear(k - 1, *own.GetRing()) && clear(k + 1, *own.GetRing());
        } else {
            taps = taps && clear(m_aiTap[t], first ? *m_pLine1 : *m_pLine2);
        }
    }
    return taps;
}

void CTank::ProcessBlockAhead(const float* x, float* outA, float* outB, int n, const float* o1, const float* o2)
{
    if (n <= 0) {
        return;
    }
    // e has room for only kAheadBlock samples, which is why ReadsBeforeBlock refuses any larger n.
    float e[kAheadBlock];
    AheadIn(x, e, outA, outB, n, o1);
    COnePole damping = m_damping;
    for (int i = 0; i < n; ++i) {
        // Damp applies both the damping low-pass and the decay, so AheadOut passes e on unscaled.
        e[i] = Damp(damping, e[i]);
    }
    m_damping = damping;
    AheadOut(e, outA, outB, n, o2);
}

void CTank::AheadIn(const float* x, float* e, float* outA, float* outB, int n, const float* o1)
{
    if (n <= 0) {
        return;
    }
    float y[kAheadBlock];
    const float w = m_fTapGain;
    // First all-pass, then its pushes into the first line and that line's
    // taps (after the push of sample i the write index is w1 - i - 1, a tap
    // of t reads w1 - i + t).
    m_pAllPass1->ProcessBlockAhead(x, y, n, o1);
    CRingBuffer<float>& line1 = *m_pLine1;
    float* data1 = line1.m_pData;
    const int mask1 = line1.m_iMask;
    // Every tap below is addressed from the index before the push, at = w1 - i. Pushing all n
    // samples first is sound only because no tap reaches a slot of this block.
    const int w1 = line1.m_iWriteIdx;
    pushRingBlock(line1, y, n);
    int i = 0;
#if ORVANE_REVERB_LANES
    // Four samples at a time, lane j being sample i + j (its slots lie one
    // below sample i's): the same sums, lane by lane.
    const __m128 wv = _mm_set1_ps(w);
    for (; i + 4 <= n; i += 4) {
        const int at = w1 - i;
        __m128 a = _mm_setzero_ps();
        __m128 b = _mm_setzero_ps();
        _mm_storeu_ps(e + i, ringLanes(data1, at + m_iD1, mask1));
        a = _mm_add_ps(a, _mm_mul_ps(wv, ringLanes(data1, at + m_aiTap[0], mask1)));
        a = _mm_add_ps(a, _mm_mul_ps(wv, ringLanes(data1, at + m_aiTap[1], mask1)));
        b = _mm_sub_ps(b, _mm_mul_ps(wv, ringLanes(data1, at + m_aiTap[4], mask1)));
        _mm_storeu_ps(outA + i, a);
        _mm_storeu_ps(outB + i, b);
    }
#endif
    for (; i < n; ++i) {
        const int at = w1 - i;
        float a = 0.f;
        float b = 0.f;
        e[i] = data1[(at + m_iD1) & mask1];
        a += w * data1[(at + m_aiTap[0]) & mask1];
        a += w * data1[(at + m_aiTap[1]) & mask1];
        b -= w * data1[(at + m_aiTap[4]) & mask1];
        outA[i] = a;
        outB[i] = b;
    }
}

void CTank::AheadOut(const float* e, float* outA, float* outB, int n, const float* o2)
{
    if (n <= 0) {
        return;
    }
    float y[kAheadBlock];
    const float w = m_fTapGain;
    m_pAllPass2->ProcessBlockAhead(e, y, n, o2);
    CRingBuffer<float>& line2 = *m_pLine2;
    float* data2 = line2.m_pData;
    const int mask2 = line2.m_iMask;
    const int w2 = line2.m_iWriteIdx;
    pushRingBlock(line2, y, n);
    // The second all-pass's own line is read after its push of sample i,
    // when its write index is ws - i - 1.
    CFracDelay& own = *m_pAllPass2->GetDelayLine();
    const CRingBuffer<float>& ring = *own.GetRing();
    const float* data = ring.m_pData;
    const int mask = ring.m_iMask;
    // The all-pass has already pushed its n samples into this line, so adding n gives the index
    // before the block.
    const int ws = ring.m_iWriteIdx + n; // before the block
    const float rate = own.GetSampleRate();
    // Interpolates linearly between slots k and k + 1. For example, tap 2 of the first half at
    // 48000 Hz gives p2 = 1981.58, so k2 = 1981, f2 is about 0.58 and h2 about 0.42.
    const float p2 = m_afTapTime[2] * rate + 1.f;
    const float p5 = m_afTapTime[5] * rate + 1.f;
    const int k2 = static_cast<int>(p2);
    const int k5 = static_cast<int>(p5);
    const float f2 = p2 - static_cast<float>(k2);
    const float f5 = p5 - static_cast<float>(k5);
    const float h2 = 1.f - f2;
    const float h5 = 1.f - f5;
    float last = 0.f;
    int i = 0;
#if ORVANE_REVERB_LANES
    const __m128 wv = _mm_set1_ps(w);
    const __m128 f2v = _mm_set1_ps(f2);
    const __m128 f5v = _mm_set1_ps(f5);
    const __m128 h2v = _mm_set1_ps(h2);
    const __m128 h5v = _mm_set1_ps(h5);
    __m128 lastv = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4) {
        const int at = ws - i - 1;
        const int tap = w2 - i;
        __m128 a = _mm_loadu_ps(outA + i);
        __m128 b = _mm_loadu_ps(outB + i);
        const __m128 r2 = _mm_add_ps(_mm_mul_ps(h2v, ringLanes(data, at + k2, mask)),
                                     _mm_mul_ps(f2v, ringLanes(data, at + k2 + 1, mask)));
        a = _mm_sub_ps(a, _mm_mul_ps(wv, r2));
        a = _mm_add_ps(a, _mm_mul_ps(wv, ringLanes(data2, tap + m_aiTap[3], mask2)));
        lastv = _mm_add_ps(_mm_mul_ps(h5v, ringLanes(data, at + k5, mask)),
                           _mm_mul_ps(f5v, ringLanes(data, at + k5 + 1, mask)));
        b = _mm_sub_ps(b, _mm_mul_ps(wv, lastv));
        b = _mm_sub_ps(b, _mm_mul_ps(wv, ringLanes(data2, tap + m_aiTap[6], mask2)));
        _mm_storeu_ps(outA + i, a);
        _mm_storeu_ps(outB + i, b);
    }
    if (i > 0) {
        last = _mm_cvtss_f32(_mm_shuffle_ps(lastv, lastv, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; i < n; ++i) {
        const int at = ws - i - 1;
        const int tap = w2 - i;
        float a = outA[i];
        float b = outB[i];
        a -= w * (h2 * data[(at + k2) & mask] + f2 * data[(at + k2 + 1) & mask]);
        a += w * data2[(tap + m_aiTap[3]) & mask2];
        last = h5 * data[(at + k5) & mask] + f5 * data[(at + k5 + 1) & mask];
        b -= w * last;
        b -= w * data2[(tap + m_aiTap[6]) & mask2];
        outA[i] = a;
        outB[i] = b;
    }
    // Tap 5 is the last read of this line in ProcessSample's order, so its final value is handed
    // on as the line's last output.
    own.SetLastOutput(last);
    m_fOutA = outA[n - 1];
    m_fOutB = outB[n - 1];
}

void CTank::Reset()
{
    m_damping.m_fState = 0.f;
    m_pLine1->Reset();
    m_pLine2->Reset();
    m_pAllPass1->Reset();
    m_pAllPass2->Reset();
    m_fOutA = 0.f;
    m_fOutB = 0.f;
}

} // namespace fxreverb
