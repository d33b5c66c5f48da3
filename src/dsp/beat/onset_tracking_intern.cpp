/*
 * Finds onsets in a stream of samples. Input is averaged to mono in a buffer; whenever a whole FFT
 * frame is buffered, that frame is analysed and the buffer moves on by one hop, an eighth of the
 * frame. For each band, the rise of the spectrum over the two spectra before it is smoothed by a
 * sin² FIR filter and kept in a history, whose centre value is peak-picked against an adaptive
 * threshold and per-band means of accepted and rejected rises. Accepted peaks are placed in time
 * at the largest rise in per-hop sample peaks and written to onsetMarks. FinishProcessing pads the
 * stream with zeros to drain the history and, in mode 0, merges onsets that lie close together.
 */
#include "dsp/beat/onset_tracking_intern.h"

#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace {

constexpr int kInputReserve = 32768;  // input buffer room beyond one FFT frame
constexpr int kDefaultUpdateMs = 6000;
// Divided by the integer bin width in setUp; at 44100 Hz that is 250 / 21 = bin 11.
constexpr int kLowestAutoEdgeHz = 250;
// An octave whose dB spectrum spreads this much over an interval gets no edge.
constexpr float kMaxOctaveSpread = 12000.0f;

int fftLengthFor(int rate)
{
    // For example, 96000 Hz gives 4096, 44100 and 48000 Hz give 2048, 22050 Hz gives 1024, and
    // 11025 Hz gives 512.
    if (rate > 48000) {
        return 4096;
    }
    if (rate < 12000) {
        return 512;
    }
    if (rate < 24000) {
        return 1024;
    }
    return 2048;
}

float sinSquared(int j, int length)
{
    // Shifting j by one and dividing by length + 1 keeps both ends above zero; a length of 3 gives
    // 0.5, 1 and 0.5.
    const double s = std::sin((j + 1) * std::numbers::pi / (length + 1));
    return static_cast<float>(s * s);
}

} // namespace

int COnsetTrackingIntern::CreateInstance(COnsetTracking*& out, int sampleRate, int channels, int mode, int bandCount,
                                         const int* bandEdgesHz, int updateMs)
{
    out = nullptr;
    if (sampleRate < 11025) {
        return kDspErrSampleRate;
    }
    if (channels <= 0) {
        return kDspErrChannels;
    }
    // Two or more bands need bandCount - 1 edges in Hz. With 0 or 1 band the edge pointer is never
    // read.
    if (bandCount < 0 || bandCount > kMaxBands || (bandCount >= 2 && !bandEdgesHz) ||
        (mode != 0 && mode != 1) || updateMs < 0) {
        return kDspErrInvalidArgument;
    }
    dspVecLibDispatcher(-1);
    auto* tracker = new (std::nothrow) COnsetTrackingIntern(sampleRate, channels, mode, updateMs);
    if (!tracker) {
        return kDspErrMemory;
    }
    if (!tracker->setUp(bandCount, bandEdgesHz)) {
        delete tracker;
        return kDspErrMemory;
    }
    out = tracker;
    return kDspOk;
}

COnsetTrackingIntern::COnsetTrackingIntern(int sampleRate, int channels, int mode, int updateMs)
    : m_sampleRate(sampleRate), m_channels(channels), m_mode(mode)
{
    const int r = sampleRate;
    m_fftLength = fftLengthFor(r);
    m_hop = m_fftLength / 8;
    const int hopMs = m_hop * 1000;
    // Each length is a duration expressed in hops, because r / (hop * 1000) is hops per
    // millisecond. At 44100 Hz with a hop of 256, the kernel is 96 ms, or 16 frames; the history
    // is 67 frames; and the decay is 20 frames.
    m_kernelLength = static_cast<int>(static_cast<int64_t>(r) * 96 / hopMs);
    m_historyLength = static_cast<int>(static_cast<int64_t>(r) * 384 / hopMs + 1);
    m_decayLength = static_cast<int>(static_cast<int64_t>(r) * 120 / hopMs);
    // The merge distance is in samples: 2205 at 44100 Hz, which is 8 hops of search depth. The
    // default statistics interval is 264600 samples.
    m_mergeDistance = static_cast<int>(static_cast<int64_t>(r) * 50 / 1000);
    m_searchDepth = m_mergeDistance / m_hop;
    const int update = updateMs == 0 ? kDefaultUpdateMs : updateMs;
    m_statsInterval = static_cast<int>(static_cast<int64_t>(update) * r / 1000);
}

bool COnsetTrackingIntern::setUp(int bandCount, const int* bandEdgesHz)
{
    if (!allocateOnsetList()) {
        return false;
    }
    const int n = m_fftLength;
    if (dspfFFTCreateInstance(m_fft, n, 1, CdspfFFT_If::kWindowBlackman) != kDspOk || !m_fft) {
        return false;
    }
    m_spectrum2.assign(n, 0.0f);
    m_spectrum1.assign(n, 0.0f);
    m_spectrum0.assign(n, 0.0f);
    // The reserve lets Process accept large blocks before it has to analyse frames and flush.
    m_input.assign(static_cast<size_t>(n) + kInputReserve, 0.0f);
    m_piece.assign(static_cast<size_t>(m_channels), nullptr);

    std::vector<float> kernel(static_cast<size_t>(m_kernelLength));
    for (int j = 0; j < m_kernelLength; ++j) {
        kernel[j] = sinSquared(j, m_kernelLength);
    }
    m_decay.assign(static_cast<size_t>(m_decayLength), 1.0f);
    // The first half of the decay stays at 1, so a peak in that window must beat the last accepted
    // value outright; the second half falls along the sin² tail, to about 0.022 at the end for a
    // length of 20.
    for (int j = m_decayLength / 2; j < m_decayLength; ++j) {
        m_decay[j] = sinSquared(j, m_decayLength);
    }

    const int bands = std::max(bandCount, 1);
    // The integer division rounds the bin width down, for example to 21 Hz for 2048 bins at 44100
    // Hz, so 200 Hz becomes bin 9.
    const int binWidth = m_sampleRate / n;
    std::vector<int> edges(static_cast<size_t>(bands) + 1, 0);
    edges[bands] = n / 2;
    for (int j = 1; j < bands; ++j) {
        edges[j] = std::clamp(bandEdgesHz[j - 1] / binWidth, 0, n / 2);
    }
    // With automatic bands the vector is sized to kMaxBands at once, so ComputeFrequencyBands
    // never has to resize it. The first pass uses one band that covers the whole spectrum.
    m_autoBands = bandCount == 0 && m_mode == 0;
    if (m_autoBands) {
        m_lowestAutoEdge = kLowestAutoEdgeHz / binWidth;
        m_averagedSpectrum.assign(static_cast<size_t>(n / 2), 0.0f);
        m_dbSpectrum.assign(static_cast<size_t>(n / 2), 0.0f);
        m_octaveSpread.assign(static_cast<size_t>(std::bit_width(static_cast<unsigned>(n / 2))), 0.0f);
    }
    m_bands.resize(static_cast<size_t>(m_autoBands ? kMaxBands : bands));
    setBandEdges(edges.data(), bands);
    for (Band& band : m_bands) {
        // Edges must rise strictly: equal neighbours give hi = lo - 1, and the set-up fails.
        if (band.hi < band.lo) {
            return false;
        }
        DspInstance<dspOnsetTracking::CFIRFilter> filter;
        if (dspCreateInstance(filter, kernel.data(), m_kernelLength) != kDspOk) {
            return false;
        }
        band.filter = std::move(filter);
        band.history.assign(static_cast<size_t>(m_historyLength), 0.0f);
    }
    // The probes reach back over the half history by which the peak picker lags, plus
    // m_searchDepth frames, so that locateOnset can search before the peak.
    const size_t probes = static_cast<size_t>(m_searchDepth + m_historyLength / 2);
    m_amplitudes.assign(probes, 0.0f);
    m_positions.assign(probes, 0);
    return true;
}

// Bands past the count keep their state and the whole spectrum as their range.
void COnsetTrackingIntern::setBandEdges(const int* edges, int bandCount)
{
    m_bandCount = bandCount;
    for (size_t b = 0; b < m_bands.size(); ++b) {
        const bool used = static_cast<int>(b) < bandCount;
        m_bands[b].lo = used ? edges[b] : 0;
        m_bands[b].hi = used ? edges[b + 1] - 1 : m_fftLength / 2 - 1;
    }
}

std::vector<int> COnsetTrackingIntern::GetBandEdges() const
{
    // Returns m_bandCount + 1 bin edges: each band's lower bin, then one past the top bin of the
    // last band.
    std::vector<int> edges;
    for (int b = 0; b < m_bandCount; ++b) {
        edges.push_back(m_bands[b].lo);
    }
    edges.push_back(m_bands[m_bandCount - 1].hi + 1);
    return edges;
}

COnsetTrackingIntern::~COnsetTrackingIntern()
{
    if (m_fft) {
        dspfFFTDestroyInstance(m_fft);
    }
}

template <typename Sample>
int COnsetTrackingIntern::pushMean(int frames, Sample sample)
{
    // Takes at most the free room of the buffer and returns how many frames it took; any rest is
    // left to the caller's next round.
    const int take = std::clamp(frames, 0, static_cast<int>(m_input.size()) - m_inputFill);
    float* dst = m_input.data() + m_inputFill;
    const float scale = 1.0f / static_cast<float>(m_channels);
    for (int i = 0; i < take; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < m_channels; ++c) {
            sum += sample(c, i);
        }
        dst[i] = sum * scale;
    }
    m_inputFill += take;
    return take;
}

int COnsetTrackingIntern::PushIntoBuffer(float** channels, int frames)
{
    return pushMean(frames, [channels](int c, int i) { return channels[c][i]; });
}

int COnsetTrackingIntern::PushIntoBuffer(const float* interleaved, int frames)
{
    const int stride = m_channels;
    return pushMean(frames,
                    [interleaved, stride](int c, int i) { return interleaved[static_cast<size_t>(i) * stride + c]; });
}

void COnsetTrackingIntern::FlushBuffer(int frames)
{
    frames = std::clamp(frames, 0, m_inputFill);
    std::memmove(m_input.data(), m_input.data() + frames, static_cast<size_t>(m_inputFill - frames) * sizeof(float));
    m_inputFill -= frames;
    // m_inputStart counts every frame that has left the buffer, so it is the stream position of
    // m_input[0].
    m_inputStart += frames;
}

int COnsetTrackingIntern::Process(float** channels, int frames)
{
    // The weight is shared by every frame analysed in this call and starts again at zero on the
    // next call.
    float weight = 0.0f;
    if (!channels) {
        runFrames(weight);
        return kDspOk;
    }
    // A block longer than the free room of the input buffer is taken in
    // pieces, running the analysis frames between them.
    int done = 0;
    // A do-while loop, so a block of zero frames still runs the frames already buffered once.
    do {
        for (int c = 0; c < m_channels; ++c) {
            m_piece[c] = channels[c] + done;
        }
        done += PushIntoBuffer(m_piece.data(), frames - done);
        runFrames(weight);
    } while (done < frames);
    return kDspOk;
}

void COnsetTrackingIntern::runFrames(float& weight)
{
    // Each analysis flushes one hop, so a buffer of fill f yields (f - fftLength) / hop + 1
    // frames.
    while (m_inputFill >= m_fftLength) {
        analyseFrame(weight);
    }
}

void COnsetTrackingIntern::analyseFrame(float& weight)
{
    ++m_frameCounter;
    std::copy_n(m_input.begin(), m_fftLength, m_spectrum0.begin());
    // This must run before magnitudeSpectrum, because the FFT overwrites spectrum0 in place.
    probeAmplitude();
    magnitudeSpectrum();
    if (m_autoBands) {
        updateAutomaticBands();
    } else {
        updateStatistics();
    }

    const int centre = m_historyLength / 2;
    float sum = 0.0f;
    for (int b = 0; b < m_bandCount; ++b) {
        Band& band = m_bands[b];
        const float y = band.filter->ProcessOne(onsetStrength(band));
        // A running mean over the history: the newest value enters and the oldest, still at the
        // front before the shift, leaves.
        band.movingAverage += (y - band.history.front()) / static_cast<float>(m_historyLength);
        std::copy(band.history.begin() + 1, band.history.end(), band.history.begin());
        band.history.back() = y;
        // The peak is judged at the centre of the history, which leaves room for the neighbour on
        // each side.
        const float v = peakPicking(band, band.history[centre], band.history[centre - 1], band.history[centre + 1]);
        if (v != 0.0f) {
            sum += v;
            weight += (band.acceptedCount + band.rejectedCount) / (band.acceptedSum + 1.0f + band.rejectedSum);
        }
    }
    // Nothing is written until the history has filled up to its centre.
    if (m_frameCounter > centre && sum != 0.0f && m_peakAmplitude > 0.0f) {
        writeOnset(sum, weight);
    }
    // Rotates the spectra so that the current one becomes the one before, and the oldest buffer is
    // reused for the next frame.
    m_spectrum2.swap(m_spectrum1);
    m_spectrum1.swap(m_spectrum0);
    FlushBuffer(m_hop);
    m_framesSinceStats += m_hop;
}

void COnsetTrackingIntern::probeAmplitude()
{
    int best = 0;
    float largest = -1.0f;
    // Looks only at the frame's first hop of samples, which every frame covers once, and records
    // the loudest absolute sample.
    for (int i = 0; i < m_hop; ++i) {
        const float a = std::fabs(m_spectrum0[i]);
        if (a > largest) {
            largest = a;
            best = i;
        }
    }
    std::copy(m_amplitudes.begin() + 1, m_amplitudes.end(), m_amplitudes.begin());
    std::copy(m_positions.begin() + 1, m_positions.end(), m_positions.begin());
    m_amplitudes.back() = largest;
    // Frame k starts at (k - 1) * hop in the stream, so this is the stream position of the sample.
    m_positions.back() = (m_frameCounter - 1) * m_hop + best;
}

void COnsetTrackingIntern::magnitudeSpectrum()
{
    float* x = m_spectrum0.data();
    float mean = 0.0f;
    dspfRealCalcMean(x, &mean, m_fftLength);
    // Below this mean, the DC offset is left in the frame.
    if (!(mean < 1e-9f)) {
        dspfRealAddC_I(x, -mean, m_fftLength);
    }
    m_fft->dspfFFT(x, x);
    // After this call the first n / 2 values hold the bin magnitudes read by the later stages.
    dspfCompAbs(x, x, m_fftLength / 2);
}

void COnsetTrackingIntern::updateStatistics()
{
    if (m_framesSinceStats <= m_statsInterval) {
        return;
    }
    for (int b = 0; b < m_bandCount; ++b) {
        Band& band = m_bands[b];
        // Collapses each sum to its mean with a count of 1, so older peaks weigh as one
        // observation. For example, a sum of 12 over 4 peaks becomes 3, and an accepted rise of 5
        // then gives a mean of 4.
        if (band.acceptedCount != 0.0f) {
            band.acceptedSum /= band.acceptedCount;
            band.acceptedCount = 1.0f;
        }
        if (band.rejectedCount != 0.0f) {
            band.rejectedSum /= band.rejectedCount;
            band.rejectedCount = 1.0f;
        }
    }
    m_framesSinceStats = 0;
}

// Each interval the bands are searched anew in the spectrum averaged over the
// last one; every frame adds its share to that average and the spread of its
// dB spectrum over each octave from bin 0.
void COnsetTrackingIntern::updateAutomaticBands()
{
    if (m_framesSinceStats > m_statsInterval) {
        ComputeFrequencyBands();
        std::fill(m_averagedSpectrum.begin(), m_averagedSpectrum.end(), 0.0f);
        m_framesSinceStats = 0;
    }
    // At least one hop, so that a statistics interval shorter than a hop divides by one.
    const float hops = static_cast<float>(std::max(m_statsInterval / m_hop, 1));
    const float* magnitude = m_spectrum0.data();
    const int half = m_fftLength / 2;
    for (int k = 0; k < half; ++k) {
        m_averagedSpectrum[k] += magnitude[k] / hops;
        m_dbSpectrum[k] = magnitude[k] > 0.0f ? 20.0f * std::log10(magnitude[k]) : 0.0f;
    }
    for (size_t i = 1; i < m_octaveSpread.size(); ++i) {
        // Octave i measures the variance of the dB values over bins 0 to 2^i - 1.
        const int t = 1 << i;
        const float* db = m_dbSpectrum.data();
        float mean = 0.0f;
        for (int k = 0; k < t; ++k) {
            mean += db[k];
        }
        mean /= static_cast<float>(t);
        float spread = 0.0f;
        for (int k = 0; k < t; ++k) {
            spread += (db[k] - mean) * (db[k] - mean);
        }
        m_octaveSpread[i] += spread / hops;
    }
}

// Walks down from the whole spectrum: the centroid of the averaged spectrum
// below n becomes an edge when it lies in the lower half of 0..n, above the
// lowest edge, and the dB spectrum of n's octave is even enough; the walk goes
// on below the centroid.
void COnsetTrackingIntern::ComputeFrequencyBands()
{
    const int half = m_fftLength / 2;
    int found[kMaxBands + 1];
    int count = 0;
    int n = half;
    double centroid = 0.0;
    while (n > m_lowestAutoEdge) {
        double sum = 0.0;
        double weighted = 0.0;
        for (int k = 1; k < n; ++k) {
            sum += m_averagedSpectrum[k];
            weighted += static_cast<double>(k) * m_averagedSpectrum[k];
        }
        if (sum > 0.0) {
            centroid = weighted / sum;
        }
        // octave is floor(log2 n), the octave index used for the spread check.
        const int octave = std::bit_width(static_cast<unsigned>(n)) - 1;
        if (centroid < n / 2 && centroid >= m_lowestAutoEdge && m_octaveSpread[octave] < kMaxOctaveSpread &&
            count < kMaxBands - 1) {
            found[count++] = static_cast<int>(centroid);
        }
        // An empty range leaves the centroid where it was: the walk would stay at n for ever.
        if (static_cast<int>(centroid) >= n) {
            break;
        }
        n = static_cast<int>(centroid);
    }
    int edges[kMaxBands + 1];
    edges[0] = 0;
    for (int j = 0; j < count; ++j) {
        // Edges are found from the top down, so they are reversed here into rising order.
        edges[j + 1] = found[count - 1 - j];
    }
    edges[count + 1] = half;
    setBandEdges(edges, count + 1);
}

float COnsetTrackingIntern::onsetStrength(const Band& band) const
{
    const float* s2 = m_spectrum2.data();
    const float* s1 = m_spectrum1.data();
    const float* s0 = m_spectrum0.data();
    float d = 0.0f;
    for (int k = band.lo; k <= band.hi; ++k) {
        // The reference is the largest magnitude two frames back at k and at its neighbours inside
        // the band.
        float r = s2[k];
        if (k > band.lo) {
            r = std::max(r, s2[k - 1]);
        }
        if (k < band.hi) {
            r = std::max(r, s2[k + 1]);
        }
        // A bin counts only when both of the last two frames exceed the reference, so a rise that
        // lasts a single frame adds nothing.
        if (std::min(s1[k], s0[k]) > r) {
            d += std::max(s1[k], s0[k]) - r;
        }
    }
    return d;
}

void COnsetTrackingIntern::locateOnset()
{
    const int depth = m_searchDepth;
    // If no rise between probes is positive, the onset stays at the probe at the search depth.
    m_onsetPosition = m_positions[depth];
    float bestRise = 0.0f;
    if (m_bandCount == 1) {
        // With a single band, the peak amplitude is the loudest probe before the search depth;
        // with more bands it is the largest rise between probes.
        m_peakAmplitude = depth > 0 ? *std::max_element(m_amplitudes.begin(), m_amplitudes.begin() + depth) : 0.0f;
    }
    for (int i = 1; i < depth; ++i) {
        const float rise = m_amplitudes[i] - m_amplitudes[i - 1];
        if (rise > bestRise) {
            bestRise = rise;
            m_onsetPosition = m_positions[i];
        }
    }
    if (m_bandCount > 1) {
        m_peakAmplitude = bestRise;
    }
}

float COnsetTrackingIntern::peakPicking(Band& band, float c, float before, float after)
{
    if (before > c && after > c) {
        // The last local minimum is the base from which the rise of the next peak is measured.
        band.lastMinimum = c;
    }
    if (!(c > before && c > after)) {
        return 0.0f;
    }
    // The threshold is 1.28 times the band's running mean; a band whose mean is zero gets a
    // relative value of 0.
    const float threshold = 1.28f * band.movingAverage;
    const float rise = c - band.lastMinimum;
    const float relative = threshold != 0.0f ? c / threshold : 0.0f;
    const float meanRejected = band.rejectedCount != 0.0f ? band.rejectedSum / band.rejectedCount : 0.0f;
    const float meanAccepted = band.acceptedCount != 0.0f ? band.acceptedSum / band.acceptedCount : 0.0f;

    // locateOnset runs for every local peak, accepted or not, and updates the position and
    // amplitude that writeOnset later uses.
    locateOnset();
    const bool extra = m_bandCount > 1 ||
                       (band.lastCentre / (1e-12f + c)) * (m_peakAmplitude / m_lastMarkAmplitude) < 4.0f;
    const bool accepted =
        (c > threshold && rise > meanRejected && extra) || (relative > 0.8f && rise > 0.7f * meanAccepted);
    if (!accepted) {
        band.rejectedSum += rise;
        band.rejectedCount += 1.0f;
        return 0.0f;
    }
    const float v = (0.8f * rise + c) * 0.5f;
    const int frame = m_onsetPosition / m_hop;
    const int gap = frame - band.lastFrame;
    // Within the decay length of the band's last accepted peak, a new peak must beat that peak's
    // value times decay[gap - 1]. A peak suppressed here changes neither the statistics nor the
    // last value.
    if (gap <= m_decayLength) {
        const float decay = gap > 0 ? m_decay[gap - 1] : 1.0f;
        if (decay * band.lastValue > v) {
            return 0.0f;
        }
    }
    band.lastValue = v;
    band.lastFrame = frame;
    band.lastCentre = c;
    // Only peaks above the threshold feed the accepted mean.
    if (relative > 1.0f) {
        band.acceptedSum += rise;
        band.acceptedCount += 1.0f;
    }
    return v;
}

void COnsetTrackingIntern::writeOnset(float sum, float weight)
{
    if (m_mode == 1) {
        // Maps the summed peaks into the range 0..1.
        const float energy = 1.0f - std::exp(-sum * weight);
        const int last = onsetMarks.GetLastMark();
        // A new onset within the merge distance of the last one replaces it only when it is
        // stronger. A last mark at position 0 never merges.
        if (last > 0 && m_onsetPosition - last < m_mergeDistance) {
            if (!(energy > onsetMarks.GetTransitionEnergy(onsetMarks.GetNumOfMarks() - 1))) {
                return;
            }
            onsetMarks.RemoveLastMark();
        }
        onsetMarks.AddMark(m_onsetPosition, energy);
    } else {
        // Mode 0 keeps raw sums, which consolidate scales into 0..1 at the end.
        onsetMarks.AddMark(m_onsetPosition, sum);
    }
    m_lastMarkAmplitude = m_peakAmplitude;
}

int COnsetTrackingIntern::FinishProcessing()
{
    // Running half a history more frames lets the last real peaks reach the centre of the history.
    const int target = m_frameCounter + m_historyLength / 2;
    while (m_frameCounter < target) {
        // Each round appends at most one frame plus a hop of zeros, bounded by the free room in
        // the buffer.
        const int zeros = std::min(m_fftLength + m_hop, static_cast<int>(m_input.size()) - m_inputFill);
        std::fill_n(m_input.begin() + m_inputFill, zeros, 0.0f);
        m_inputFill += zeros;
        Process(nullptr, 0);
    }
    if (m_mode == 0) {
        consolidate();
    }
    return kDspOk;
}

void COnsetTrackingIntern::consolidate()
{
    stBeatInfoEntry* e = nullptr;
    onsetMarks.GetMarkBuffer(e);
    const int n = onsetMarks.GetNumOfMarks();
    int counter = n;
    float largest = 0.0f;
    // Repeatedly takes the strongest untaken onset and absorbs every positive neighbour within the
    // merge distance on either side. A taken onset is marked by negating its energy, and an
    // absorbed one is set to 0.
    while (counter > 0) {
        int taken = -1;
        for (int i = 0; i < n; ++i) {
            if (e[i].energy > 0.0f && (taken < 0 || e[i].energy > e[taken].energy)) {
                taken = i;
            }
        }
        if (taken < 0) {
            break;
        }
        float energy = e[taken].energy;
        for (int j = taken - 1; j >= 0 && e[taken].position - e[j].position < m_mergeDistance; --j) {
            energy += e[j].energy;
            e[j].energy = 0.0f;
            --counter;
        }
        for (int j = taken + 1; j < n && e[j].position - e[taken].position < m_mergeDistance; ++j) {
            energy += e[j].energy;
            e[j].energy = 0.0f;
            --counter;
        }
        e[taken].energy = -energy;
        largest = std::max(largest, energy);
        --counter;
    }
    int kept = 0;
    m_untaken = 0;
    for (int i = 0; i < n; ++i) {
        if (e[i].energy < 0.0f) {
            const float strength = -e[i].energy;
            // Scales each merged energy against the largest. For example, merged energies of 7 and
            // 1 become 1 - e^-3 ≈ 0.95 and 1 - e^(-3/7) ≈ 0.35. Kept onsets are moved to the front
            // in their original order.
            e[kept] = stBeatInfoEntry{e[i].position, 1.0f - std::exp(-3.0f * strength / largest), 0.0f, 0.0f};
            ++kept;
        } else if (e[i].energy > 0.0f) {
            // m_untaken counts the onsets that still held positive energy when the loop stopped.
            ++m_untaken;
        }
    }
    // Drops the now unused tail of the list from the end.
    for (int i = n; i > kept; --i) {
        onsetMarks.RemoveLastMark();
    }
}

void COnsetTrackingIntern::resetBand(Band& band)
{
    band.filter->Reset();
    std::fill(band.history.begin(), band.history.end(), 0.0f);
    band.movingAverage = 0.0f;
    band.lastMinimum = 0.0f;
    band.lastCentre = 0.0f;
    band.lastValue = 0.0f;
    band.lastFrame = 0;
    band.acceptedSum = 0.0f;
    band.acceptedCount = 0.0f;
    band.rejectedSum = 0.0f;
    band.rejectedCount = 0.0f;
}

int COnsetTrackingIntern::Reset()
{
    // Clears the analysis state but keeps the onset list and the current band edges; ResetOnsets
    // clears the list.
    m_inputFill = 0;
    m_inputStart = 0;
    m_frameCounter = 0;
    m_framesSinceStats = 0;
    std::fill(m_spectrum2.begin(), m_spectrum2.end(), 0.0f);
    std::fill(m_spectrum1.begin(), m_spectrum1.end(), 0.0f);
    std::fill(m_spectrum0.begin(), m_spectrum0.end(), 0.0f);
    for (Band& band : m_bands) {
        resetBand(band);
    }
    std::fill(m_amplitudes.begin(), m_amplitudes.end(), 0.0f);
    std::fill(m_positions.begin(), m_positions.end(), 0);
    std::fill(m_averagedSpectrum.begin(), m_averagedSpectrum.end(), 0.0f);
    std::fill(m_dbSpectrum.begin(), m_dbSpectrum.end(), 0.0f);
    std::fill(m_octaveSpread.begin(), m_octaveSpread.end(), 0.0f);
    m_onsetPosition = 0;
    m_peakAmplitude = 0.0f;
    // Set to 1 so that the amplitude ratio in peakPicking has a nonzero divisor before the first
    // onset.
    m_lastMarkAmplitude = 1.0f;
    return kDspOk;
}
