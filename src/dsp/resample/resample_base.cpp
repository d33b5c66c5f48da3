#include "dsp/resample/resample_base.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/resample/resample_float.h"
#include "dsp/resample/resample_int.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
constexpr int kMaxZeroCrossings = 120;
constexpr int kEntriesPerZeroCrossing = 256;
constexpr int kFixedInitialSamples = 512;
constexpr float kPi = 3.1415927f;
constexpr float kMinFactor = 1.0f / 1000.0f;
constexpr float kMaxFactor = 1000.0f;
constexpr int kSlackFrames = 8;

// Reach of the filter for a factor: max(R, (zero crossings + 1) x max(1, 1 / factor) + 1).
int reachFor(int current, int zeroCrossings, float factor)
{
    const float wide = static_cast<float>(zeroCrossings + 1) * std::max(1.0f, 1.0f / factor) + 1.0f;
    return static_cast<int>(std::max(static_cast<float>(current), wide));
}
} // namespace

CResampleBase::CResampleBase(int zeroCrossings, int maxBlockFrames, int channels, int userArg, int sampleSize)
    : m_iZeroCrossings(zeroCrossings)
    , m_iTableLength(zeroCrossings * kEntriesPerZeroCrossing)
    , m_iSampleSize(sampleSize)
    , m_fRollOff(0.9f + static_cast<float>(zeroCrossings) * 0.025f * 0.03125f)
    , m_iChannels(channels)
    , m_iMaxBlockFrames(maxBlockFrames)
    , m_iUserArg(userArg)
    , m_iReach(2 * zeroCrossings + 2)
    , m_iAppend(2 * zeroCrossings + 2)
    , m_iProcess(2 * zeroCrossings + 2)
    , m_iMaxReach(reachFor(2 * zeroCrossings + 2, zeroCrossings, kMinFactor) + 1)
    , m_iHold(2 * zeroCrossings + 2)
    , m_dTime(2.0 * zeroCrossings + 2.0)
{
    dspVecLibDispatcher(-1);
}

CResampleBase::~CResampleBase()
{
    DeInit();
}

int CResampleBase::Create(CResampleBase*& out, int sampleType, int zeroCrossings, int maxBlockFrames, int channels,
                          int userArg)
{
    dspVecLibDispatcher(-1);
    out = nullptr;
    if (sampleType != kSampleFloat && sampleType != kSampleInt16) {
        return kDspErrInvalidArgument;
    }
    if (zeroCrossings < 1 || zeroCrossings > kMaxZeroCrossings || maxBlockFrames < 1) {
        return kDspErrInvalidArgument;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    CResampleBase* instance = nullptr;
    if (sampleType == kSampleInt16) {
        instance = new CResampleInt(zeroCrossings, maxBlockFrames, channels, userArg);
    } else {
        instance = new CResampleFloat(zeroCrossings, maxBlockFrames, channels, userArg);
    }
    if (!instance) {
        return kDspErrMemory;
    }
    const int result = instance->Init();
    if (result != kDspOk) {
        delete instance;
        return result;
    }
    out = instance;
    return kDspOk;
}

int CResampleBase::Destroy(CResampleBase* p)
{
    delete p;
    return kDspOk;
}

// Sample buffer layout, in frames: the origin sits far enough into the buffer
// for R frames of history plus every later growth of R (each growth moves the
// origin back); from the origin on there is room for 2 R of look-ahead and
// history plus a block.
int CResampleBase::Init()
{
    DeInit();
    const int64_t before = 2 * static_cast<int64_t>(m_iMaxReach) + kSlackFrames;
    const int64_t after = 2 * static_cast<int64_t>(m_iMaxReach) + m_iMaxBlockFrames + kSlackFrames;
    const int64_t bufferBytes = (before + after) * frameBytes();
    const int64_t tableBytes = static_cast<int64_t>(m_iTableLength) * m_iSampleSize;
    if (bufferBytes > INT32_MAX) {
        return kDspErrMemory;
    }
    m_pcBase = static_cast<char*>(dspAllocator::malloc(static_cast<int>(bufferBytes), dspAlloc::kAlign16));
    m_pTable = dspAllocator::malloc(static_cast<int>(tableBytes), dspAlloc::kAlign16);
    m_pDiff = dspAllocator::malloc(static_cast<int>(tableBytes), dspAlloc::kAlign16);
    m_pcFixed = static_cast<char*>(dspAllocator::malloc(kFixedInitialSamples * m_iSampleSize, dspAlloc::kAlign16));
    if (!m_pcBase || !m_pTable || !m_pDiff || !m_pcFixed) {
        DeInit();
        return kDspErrMemory;
    }
    m_iBufferFrames = static_cast<int>(before + after);
    m_iInitialOrigin = static_cast<int>(before);
    m_iFixedCapacity = kFixedInitialSamples;
    std::memset(m_pcFixed, 0, static_cast<size_t>(kFixedInitialSamples) * m_iSampleSize);
    InitTables(m_iTableLength);
    Reset();
    return kDspOk;
}

void CResampleBase::DeInit()
{
    dspAllocator::free(m_pcBase);
    dspAllocator::free(m_pTable);
    dspAllocator::free(m_pDiff);
    dspAllocator::free(m_pcFixed);
    m_pcBase = nullptr;
    m_pTable = nullptr;
    m_pDiff = nullptr;
    m_pcFixed = nullptr;
    m_iFixedCapacity = 0;
    m_iPendingFrames = 0;
}

int CResampleBase::Reset()
{
    const int reach = 2 * (m_iZeroCrossings + 1);
    if (m_pcBase) {
        std::memset(m_pcBase, 0, static_cast<size_t>(m_iBufferFrames) * frameBytes());
    }
    m_iOriginFrame = m_iInitialOrigin;
    m_iReach = m_iAppend = m_iProcess = reach;
    m_iBuffered = 0;
    m_iLastCreep = 0;
    m_iLastOutput = 0;
    m_dTime = reach;
    m_iHold = reach;
    m_bFirstCall = true;
    m_iEntriesPerZeroCrossing = kEntriesPerZeroCrossing;
    return kDspOk;
}

float CResampleBase::sinc(float x) const
{
    if (x == 0.0f) {
        return 1.0f;
    }
    const float s = static_cast<float>(std::sin(static_cast<double>(m_fRollOff * kPi * x)));
    return s / (kPi * x);
}

float CResampleBase::Bessel(float x)
{
    const double half = 0.5 * static_cast<double>(x);
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 1000; ++k) {
        const double t = half / k;
        term *= t * t;
        sum += term;
        if (term < 1e-21 * sum) {
            break;
        }
    }
    return static_cast<float>(sum);
}

float CResampleBase::window(float x, int length) const
{
    const float u = x / static_cast<float>(length - 1);
    const float arg = std::max(0.0f, 1.0f - u * u);
    return Bessel(m_fBeta * std::sqrt(arg)) / Bessel(m_fBeta);
}

bool CResampleBase::usableRates(float inputRate, float outputRate)
{
    if (!(inputRate > 0.0f) || !(outputRate > 0.0f) || !std::isfinite(inputRate) || !std::isfinite(outputRate)) {
        return false;
    }
    const float factor = outputRate / inputRate;
    return factor >= kMinFactor && factor <= kMaxFactor;
}

int CResampleBase::Process(const char* in, char* out, float inputRate, float outputRate, unsigned channels,
                           unsigned frames)
{
    if (!m_pcBase || static_cast<int>(channels) != m_iChannels || !usableRates(inputRate, outputRate)) {
        return 0;
    }
    const int count = static_cast<int>(std::min<unsigned>(frames, static_cast<unsigned>(m_iMaxBlockFrames)));
    if (count > 0 && !in) {
        return 0;
    }
    m_bFirstCall = false;
    return processBlock(in, out, outputRate / inputRate, count);
}

void CResampleBase::growReach(float factor)
{
    const int reach = std::min(reachFor(m_iReach, m_iZeroCrossings, factor), m_iMaxReach);
    const int d = reach - m_iReach;
    if (d <= 0) {
        return;
    }
    // Everything keeps its place in memory; the origin moves back, so every
    // position counted from it grows by d.
    m_iAppend += d;
    m_iProcess += d;
    m_dTime += d;
    m_iOriginFrame -= d;
    m_iReach = reach;
    // The look-ahead has to grow with the reach: d more input frames are held
    // back before the next output (at the first call this makes the whole
    // new reach).
    m_iHold += d;
}

// Outputs due for `frames` consumed input frames: about ceil(frames x factor).
int CResampleBase::outputCount(float factor, int frames) const
{
    int i = 0;
    if (factor >= 1.0f) {
        const long limit = std::lrintf(static_cast<float>(frames) * factor * 100.0f);
        while (100L * i < limit) {
            ++i;
        }
    } else {
        const float inverse = 1.0f / factor;
        const long limit = 100L * frames;
        while (std::lrintf(static_cast<float>(i) * inverse * 100.0f) < limit) {
            ++i;
        }
    }
    return i;
}

int CResampleBase::processBlock(const char* in, char* out, float factor, int frames)
{
    growReach(factor);
    const float gain = factor < 1.0f ? 0.99f * factor : 0.99f;

    // Append the input behind what is buffered.
    if (frames > 0) {
        std::memcpy(origin() + static_cast<std::ptrdiff_t>(m_iAppend + m_iBuffered) * frameBytes(), in,
                    static_cast<size_t>(frames) * frameBytes());
    }
    m_iBuffered += frames;
    m_iLastOutput = 0;

    // Frames held back as look-ahead (the first R frames after creation or a
    // reset, and each growth of R): until they have all arrived nothing is
    // converted.
    int consume = m_iBuffered;
    if (m_iHold > 0) {
        if (m_iBuffered < m_iHold) {
            return 0;
        }
        consume -= m_iHold;
        m_iHold = 0;
    }
    const int end = m_iBuffered + m_iAppend; // end of the buffered input, from the origin

    m_iTableStep = factor * 256.0f > 256.0f ? 32768 : static_cast<int>(factor * 256.0f * 128.0f + 0.5);
    const int count = std::max(outputCount(factor, consume), 0);
    const double step = static_cast<double>(1.0f / factor);
    double time = m_dTime;
    for (int c = 0; c < m_iChannels; ++c) {
        time = ResampleData(c, m_dTime, step, count, gain, out);
    }
    m_dTime = time;
    m_iLastOutput = count;

    m_iBuffered = end - (consume + 2 * m_iReach);
    m_dTime -= consume;
    m_iProcess += consume;
    rebase(consume, end);
    return count;
}

// Re-bases the time by whole frames and moves the buffered input so that the
// origin again lies R frames before the next output time, keeping R frames of
// history before it.
void CResampleBase::rebase(int consume, int end)
{
    const int reach = m_iReach;
    m_iLastCreep = static_cast<int>(m_dTime - reach);
    if (m_iLastCreep != 0) {
        m_dTime -= m_iLastCreep;
        m_iProcess += m_iLastCreep;
    }
    const int shift = m_iProcess - reach;
    const int from = m_iProcess - 2 * reach;
    const int frames = end - from;
    if (frames > 0 && shift != 0) {
        std::memmove(origin() - static_cast<std::ptrdiff_t>(reach) * frameBytes(),
                     origin() + static_cast<std::ptrdiff_t>(from) * frameBytes(),
                     static_cast<size_t>(frames) * frameBytes());
    }
    m_iAppend = consume + 3 * reach - m_iProcess;
    m_iProcess = reach;
}

bool CResampleBase::ensureFixedCapacity(int64_t samples)
{
    if (samples <= m_iFixedCapacity) {
        return true;
    }
    if (samples * m_iSampleSize > INT32_MAX) {
        return false;
    }
    void* grown = dspAllocator::realloc(m_pcFixed, static_cast<int>(samples * m_iSampleSize), dspAlloc::kAlign16);
    if (!grown) {
        return false;
    }
    m_pcFixed = static_cast<char*>(grown);
    m_iFixedCapacity = static_cast<int>(samples);
    return true;
}

int CResampleBase::ProcessFixedOutput(const char* in, char* out, float inputRate, float outputRate, int channels,
                                      int frames, int outFrames)
{
    if (!m_pcBase || channels != m_iChannels || !usableRates(inputRate, outputRate)) {
        return 0;
    }
    outFrames = std::max(outFrames, 0);
    frames = std::clamp(frames, 0, m_iMaxBlockFrames);
    // Room for what is pending plus the most one conversion can produce.
    const double factor = static_cast<double>(outputRate) / inputRate;
    const int64_t most = static_cast<int64_t>(std::ceil((frames + 2.0) * factor)) + 4;
    const int64_t needed = std::max<int64_t>(outFrames + 256, m_iPendingFrames + most) * channels;
    if (!ensureFixedCapacity(needed)) {
        return 0;
    }
    const std::ptrdiff_t frameSize = static_cast<std::ptrdiff_t>(frameBytes());
    const int produced = Process(in, m_pcFixed + m_iPendingFrames * frameSize, inputRate, outputRate,
                                 static_cast<unsigned>(channels), static_cast<unsigned>(frames));
    const int available = m_iPendingFrames + produced;
    const int delivered = std::min(available, outFrames);
    if (delivered > 0) {
        std::memcpy(out, m_pcFixed, static_cast<size_t>(delivered) * frameSize);
    }
    m_iPendingFrames = std::max(available - outFrames, 0);
    if (m_iPendingFrames > 0) {
        std::memmove(m_pcFixed, m_pcFixed + delivered * frameSize, static_cast<size_t>(m_iPendingFrames) * frameSize);
        return outFrames;
    }
    return available;
}

// Frames still to be held back before output starts at a factor (output
// over input rate): what is held now plus the growth of the reach it needs.
int CResampleBase::holdFor(float factor) const
{
    return m_iHold + std::min(reachFor(m_iReach, m_iZeroCrossings, factor), m_iMaxReach) - m_iReach;
}

int CResampleBase::getNumOfSamplesNeeded(int outFrames, float inputRate, float outputRate) const
{
    if (!usableRates(inputRate, outputRate)) {
        return 0;
    }
    const float r = inputRate / outputRate;
    const int hold = holdFor(outputRate / inputRate);
    if (hold > 0) {
        const double needed = std::ceil(static_cast<double>(outFrames) * r + hold) - m_iBuffered;
        return needed > 0.0 ? static_cast<int>(needed) : 0;
    }
    const float needed = std::ceil(static_cast<float>(outFrames) * r - static_cast<float>(m_iBuffered));
    return needed > 0.0f ? static_cast<int>(needed) : 0;
}

int CResampleBase::GetNumFramesNeededFixedOutput(int outFrames, float inputRate, float outputRate) const
{
    if (!usableRates(inputRate, outputRate)) {
        return 0;
    }
    const float r = inputRate / outputRate;
    // Before the first conversion frames kept pending across a reset are not
    // counted: the surplus they leave stays pending for the next call.
    if (m_bFirstCall) {
        return getNumOfSamplesNeeded(outFrames, inputRate, outputRate);
    }
    if (holdFor(outputRate / inputRate) > 0) {
        return getNumOfSamplesNeeded(std::max(outFrames - m_iPendingFrames, 0), inputRate, outputRate);
    }
    const float needed = std::ceil(static_cast<float>(outFrames) * r - static_cast<float>(m_iBuffered) -
                                   r * static_cast<float>(m_iPendingFrames));
    return needed > 0.0f ? static_cast<int>(needed) : 0;
}
