/*
 * For each onset in a segment, measures the RMS of the signal's low-passed mono mix over a window
 * centred on that onset. CreateInstance builds a mono scratch array, a ring holding the window's
 * samples and a second-order low-pass. SetPointers and InitSegment come before FeedInBuffer, which
 * mixes, filters and steps sample by sample while keeping a running sum of squares. The segment's
 * ends are mirrored so windows near them stay full.
 */
#include "dsp/beat/bass_intensity.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/channel_mix.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// Largest block mixed and filtered at once; FeedInBuffer splits longer input.
constexpr int kBassMonoLength = 32768;
}

CBassIntensity::CBassIntensity(int sampleRate, int channels, float windowSeconds)
    : m_iSampleRate(sampleRate), m_iChannels(channels),
      m_iWindow(std::max(2, static_cast<int>(static_cast<float>(sampleRate) * windowSeconds + 0.5f))),
      m_iHalfWindow(m_iWindow / 2)
{
}

CBassIntensity::~CBassIntensity()
{
    if (m_pfMono) {
        dspfFree(m_pfMono);
    }
    if (m_pLowPass) {
        CParametricEqIf::DestroyInstance(m_pLowPass);
    }
    if (m_pRing) {
        CRingBuffer<float>::DestroyInstance(m_pRing);
    }
}

int CBassIntensity::CreateInstance(CBassIntensity*& out, int sampleRate, int channels, float cutoffHz,
                                   float windowSeconds)
{
    out = nullptr;
    if (sampleRate < 1) {
        return kDspErrSampleRate;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    if (!(cutoffHz > 0.0f) || !(windowSeconds > 0.0f)) {
        return kDspErrInvalidArgument;
    }
    auto* made = new (std::nothrow) CBassIntensity(sampleRate, channels, windowSeconds);
    if (!made) {
        return kDspErrMemory;
    }
    made->m_pfMono = dspfMalloc(kBassMonoLength);
    bool ok = made->m_pfMono
              && CRingBuffer<float>::CreateInstance(made->m_pRing, static_cast<unsigned>(made->m_iWindow)) == kDspOk
              && CParametricEqIf::CreateInstance(made->m_pLowPass, static_cast<float>(sampleRate), 1)
                     == CParametricEqIf::kOk;
    if (ok) {
        made->m_pLowPass->SetAddDenormalNoise(true);
        ok = made->m_pLowPass->SetType(CParametricEqIf::kLowPass2) == CParametricEqIf::kOk
             && made->m_pLowPass->SetParam(CParametricEqIf::kFrequency, cutoffHz) == CParametricEqIf::kOk
             && made->m_pLowPass->SetParam(CParametricEqIf::kQ, 0.70710677f) == CParametricEqIf::kOk;
    }
    // The destructor frees only what exists, so a partly built object is deleted whole; every
    // failure here reports kDspErrMemory.
    if (!ok) {
        delete made;
        return kDspErrMemory;
    }
    out = made;
    return kDspOk;
}

int CBassIntensity::DestroyInstance(CBassIntensity*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

int CBassIntensity::SetPointers(int* onsets, float* out, int onsetCount)
{
    if (!onsets || !out || onsetCount < 0) {
        return kDspErrInvalidArgument;
    }
    m_piOnsets = onsets;
    m_pfOut = out;
    m_iOnsetCount = onsetCount;
    return kDspOk;
}

void CBassIntensity::Reset()
{
    m_iFed = 0;
    m_dSumOfSquares = 0.0;
    m_bPrimed = false;
    m_iNextOnset = m_iFirstOnset;
    m_pRing->Reset();
    m_pLowPass->Reset();
}

int CBassIntensity::InitSegment(int length, int start, int firstOnset)
{
    if (length < 0 || start < 0 || firstOnset < 0) {
        return kDspErrInvalidArgument;
    }
    m_iSegmentLength = length;
    m_iSegmentStart = start;
    m_iFirstOnset = firstOnset;
    Reset();
    return kDspOk;
}

// One virtual sample n = m_iFed enters the window [n - W + 1, n]; virtual
// samples before the segment start are the first ones mirrored. The ring
// holds the virtual samples, the newest at Tap(0) before the push.
void CBassIntensity::Step(float in)
{
    const int n = m_iFed;
    // Example with W 4: samples 0 and 1 each count twice, so at n 2 the window is x1, x0, x0, x1,
    // and x1 leaves first.
    if (n < m_iHalfWindow) {
        m_dSumOfSquares += 2.0 * in * in;  // the mirrored half counts it too
    } else {
        const int outgoing = n - m_iWindow;
        // Before the push, Tap(0) is sample n - 1, so Tap(W - 1) is the leaving sample n - W.
        // While that index is negative, Tap(2n - W) is sample W - n - 1, its mirror.
        const float old = outgoing >= 0 ? m_pRing->Tap(m_iWindow - 1) : m_pRing->Tap(2 * n - m_iWindow);
        m_dSumOfSquares += static_cast<double>(in) * in - static_cast<double>(old) * old;
    }
    m_pRing->Push(in);
    ++m_iFed;
    if (m_iFed >= m_iHalfWindow) {
        m_bPrimed = true;
    }
    if (!m_bPrimed || !m_pfOut) {
        return;
    }
    // Signal index of the window's centre. Each onset at or before it, taken in array order,
    // receives the current RMS at its offset from the first onset. fabs absorbs a running sum made
    // slightly negative by rounding.
    const int centre = m_iFed - m_iHalfWindow + m_iSegmentStart;
    while (m_iNextOnset < m_iOnsetCount && m_piOnsets[m_iNextOnset] <= centre) {
        m_pfOut[m_iNextOnset - m_iFirstOnset] =
            static_cast<float>(std::sqrt(std::fabs(m_dSumOfSquares / m_iWindow)));
        ++m_iNextOnset;
    }
}

// Past the segment end the window is fed from its own values, mirrored.
void CBassIntensity::Flush()
{
    const int length = m_iSegmentLength;
    for (int n = length; n < length + m_iHalfWindow && 2 * n - 2 * length < m_iWindow; ++n) {
        // Before each push, Tap(2n - 2L) is sample 2L - n - 1, the mirror about the segment end.
        // Half a window of such steps carries the centre to the end, so the last onsets receive a
        // value.
        Step(m_pRing->Tap(2 * n - 2 * length));
    }
}

int CBassIntensity::FeedInBuffer(float** channels, int frames)
{
    if (frames < 0 || !dspbeat::ChannelsSet(channels, m_iChannels)) {
        return kDspErrInvalidArgument;
    }
    int done = 0;
    // Frames past the segment are ignored. Once m_iFed reaches the length, Flush runs and leaves
    // m_iFed above it, so later calls do nothing until InitSegment or Reset.
    while (done < frames && m_iFed < m_iSegmentLength) {
        const int piece = std::min({frames - done, kBassMonoLength, m_iSegmentLength - m_iFed});
        dspbeat::MixToMono(m_pfMono, channels, m_iChannels, done, piece);
        float* mono[1] = {m_pfMono};
        m_pLowPass->Process(mono, mono, piece);
        for (int i = 0; i < piece; ++i) {
            Step(m_pfMono[i]);
        }
        done += piece;
        if (m_iFed == m_iSegmentLength) {
            Flush();
        }
    }
    return kDspOk;
}
