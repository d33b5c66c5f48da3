#pragma once
// Early reflections: six taps of one delay line split over two outputs,
// each output also fed the other group 0.8 ms later through a one-pole
// low-pass. The engine writes the tap gains and delays directly.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/effects/reverb/one_pole.h"

namespace fxreverb {

class CEarlyRefl : public dspAllocated {
public:
    static constexpr int kTaps = 6;
    // Tap times at scale 1 (seconds) and base gains.
    static constexpr float kTapSeconds[kTaps] = {0.008f, 0.011f, 0.014f, 0.015f, 0.022f, 0.028f};
    static constexpr float kTapGains[kTaps] = {0.5f, 0.4f, 0.32f, 0.35f, 0.25f, 0.13f};
    // The largest delay scale a room setting uses; the main line is made long
    // enough for the longest tap at this scale at any rate.
    static constexpr float kMaxDelayScale = 4.f;

    // The processing channel (0 or 1), or -1 for the mono path.
    enum LPFilterIntermediateOutput_t : int {
        kMono = -1,
        kChannel0 = 0,
        kChannel1 = 1,
    };

    CEarlyRefl(float sampleRate, float gain);
    virtual ~CEarlyRefl();
    CEarlyRefl(const CEarlyRefl&) = delete;
    CEarlyRefl& operator=(const CEarlyRefl&) = delete;

    // 0 when the three lines could be made, else the failure (the object
    // must then not process).
    int GetCreateResult() const { return m_iCreateResult; }

    // Tap delays k = trunc((t x rate + 0.5) x scale) for the six tap times t.
    void ScaleDelays(float scale);

    // Writes the output pair out[0], out[1].
    void ProcessSample(float x, float* out, LPFilterIntermediateOutput_t selector);
    // ProcessSample over x[0 .. n - 1]: out0[i], out1[i] are sample i's pair.
    void ProcessBlock(const float* x, float* out0, float* out1, int n, LPFilterIntermediateOutput_t selector);
    // The longest block ProcessPair takes at once.
    static constexpr int kPairBlock = 128;
    // The two processing channels over one block: ProcessBlock of pair[c]
    // with selector c over x[c] into out[c][0], out[c][1], for n at most
    // kPairBlock. Where every tap of the block reaches slots its pushes leave
    // intact, the taps are read four samples at a time and the four cross
    // low-passes step side by side; else it is the two ProcessBlock calls.
    static void ProcessPair(CEarlyRefl* const pair[2], const float* const x[2], float* const out[2][2], int n);

    // ProcessSample with the lines' indices, taps, gains and filter states in
    // locals over a block; Finish writes them back.
    class Runner {
    public:
        Runner(CEarlyRefl& owner, LPFilterIntermediateOutput_t selector)
            : m_owner(owner)
            , m_bSwap(selector == kChannel0)
            , m_pMain(owner.m_pMain->m_pData)
            , m_pCross0(owner.m_apCross[0]->m_pData)
            , m_pCross1(owner.m_apCross[1]->m_pData)
            , m_iMainMask(owner.m_pMain->m_iMask)
            , m_iMainDown(owner.m_pMain->m_iCapacity - 1)
            , m_iCrossMask(owner.m_apCross[0]->m_iMask)
            , m_iCrossDown(owner.m_apCross[0]->m_iCapacity - 1)
            , m_iWm(owner.m_pMain->m_iWriteIdx)
            , m_iW0(owner.m_apCross[0]->m_iWriteIdx)
            , m_iW1(owner.m_apCross[1]->m_iWriteIdx)
            , m_iCrossTap(owner.m_iCross + 1)
            , m_input(owner.m_inputLP)
            , m_cross0(owner.m_crossLP[0])
            , m_cross1(owner.m_crossLP[1])
        {
            for (int t = 0; t < kTaps; ++t) {
                m_aiK[t] = owner.m_aiDelay[t] + 1;
                m_afG[t] = owner.m_afGain[t];
            }
        }
        // ProcessSample(x, {out0, out1}, selector).
        void Step(float x, float& out0, float& out1)
        {
            // op and oq are ProcessSample's o[p] and o[q].
            float op = 0.f;
            float oq = 0.f;
            m_pMain[m_iWm] = m_input.ProcessSample(x);
            m_iWm = (m_iWm + m_iMainDown) & m_iMainMask;
            op += m_afG[0] * m_pMain[(m_iWm + m_aiK[0]) & m_iMainMask];
            oq += m_afG[1] * m_pMain[(m_iWm + m_aiK[1]) & m_iMainMask];
            op += m_afG[2] * m_pMain[(m_iWm + m_aiK[2]) & m_iMainMask];
            oq += m_afG[3] * m_pMain[(m_iWm + m_aiK[3]) & m_iMainMask];
            op += m_afG[4] * m_pMain[(m_iWm + m_aiK[4]) & m_iMainMask];
            oq += m_afG[5] * m_pMain[(m_iWm + m_aiK[5]) & m_iMainMask];
            const float o0 = m_bSwap ? oq : op;
            const float o1 = m_bSwap ? op : oq;
            m_pCross0[m_iW0] = o0;
            m_iW0 = (m_iW0 + m_iCrossDown) & m_iCrossMask;
            m_pCross1[m_iW1] = o1;
            m_iW1 = (m_iW1 + m_iCrossDown) & m_iCrossMask;
            out0 = 0.7f * (o1 + m_cross0.ProcessSample(m_pCross0[(m_iW0 + m_iCrossTap) & m_iCrossMask]));
            out1 = 0.7f * (o0 + m_cross1.ProcessSample(m_pCross1[(m_iW1 + m_iCrossTap) & m_iCrossMask]));
        }
        void Finish()
        {
            const auto store = [](CRingBuffer<float>& ring, int w) {
                ring.m_iPrevIdx = (w + 1) & ring.m_iMask;
                ring.m_iWriteIdx = w;
            };
            store(*m_owner.m_pMain, m_iWm);
            store(*m_owner.m_apCross[0], m_iW0);
            store(*m_owner.m_apCross[1], m_iW1);
            m_owner.m_inputLP = m_input;
            m_owner.m_crossLP[0] = m_cross0;
            m_owner.m_crossLP[1] = m_cross1;
        }

    private:
        CEarlyRefl& m_owner;
        bool m_bSwap; // p = 1: o[p] goes to output 1's cross line
        float* m_pMain;
        float* m_pCross0;
        float* m_pCross1;
        int m_iMainMask;
        int m_iMainDown;
        int m_iCrossMask;
        int m_iCrossDown;
        int m_iWm;
        int m_iW0;
        int m_iW1;
        int m_iCrossTap;
        int m_aiK[kTaps];
        float m_afG[kTaps];
        COnePole m_input;
        COnePole m_cross0;
        COnePole m_cross1;
    };

    // Clears the three lines and the input and cross low-pass states.
    void Reset();

    float m_fSampleRate;
    float m_afGain[kTaps];
    int m_iCross;         // cross delay (samples)
    int m_aiDelay[kTaps]; // tap delays (samples)
    CRingBuffer<float>* m_pMain = nullptr;
    CRingBuffer<float>* m_apCross[2] = {nullptr, nullptr};
    COnePole m_crossLP[2] = {COnePole(0.15f, 0.85f), COnePole(0.15f, 0.85f)};
    COnePole m_inputLP{1.f, 0.f}; // a pass-through unless a room setting changes it

    // trunc((seconds x rate + 0.5) x scale).
    static int ScaledDelay(float seconds, float rate, float scale);

private:
    // True when every tap of the next n samples (n at most kPairBlock)
    // reads a sample pushed before them: no tap shorter than n, none beyond
    // the main line less n, no cross tap beyond its line.
    bool tapsBeforeBlock(int n) const;
    // The six taps of the next n samples: o[0][i], o[1][i] are what sample i
    // pushes into the two cross lines (the selector's swap applied).
    void tapBlock(float (*o)[kPairBlock], int n, bool swap) const;
    // hist[k][i] is the cross tap of line k for sample i, the block's pushes
    // o[k] coming into the line first (they are then made).
    void crossBlock(const float (*o)[kPairBlock], float (*hist)[kPairBlock], int n);

    int m_iCreateResult = 0;
};

} // namespace fxreverb
