/*
 * Upsamples non-interleaved float channels by 4 or 6 with a polyphase FIR. The coefficient table
 * is split into one branch per output phase and then laid out again tap by tap into rows, so each
 * input frame gives its factor outputs from one pass over the taps. Init allocates the per-channel
 * history, branches and rows, then calls SetUpsamplingFactor, which fills them and derives taps,
 * delay and start-up count; before Init, ProcessData and FlushBuffer return 0. ProcessData copies
 * each block behind the last taps - 1 input frames and, once the start-up frames are in, filter()
 * runs the vector kernels and slides the history down. m_iBufferedFrames (frames received minus
 * frames filtered) links ProcessData, FlushBuffer and GetFramesNeeded.
 */
#include "dsp/resample/simple_upsample.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/resample/upsample_filters.h"

#include <algorithm>
#include <cstring>

namespace {
// Divided by the factor this gives the taps per branch: 24 for x4 and 16 for x6 with a 96-tap
// table.
constexpr int kTableTaps = dspUpsampleFilters::kUpsampleFilterTaps;

bool isSupported(int factor)
{
    return factor == CSimpleUpsample::kUpsampleBy4 || factor == CSimpleUpsample::kUpsampleBy6;
}
} // namespace

CSimpleUpsample::CSimpleUpsample()
{
    dspVecLibDispatcher(-1);
}

CSimpleUpsample::~CSimpleUpsample()
{
    DeInit();
}

int CSimpleUpsample::Init(int channels, int blockSize, CSimpleUpsample::UpsamplingFactor_t factor)
{
    // Released first, so a second Init does not leak and a rejected call leaves the object
    // uninitialised.
    DeInit();
    if (!isSupported(factor)) {
        return -1;
    }
    if (channels < 1 || blockSize < 1) {
        return kDspErrInvalidArgument;
    }
    m_iChannels = channels;
    m_iBlockSize = blockSize;
    m_ppfHistory = static_cast<float**>(
        dspAllocator::malloc(static_cast<int>(sizeof(float*)) * channels, dspAlloc::kAlign4));
    if (!m_ppfHistory) {
        DeInit();
        return kDspErrMemory;
    }
    // Every slot is nulled first, so that DeInit, walking all m_iChannels entries after a failed
    // allocation, meets only allocated or null pointers.
    std::fill(m_ppfHistory, m_ppfHistory + channels, nullptr);
    for (int c = 0; c < channels; ++c) {
        m_ppfHistory[c] = dspfMalloc(blockSize + kHistoryMargin);
        if (!m_ppfHistory[c]) {
            DeInit();
            return kDspErrMemory;
        }
        dspfSetZero(m_ppfHistory[c], blockSize + kHistoryMargin);
    }
    for (float*& branch : m_apfBranch) {
        branch = dspfMalloc(kBranchLength);
        if (!branch) {
            DeInit();
            return kDspErrMemory;
        }
        dspfSetZero(branch, kBranchLength);
    }
    m_pfRows = dspfMalloc(kRowsLength);
    if (!m_pfRows) {
        DeInit();
        return kDspErrMemory;
    }
    dspfSetZero(m_pfRows, kRowsLength);
    SetUpsamplingFactor(factor);
    m_iBufferedFrames = 0;
    return kDspOk;
}

void CSimpleUpsample::DeInit()
{
    // m_iChannels is cleared only after this loop, so it still names every slot Init nulled or
    // filled.
    if (m_ppfHistory) {
        for (int c = 0; c < m_iChannels; ++c) {
            dspfFree(m_ppfHistory[c]);
        }
        dspAllocator::free(m_ppfHistory);
        m_ppfHistory = nullptr;
    }
    for (float*& branch : m_apfBranch) {
        dspfFree(branch);
    }
    dspfFree(m_pfRows);
    m_pfRows = nullptr;
    m_iChannels = 0;
    m_iBlockSize = 0;
    m_iBufferedFrames = 0;
}

int CSimpleUpsample::SetUpsamplingFactor(CSimpleUpsample::UpsamplingFactor_t factor)
{
    if (!isSupported(factor)) {
        return -1;
    }
    // History and m_iBufferedFrames are left as they are, so a switch mid-stream filters the old
    // history with the new branches.
    ResortFilterCoeffs(factor);
    setDerived(factor);
    return kDspOk;
}

int CSimpleUpsample::ResortFilterCoeffs(CSimpleUpsample::UpsamplingFactor_t factor)
{
    const int f = factor == kUpsampleBy4 ? 4 : 6;
    const double* table = f == 4 ? dspUpsampleFilters::kFilterX4 : dspUpsampleFilters::kFilterX6;
    if (!m_apfBranch[0]) {
        return kDspOk;
    }
    // Coefficient j goes to branch j mod factor as its tap j div factor.
    for (int j = 0; j < kTableTaps; ++j) {
        m_apfBranch[j % f][j / f] = static_cast<float>(table[j]);
    }
    fillRows(f);
    return kDspOk;
}

void CSimpleUpsample::fillRows(int factor)
{
    if (!m_pfRows) {
        return;
    }
    // The factor rounded up to a multiple of 4 gives stride 4 for x4 and 8 for x6, so every row is
    // made of whole Vec4 loads.
    const int stride = (factor + 3) / 4 * 4;
    const int taps = kTableTaps / factor;
    // Keeps places 6 and 7 of each x6 row at zero, so the unused upper lanes add nothing to the
    // sums.
    dspfSetZero(m_pfRows, kRowsLength);
    for (int t = 0; t < taps; ++t) {
        for (int i = 0; i < factor; ++i) {
            // The reversed branch order makes place i output sample i of the frame: for x4, row t
            // holds branches 3, 2, 1, 0 at tap t.
            m_pfRows[t * stride + i] = m_apfBranch[factor - 1 - i][t];
        }
    }
}

void CSimpleUpsample::setDerived(int factor)
{
    m_iFactor = factor;
    // For x4: 24 taps, a delay of 24 x 4 / 2 = 48 output samples and a start-up of 48 / 4 = 12
    // input frames; for x6: 16, 48 and 8.
    m_iTaps = kTableTaps / factor;
    m_iFilterDelay = m_iTaps * factor / 2;
    m_iStartupFrames = m_iFilterDelay / factor;
}

void CSimpleUpsample::Reset()
{
    m_iBufferedFrames = 0;
    if (m_ppfHistory) {
        for (int c = 0; c < m_iChannels; ++c) {
            dspfSetZero(m_ppfHistory[c], m_iBlockSize + kHistoryMargin);
        }
    }
}

int CSimpleUpsample::GetFramesNeeded(int outFrames) const
{
    // Past start-up, m_iBufferedFrames equals the start-up count and b = a. From a fresh start at
    // x4, 400 outputs give a = 100 and b = 112.
    const int a = outFrames / m_iFactor;
    const int b = std::max(a + m_iStartupFrames - m_iBufferedFrames, 0);
    return std::max(a, b);
}

int CSimpleUpsample::ProcessData(float** in, int frames, float** out)
{
    if (!m_ppfHistory || frames <= 0) {
        return 0;
    }
    // History holds taps - 1 past frames plus one block, so further frames are not read.
    frames = std::min(frames, m_iBlockSize);
    // Until the start-up frames are in, the input goes further back in the
    // history, so that the first output lies at the time of the first input.
    const int skip = std::max(m_iStartupFrames - m_iBufferedFrames, 0);
    for (int c = 0; c < m_iChannels; ++c) {
        // Start-up blocks chain: at x4, blocks of 5 then 10 land at positions 11..15 (skip 12) and
        // 16..25 (skip 7).
        std::memcpy(m_ppfHistory[c] + m_iTaps - 1 - skip, in[c], sizeof(float) * static_cast<size_t>(frames));
    }
    m_iBufferedFrames += frames;
    if (m_iBufferedFrames < m_iStartupFrames) {
        return 0;
    }
    // The skipped frames make no output of their own: at x4, a first block of 100 gives n = 88,
    // writes 352 samples and leaves 12 buffered.
    const int n = frames - skip;
    filter(n, out);
    return n * m_iFactor;
}

int CSimpleUpsample::FlushBuffer(float** out)
{
    if (!m_ppfHistory) {
        return 0;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        dspfSetZero(m_ppfHistory[c] + m_iTaps - 1, m_iBlockSize + kHistoryMargin - (m_iTaps - 1));
    }
    // Whatever was buffered (a full filter, or fewer frames before the
    // start-up completed) now counts as complete.
    m_iBufferedFrames = std::max(m_iBufferedFrames, m_iStartupFrames);
    // Filtering the start-up count always yields the filter delay, 12 x 4 or 8 x 6 = 48 samples
    // per channel.
    filter(m_iStartupFrames, out);
    return m_iFilterDelay;
}

namespace {

using Vec4 = float __attribute__((vector_size(16)));

Vec4 loadVec(const float* p)
{
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Only min(factor, 4) lanes are written, so the x6 upper vector stores just its two used outputs.
void storeFrame(float* dst, const Vec4& a, int factor)
{
    std::memcpy(dst, &a, sizeof(float) * static_cast<size_t>(std::min(factor, 4)));
}

// Output sample i + 4 l is the dot product of branch 3 - i with history
// positions l .. l + taps - 1: per frame, the 4 outputs are the sum over the
// taps of row t times history[l + t]. Four frames at a time keep four
// independent sums in registers.
void filterBy4(const float* rows, int taps, const float* h, float* dst, int frames)
{
    int l = 0;
    for (; l + 4 <= frames; l += 4) {
        Vec4 a0 = {}, a1 = {}, a2 = {}, a3 = {};
        for (int t = 0; t < taps; ++t) {
            const Vec4 row = loadVec(rows + 4 * t);
            const float* x = h + l + t;
            a0 += row * x[0];
            a1 += row * x[1];
            a2 += row * x[2];
            a3 += row * x[3];
        }
        float* o = dst + 4 * l;
        storeFrame(o, a0, 4);
        storeFrame(o + 4, a1, 4);
        storeFrame(o + 8, a2, 4);
        storeFrame(o + 12, a3, 4);
    }
    for (; l < frames; ++l) {
        Vec4 a = {};
        for (int t = 0; t < taps; ++t) {
            a += loadVec(rows + 4 * t) * h[l + t];
        }
        storeFrame(dst + 4 * l, a, 4);
    }
}

// The same for 6 outputs per frame: rows of 8 (6 used), two vectors each.
void filterBy6(const float* rows, int taps, const float* h, float* dst, int frames)
{
    int l = 0;
    for (; l + 4 <= frames; l += 4) {
        Vec4 a0 = {}, b0 = {}, a1 = {}, b1 = {}, a2 = {}, b2 = {}, a3 = {}, b3 = {};
        for (int t = 0; t < taps; ++t) {
            const Vec4 lo = loadVec(rows + 8 * t);
            const Vec4 hi = loadVec(rows + 8 * t + 4);
            const float* x = h + l + t;
            a0 += lo * x[0];
            b0 += hi * x[0];
            a1 += lo * x[1];
            b1 += hi * x[1];
            a2 += lo * x[2];
            b2 += hi * x[2];
            a3 += lo * x[3];
            b3 += hi * x[3];
        }
        float* o = dst + 6 * l;
        storeFrame(o, a0, 4);
        storeFrame(o + 4, b0, 2);
        storeFrame(o + 6, a1, 4);
        storeFrame(o + 10, b1, 2);
        storeFrame(o + 12, a2, 4);
        storeFrame(o + 16, b2, 2);
        storeFrame(o + 18, a3, 4);
        storeFrame(o + 22, b3, 2);
    }
    for (; l < frames; ++l) {
        Vec4 a = {}, b = {};
        for (int t = 0; t < taps; ++t) {
            a += loadVec(rows + 8 * t) * h[l + t];
            b += loadVec(rows + 8 * t + 4) * h[l + t];
        }
        storeFrame(dst + 6 * l, a, 4);
        storeFrame(dst + 6 * l + 4, b, 2);
    }
}

} // namespace

void CSimpleUpsample::filter(int frames, float** out)
{
    // ProcessData passes n = 0 when a block exactly completes the start-up.
    if (frames <= 0) {
        return;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        const float* history = m_ppfHistory[c];
        if (m_iFactor == kUpsampleBy4) {
            filterBy4(m_pfRows, m_iTaps, history, out[c], frames);
        } else {
            filterBy6(m_pfRows, m_iTaps, history, out[c], frames);
        }
        // Keeps m_iTaps floats starting at the first frame not consumed, so the last taps - 1
        // input frames sit before position taps - 1, where the next block goes.
        std::memmove(m_ppfHistory[c], history + frames, sizeof(float) * static_cast<size_t>(m_iTaps));
    }
    m_iBufferedFrames -= frames;
}
