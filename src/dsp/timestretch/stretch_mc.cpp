/*
 * Multichannel stretch engine built on a phase vocoder and a resampler. The constructor only fixes
 * sizes from the rate and mode; Init allocates the per-channel buffers, the vocoder and the
 * resampler, applies unit factors and resets, so it must run before any processing. Setting
 * factors picks an input and output hop from the product stretch × pitch, quantises one factor to
 * their ratio and passes the hops to the vocoder. GetFramesNeeded turns the hops, fills and pitch
 * into a count of input frames. Reset and every factor change end in publish, which stores the
 * time position and buffered frame count in atomics that other threads read.
 */
#include "dsp/timestretch/stretch_mc.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/resample/fast_resample.h"
#include "dsp/timestretch/phase_vocoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// n zeroed floats, freed with dspfFree; null when memory could not be had.
float* zeroedFloats(int n)
{
    // The byte count is formed in 64 bits so that a large n cannot wrap: n = 600000000 gives
    // 2400000000 bytes, above INT32_MAX, and null is returned.
    const long long bytes = static_cast<long long>(n) * static_cast<long long>(sizeof(float));
    if (n < 0 || bytes > INT32_MAX) {
        return nullptr;
    }
    return static_cast<float*>(dspAllocator::mallocZeroed(static_cast<int>(bytes), dspAlloc::kAlign16));
}

} // namespace

CStretchMC::CStretchMC(int blockSize, int channels, float sampleRate, CStretchMCIf::_stretch_proc_mode mode)
    : m_fSampleRate(sampleRate)
    , m_iChannels(channels)
    , m_iBlockSize(blockSize)
    , m_iFFTSize(fftSizeForRate(sampleRate))
    , m_iFineMode(mode == kProcModeFine ? 1 : 0)
{
    dspVecLibDispatcher(-1);
    const int n = m_iFFTSize;
    m_iInputCapacity = 16 * n;
    m_iOutputCapacity = 16 * n;
    m_iCutOffBinLimit = n / 2;
    m_iCutOffBinSet = n / 2;
    m_fCorrectionSpan = static_cast<float>(n / 2);
    // Fine mode starts with an input hop of N/8, standard mode with N/4; the output hop is the
    // same value with its lowest bit cleared, so the vocoder stretch starts at 1 (N = 4096: 1024
    // in, 1024 out).
    m_iInHop = m_iFineMode ? n / 8 : n / 4;
    m_iOutHop = m_iInHop & ~1;
    m_iConsumedPerHop = m_iInHop;
    m_iProducedPerHop = m_iOutHop;
    m_fVocoderStretch = static_cast<float>(m_iOutHop) / static_cast<float>(m_iInHop);
    // PVProcess runs five stages per channel, one per step, so a hop takes 5 × channels steps.
    m_iStepsPerHop = 5 * m_iChannels;
}

CStretchMC::~CStretchMC()
{
    DeInit();
}

// The FFT size doubles with each doubling of the rate band: 44100 or 48000 Hz give 4096, 96000 Hz
// gives 8192, 256000 Hz and above give 32768.
int CStretchMC::fftSizeForRate(float sampleRate)
{
    if (sampleRate < 32000.f) {
        return 2048;
    }
    if (sampleRate < 64000.f) {
        return 4096;
    }
    if (sampleRate < 128000.f) {
        return 8192;
    }
    if (sampleRate < 256000.f) {
        return 16384;
    }
    return 32768;
}

int CStretchMC::Init()
{
    // Freeing first lets Init be called again on an engine that already holds buffers.
    DeInit();
    const int n = m_iFFTSize;
    try {
        PVCreateInstance(&m_pPV);
    } catch (const std::bad_alloc&) {
        m_pPV = nullptr;
        return kDspErrMemory;
    }
    if (PVInitInstance(m_pPV, n, m_iOutHop, m_iInHop, m_iOutHop, 1, 100.f * m_fVocoderStretch, m_iChannels) != kDspOk) {
        DeInit();
        return kDspErrMemory;
    }
    // A product of 0.1 is the smallest allowed, so each hop yields the fewest output frames and a
    // block asks for the most input; the input buffer is sized for at least that.
    m_iInputCapacity = std::max(16 * n, GetMaxFramesNeeded(0.1f, 1.0f));
    for (int c = 0; c < m_iChannels; ++c) {
        // Zeroed by the allocator (freed with dspfFree): pages become
        // resident only as far as a stream fills them.
        m_apfInput[c] = zeroedFloats(m_iInputCapacity);
        // Each output block holds 32 N floats and the output pointer starts at its middle, leaving
        // 16 N floats in front of it.
        m_apfOutputBlock[c] = zeroedFloats(32 * n);
        if (!m_apfInput[c] || !m_apfOutputBlock[c]) {
            DeInit();
            return kDspErrMemory;
        }
        m_apfOutput[c] = m_apfOutputBlock[c] + 16 * n;
    }
    m_pResampler = new CFastResample(m_iChannels, kResamplerBlock, CFastResample::kInterpolationHermite);
    if (!m_pResampler || m_pResampler->Init() != kDspOk) {
        DeInit();
        return kDspErrMemory;
    }
    m_fVocoderStretch = 1.f;
    m_fPitch = 1.f;
    float stretch = 1.f;
    float pitch = 1.f;
    // Unit factors make the hops, vocoder stretch and targets consistent before Reset clears the
    // fills and starts priming.
    setFactors(stretch, pitch, false, false);
    Reset();
    return kDspOk;
}

void CStretchMC::DeInit()
{
    // Walks every slot up to kMaxChannels, not only the channels in use.
    for (int c = 0; c < kMaxChannels; ++c) {
        dspfFree(m_apfInput[c]);
        dspfFree(m_apfOutputBlock[c]);
        m_apfOutput[c] = nullptr;
    }
    delete m_pResampler;
    m_pResampler = nullptr;
    PVDeleteInstance(m_pPV);
    m_pPV = nullptr;
}

// ---- factors

bool CStretchMC::factorsAllowed(float stretch, float pitch)
{
    // The negated comparisons also turn away NaN, zero and negative factors.
    if (!std::isfinite(stretch) || !std::isfinite(pitch) || !(stretch > 0.f) || !(pitch > 0.f)) {
        return false;
    }
    if (pitch < 0.25f || pitch > 4.f) {
        return false;
    }
    // The product is what the vocoder stretches by: stretch 20 with pitch 0.25 gives 5 and passes,
    // stretch 50 with pitch 0.25 gives 12.5 and is refused.
    const float product = stretch * pitch;
    return product >= 0.1f && product <= 10.f;
}

int CStretchMC::inHopForProduct(float product) const
{
    const int n = m_iFFTSize;
    if (product <= 1.5f) {
        return m_iFineMode ? n / 8 : n / 4;
    }
    const double c = product;
    // Above 1.5 the input hop halves at each threshold, keeping the output hop (product × input
    // hop) from growing with the product: N = 4096 and product 3 give 256 in, 768 out; product 10
    // gives 64 in, 640 out.
    if (c <= 2.2) {
        return n / 8;
    }
    if (c <= 3.2) {
        return n / 16;
    }
    if (c <= 4.2) {
        return n / 32;
    }
    return n / 64;
}

int CStretchMC::evenOutHop(float product, int inHop)
{
    // Truncates, then clears the lowest bit: product 1.3 with input hop 1024 gives 1331.2, then
    // 1331, then 1330.
    return static_cast<int>(product * static_cast<float>(inHop)) & ~1;
}

int CStretchMC::SetStretchQPitchFactor(float& stretch, float pitch, bool keepOutputLength)
{
    const int result = setFactors(stretch, pitch, keepOutputLength, false);
    publish();
    return result;
}

int CStretchMC::SetStretchPitchQFactor(float stretch, float& pitch, bool keepOutputLength)
{
    const int result = setFactors(stretch, pitch, keepOutputLength, true);
    publish();
    return result;
}

// Quantises the stretch (keeping the pitch) or the pitch (keeping the
// stretch) to the hops chosen for their product and applies them; the
// quantised factor is written back.
int CStretchMC::setFactors(float& stretch, float& pitch, bool keepOutputLength, bool quantisePitch)
{
    if (!factorsAllowed(stretch, pitch)) {
        return kDspErrInvalidArgument;
    }
    const float product = stretch * pitch;
    const int inHop = inHopForProduct(product);
    const int outHop = evenOutHop(product, inHop);
    // The ratio actually realised: 1330 / 1024 is about 1.2988, so a stretch of 1.3 at pitch 1 is
    // written back as about 1.2988, or with the pitch quantised a pitch of 1 becomes about 0.9991.
    const float quantised = static_cast<float>(outHop) / static_cast<float>(inHop);
    // The pitch is written before applyHops because applyHops stores and uses it; the stretch is
    // only written back afterwards, as applyHops does not read it.
    if (quantisePitch) {
        pitch = quantised / stretch;
    }
    applyHops(inHop, outHop, pitch, keepOutputLength);
    if (!quantisePitch) {
        stretch = quantised / pitch;
    }
    return kDspOk;
}

void CStretchMC::applyHops(int inHop, int outHop, float pitch, bool keepOutputLength)
{
    const int half = m_iFFTSize / 2;
    m_fPitch = pitch;
    m_fInvPitch = 1.f / pitch;
    m_iInHop = inHop;
    m_iOutHop = outHop;
    m_fVocoderStretch = static_cast<float>(outHop) / static_cast<float>(inHop);
    m_dInvVocoderStretch = 1.0 / static_cast<double>(m_fVocoderStretch);
    if (m_iPriming) {
        // While priming, the output fill starts at the negative start-up offset, -N/2, divided by
        // the pitch unless the output length is kept: N = 4096 at pitch 2 gives -1024.
        m_iOutputFill = keepOutputLength ? -half : static_cast<int>(static_cast<float>(-half) / pitch);
        m_dTimePos = -half;
        m_iStartPos = -half;
        m_iStretchChangeOffset = 0;
        m_iProducedPerHop = outHop;
    }
    PVSetStretchFactor(m_pPV, m_iFFTSize, outHop, inHop, outHop, m_fVocoderStretch);
    m_iConsumedPerHop = inHop;
    m_iProducedPerHop = outHop;
    // The target total restarts from the ideal total; keeping the output length removes N/2 /
    // pitch - N/2, e.g. N = 4096 at pitch 0.5 removes 2048.
    m_dTargetOutTotal = m_dIdealOutTotal;
    if (keepOutputLength) {
        m_dTargetOutTotal -= static_cast<double>(half) / pitch - half;
    }
    m_iResamplerAlwaysOn = 1;
}

int CStretchMC::GetMaxFramesNeeded(float stretch, float pitch)
{
    if (!factorsAllowed(stretch, pitch)) {
        return -1;
    }
    // The hops and pitch in force are saved so that both trial settings below can be undone by one
    // applyHops.
    const int inHop = m_iInHop;
    const int outHop = m_iOutHop;
    const float previousPitch = m_fPitch;

    float s = stretch;
    float p = pitch;
    setFactors(s, p, false, true);
    const int pitchQuantised = GetFramesNeeded();
    s = stretch;
    p = pitch;
    setFactors(s, p, false, false);
    const int stretchQuantised = GetFramesNeeded();

    applyHops(inHop, outHop, previousPitch, false);
    publish();
    return std::max(pitchQuantised, stretchQuantised);
}

// ---- requests

int CStretchMC::GetFramesNeeded(int blockSize)
{
    if (blockSize >= 1 && blockSize <= 4 * m_iFFTSize) {
        m_iBlockSize = blockSize;
    }
    return GetFramesNeeded();
}

int CStretchMC::GetFramesNeeded()
{
    const float factor = std::max(m_fPitch, driftCorrectedFactor());
    // Output frames per hop after resampling, at least 1: 1024 produced at pitch 2 gives 512 when
    // the drift-corrected factor does not exceed 2.
    m_iFramesPerHopOut = std::max(1, static_cast<int>(std::floor(static_cast<float>(m_iProducedPerHop) / factor)));
    int needed = -m_iInputFill;
    int out = m_iOutputFill;
    // Counts hops until the output passes the block size; with out equal to the block size one
    // more hop is taken. Block 128, fill 0, 512 frames per hop and 1024 consumed per hop need one
    // hop, 1024 frames.
    while (m_iBlockSize >= out) {
        needed += m_iConsumedPerHop;
        out += m_iFramesPerHopOut;
    }
    // Priming needs another half FFT of input before the first frame.
    if (m_iPriming) {
        needed += m_iFFTSize / 2;
    }
    if (needed <= 0) {
        return 0;
    }
    // Rounded up to whole input hops: 1500 needed with a hop of 1024 asks for 2048.
    return (needed + m_iConsumedPerHop - 1) / m_iConsumedPerHop * m_iConsumedPerHop;
}

// ---- state

int CStretchMC::Reset()
{
    const int half = m_iFFTSize / 2;
    m_iInputFill = 0;
    m_iOutputFill = 0;
    m_iFlushed = 0;
    // With priming set, the next factor setting places the fills and time position at the start-up
    // offset.
    m_iPriming = 1;
    if (m_pResampler) {
        m_pResampler->Reset();
    }
    m_dTimePos = 0.0;
    m_iStartPos = 0;
    m_iStretchChangeOffset = 0;
    m_fPitch = 1.f;
    m_fInvPitch = 1.f;
    m_fResampleFactor = 1.f;
    m_dInvVocoderStretch = 1.0;
    m_dAppliedInvVocoderStretch = 1.0;
    m_iResamplerAlwaysOn = 0;
    m_dIdealOutTotal = 0.0;
    m_dExpectedOutTotal = 0.0;
    m_dTargetOutTotal = 0.0;
    m_dResamplerError = 0.0;
    m_fCorrectionSpan = static_cast<float>(half);
    // A flush lowers the band limit for the vocoder's tail; a new stream
    // starts with the limit last set from outside.
    m_iCutOffBinLimit = m_iCutOffBinSet;
    const int result = PVReset(m_pPV);
    publish();
    return result;
}

int CStretchMC::GetFramesBuffered()
{
    // Acquire pairs with the release stores in publish.
    return m_atFramesBuffered.load(std::memory_order_acquire);
}

int64_t CStretchMC::GetTimePos()
{
    return m_atTimePos.load(std::memory_order_acquire);
}

int CStretchMC::SetStereoInputMode(CStretchMCIf::_StretchStereoInputMode_ mode)
{
    if (m_iChannels != 2) {
        return kDspErrNotApplicable;
    }
    m_iStereoInputMode = mode;
    return kDspOk;
}

int CStretchMC::SetCutOffFreq(float hz)
{
    // NaN is refused; infinities pass and are clamped to 0 or N/2 below.
    if (std::isnan(hz)) {
        return kDspErrInvalidArgument;
    }
    setCutOffBinLimit(hz);
    m_iCutOffBinSet = m_iCutOffBinLimit;
    return kDspOk;
}

void CStretchMC::setCutOffBinLimit(float hz)
{
    // The bin is rounded up: N = 4096 at 44100 Hz with 10000 Hz gives 928.8, so bin 929.
    const double bin = std::ceil(static_cast<double>(m_iFFTSize) * hz / m_fSampleRate);
    m_iCutOffBinLimit = static_cast<int>(std::clamp(bin, 0.0, static_cast<double>(m_iFFTSize / 2)));
    PVSetCutOffBin(m_pPV, m_iCutOffBinLimit);
}

int64_t CStretchMC::timePosNow() const
{
    // Output frames still buffered, mapped back to input frames through the resample factor and
    // the inverse vocoder stretch in use: 512 frames at factor 1 and inverse stretch 0.5 are 256
    // input frames.
    const double pending = static_cast<double>(m_fResampleFactor) * m_iOutputFill * m_dAppliedInvVocoderStretch;
    // Truncation goes toward zero, also for the negative positions of the start-up.
    return static_cast<int64_t>(std::trunc(m_iStretchChangeOffset + m_dTimePos - pending));
}

void CStretchMC::publish()
{
    // Called only after a state change is complete, so a reader sees the values of the last
    // finished call.
    m_atTimePos.store(timePosNow(), std::memory_order_release);
    m_atFramesBuffered.store(m_iOutputFill, std::memory_order_release);
}
