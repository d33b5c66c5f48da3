/*
 * Estimates the bar length, beats per bar and downbeat position for a window of audio from its
 * onsets. SetOnsetMarks stores the onset positions, and SetAnalysisBounds picks the window's
 * onsets and estimates a grid step. Analyse feeds audio cut at onset boundaries to CChroma, which
 * yields one harmony-change value per inter-onset segment, and to CBassIntensity for the bass
 * function. Once Analyse passes the last onset, Process maps both functions onto the grid,
 * measures their self-similarity over lags of about 0.75 to 4 s, picks the bar lag and meter, and
 * places the downbeat. The weight from SetParam blends bass against harmony.
 */
#include "dsp/beat/downbeat.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/bass_intensity.h"
#include "dsp/beat/channel_mix.h"
#include "dsp/beat/chroma.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr int kDownbeatArrayLength = CDownbeat::kMaxGrid;
constexpr int kLagRegion = 8192;  // four lag arrays share the enhanced array
constexpr int kDownbeatMaxChannels = 64;
// Five-tap weights centred on one grid step; BestMeterMatch uses them so that neighbouring steps
// add to a candidate downbeat.
constexpr float kMeterWeights[5] = {0.25f, 0.75f, 1.0f, 0.74999994f, 0.24999982f};
} // namespace

CDownbeat::CDownbeat(int sampleRate, int channels) : m_iSampleRate(sampleRate), m_iChannels(channels) {}

CDownbeat::~CDownbeat()
{
    for (float** p : {&m_pfScratch, &m_pfEnhanced, &m_pfBassFunction, &m_pfHarmonyFunction}) {
        if (*p) {
            dspfFree(*p);
        }
    }
    if (m_pBass) {
        CBassIntensity::DestroyInstance(m_pBass);
    }
    if (m_pChroma) {
        CChroma::DestroyInstance(m_pChroma);
    }
}

int CDownbeat::CreateInstance(CDownbeat*& out, int sampleRate, int channels, int)
{
    out = nullptr;
    // Rates below 11025 Hz are rejected. The channel limit matches the piece pointer array in
    // Analyse, and the last argument is ignored.
    if (sampleRate < 11025) {
        return kDspErrSampleRate;
    }
    if (channels <= 0 || channels > kDownbeatMaxChannels) {
        return kDspErrChannels;
    }
    auto* made = new (std::nothrow) CDownbeat(sampleRate, channels);
    if (!made) {
        return kDspErrMemory;
    }
    made->m_pfScratch = dspfMalloc(kDownbeatArrayLength);
    made->m_pfEnhanced = dspfMalloc(kDownbeatArrayLength);
    made->m_pfBassFunction = dspfMalloc(kDownbeatArrayLength);
    made->m_pfHarmonyFunction = dspfMalloc(kDownbeatArrayLength);
    // On any failed allocation the object is deleted, its destructor freeing only the parts that
    // were made, and out stays null.
    const bool ok = made->m_pfScratch && made->m_pfEnhanced && made->m_pfBassFunction && made->m_pfHarmonyFunction
                    && CBassIntensity::CreateInstance(made->m_pBass, sampleRate, channels, 100.0f, 0.08f) == kDspOk
                    && CChroma::CreateInstance(made->m_pChroma, sampleRate, channels) == kDspOk;
    if (!ok) {
        delete made;
        return kDspErrMemory;
    }
    // ClearState zeroes both per-onset functions, so newly allocated arrays hold no stale values
    // before the first segment.
    made->ClearState();
    out = made;
    return kDspOk;
}

int CDownbeat::DestroyInstance(CDownbeat*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

void CDownbeat::ClearState()
{
    m_iWindowStart = 0;
    m_iWindowLength = 0;
    m_iMinLag = 0;
    m_iMaxLag = 0;
    m_iGridCount = 0;
    m_iFirstOnset = 0;
    // m_iLastOnset below m_iFirstOnset marks an empty window, which Analyse and
    // EstimateTatumPeriod treat as nothing to do. The onsets, the weight and m_bOnsetsSet are left
    // as they are.
    m_iLastOnset = -1;
    m_iCurrentFrame = 0;
    m_iCurrentOnset = 0;
    m_iNextBoundary = 0;
    m_fGridStep = 0.0f;
    std::fill(std::begin(m_afChroma), std::end(m_afChroma), 0.0f);
    std::fill(std::begin(m_afPrevChroma), std::end(m_afPrevChroma), 0.0f);
    m_bBoundsSet = false;
    m_bSegmentDone = false;
    m_bResultReady = false;
    m_Result = stDownbeatResult{};
    dspfSetZero(m_pfBassFunction, kDownbeatArrayLength);
    dspfSetZero(m_pfHarmonyFunction, kDownbeatArrayLength);
}

int CDownbeat::SetOnsetMarks(stBeatInfoEntry* onsets, int n)
{
    if (!onsets || n < 0) {
        return kDspErrInvalidArgument;
    }
    // An empty list returns success and keeps the previous onsets and state.
    if (n == 0) {
        return kDspOk;
    }
    // The vector never shrinks below 2048 entries. CBassIntensity keeps a pointer to its data, so
    // the resize comes before SetPointers and must not be repeated without it.
    m_aiOnsets.resize(static_cast<size_t>(std::max(n, 2048)));
    for (int i = 0; i < n; ++i) {
        m_aiOnsets[static_cast<size_t>(i)] = onsets[i].position;
    }
    m_iOnsetCount = n;
    m_pBass->SetPointers(m_aiOnsets.data(), m_pfBassFunction, n);
    // Reset discards any earlier window, so SetAnalysisBounds has to follow.
    Reset();
    m_bOnsetsSet = true;
    return kDspOk;
}

int CDownbeat::Reset()
{
    // Without onsets there is no window to clear, and CBassIntensity has not yet received its
    // pointers.
    if (m_iOnsetCount > 0) {
        ClearState();
        m_pChroma->Reset();
        m_pBass->Reset();
    }
    return kDspOk;
}

// The parameter id is ignored. The value is the bass share w, and harmony gets 1 - w; for example,
// 0.3 weighs bass 0.3 and harmony 0.7. A value of 0 skips the bass analysis and a value of 1 skips
// the chroma analysis.
int CDownbeat::SetParam(Parameters_t, float value)
{
    m_fWeight = value;
    return kDspOk;
}

int CDownbeat::SetAnalysisBounds(int start, int length)
{
    if (!m_bOnsetsSet) {
        return kDspErrNotApplicable;
    }
    if (start < 0 || length < 0) {
        return kDspErrInvalidArgument;
    }
    if (length == 0) {
        return kDspOk;
    }
    const int64_t end = static_cast<int64_t>(start) + length;
    // first becomes the first onset strictly after start, and after the first onset at or past
    // start + length. Example: onsets 100, 200 and 300 with start 100 and length 200 give first 1
    // and after 2, a single onset, so EstimateTatumPeriod reports not applicable.
    int first = 0;
    while (first < m_iOnsetCount && m_aiOnsets[static_cast<size_t>(first)] <= start) {
        ++first;
    }
    int after = first;
    while (after < m_iOnsetCount && m_aiOnsets[static_cast<size_t>(after)] < end) {
        ++after;
    }
    if (after - first >= kMaxGrid) {
        return kDspErrInvalidArgument;  // more onsets than the per-onset arrays hold
    }
    ClearState();
    m_pChroma->Reset();
    m_iWindowStart = start;
    m_iWindowLength = length;
    m_iFirstOnset = first;
    m_iLastOnset = after - 1;
    m_iCurrentFrame = start;
    m_iCurrentOnset = first - 1;  // before the first onset: skipped by the harmony step
    // When the window holds no onset, the first boundary is the window end.
    m_iNextBoundary = first < m_iOnsetCount ? m_aiOnsets[static_cast<size_t>(first)] : static_cast<int>(end);
    const int estimated = EstimateTatumPeriod();
    if (estimated != kDspOk) {
        return estimated;
    }
    if (m_iGridCount >= kMaxGrid) {
        return kDspErrInvalidArgument;  // more grid steps than the grid arrays hold
    }
    // The bass analysis restarts on the same window and first onset.
    m_pBass->InitSegment(length, start, first);
    m_bBoundsSet = true;
    return kDspOk;
}

int CDownbeat::EstimateTatumPeriod()
{
    if (m_iWindowLength <= 0 || m_iLastOnset <= m_iFirstOnset) {
        return kDspErrNotApplicable;
    }
    const double rate = m_iSampleRate;
    // Only intervals from 0.01 s to 1000 s of samples count; a ends as the longest counted
    // interval and b as the shortest.
    const int lowest = static_cast<int>(0.01 * rate);
    const int64_t highest = static_cast<int64_t>(1000.0 * rate);
    auto interval = [this](int i) {
        return static_cast<int64_t>(m_aiOnsets[static_cast<size_t>(i + 1)]) - m_aiOnsets[static_cast<size_t>(i)];
    };
    auto counts = [&](int64_t x) { return x >= lowest && x <= highest; };
    int64_t a = 0;
    int64_t b = 0;
    bool any = false;
    for (int i = m_iFirstOnset; i < m_iLastOnset; ++i) {
        const int64_t x = interval(i);
        if (counts(x)) {
            a = any ? std::max(a, x) : x;
            b = any ? std::min(b, x) : x;
            any = true;
        }
    }
    double step = 0.0;
    // d is the number of 1 ms histogram bins spanning b to a, rounded up. It is 0 when no interval
    // counted or when all counted intervals are equal; at 44100 Hz a difference of one sample
    // already gives 1.
    const int d = any ? static_cast<int>((a - b) / (0.001 * rate) + 0.99) : 0;
    if (d == 0) {
        // Equal intervals use that interval as the step. When none counted, a stays 0 and the step
        // falls back to rate/32.
        step = a < 2 ? rate * 0.03125 : static_cast<double>(a);
    } else {
        const double span = static_cast<double>(a - b);
        std::vector<int> histogram(static_cast<size_t>(d) + 1, 0);
        int best = 0;
        int m = 0;
        for (int i = m_iFirstOnset; i < m_iLastOnset; ++i) {
            const int64_t x = interval(i);
            if (!counts(x)) {
                continue;
            }
            // Intervals are binned linearly from b (bin 0) to a (bin d), and m is the first bin to
            // reach the highest count.
            const int bin = static_cast<int>(static_cast<double>(x - b) * d / span);
            if (++histogram[static_cast<size_t>(bin)] > best) {
                best = histogram[static_cast<size_t>(bin)];
                m = bin;
            }
        }
        const double t = m * span / d + b;
        step = t;
        // Starting from the modal interval t, each divisor k from 2 to 16 looks within two bins of
        // t/k. A bin holding at least a third of the peak count replaces the step, and later,
        // finer subdivisions override earlier ones. The loop stops once t/k falls well below the
        // shortest interval.
        for (int k = 2; k <= 16; ++k) {
            const int ck = static_cast<int>(std::floor((t / k - b) * d / span + 0.5));
            if (ck < 0) {
                break;
            }
            int u = 0;
            for (int l = std::max(0, ck - 2); l <= std::min(d, ck + 2); ++l) {
                const int c = histogram[static_cast<size_t>(l)];
                if (c >= best / 3 && c >= u) {
                    step = l * span / d + b;
                    u = histogram[static_cast<size_t>(std::min(ck, d))];
                }
            }
        }
    }
    // The step is then halved until it is at most rate/32: 11025 at 44100 Hz goes to 5512.5, then
    // 2756.25, and stops at 1378.125.
    while (step > rate * 0.03125) {
        step *= 0.5;
    }
    m_fGridStep = static_cast<float>(step);
    const double extent = static_cast<double>(m_aiOnsets[static_cast<size_t>(m_iLastOnset)])
                          - m_aiOnsets[static_cast<size_t>(m_iFirstOnset)];
    // The grid steps span the first to the last onset, with one extra step so that the last onset
    // has a step of its own.
    m_iGridCount = static_cast<int>(std::min(std::ceil(extent / step) + 1.0, 1.0e9));
    // Lags are counted in grid steps for bar lengths of about 0.75 s to 4 s. With a step of
    // 1378.125 at 44100 Hz they run from 24 - 1 = 23 to 128 - 1 = 127, which is 105 lags.
    m_iMinLag = static_cast<int>(0.75 * rate / step + 0.5) - 1;
    m_iMaxLag = static_cast<int>(4.0 * rate / step + 0.5) - 1;
    return kDspOk;
}

void CDownbeat::EndSegment()
{
    // Segments are numbered from the first onset in the window. The first segment has no
    // predecessor and gets 0; each later one gets the RMS change in chroma from the segment before
    // it.
    const int index = m_iCurrentOnset - m_iFirstOnset;
    m_pChroma->GetResults(m_afChroma);
    m_pfHarmonyFunction[index] =
        index == 0 ? 0.0f : ChromaDifference(m_afChroma, m_afPrevChroma, kChromaDiffRms);
    std::copy(std::begin(m_afChroma), std::end(m_afChroma), m_afPrevChroma);
}

int CDownbeat::CalcCDF(float** channels, int frames)
{
    // Audio before the window's first onset is not analysed for chroma.
    if (m_iCurrentOnset >= m_iFirstOnset) {
        return m_pChroma->Analyze(channels, frames);
    }
    return kDspOk;
}

int CDownbeat::Analyse(float** channels, int frames)
{
    if (!m_bBoundsSet) {
        return kDspErrNotApplicable;
    }
    // With fewer than two onsets, or once the window is finished, the block is accepted and
    // ignored.
    if (m_iLastOnset <= m_iFirstOnset || m_bSegmentDone) {
        return kDspOk;
    }
    if (frames < 0 || frames > kMaxBlock || !dspbeat::ChannelsSet(channels, m_iChannels)) {
        return kDspErrInvalidArgument;
    }
    const int64_t windowEnd = static_cast<int64_t>(m_iWindowStart) + m_iWindowLength;
    float* piece[kDownbeatMaxChannels];
    int done = 0;
    while (done < frames && !m_bSegmentDone) {
        // Each piece runs only up to the next onset boundary, so every analysed stretch belongs to
        // exactly one segment.
        const int n = static_cast<int>(std::min<int64_t>(frames - done, m_iNextBoundary - int64_t{m_iCurrentFrame}));
        for (int c = 0; c < m_iChannels; ++c) {
            piece[c] = channels[c] + done;
        }
        if (n > 0) {
            if (m_fWeight < 1.0f) {
                CalcCDF(piece, n);
            }
            if (m_fWeight > 0.0f) {
                m_pBass->FeedInBuffer(piece, n);
            }
        }
        done += n;
        m_iCurrentFrame += n;
        // If no boundary has been reached, the block ran out mid-segment and the next call
        // continues that segment.
        if (m_iCurrentFrame < m_iNextBoundary) {
            continue;
        }
        // Reaching the first onset closes no segment, because m_iCurrentOnset still sits before
        // it.
        if (m_iCurrentOnset >= m_iFirstOnset && m_fWeight < 1.0f) {
            EndSegment();
        }
        ++m_iCurrentOnset;
        // The window is done at the last onset or past the window end. Otherwise the next boundary
        // is the following onset, which ends the segment that starts now.
        if (m_iCurrentOnset >= m_iLastOnset || m_iCurrentFrame >= windowEnd) {
            m_bSegmentDone = true;
        } else {
            m_iNextBoundary = m_aiOnsets[static_cast<size_t>(m_iCurrentOnset + 1)];
        }
    }
    return kDspOk;
}

float CDownbeat::ChromaDifference(const float* a, const float* b, dbChromaDiffMetrics_t metric)
{
    // Only RMS is computed. Example: two vectors differing by 1 in a single class give sqrt(1/12)
    // ≈ 0.289.
    if (metric != kChromaDiffRms || !a || !b) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < 12; ++i) {
        const float d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum / 12.0f);
}

int CDownbeat::MapToTatumTime(float* values, float* scratch, int mode)
{
    if (!values || !scratch) {
        return kDspErrInvalidArgument;
    }
    // The count per-onset values become gridCount grid values. Each onset is placed at its rounded
    // step from the first onset, capped at gridCount, and scratch needs gridCount + 1 entries.
    const int count = m_iLastOnset - m_iFirstOnset + 1;
    const int gridCount = m_iGridCount;
    const double step = m_fGridStep;
    const int origin = m_aiOnsets[static_cast<size_t>(m_iFirstOnset)];
    std::fill(scratch, scratch + gridCount + 1, 0.0f);
    auto stepOf = [&](int j) {
        const int s = static_cast<int>((m_aiOnsets[static_cast<size_t>(m_iFirstOnset + j)] - origin) / step + 0.5);
        return std::min(s, gridCount);
    };
    for (int j = 0; j + 1 < count; ++j) {
        const int s = stepOf(j);
        const int s2 = stepOf(j + 1);
        // When two onsets fall on the same step the pair is skipped, and the earlier value is
        // dropped.
        if (s2 <= s) {
            continue;
        }
        const float v = values[j];
        // The last onset's value is treated as 0.
        const float v2 = j + 1 == count - 1 ? 0.0f : values[j + 1];
        // Mode 1 interpolates linearly. Any other mode draws a pair of triangles: v falls to 0 at
        // the midpoint, then v2 rises from there. Example: s 0, s2 4, v 1 and v2 0.5 give 0.5, 0,
        // 0.25 and 0.5 at steps 1 to 4.
        const double mid = 0.5 * (s + s2);
        for (int i = s + 1; i <= s2; ++i) {
            if (mode == 1) {
                scratch[i] = static_cast<float>(v + (v2 - v) * (i - s) / double(s2 - s));
            } else if (i <= mid) {
                scratch[i] = static_cast<float>(v * (1.0 - (i - s) / (mid - s)));
            } else {
                scratch[i] = static_cast<float>(v2 * (i - mid) / (s2 - mid));
            }
        }
    }
    // The step after the last onset, and step 0, are zeroed.
    const int lastStep = stepOf(count - 1);
    if (lastStep + 1 <= gridCount) {
        scratch[lastStep + 1] = 0.0f;
    }
    scratch[0] = 0.0f;
    float largest = 0.0f;
    int where = 0;
    // The result is scaled to a maximum of 1 and copied back. The rest of the array is cleared so
    // that later reads past gridCount see zeros.
    dspfRealFindMax(scratch, &largest, &where, gridCount);
    if (largest > 0.0f) {
        dspfRealMulC_I(scratch, 1.0f / largest, gridCount);
    }
    std::copy(scratch, scratch + gridCount, values);
    std::fill(values + gridCount, values + kDownbeatArrayLength, 0.0f);
    return kDspOk;
}

int CDownbeat::MatrixPeriodicityFunc(float* out, const float* values)
{
    // For each lag this takes the mean of 1 - |x[j] - x[j+lag]| over the overlapping part. With
    // values in [0, 1] it nears 1 when the function repeats after lag steps. The output index is
    // lag - m_iMinLag, and a lag with no overlap gives 0.
    for (int lag = m_iMinLag; lag <= m_iMaxLag; ++lag) {
        const int n = m_iGridCount - lag;
        double sum = 0.0;
        for (int j = 0; j < n; ++j) {
            sum += 1.0 - std::fabs(values[j] - values[j + lag]);
        }
        out[lag - m_iMinLag] = n > 0 ? static_cast<float>(sum / n) : 0.0f;
    }
    return kDspOk;
}

int CDownbeat::CleanPeriodicityFunc(float* values, int n)
{
    if (!values || n <= 0) {
        return kDspErrInvalidArgument;
    }
    double mean = 0.0;
    for (int i = 0; i < n; ++i) {
        mean += values[i];
    }
    mean /= n;
    double var = 0.0;
    for (int i = 0; i < n; ++i) {
        var += (values[i] - mean) * (values[i] - mean);
    }
    const double deviation = std::sqrt(var / n);
    // Values are standardised and clipped at zero, so only above-average lags remain; a constant
    // input becomes all zeros.
    for (int i = 0; i < n; ++i) {
        double v = values[i] - mean;
        if (deviation > 0.0) {
            v /= deviation;
        }
        values[i] = v > 0.0 ? static_cast<float>(v) : 0.0f;
    }
    return kDspOk;
}

int CDownbeat::FindBarLag(const float* q, const float* e, int lags, float* strength) const
{
    (void)q;
    int best = -1;
    // Picks the highest interior local maximum of e that is above 0. Among equal maxima the first
    // wins. When none is found it returns -1 and strength is left unchanged.
    for (int i = 1; i + 1 < lags; ++i) {
        if (e[i] >= e[i - 1] && e[i] >= e[i + 1] && (best < 0 ? e[i] > 0.0f : e[i] > e[best])) {
            best = i;
        }
    }
    if (best >= 0) {
        *strength = e[best];
    }
    return best;
}

int CDownbeat::FindBeatsPerBar(const float* q, const float* e, int lags, int barIndex) const
{
    // The partner is the bar lag doubled if that is inside the lag range, otherwise the bar lag
    // halved. When both are inside, the half lag is used only if its e is strictly larger.
    const int lag = m_iMinLag + barIndex;
    const int doubleIndex = 2 * lag - m_iMinLag;
    const int halfIndex = (lag + 1) / 2 - m_iMinLag;
    const bool doubleIn = doubleIndex < lags;
    const bool halfIn = halfIndex >= 0;
    int partner = doubleIndex;
    if ((!doubleIn && halfIn) || (halfIn && doubleIn && e[halfIndex] > e[doubleIndex])) {
        partner = halfIndex;
    }
    if (!doubleIn && !halfIn) {
        return 1;
    }
    // span is the distance in lag indices between the bar lag and its partner; below 2 there is no
    // room for beats.
    const int span = std::abs(partner - barIndex);
    const int lo = std::min(partner, barIndex);
    if (span < 2) {
        return 1;
    }
    float emin = e[0];
    for (int i = 1; i < lags; ++i) {
        emin = std::min(emin, e[i]);
    }
    int beats = 1;
    float bestScore = 0.0f;
    // For each m from 2 to 8, the m - 1 points that split the span evenly must rise above their
    // neighbours g away in e or in q; the after neighbour wraps inside the span. Each rising point
    // adds e - emin + 1, and the sum is divided by m. Example: span 12 and m 4 give h 2, g 1 and
    // points lo+3, lo+6, lo+9. The highest score wins, the smaller m on ties, and 1 when nothing
    // scores.
    for (int m = 2; m <= 8; ++m) {
        const int h = static_cast<int>((static_cast<double>(span) / m) * 0.5 + 0.5);
        const int g = h >= 2 ? h / 2 : 1;
        float score = 0.0f;
        for (int f = 1; f < m; ++f) {
            const int i = lo + static_cast<int>(static_cast<double>(f) * span / m + 0.5);
            const int before = i - g;
            const int after = lo + (i - lo + g) % span;
            if (i >= lags || before < 0 || after >= lags) {
                continue;
            }
            const bool rises = (e[i] > e[before] && e[i] > e[after]) || (q[i] > q[before] && q[i] > q[after]);
            if (rises) {
                score += e[i] - emin + 1.0f;
            }
        }
        score /= static_cast<float>(m);
        if (score > bestScore) {
            bestScore = score;
            beats = m;
        }
    }
    return beats;
}

int CDownbeat::BestMeterMatch(const float* values, int period)
{
    if (!values || period < 1) {
        return -1;
    }
    const int gridCount = m_iGridCount;
    // A phase's downbeat candidate must lie strictly between 10% and 90% of the grid.
    const int lower = static_cast<int>(0.1 * gridCount);
    const int upper = static_cast<int>(0.9 * gridCount);
    float bestScore = 0.0f;
    int bestStep = 0;
    for (int phase = 0; phase < period; ++phase) {
        double sum = 0.0;
        int counted = 0;
        float phaseBest = 0.0f;
        int phaseStep = -1;
        // Steps below 3, and a phase's leading zero-valued steps, are skipped. Steps stop two
        // before the grid end so that all five taps stay inside.
        for (int c = phase; c < gridCount - 2; c += period) {
            if (c < 3 || (counted == 0 && values[c] == 0.0f)) {
                continue;
            }
            float contribution = 0.0f;
            for (int k = 0; k < 5; ++k) {
                contribution += kMeterWeights[k] * values[c - 2 + k];
            }
            sum += contribution;
            ++counted;
            if (c > lower && c < upper && contribution > phaseBest) {
                phaseBest = contribution;
                phaseStep = c;
            }
        }
        // The score is the summed contribution divided by 2.25 times (counted + 1); meterScore
        // caps it at 1.
        const float score = counted > 0 ? static_cast<float>(sum / (2.25 * (counted + 1))) : 0.0f;
        // The first phase with the highest score wins; phase 0 when none scores.
        if (phase == 0 || score > bestScore) {
            bestScore = std::max(bestScore, score);
            // A winning phase with no candidate inside the 10% to 90% range yields step 0.
            bestStep = phaseStep < 0 ? 0 : phaseStep;
        }
    }
    m_Result.meterScore = std::min(1.0f, bestScore);
    return bestStep;
}

int CDownbeat::Process()
{
    if (!m_bSegmentDone) {
        return kDspErrNotApplicable;
    }
    const int lags = m_iMaxLag - m_iMinLag + 1;
    // The lag count must fit into one region of the enhanced array.
    if (lags < 1 || lags > kLagRegion) {
        return kDspErrNotApplicable;
    }
    float* p1 = m_pfEnhanced;
    float* p2 = m_pfEnhanced + kLagRegion;
    float* q = m_pfEnhanced + 2 * kLagRegion;
    float* e = m_pfEnhanced + 3 * kLagRegion;
    // Both functions are mapped in place through m_pfScratch, even when the weight leaves one of
    // them out of the mix.
    MapToTatumTime(m_pfHarmonyFunction, m_pfScratch, 0);
    MapToTatumTime(m_pfBassFunction, m_pfScratch, 0);
    std::fill(p1, p1 + lags, 0.0f);
    std::fill(p2, p2 + lags, 0.0f);
    if (m_fWeight < 1.0f) {
        MatrixPeriodicityFunc(p1, m_pfHarmonyFunction);
    }
    if (m_fWeight > 0.0f) {
        MatrixPeriodicityFunc(p2, m_pfBassFunction);
    }
    float qmax = 0.0f;
    int qmaxIndex = 0;
    for (int i = 0; i < lags; ++i) {
        // q blends the two periodicity curves by the weight. qmax is its first maximum, which is
        // the fallback bar lag.
        q[i] = (1.0f - m_fWeight) * p1[i] + m_fWeight * p2[i];
        if (i == 0 || q[i] > qmax) {
            qmax = q[i];
            qmaxIndex = i;
        }
    }
    float emin = 0.0f;
    for (int i = 0; i < lags; ++i) {
        const int lag = m_iMinLag + i;
        const int half = (lag + 1) / 2 - m_iMinLag;
        const int twice = 2 * lag - m_iMinLag;
        float partner = 0.0f;
        if (half >= 0 && twice < lags) {
            partner = std::max(q[half], q[twice]);
        } else if (twice < lags) {
            partner = q[twice];
        } else if (half >= 0) {
            partner = q[half];
        }
        // e reinforces each lag with half of q at its half or double lag, using whichever is in
        // range and larger, so a bar lag backed by its related lags stands out.
        e[i] = q[i] + 0.5f * partner;
        emin = i == 0 ? e[i] : std::min(emin, e[i]);
    }
    float strength = 0.0f;
    int barIndex = FindBarLag(q, e, lags, &strength);
    // The meter is judged around the bar lag found, or around the lowest lag when none was found.
    const int beats = FindBeatsPerBar(q, e, lags, barIndex < 0 ? 0 : barIndex);
    if (barIndex < 0) {
        barIndex = qmaxIndex;
        strength = 0.5f * qmax;
    }
    // Bar length in samples: for example, minLag 23 plus barIndex 8 at a step of 1378.125 gives 31
    // × 1378.125 + 0.5, truncated to 42722.
    m_Result.barLength = static_cast<int32_t>((m_iMinLag + barIndex) * m_fGridStep + 0.5f);
    m_Result.barScore = strength;
    CleanPeriodicityFunc(p1, lags);
    CleanPeriodicityFunc(p2, lags);
    float wHarmony = 0.5f;
    float wBass = 0.5f;
    // The cleaned curves decide how the combined onset function is mixed. The set weights apply
    // when either source shows above-average periodicity at the bar lag; otherwise both get equal
    // halves.
    if (p1[barIndex] + p2[barIndex] > 0.0f) {
        wHarmony = 1.0f - m_fWeight;
        wBass = m_fWeight;
    }
    for (int j = 0; j < m_iGridCount; ++j) {
        m_pfScratch[j] = wHarmony * m_pfHarmonyFunction[j] + wBass * m_pfBassFunction[j];
    }
    // Phases are searched over twice the bar lag in steps, and the chosen step is turned back into
    // a sample position counted from the first onset.
    const int stepIndex = BestMeterMatch(m_pfScratch, 2 * (m_iMinLag + barIndex));
    if (stepIndex < 0) {
        return kDspErrNotApplicable;
    }
    m_Result.downbeatPosition = static_cast<int32_t>(stepIndex * m_fGridStep + 0.5f)
                                + m_aiOnsets[static_cast<size_t>(m_iFirstOnset)];
    m_Result.beatsPerBar = beats;
    m_bResultReady = true;
    return kDspOk;
}

int CDownbeat::GetResults(stDownbeatResult* out) const
{
    // Results exist only after a successful Process.
    if (!m_bResultReady) {
        return kDspErrNotApplicable;
    }
    if (!out) {
        return kDspErrInvalidArgument;
    }
    *out = m_Result;
    return kDspOk;
}
