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
