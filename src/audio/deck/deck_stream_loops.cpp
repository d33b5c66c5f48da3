// Loops: the interval shared with the track scratcher, its points in
// seconds, the snap to the beat grid, the loop length in beats, the
// loop-length selector, running-loop mode and the break on a seek that
// leaves the loop.
#include "audio/deck/deck_stream.h"

#include "audio/deck/scratcher.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <cmath>

namespace dj::audio {

namespace {

constexpr double kLoopStartTolerance = 2.0;  // sample frames before the start that keep the loop
constexpr double kSelectorMin = 0.03125;     // 1/32 beat
constexpr double kSelectorMax = 64.0;
constexpr double kEndRoundingShift = 0.1;  // of a beat: an end this much short of a beat already takes it

// A snapped point as a frame; a grid that reaches before the track gives frame 0.
quint64 snappedFrame(double frame) { return frame > 0.0 ? quint64(frame) : 0; }

} // namespace

void BassStream::storeLoopStart(quint64 frame, bool snapToBeat)
{
    {
        QMutexLocker lock(&m_loop.lock);
        m_loop.start = frame;
    }
    if (snapToBeat)
        resizeLoopToBeats();
}

bool BassStream::SetLoopStart(bool snapToBeat)
{
    storeLoopStart(getMixerBytesPosition(false), snapToBeat);
    return true;
}

bool BassStream::SetLoopStart(double seconds, bool snapToBeat)
{
    if (!m_scratcher.getFileBuffer())
        return false;
    storeLoopStart(loopFrameAt(seconds), snapToBeat);
    return true;
}

// A loop point at a time of the track; a negative time is frame 0.
quint64 BassStream::loopFrameAt(double seconds) const
{
    const qint64 frame = m_scratcher.seconds2Samples(seconds);
    return frame > 0 ? quint64(frame) : 0;
}

// With the end stored: snaps, then hands a loop whose end lies after its
// start (an unset start never qualifies) to the scratcher.
bool BassStream::closeLoop(bool snapToBeat)
{
    if (snapToBeat)
        resizeLoopToBeats();
    if (m_loop.end <= m_loop.start || !m_scratcher.getScratcher())
        return false;
    m_scratcher.setLoop(&m_loop);
    m_scratcher.setFastBufferStart(m_loop.start);
    return true;
}

bool BassStream::SetLoopEnd(bool snapToBeat)
{
    {
        QMutexLocker lock(&m_loop.lock);
        m_loop.end = getMixerBytesPosition(false);
        m_loop.sync = m_easyLoopMode;
    }
    return closeLoop(snapToBeat);
}

bool BassStream::SetLoopEnd(double seconds, bool snapToBeat, bool sync)
{
    if (!m_scratcher.getFileBuffer() || !m_scratcher.getScratcher())
        return false;
    {
        QMutexLocker lock(&m_loop.lock);
        m_loop.end = loopFrameAt(seconds);
        m_loop.sync = sync;
    }
    return closeLoop(snapToBeat);
}

bool BassStream::removeLoop()
{
    if (!m_scratcher.getScratcher())
        return false;
    m_scratcher.removeLoop();
    clearLoopPoints();
    return true;
}

void BassStream::clearLoopPoints()
{
    QMutexLocker lock(&m_loop.lock);
    m_loop.start = LoopInterval::kUnset;
    m_loop.end = LoopInterval::kUnset;
    m_loop.sync = false;
}

bool BassStream::isLooping() const
{
    const Scratcher* s = m_scratcher.getScratcher();
    return s && s->loop() != nullptr;
}

double BassStream::GetLoopStart() const
{
    if (m_loop.start == LoopInterval::kUnset || !m_scratcher.getFileBuffer())
        return -1.0;
    return m_scratcher.samples2Seconds(double(m_loop.start));
}

double BassStream::GetLoopEnd() const
{
    if (m_loop.end == LoopInterval::kUnset || !m_scratcher.getFileBuffer())
        return -1.0;
    return m_scratcher.samples2Seconds(double(m_loop.end));
}

double BassStream::GetLoopLengthSeconds() const
{
    const double start = GetLoopStart();
    const double end = GetLoopEnd();
    if (start == -1.0 || end == -1.0)
        return 0.0;
    return end - start;
}

void BassStream::SetLoopLength(double beats)
{
    m_loopLength.value = beats;
}

double BassStream::GetLoopLengthBeats() const
{
    return m_loopLength.value;
}

// Fits the set points to the grid of the first beat's tempo: the start to
// the nearest beat, the end to the nearest beat counted from a tenth of a
// beat earlier and at least one beat after the start.
void BassStream::resizeLoopToBeats()
{
    const QVector<BeatInfo>& beats = trackInfo.bpmResults.beats;
    if (!m_scratcher.getFileBuffer() || !m_easyLoopMode || beats.isEmpty())
        return;
    const double tempo = double(beats.front().tempo);
    if (tempo == 0.0) {
        qDebug() << "Could not resizeLoopToBeats() BPM is 0";
        return;
    }
    const double first = double(m_scratcher.seconds2Samples(beats.front().time));
    const double beat = double(m_scratcher.seconds2Samples(60.0 / tempo));
    if (!(beat >= 1.0)) {
        qDebug() << "Could not resizeLoopToBeats() beat length" << beat;
        return;
    }
    QMutexLocker lock(&m_loop.lock);
    if (m_loop.start != LoopInterval::kUnset) {
        const double s = double(m_loop.start);
        const double start = first > s ? first : first + std::trunc((s - first) / beat + 0.5) * beat;
        m_loop.start = snappedFrame(start);
    }
    if (m_loop.end != LoopInterval::kUnset) {
        const double e = double(m_loop.end);
        const double end =
            first > e ? first + beat : first + std::trunc((e + beat * kEndRoundingShift - first) / beat + 0.5) * beat;
        quint64 snapped = snappedFrame(end);
        // Unsigned: an end snapped before the start stays there.
        if (m_loop.start != LoopInterval::kUnset && double(snapped - m_loop.start) < beat)
            snapped = m_loop.start + quint64(beat);
        m_loop.end = snapped;
    }
}

void BassStream::moveLoopSelection(dj::UIValueEnum direction)
{
    if (loopSelection == 0.0)
        loopSelection = kSelectorMin;
    if (direction == VALUE_decrement) {
        if (loopSelection == kSelectorMin)
            return;
        loopSelection *= 0.5;
    } else if (direction == VALUE_increment) {
        if (loopSelection == kSelectorMax)
            return;
        loopSelection *= 2.0;
    }
    emit stream_property_changed(AUDIO_loop_beats, id, isLooping() ? 0.0 : loopSelection);
}

void BassStream::setRunningLoopMode(bool on)
{
    if (isLooping())
        return;
    m_runningLoopMode.store(on, std::memory_order_relaxed);
    emit stream_property_changed(AUDIO_running_loop_mode, id, on);
}

bool BassStream::SetLoopVolDSP(quint64 start, quint64 end)
{
    Q_UNUSED(start);
    Q_UNUSED(end);
    return true;
}

bool BassStream::RemoveLoopVolDSP() { return true; }

void BassStream::breakLoopIfSeekOutOfRange(double seconds)
{
    if (!isLooping())
        return;
    const double start = GetLoopStart();
    const double length = GetLoopLengthSeconds();
    const bool before = seconds < start && std::abs(seconds - start) * m_scratcher.getAudioRate() > kLoopStartTolerance;
    if (!before && seconds <= start + length)
        return;
    m_scratcher.removeLoop();
    clearLoopPoints();
    sendLoopInfo();
}

} // namespace dj::audio
