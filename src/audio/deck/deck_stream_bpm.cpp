// Tempo and beat grid: the analysed and current tempo, the beat queries of
// beat sync, the user's tempo edit, the grid rebuild and its distribution to
// the track scratcher, the tempo clock and the sample slots.
#include "audio/deck/deck_stream.h"

#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"
#include "audio/engine/types/audio_meta_types.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace dj::audio {

namespace {
constexpr double kSlowestIntervalBpm = 40.0;
constexpr double kSlowBeatInterval = 1.5;  // seconds, for tempos below 40 BPM
constexpr double kClockRate = 44100.0;

// Whole beat periods from `first` to `t` (t at or after first), truncated.
// A grid without a usable period has only its first beat.
double beatsSince(double t, double first, double period)
{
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
    const double period = periodOf(grid.bpm);
    if (!(start >= 0.0 && start < length) || period <= 0.0)
        return false;
    grid.gridOffset += shift;
    grid.beats.clear();
    for (qint64 k = 0;; ++k) {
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
    // The sample slots take the grid here once they exist.
}

double BassStream::currentTempo()
{
    return std::atomic_ref<double>(m_currentTempo).load(std::memory_order_relaxed);
}

} // namespace dj::audio
