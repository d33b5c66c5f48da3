// Loops: the interval shared with the track scratcher, its points in
// seconds, the loop length in beats and the break on a seek that leaves it.
#include "audio/deck/deck_stream.h"

#include "audio/deck/scratcher.h"

#include <QtCore/QMutexLocker>

#include <cmath>

namespace dj::audio {

namespace {
constexpr double kLoopStartTolerance = 2.0;  // sample frames before the start that keep the loop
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
    storeLoopStart(quint64(m_scratcher.seconds2Samples(seconds)), snapToBeat);
    return true;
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
        m_loop.end = quint64(m_scratcher.seconds2Samples(seconds));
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

void BassStream::resizeLoopToBeats()
{
}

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
