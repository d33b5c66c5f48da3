/*
 * Scans a track's decoded stream in 10 ms blocks, one waveform point each, writing left and right
 * peaks, their mean, an energy and a colour into shared arrays and sending them in batches through
 * peak_detected. The stream's syncs flag the end of the current stretch and of the track, the seek
 * slot flags a jump, and after each read handleEvents turns these flags into the next stretch with
 * the interval helpers, so the scan follows seeks and later fills the gaps it skipped. A run after
 * a complete scan only recolours the kept peaks and energies. stop() waits for the thread before
 * it clears the stop request.
 */
#include "dsp/analysis/peak_scanner.h"

#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_file.h"
#include "rt/flush_denormals.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

constexpr const char* kSource = "peak_scanner";
// Every tenth block the thread sleeps 1 ms.
constexpr int kBlocksBetweenSleeps = 10;
// The nice value of the scanner's thread: Qt's lowest priority does nothing
// for the normal scheduling class on Linux.
constexpr int kScannerNice = 10;
// The frequency that setColor shades fully (real_freq gives 1 from here on).
constexpr float kTopColourHz = 4158.51f;

} // namespace

// One colour table for every scanner; each scan or recolour works on its own copy taken at its
// start.
QMutex BassDetectPeaksThread::s_colorMutex;
WaveformColorTable BassDetectPeaksThread::s_colors;

BassDetectPeaksThread::BassDetectPeaksThread(QString path, int channel, QSharedPointer<float>& peaks,
                                             QSharedPointer<float>& averages, QSharedPointer<unsigned int>& colours)
    : m_path(std::move(path)),
      m_channel(channel),
      m_peaks(peaks),
      m_averages(averages),
      m_colours(colours)
{
    registerAudioMetaTypes();
}

BassDetectPeaksThread::~BassDetectPeaksThread()
{
    stop();
}

int BassDetectPeaksThread::pointCount(double seconds)
{
    // One point per 10 ms plus one: 2.5 s gives 251 points.
    return int(seconds / 0.01f + 1);
}

void BassDetectPeaksThread::stop()
{
    m_stopRequested.store(true);
    wait();
    // Pairs with the release store at the end of run().
    m_runEnded.load(std::memory_order_acquire);
    // Without a complete scan the energies are dropped, capacity included; the next run scans and
    // sizes them again.
    if (!hasData())
        std::vector<float>().swap(m_energy);
    // Cleared only now that the thread has ended: a finished scan leaves it
    // set, and a restart must run.
    m_stopRequested.store(false);
    qDebug() << "Peaks Thread " << this << "stopped!";
}

bool BassDetectPeaksThread::hasData()
{
    QMutexLocker lock(&m_mutex);
    return m_dataReady;
}

void BassDetectPeaksThread::seek_recieved(double secpos)
{
    m_seekSeconds.store(secpos, std::memory_order_relaxed);
    // The seconds are stored before the flag is released, so handleEvents, which takes the flag
    // with acquire, reads the matching position.
    m_seekRequested.store(true, std::memory_order_release);
}

void BassDetectPeaksThread::stop_thread_recieved()
{
    m_stopRequested.store(true);
}

void BassDetectPeaksThread::SetWaveformColors(int count, unsigned int const* colours)
{
    // An empty or missing table leaves the current one; a longer one is cut to kMaxWaveformColors,
    // and entries past the new count keep their old values.
    if (count < 1 || !colours)
        return;
    count = std::min(count, kMaxWaveformColors);
    QMutexLocker lock(&s_colorMutex);
    s_colors.ncolors = count;
    std::copy(colours, colours + count, s_colors.colors);
}

WaveformColorTable BassDetectPeaksThread::waveformColors()
{
    QMutexLocker lock(&s_colorMutex);
    return s_colors;
}

unsigned int BassDetectPeaksThread::InterpolateColor(float x, unsigned int const* table)
{
    WaveformColorTable on;
    // Only the count comes from the shared table, so `table` must hold at least that many colours.
    on.ncolors = waveformColors().ncolors;
    std::copy(table, table + on.ncolors, on.colors);
    return on.colorAt(x);
}

float BassDetectPeaksThread::getFreq(float const* spectrum, unsigned n, int rate)
{
    if (n <= 1)
        return 0.0f;
    // Only the lower half of the bins is searched.
    const auto b = unsigned(std::max_element(spectrum, spectrum + n / 2) - spectrum);
    const float peak = spectrum[b];
    // A peak in the first bin has no left neighbour to refine it: it is 0 Hz.
    if (!(peak > 0.5f) || b == 0)
        return 0.0f;
    // Example: n 1024, rate 44100 and b 10 with equal neighbours give 44100 / 1024 × 10 ≈ 430.7
    // Hz.
    return float(rate) / float(n) * (float(b) + 0.5f * (spectrum[b + 1] - spectrum[b - 1]) / peak);
}

float BassDetectPeaksThread::real_freq(float hz)
{
    return std::clamp(hz / kTopColourHz, 0.0f, 1.0f);
}

unsigned int BassDetectPeaksThread::setColor(float hz, unsigned n, int rate)
{
    // Without bins there are no bands to divide by: the lowest band's colour.
    if (n == 0)
        return 0x96960000u;
    // Band edges are whole hertz from integer division: rate 44100 and n 1024 give 43, 86, 172,
    // 344, 516, 1033 and 2153 Hz for 1, 2, 4, 8, 12, 24 and 50 bins.
    const auto limit = [&](unsigned k) { return float((k * unsigned(rate)) / n); };
    // The shade s(a): the low byte of (1 - a * c) * 150, c = real_freq(hz).
    const float c = real_freq(hz);
    const auto shade = [c](float a) { return unsigned(int((1.0f - a * c) * 255.0f * 0.5882353f)) & 0xFFu; };
    if (hz < limit(1))
        return 0x96960000u;
    if (hz < limit(2))
        return 0x96960000u | shade(2.0f) << 8;
    // Example: 100 Hz at those edges lands here; c ≈ 0.024, (1 − 0.024) × 150 ≈ 146.4, so green is
    // 146 and the colour 0x96969200.
    if (hz < limit(4))
        return 0x96960000u | shade(1.0f) << 8;
    if (hz < limit(8))
        return 0x96969600u;
    if (hz < limit(12))
        return 0x96009600u | shade(0.5f) << 16;
    if (hz < limit(24))
        return 0x96009600u;
    if (hz < limit(50))
        return 0x96009600u | shade(0.25f);
    return 0x96000096u;
}

unsigned int BassDetectPeaksThread::avg_color(unsigned int const* colours, int index, int radius, int count)
{
    unsigned int red = 0;
    unsigned int green = 0;
    unsigned int blue = 0;
    // The window is clipped to 0..count−1 but the sums are divided by the full span, so near the
    // ends the missing neighbours count as 0: radius 1 over red bytes 30, 60, 90 gives 60 at index
    // 1 and (30 + 60) / 3 = 30 at index 0.
    for (int i = std::max(index - radius, 0); i <= std::min(index + radius, count - 1); ++i) {
        red += (colours[i] >> 16) & 0xFFu;
        green += (colours[i] >> 8) & 0xFFu;
        blue += colours[i] & 0xFFu;
    }
    // Alpha is the centre colour's top byte, 0 when index lies outside the table.
    const unsigned int alpha = index >= 0 && index < count ? colours[index] & 0xFF000000u : 0u;
    const int span = 2 * radius + 1;
    if (span <= 0)
        return alpha;
    return alpha | (red / unsigned(span)) << 16 | (green / unsigned(span)) << 8 | blue / unsigned(span);
}

void BassDetectPeaksThread::run()
{
    rt::flushDenormals();
    // Sets the nice value of this thread only, through its thread id.
    setpriority(PRIO_PROCESS, id_t(gettid()), kScannerNice);
    // After a complete scan a restart only recolours with the current table; otherwise it scans.
    if (hasData())
        recolor();
    else
        scan();
    // Set on every path, a failed open included.
    m_runEnded.store(true, std::memory_order_release);
}

// ------------------------------------------------------------------ the scan

void BassDetectPeaksThread::scan()
{
    // The table is copied once so a colour change during the scan cannot mix two tables in one
    // waveform.
    m_table = waveformColors();
    m_scanEnded = false;
    m_reachedEnd = false;
    m_highestPoint = 0;
    m_lastPoint = -1;
    m_batch.count = 0;
    // A stream that cannot be opened ends the run without a point count or a finished signal.
    if (!openStream())
        return;
    const int points = scanPoints();
    // One energy per point, kept for recolor(); points no block reached stay 0.
    m_energy.assign(std::size_t(points), 0.0f);
    m_batch.length = points;
    qDebug() << "***Run" << points - 1;
    emitState(AUDIO_peak_count, QVariant::fromValue(unsigned(points)));
    scanBlocks(points);
    finishScan(points);
}

bool BassDetectPeaksThread::openStream()
{
    m_decodeStream = snd::HandleOwner(
        snd::streamCreateFile(m_path.toUtf8().toStdString(), snd::kDecode | snd::kFloat | snd::kPrescan));
    if (!m_decodeStream) {
        PrintBassError("run", kSource, __LINE__);
        return false;
    }
    const snd::Handle stream = m_decodeStream.get();
    m_streamLength = std::max<qint64>(snd::channelGetLength(stream), 0);
    // Kept for recolor(), which sizes its points by it, while m_streamLength may be corrected by
    // the end sync.
    m_scannedLength = m_streamLength;
    m_endSync =
        snd::HandleOwner::sync(stream, snd::channelSetSync(stream, snd::SyncType::End, 0, &ReachEndSyncProc, this));
    m_scanStart = 0;
    m_scanEnd = m_streamLength;
    m_scanFrom = 0;
    snd::channelSetPosition(stream, 0);
    setScanSync();
    float rate = 0.0f;
    snd::channelGetAttribute(stream, snd::Attribute::Rate, rate);
    m_sampleRate = int(rate);
    snd::channelGetInfo(stream, m_info);
    // 10 ms of frames (rates are whole numbers: no rounding of rate * 0.01).
    m_blockFrames = std::max(m_sampleRate / 100, 1);
    return true;
}

int BassDetectPeaksThread::scanPoints() const
{
    return pointCount(snd::channelBytes2Seconds(m_decodeStream.get(), m_streamLength));
}

void BassDetectPeaksThread::scanBlocks(int points)
{
    const int channels = std::max(m_info.channels, 1);
    const std::uint32_t frameBytes = 4u * std::uint32_t(channels);
    std::vector<float> buffer(std::size_t(m_blockFrames) * std::size_t(channels));
    for (int block = 1; !m_stopRequested.load(); ++block) {
        // The slot's time is written before the read; when the block is not measured the count
        // stays and the next block writes over it.
        const int slot = m_batch.count;
        double time = 0.0;
        const int point = pointAtPosition(points, time);
        m_batch.times[slot] = time;
        // The point counts as reached before its read: the read that finds
        // the end of a track of whole 10 ms blocks reaches the last point.
        m_lastPoint = point;
        m_highestPoint = std::max(m_highestPoint, point);
        m_batch.position = m_highestPoint;
        const std::int64_t got = snd::channelGetData(m_decodeStream.get(), buffer.data(),
                                                     std::uint32_t(m_blockFrames) * frameBytes, snd::kDataFloat);
        // The stream ends with a read that delivers nothing; its end sync has
        // then fired and is handled below like any other. Anything else that
        // delivers nothing ends the scan.
        if (got <= 0 && !m_reachedEnd) {
            m_stopRequested.store(true);
            break;
        }
        const int frames = got > 0 ? int(got / frameBytes) : 0;
        // A stop asked for during the read leaves the block unmeasured: cut
        // short, its point would hold the peak of some of its frames only.
        if (frames > 0 && !m_stopRequested.load())
            measureBlock(point, buffer.data(), frames);
        // Events are handled after every read, measured or not, so a read that delivered nothing
        // at the end still moves the scan.
        handleEvents();
        if (m_batch.count == AudioPeakBatchSize)
            sendPeaks();
        if (block % kBlocksBetweenSleeps == 0)
            msleep(1);
    }
}

int BassDetectPeaksThread::pointAtPosition(int points, double& time) const
{
    // Whole numbers: the first point whose 10 ms start at or after the
    // block's first frame (a division of seconds by 0.01 lands just above an
    // integer for some exact positions and would skip their points).
    const std::int64_t position = std::max<std::int64_t>(snd::channelGetPosition(m_decodeStream.get()), 0);
    const std::int64_t frames = position / (4 * std::max(m_info.channels, 1));
    const std::int64_t hundredths = frames * 100;
    const std::int64_t rate = std::max(m_sampleRate, 1);
    // Rounds up: at 44100 Hz frame 441 is exactly point 1 with time 0.01, while frame 442 gives
    // point 2 and time 442 / 44100 + 0.01 ≈ 0.02002 s.
    const std::int64_t point = (hundredths + rate - 1) / rate;
    const double seconds = double(frames) / double(rate);
    time = hundredths % rate == 0 ? seconds : seconds + 0.01;
    return int(std::min<std::int64_t>(point, points - 1));
}

void BassDetectPeaksThread::measureBlock(int point, const float* samples, int frames)
{
    const int channels = std::max(m_info.channels, 1);
    float left = 0.0f;
    float right = 0.0f;
    float energy = 0.0f;
    float previous = 0.0f;
    // The energy sums the absolute steps of the mono signal from 0 at each block's start, so the
    // first term is the block's first sample.
    for (int f = 0; f < frames; ++f) {
        const float l = samples[std::size_t(f) * std::size_t(channels)];
        const float r = channels > 1 ? samples[std::size_t(f) * std::size_t(channels) + 1] : l;
        left = std::max(left, std::fabs(l));
        right = std::max(right, std::fabs(r));
        const float mono = channels > 1 ? 0.5f * (l + r) : l;
        energy += std::fabs(mono - previous);
        previous = mono;
    }
    const float mean = 0.5f * (left + right);
    const int slot = m_batch.count;
    // The batch slot and the shared arrays get the same values; peaks are interleaved, left at 2 ×
    // point and right at 2 × point + 1.
    m_energy[std::size_t(point)] = energy;
    m_batch.leftPeaks[slot] = left;
    m_batch.rightPeaks[slot] = right;
    m_peaks.data()[2 * point] = left;
    m_peaks.data()[2 * point + 1] = right;
    m_averages.data()[point] = mean;
    m_colours.data()[point] = waveformPointColor(m_table, energy, mean, frames);
    m_batch.count = slot + 1;
}

void BassDetectPeaksThread::handleEvents()
{
    bool moved = false;
    if (m_scanEnded) {
        m_scanEnded = false;
        addScanned();
        m_scanFrom = m_scanEnd;
        plan();
        moved = true;
    }
    if (m_reachedEnd) {
        m_reachedEnd = false;
        // After a move in this block the end belongs to a stretch that is
        // already recorded.
        if (!moved) {
            // The end sync has set the real length, so the last stretch is recorded up to it;
            // planning from the end then wraps to the first gap from the start, or stops when none
            // is left.
            m_scanEnd = m_streamLength;
            addScanned();
            m_scanFrom = m_scanEnd;
            plan();
        }
    }
    // A seek is handled last, after any move in this block: the stretch read so far is recorded up
    // to the stream position, and pending points go out before the jump.
    if (m_seekRequested.exchange(false, std::memory_order_acquire)) {
        sendPeaks();
        m_scanEnd = snd::channelGetPosition(m_decodeStream.get());
        addScanned();
        m_scanFrom = seekBytes();
        plan();
    }
}

void BassDetectPeaksThread::addScanned()
{
    addScannedInterval(m_scanned, {m_scanStart, m_scanEnd});
}

void BassDetectPeaksThread::plan()
{
    const std::optional<PeakInterval> next = planNextInterval(m_scanned, m_scanFrom, m_streamLength);
    // Nothing left to scan, or a position the stream refuses, ends the loop through the stop
    // request.
    if (!next) {
        m_stopRequested.store(true);
        return;
    }
    m_scanStart = next->start;
    m_scanEnd = next->end;
    if (!snd::channelSetPosition(m_decodeStream.get(), std::uint64_t(m_scanStart))) {
        PrintBassError("run", kSource, __LINE__);
        m_stopRequested.store(true);
        return;
    }
    setScanSync();
}

qint64 BassDetectPeaksThread::seekBytes() const
{
    // A seek is clamped to the stream: a position past the end (rounding of
    // the last frame) would plan a backwards stretch.
    const double seconds = m_seekSeconds.load(std::memory_order_relaxed);
    // Zero, negative and NaN seconds all start at byte 0.
    if (!(seconds > 0.0))
        return 0;
    if (seconds >= snd::channelBytes2Seconds(m_decodeStream.get(), m_streamLength))
        return m_streamLength;
    return std::clamp<qint64>(snd::channelSeconds2Bytes(m_decodeStream.get(), seconds), 0, m_streamLength);
}

void BassDetectPeaksThread::setScanSync()
{
    const snd::Handle stream = m_decodeStream.get();
    // The previous stretch's sync is dropped before one is set at the new stretch's end.
    m_scanSync.reset();
    m_scanSync = snd::HandleOwner::sync(
        stream, snd::channelSetSync(stream, snd::SyncType::Position, std::uint64_t(m_scanEnd), &ScanEndedSyncProc, this));
}

void BassDetectPeaksThread::finishScan(int points)
{
    m_batch.position = m_highestPoint;
    sendPeaks();
    emitState(AUDIO_peak_scan_finished, 0);
    m_scanned.clear();
    m_scanSync.reset();
    m_endSync.reset();
    m_decodeStream.reset();
    // Only a scan whose last block was at the final point marks the data ready; otherwise the next
    // run scans again, and stop() drops the energies.
    if (m_lastPoint == points - 1) {
        QMutexLocker lock(&m_mutex);
        m_dataReady = true;
    }
}

void BassDetectPeaksThread::ReachEndSyncProc(snd::Handle, snd::Handle channel, std::uint32_t, void* user)
{
    auto* self = static_cast<BassDetectPeaksThread*>(user);
    self->m_reachedEnd = true;
    // The position at the end becomes the stream length that handleEvents uses as the last
    // stretch's end.
    self->m_streamLength = snd::channelGetPosition(channel);
}

void BassDetectPeaksThread::ScanEndedSyncProc(snd::Handle, snd::Handle, std::uint32_t, void* user)
{
    static_cast<BassDetectPeaksThread*>(user)->m_scanEnded = true;
}

// ------------------------------------------------------------ re-colouring

void BassDetectPeaksThread::recolor()
{
    m_table = waveformColors();
    // The points come from the kept length and rate, capped at the energies kept, so no index
    // passes the stored arrays.
    const double bytesPerSecond = double(m_sampleRate) * double(std::max(m_info.channels, 1)) * 4.0;
    const int points = std::min(pointCount(double(m_scannedLength) / bytesPerSecond), int(m_energy.size()));
    m_batch.length = points;
    m_batch.count = 0;
    qDebug() << "***Run" << points - 1;
    m_highestPoint = 0;
    emitState(AUDIO_peak_count, QVariant::fromValue(unsigned(points)));
    for (int i = 0; i < points && !m_stopRequested.load(); ++i) {
        const int slot = m_batch.count;
        m_highestPoint = i;
        m_batch.position = i;
        // Example: point 3 with 441-frame blocks at 44100 Hz is at 0.03 s.
        m_batch.times[slot] = double(i) * m_blockFrames / m_sampleRate;
        const float left = m_peaks.data()[2 * i];
        const float right = m_peaks.data()[2 * i + 1];
        m_batch.leftPeaks[slot] = left;
        m_batch.rightPeaks[slot] = right;
        // The colour is recomputed with the current table from the stored energy and peaks,
        // counted as a whole block.
        m_colours.data()[i] = waveformPointColor(m_table, m_energy[std::size_t(i)], 0.5f * (left + right),
                                                 m_blockFrames);
        m_batch.count = slot + 1;
        if (m_batch.count == AudioPeakBatchSize)
            sendPeaks();
        if ((i + 1) % kBlocksBetweenSleeps == 0)
            msleep(1);
    }
    m_batch.position = m_highestPoint;
    sendPeaks();
    emitState(AUDIO_peak_scan_finished, 0);
}

// ------------------------------------------------------------------ signals

void BassDetectPeaksThread::sendPeaks()
{
    if (m_batch.count <= 0)
        return;
    emitState(AUDIO_peak_detected, QVariant::fromValue(m_batch));
    m_batch.count = 0;
}

void BassDetectPeaksThread::emitState(AUDIOEnum property, const QVariant& value)
{
    // Every signal carries the channel given at construction.
    emit peak_detected(property, m_channel, value);
}

} // namespace dj::audio

#include "moc_peak_scanner.cpp"
