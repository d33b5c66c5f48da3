// Tempo and beat grid: the analysed and current tempo, the beat queries of
// beat sync, the tempo by BPM, the user's tempo edit, the grid rebuild and its
// distribution to the track scratcher, the tempo clock and the sample slots,
// the analysis results and tap tempo.
#include "audio/deck/deck_stream.h"

#include "audio/deck/sample_slot.h"
#include "app/base/sys_clock.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_meta_types.h"
#include "platform/sound/tempo/tempo_decode.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace dj::audio {

namespace {
constexpr double kSlowestIntervalBpm = 40.0;
constexpr double kSlowBeatInterval = 1.5;  // seconds, for tempos below 40 BPM
constexpr double kClockRate = 44100.0;
constexpr int kTapTimeoutMs = 2000;
constexpr double kShortTempoSeconds = 30.0;  // the stretch a short tempo measurement reads

// Whole beat periods from `first` to `t` (t at or after first), truncated.
// A grid without a usable period has only its first beat.
double beatsSince(double t, double first, double period)
{
    // Without a tempo, stepping from the first beat would give an infinite next beat and a NaN previous one.
    if (!(period > 0.0) || !std::isfinite(period))
        return 0.0;
    return std::trunc((t - first) / period);
}

double periodOf(double bpm)
{
    return bpm > 0.0 ? 60.0 / bpm : 0.0;
}

// On the regular grid of the first beat: the beat `ahead` periods after the
// one at or before `t` (0: that beat, 1: the next); the first beat when t
// lies before it; -1 without beats.
double gridBeat(const QVector<BeatInfo>& beats, double t, double ahead)
{
    if (beats.isEmpty())
        return -1.0;
    const double first = beats.front().time;
    if (t < first)
        return first;
    const double period = periodOf(beats.front().tempo);
    return first + (beatsSince(t, first, period) + ahead) * period;
}
} // namespace

double BassStream::getOriginalBPM() const
{
    return std::max(trackInfo.bpmResults.bpm, 0.0);
}

double BassStream::getBPM()
{
    if (!m_scratcher.getScratcher())
        return 0.0;
    return getOriginalBPM() * m_scratcher.getStrechRatio();
}

double BassStream::GetBeatInterval() const
{
    const double bpm = getOriginalBPM();
    return bpm < kSlowestIntervalBpm ? kSlowBeatInterval : 60.0 / bpm;
}

float BassStream::getShortBPM(unsigned channel)
{
    const double seconds = std::min(getLength(snd::Handle(channel)), kShortTempoSeconds);
    return snd::decodeTempo(snd::Handle(channel), 0.0, seconds, snd::kTempoFreeSource);
}

std::atomic<double> bpm{0.0};
std::atomic<unsigned> cnt{0};
std::atomic<double> prevBeatPos{0.0};

void BeatProcGetBPM(unsigned, double position, void*)
{
    const double previous = prevBeatPos.load(std::memory_order_relaxed);
    if (position != previous)
        bpm.store(60.0 / (position - previous), std::memory_order_relaxed);
    cnt.fetch_add(1, std::memory_order_relaxed);
    prevBeatPos.store(position, std::memory_order_relaxed);
}

double BassStream::getNextBeat(double seconds)
{
    const QVector<BeatInfo>& beats = trackInfo.bpmResults.beats;
    const bool looped = m_loop.start != LoopInterval::kUnset && m_loop.end != LoopInterval::kUnset;
    if (looped && !beats.isEmpty() && seconds >= beats.front().time)
        return GetLoopStart();
    return gridBeat(beats, seconds, 1.0);
}

double BassStream::getNextBeat()
{
    return getNextBeat(getOriginalSecPosition());
}

double BassStream::getPreviousBeat(double seconds)
{
    return gridBeat(trackInfo.bpmResults.beats, seconds, 0.0);
}

bool BassStream::setEditBPM(double bpm)
{
    if (!(bpm > 0.0))
        return false;
    trackInfo.mediaInfo.bpm = float(bpm);
    emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(trackInfo.mediaInfo));
    trackInfo.bpmResults.bpm = bpm;
    if (!recomputeBeatsList(0.0))
        updateBeatInfo();
    return true;
}

bool BassStream::recomputeBeatsList(double shift)
{
    AUDIOBPMResults& grid = trackInfo.bpmResults;
    if (trackInfo.mediaInfo.path.isEmpty() || grid.beats.isEmpty())
        return false;
    const double start = grid.beats.front().time + shift;
    const double length = trackInfo.mediaInfo.length;
    // A negative or infinite tempo would write beats without end, one that is not a number beats of no tempo.
    if (!(start >= 0.0 && start < length) || !(grid.bpm >= 0.0) || !std::isfinite(grid.bpm))
        return false;
    const double period = periodOf(grid.bpm);
    grid.gridOffset += shift;
    grid.beats = {BeatInfo{start, float(grid.bpm), 0.0f}};
    // Tempo 0 has no period: the grid is its first beat alone.
    for (qint64 k = 1; period > 0.0; ++k) {
        const double time = start + double(k) * period;
        if (!(time < length))
            break;
        grid.beats.append(BeatInfo{time, float(grid.bpm), 0.0f});
    }
    grid.path = trackInfo.mediaInfo.path;
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(grid));
    updateBeatInfo();
    return true;
}

void BassStream::updateBeatInfo()
{
    const AUDIOBPMResults& grid = trackInfo.bpmResults;
    const double period = periodOf(grid.bpm);
    std::atomic_ref<double> current(m_currentTempo);
    Scratcher* track = m_scratcher.getPlayScratcher();
    BassCircularBuffer* buffer = m_scratcher.getPlayBuffer();
    if (track && buffer) {
        const double rate = double(buffer->sampleRate());
        const double ratio = track->tempoFactor() * track->rateFactor();
        track->setBeatInfo(grid, rate);
        m_tempoProvider.setBeatInfo(grid.beats.isEmpty() ? 0.0 : grid.beats.front().time, period,
                                    rate > 0.0 ? rate : kClockRate, ratio);
        m_tempoProvider.setBeatSignalAvailable(true);
        current.store(grid.bpm * ratio, std::memory_order_relaxed);
    } else {
        if (grid.bpm > 0.0)
            current.store(grid.bpm * m_scratcher.getStrechRatio(), std::memory_order_relaxed);
        m_tempoProvider.setBeatInfo(0.0, period, 0.0, 1.0);
        m_tempoProvider.setBeatSignalAvailable(false);
    }
    for (BassSample3* slot : std::as_const(m_samples))
        slot->setBeatInfo(grid);
}

bool BassStream::setBPM(double bpm)
{
    const double analysed = getOriginalBPM();
    const bool usable = analysed > 0.0 && bpm > 0.0 && std::isfinite(bpm);
    if (!usable || !setPitch(float((bpm / analysed - 1.0) * 100.0), true)) {
        qDebug().nospace() << "BPM adjusting failed: " << getBPM();
        return false;
    }
    m_tempoProvider.setBPM(float(getBPM()));
    qDebug().nospace() << "BPM adjusted: " << getBPM();
    return true;
}

void BassStream::updateOrigBPM(double bpm)
{
    if (!(bpm > 0.0) || !std::isfinite(bpm))
        return;
    trackInfo.bpmResults.bpm = bpm;
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(trackInfo.bpmResults));
    if (!recomputeBeatsList(0.0))
        updateBeatInfo();
}

void BassStream::sendBeats()
{
    const double analysed = getOriginalBPM();
    if (!(trackInfo.mediaInfo.bpm > 0.0f) || !(analysed > 0.0) || !std::isfinite(analysed))
        return;
    const double period = periodOf(analysed);
    const double length = trackInfo.mediaInfo.length;
    m_beatTimes.clear();
    for (qint64 k = 0;; ++k) {
        const double time = double(k) * period;
        if (!(time < length))
            break;
        m_beatTimes.append(time);
    }
    emit stream_property_changed(AUDIO_beats, id, QVariant::fromValue(m_beatTimes));
}

namespace {
// The analysis result a slot received, or nothing for a value of another type.
std::optional<AUDIOBPMResults> bpmResultsIn(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<AUDIOBPMResults>()) {
        qDebug() << "Ignored analysis result of type" << value.metaType().name();
        return std::nullopt;
    }
    AUDIOBPMResults grid = value.value<AUDIOBPMResults>();
    if (!std::isfinite(grid.bpm)) {
        qDebug() << "Ignored analysis result with tempo" << grid.bpm;
        return std::nullopt;
    }
    return grid;
}
} // namespace

void BassStream::bpm_results_received(AUDIOEnum, int, QVariant value)
{
    const std::optional<AUDIOBPMResults> grid = bpmResultsIn(value);
    if (!grid)
        return;
    trackInfo.bpmResults = *grid;
    const double bpm = grid->bpm;
    if (!(bpm > 0.0) || float(bpm) == trackInfo.mediaInfo.bpm)
        return;
    trackInfo.mediaInfo.bpm = float(bpm);
    emit stream_property_changed(AUDIO_media_info, id, QVariant::fromValue(trackInfo.mediaInfo));
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(trackInfo.bpmResults));
}

void BassStream::beats_results_received(AUDIOEnum, int, QVariant value)
{
    const std::optional<AUDIOBPMResults> grid = bpmResultsIn(value);
    if (!grid)
        return;
    trackInfo.bpmResults = *grid;
    if (grid->beats.isEmpty())
        return;
    m_beatTimes.clear();
    m_beatTimes.reserve(grid->beats.size());
    for (const BeatInfo& beat : grid->beats)
        m_beatTimes.append(beat.time);
    updateBeatInfo();
    emit stream_property_changed(AUDIO_beats, id, QVariant::fromValue(m_beatTimes));
    emit stream_property_changed(AUDIO_bpm_results, id, QVariant::fromValue(trackInfo.bpmResults));
}

void BassStream::scan_bpm_thread_finished()
{
    qDebug() << "Scan BPM Thread finished normally: " << sender();
}

void BassStream::toggleBpmTapListen()
{
    m_tap.listening = !m_tap.listening;
    qDebug().noquote() << QStringLiteral("Listening for BPM taps : ") +
                              (m_tap.listening ? QStringLiteral("true") : QStringLiteral("false"));
    if (m_tap.listening) {
        m_tap.previous = 0.0;
        m_tap.count = 0;
        m_tap.tempo = 0.0;
        m_tap.intervals.fill(0.0);
    } else if (m_tapTimer) {
        // Left by hand: a pending time-out must not end the next tap mode.
        m_tapTimer->stop();
    }
    emit stream_property_changed(AUDIO_bpm_tap_listen, id, m_tap.listening);
}

bool BassStream::bpmTap()
{
    if (!m_tap.listening)
        return false;
    if (!m_tapTimer) {
        m_tapTimer = new QTimer(this);
        m_tapTimer->setSingleShot(true);
        m_tapTimer->setInterval(kTapTimeoutMs);
        connect(m_tapTimer, &QTimer::timeout, this, &BassStream::onTapTimerTimeout);
    }
    m_tapTimer->start();  // restarts a running timer
    const double now = m_tapClock ? m_tapClock() : Sys::GetSeconds();
    if (m_tap.previous == 0.0) {
        m_tap.previous = now;
        m_tap.last = now;
        m_tap.firstPosition = getOriginalSecPosition();
        return false;
    }
    m_tap.previous = m_tap.last;
    m_tap.last = now;
    m_tap.intervals[m_tap.count % TapState::kIntervals] = m_tap.last - m_tap.previous;
    double sum = 0.0;
    int counted = 0;
    for (double interval : m_tap.intervals) {
        sum += interval;
        counted += interval != 0.0 ? 1 : 0;
    }
    // Taps at the same instant give no interval and leave the tempo as it was.
    if (counted > 0 && sum > 0.0)
        m_tap.tempo = 60.0 / (sum / counted);
    m_tap.count += 1;
    emit stream_property_changed(AUDIO_bpm_tap, id, m_tap.count < 2 ? 0.0 : m_tap.tempo);
    return false;
}

void BassStream::onTapTimerTimeout()
{
    if (!m_tap.listening)
        return;
    m_tap.listening = false;
    emit stream_property_changed(AUDIO_bpm_tap_listen, id, false);
    if (m_tap.count < 2 || !(m_tap.tempo > 0.0))
        return;
    // The first tapped beat moved back by whole periods to within the first period.
    const double period = 60.0 / m_tap.tempo;
    double anchor = m_tap.firstPosition;
    if (anchor > period)
        anchor -= (std::ceil(anchor / period) - 1.0) * period;
    AUDIOBPMResults& grid = trackInfo.bpmResults;
    grid.gridOffset = 0.0;
    grid.beats.clear();
    if (!trackInfo.mediaInfo.fileName.isEmpty())
        grid.beats.append(BeatInfo{anchor, float(m_tap.tempo), 0.0f});
    setEditBPM(m_tap.tempo);
}

double BassStream::currentTempo()
{
    return std::atomic_ref<double>(m_currentTempo).load(std::memory_order_relaxed);
}

} // namespace dj::audio
