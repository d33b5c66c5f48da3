/*
 * Holds the behaviour shared by all level meters. The constructor allocates the per-channel state,
 * maxima and noise arrays, fills the noise table and applies the type's default attack and
 * release. Any allocation failure is recorded as an init error rather than thrown. Process copies
 * the input to out, adding noise when that is on, and then runs the three virtual steps in place
 * on out: pre-process, smoothing and post-process. It then updates the per-channel maxima from the
 * final readings, so those maxima are in decibels whenever decibel output is on.
 */
#include "dsp/metering/metering.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace dspMetering {

namespace {
// 20 / ln 10: natural logarithm to decibels of an amplitude.
constexpr float kLnToDbAmplitude = 8.685889f;
// The reading of silence in decibels, 20 log10(1e-17).
constexpr float kSilenceFloor = 1e-17f;
// Times below this many ms give a coefficient of 1, so the reading follows its input with no
// smoothing.
constexpr float kMinTime = 0.01f;

struct DefaultTimes {
    float attack;
    float release;
};

// Types not listed here, such as PPM and both true-peak types, get 10 ms attack and 1500 ms
// release. The integrating types get a release of 0.
DefaultTimes defaultTimes(CMeteringIf::MeterTypes_t type)
{
    switch (type) {
    case CMeteringIf::kMeterPPMFall2400:
        return {5.f, 2400.f};
    case CMeteringIf::kMeterPPMFall2800:
        return {10.f, 2800.f};
    case CMeteringIf::kMeterRMS:
    case CMeteringIf::kMeterVU:
    case CMeteringIf::kMeterLeqA:
    case CMeteringIf::kMeterLeq1770:
        return {300.f, 0.f};
    default:
        return {10.f, 1500.f};
    }
}
} // namespace

// The constructor keeps going after a failed allocation and only records it, which is why the loop
// below checks each array for null.
CMetering::CMetering(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
    : m_iSampleRate(sampleRate)
    , m_iChannels(channels)
    , m_eType(type)
{
    dspVecLibDispatcher(-1);
    m_pfState = allocChannelFloats();
    m_pfMaxLastBlock = allocChannelFloats();
    m_pfMaxOverall = allocChannelFloats();
    m_pfNoise = dspfMalloc(kNoiseTableLength);
    if (!m_pfNoise) {
        setInitError();
    } else {
        fillNoiseTable();
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (m_pfMaxLastBlock) {
            m_pfMaxLastBlock[c] = kNoMaximum;
        }
        if (m_pfMaxOverall) {
            m_pfMaxOverall[c] = kNoMaximum;
        }
    }
    // applyParam is called directly, so the defaults skip the range check that SetParam performs.
    const DefaultTimes times = defaultTimes(type);
    applyParam(kParamAttack, times.attack);
    applyParam(kParamRelease, times.release);
}

CMetering::~CMetering()
{
    dspfFree(m_pfState);
    dspfFree(m_pfMaxLastBlock);
    dspfFree(m_pfMaxOverall);
    dspfFree(m_pfNoise);
}

float* CMetering::allocChannelFloats()
{
    // A channel count of 0 or less yields null and also records the init error.
    float* p = m_iChannels > 0 ? dspfMalloc(m_iChannels) : nullptr;
    if (!p) {
        setInitError();
        return nullptr;
    }
    dspfSetZero(p, m_iChannels);
    return p;
}

// Each meter draws its table from its own generator, so meters created on
// different threads neither race nor disturb the process-wide rand() sequence.
void CMetering::fillNoiseTable()
{
    // The fixed seed gives every meter the same table, so the output with noise on is reproducible
    // from run to run.
    std::minstd_rand generator(0x5eed);
    std::uniform_real_distribution<float> uniform(-1.f, 1.f);
    for (int i = 0; i < kNoiseTableLength; ++i) {
        m_pfNoise[i] = uniform(generator) * 1e-16f;
    }
}

bool CMetering::isPeakFallType() const
{
    return m_eType == kMeterPPMFall2400 || m_eType == kMeterPPMFall2800;
}

// For example, at 48000 Hz and 10 ms: -2200 / 480000 = -0.00458, exp of that is 0.99543, and the
// coefficient is about 0.00457. Peak-fall types use the other constant.
float CMetering::CalcFilterCoeff(float ms) const
{
    if (ms < kMinTime) {
        return 1.f;
    }
    const float fs = static_cast<float>(m_iSampleRate);
    const float constant = isPeakFallType() ? -3951.f : -2200.f;
    return 1.f - std::exp(constant / (fs * ms));
}

float CMetering::CalcDecayCoeff(float ms) const
{
    const float fs = static_cast<float>(m_iSampleRate);
    // fs * ms / 1000 is the number of samples in `ms`, so multiplying by this factor once per
    // sample compounds to the base constant after that time. At 48000 Hz and 2400 ms that is
    // 115200 samples.
    return std::pow(0.063095726f, 1.f / (fs * ms / 1000.f));
}

// Stores the raw value for GetParam and then derives the coefficient. Attack is always derived
// through CalcFilterCoeff. Release depends on the type: a one-pole coefficient for PPM and the
// true-peak types, a decay factor for the fall types, and 0 for every other type.
void CMetering::applyParam(int param, float value)
{
    m_afParam[param] = value;
    if (param == kParamAttack) {
        m_fAttack = CalcFilterCoeff(value);
        return;
    }
    switch (m_eType) {
    case kMeterPPM:
    case kMeterTruePeakFast:
    case kMeterTruePeak:
        if (value < kMinTime) {
            m_fRelease = 1.f;
        } else {
            const float fs = static_cast<float>(m_iSampleRate);
            m_fRelease = 1.f - std::exp(-2200.f / (fs * value));
        }
        break;
    case kMeterPPMFall2400:
    case kMeterPPMFall2800:
        m_fRelease = CalcDecayCoeff(value);
        break;
    default:
        m_fRelease = 0.f;
        break;
    }
}

int CMetering::SetParam(CMeteringIf::Parameters_t param, float value)
{
    // Written as !(value >= 0) so that NaN is rejected as well as negative values.
    if (!(value >= 0.f) || (param != kParamAttack && param != kParamRelease)) {
        return kDspErrInvalidArgument;
    }
    applyParam(param, value);
    return kDspOk;
}

float CMetering::GetParam(CMeteringIf::Parameters_t param)
{
    if (param != kParamAttack && param != kParamRelease) {
        return 0.f;
    }
    return m_afParam[param];
}

int CMetering::SetAddDenormalNoise(bool on)
{
    m_bAddDenormalNoise = on;
    return kDspOk;
}

bool CMetering::GetAddDenormalNoise()
{
    return m_bAddDenormalNoise;
}

int CMetering::SetOutputInDB(bool on)
{
    m_bOutputInDB = on;
    return kDspOk;
}

bool CMetering::GetOutputInDB()
{
    return m_bOutputInDB;
}

// The noise index restarts at 0 for each chunk of kNoiseTableLength samples. For example, 1200
// samples are handled in chunks of 512, 512 and 176, and each chunk reads the table from its
// start.
void CMetering::AddDenormalNoise(float* in, float* out, int frames)
{
    const int n = frames * m_iChannels;
    for (int start = 0; start < n; start += kNoiseTableLength) {
        const int count = std::min(kNoiseTableLength, n - start);
        for (int i = 0; i < count; ++i) {
            out[start + i] = in[start + i] + m_pfNoise[i];
        }
    }
}

int CMetering::Process(float* in, float* out, int frames)
{
    // Invalid input leaves out and the maxima untouched and still reports kDspOk.
    if (frames <= 0 || !in || !out) {
        return kDspOk;
    }
    const int n = frames * m_iChannels;
    if (m_bAddDenormalNoise) {
        AddDenormalNoise(in, out, frames);
    } else if (in != out) {
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(n));
    }
    // Rectify, then smooth, then scale and convert. Derived types replace individual steps, so the
    // order of these three calls is part of the contract.
    InternPreProcess(out, frames);
    InternProcess(out, frames);
    InternPostProcess(out, frames);

    // The last-block maxima restart on every call. Overall maxima only grow, until Reset restarts
    // them.
    std::fill(m_pfMaxLastBlock, m_pfMaxLastBlock + m_iChannels, kNoMaximum);
    for (int f = 0; f < frames; ++f) {
        const float* frame = out + static_cast<size_t>(f) * m_iChannels;
        for (int c = 0; c < m_iChannels; ++c) {
            m_pfMaxLastBlock[c] = std::max(m_pfMaxLastBlock[c], frame[c]);
        }
    }
    for (int c = 0; c < m_iChannels; ++c) {
        m_pfMaxOverall[c] = std::max(m_pfMaxOverall[c], m_pfMaxLastBlock[c]);
    }
    return kDspOk;
}

// The base class has no weighting filter, so only the noise or copy step runs here.
int CMetering::ApplyFilterFunction(float* in, float* out, int frames)
{
    if (frames <= 0 || !in || !out) {
        return kDspOk;
    }
    if (m_bAddDenormalNoise) {
        AddDenormalNoise(in, out, frames);
    } else if (in != out) {
        std::memcpy(out, in, sizeof(float) * static_cast<size_t>(frames * m_iChannels));
    }
    return kDspOk;
}

int CMetering::InternPreProcess(float* buffer, int frames)
{
    dspfRealAbs_I(buffer, frames * m_iChannels);
    return kDspOk;
}

int CMetering::InternProcess(float* buffer, int frames)
{
    const float attack = m_fAttack;
    for (int f = 0; f < frames; ++f) {
        float* frame = buffer + static_cast<size_t>(f) * m_iChannels;
        for (int c = 0; c < m_iChannels; ++c) {
            float s = m_pfState[c];
            // With an attack coefficient of 1 this becomes s = x, so the reading follows the
            // rectified input exactly.
            s = s + (frame[c] - s) * attack;
            m_pfState[c] = s;
            frame[c] = s;
        }
    }
    return kDspOk;
}

int CMetering::InternPostProcess(float* buffer, int frames)
{
    const int n = frames * m_iChannels;
    // The scale is applied before the logarithm, so it acts as a linear gain on the reading.
    dspfRealMulC_I(buffer, m_fScale, n);
    if (m_bOutputInDB) {
        dspfRealLn_I(buffer, kSilenceFloor, kSilenceFloor, n);
        // The natural logarithm times 20 / ln 10 gives 20 log10 of the amplitude.
        dspfRealMulC_I(buffer, kLnToDbAmplitude, n);
    }
    return kDspOk;
}

// Takes power readings. Decibel output uses 10 / ln 10 on the natural logarithm; otherwise the
// square root turns power back into an amplitude.
int CMetering::PostProcessPower(float* buffer, int frames)
{
    const int n = frames * m_iChannels;
    if (m_bOutputInDB) {
        // 10 log10(x + 1e-34).
        dspfRealAddC_I(buffer, 1e-34f, n);
        dspfRealLn_I(buffer, 1e-34f, 1e-34f, n);
        dspfRealMulC_I(buffer, 4.3429446f, n);
    } else {
        dspfRealSqrt_I(buffer, n);
    }
    return kDspOk;
}

int CMetering::GetMax(CMeteringIf::Maxima_t which, float* out)
{
    if (!out || (which != kMaxLastBlock && which != kMaxOverall)) {
        return kDspErrInvalidArgument;
    }
    const float* src = which == kMaxLastBlock ? m_pfMaxLastBlock : m_pfMaxOverall;
    std::copy(src, src + m_iChannels, out);
    if (m_bOutputInDB) {
        // The readings, and so the maxima, are decibels already; a channel
        // without a reading reports silence.
        const float silenceDb = std::log(kSilenceFloor) * kLnToDbAmplitude;
        for (int c = 0; c < m_iChannels; ++c) {
            out[c] = std::max(out[c], silenceDb);
        }
    }
    return kDspOk;
}

// Only the overall maxima restart here. The last-block maxima are left as they are until the next
// Process.
int CMetering::Reset(bool keepState)
{
    if (!keepState) {
        dspfSetZero(m_pfState, m_iChannels);
        m_fScale = 1.f;
    }
    std::fill(m_pfMaxOverall, m_pfMaxOverall + m_iChannels, kNoMaximum);
    return kDspOk;
}

} // namespace dspMetering
