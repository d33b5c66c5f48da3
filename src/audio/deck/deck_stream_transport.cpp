// Transport and positions on the active scratcher (the track's, or the live
// input's in external-input mode), the held seek, the output-device flag and
// the cue-preview flags. The syncs that end a track are in deck_stream_syncs.cpp.
#include "audio/deck/deck_stream.h"

#include "app/vocabulary/ui_value_scale.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/recording_circular_buffer.h"
#include "audio/deck/scratcher.h"

#include <QtCore/QMutexLocker>

#include <cmath>

namespace dj::audio {

namespace {
// Deck transport and position queries on m_scratcher. Most calls first check for a scratcher or
// file buffer, and without one return false, 0 or a neutral value. Positions are frames at the
// audio rate: seconds become frames through framesAt. A slider value becomes seconds over the
// track length, or, in external-source mode, a byte offset in the time-shift buffer. A held seek
// repeats one step every 200 ms, and stretched times and lengths divide by the stretch ratio.
constexpr int kSeekIntervalMs = 200;
constexpr qint64 kBytesPerFrame = 8;  // the time-shift buffer holds stereo floats
} // namespace

bool BassStream::isTrackLoaded()
{
    return m_scratcher.getScratcher() && m_trackLoaded;
}

bool BassStream::isPlaying()
{
    return m_scratcher.getScratcher() && m_scratcher.isPlaying();
}

bool BassStream::play()
{
    if (!m_scratcher.getScratcher())
        return false;
    // Without an output device, play reports success but leaves the deck stopped.
    if (!m_devicePresent)
        return true;
    m_scratcher.play();
    // Starting play ends both cue previews.
    m_cueing = false;
    emit stream_property_changed(AUDIO_cue_preview, id, false);
    emit stream_property_changed(AUDIO_smart_cue_preview, id, false);
    emit stream_property_changed(AUDIO_play, id, 0);
    return true;
}

bool BassStream::pause()
{
    if (!m_scratcher.getScratcher())
        return false;
    m_scratcher.pause();
    emit stream_property_changed(AUDIO_pause, id, 0);
    return true;
}

bool BassStream::stop()
{
    if (!m_scratcher.getScratcher())
        return false;
    pause();
    m_scratcher.pause();
    setBytesPosition(0, false);
    emit stream_property_changed(AUDIO_stop, id, 0);
    return true;
}

bool BassStream::restart()
{
    return stop() && play();
}

bool BassStream::setPlayReverse(int reverse)
{
    if (!m_scratcher.getScratcher())
        return false;
    m_scratcher.setReverse(reverse != 0);
    emit stream_property_changed(AUDIO_reverse, id, int(reverse != 0));
    return true;
}

bool BassStream::isPlayingReverse() const
{
    return m_scratcher.getScratcher() && m_scratcher.getReverse();
}

bool BassStream::setBytesPosition(quint64 frame, bool keepLoop)
{
    // Reports true even with no scratcher.
    if (!m_scratcher.getScratcher())
        return true;
    m_scratcher.setPosition(qint64(frame));
    // Unless keepLoop is set, the new position goes to breakLoopIfSeekOutOfRange.
    if (!keepLoop)
        breakLoopIfSeekOutOfRange(getOriginalSecPosition());
    return true;
}

quint64 BassStream::framesAt(double seconds) const
{
    const double frames = double(m_scratcher.getAudioRate()) * seconds;
    // Negative or NaN seconds give frame 0; 1.5 s at 44100 Hz gives 66150.
    return frames > 0.0 ? quint64(frames) : 0;
}

// A seek the waveform scanner follows, when there is one.
void BassStream::seekAndScan(double seconds, bool keepLoop)
{
    setBytesPosition(framesAt(seconds), keepLoop);
    if (m_peakScanner)
        emit scan_peaks_thread_seek_send(seconds);
}

bool BassStream::setSecPosition(double seconds, int keepLoop)
{
    if (!m_scratcher.getFileBuffer())
        return false;
    seekAndScan(seconds, keepLoop != 0);
    return true;
}

bool BassStream::setPositionFromUIValue(dj::control_value value)
{
    const int ui = int(value.value);
    if (m_deckMode == DECKMODE_external_source) {
        if (!m_scratcher.getFileBuffer() || !m_timeShiftBuffer)
            return false;
        const qint64 bytes = m_timeShiftBuffer->getPseudoPlaybackPosition(UIValue2AudioValue(ui, 0.0, 1.0));
        // Bytes divide by 8 into frames: 1600 bytes are 200 frames.
        setBytesPosition(quint64(bytes / kBytesPerFrame), false);
        return true;
    }
    // Maps the slider onto 0..track length; without a file buffer nothing moves, but true is still
    // returned.
    const double seconds = UIValue2AudioValue(ui, 0.0, getOriginalLength());
    if (m_scratcher.getFileBuffer())
        seekAndScan(seconds);
    return true;
}

void BassStream::seek_timer_start(double step)
{
    // A second start while the timer runs is ignored and keeps the first step.
    if (m_seekTimer)
        return;
    m_seekStep = step;
    m_seekTimer = new QTimer(this);
    connect(m_seekTimer, &QTimer::timeout, this, &BassStream::onTimer_seek);
    // Seeks once at once, then every 200 ms by m_seekStep seconds; a negative step moves back.
    onTimer_seek();
    m_seekTimer->start(kSeekIntervalMs);
}

void BassStream::onTimer_seek()
{
    const double target = getOriginalSecPosition() + m_seekStep;
    // Past the end the deck stops; before the start the target is clamped to 0.
    if (target > getOriginalLength()) {
        stop();
        return;
    }
    if (!m_scratcher.getFileBuffer())
        return;
    seekAndScan(std::max(target, 0.0));
}

void BassStream::seek_timer_stop()
{
    if (!m_seekTimer)
        return;
    m_seekTimer->stop();
    // Deleted directly, so this must not be called from within onTimer_seek.
    delete m_seekTimer;
    m_seekTimer = nullptr;
}

double BassStream::getOriginalSecPosition()
{
    QMutexLocker lock(&deckMutex);
    Scratcher* s = m_scratcher.getScratcher();
    if (!s)
        return 0.0;
    const qint64 pending = s->pendingPosition();
    // A pending seek not yet taken up is reported as the position, except while scratching.
    const qint64 frame = pending >= 0 && !s->scratching() ? pending : s->getPosition(false);
    return double(frame) / double(m_scratcher.getAudioRate());
}

double BassStream::getSecPosition()
{
    const double ratio = m_scratcher.getStrechRatio();
    const double seconds = getOriginalSecPosition();
    // A stopped stretch (ratio 0) has no stretched time line: the source time stands in.
    return ratio > 0.0 ? seconds / ratio : seconds;
}

quint64 BassStream::getMixerBytesPosition(bool running) const
{
    if (!m_scratcher.getScratcher())
        return 0;
    const qint64 frame = m_scratcher.getPosition(running);
    // Negative frames read as 0.
    return frame > 0 ? quint64(frame) : 0;
}

double BassStream::getOriginalLength()
{
    return m_scratcher.getFileBuffer() ? m_scratcher.getLengthInSeconds() : 0.0;
}

void BassStream::updateLength()
{
    const double ratio = m_scratcher.getStrechRatio();
    // 300 s at ratio 1.25 gives 240 s; a zero ratio or no scratcher keeps the previous length.
    if (m_scratcher.getScratcher() && ratio != 0.0)
        m_currentLength = getOriginalLength() / ratio;
}

qint64 BassStream::getBytesSize() const
{
    return m_scratcher.getFileBuffer() ? qint64(m_scratcher.getLengthInSamples()) : 0;
}

int BassStream::getNumChannels() const
{
    return m_scratcher.getFileBuffer() ? m_scratcher.getAudioChannelCount() : 0;
}

void BassStream::setCurrentDeviceEnabled(bool present)
{
    m_devicePresent = present;
}

void BassStream::setCueing(bool on)
{
    m_cueing = on;
    emit stream_property_changed(AUDIO_cue_preview, id, on);
}

void BassStream::setSmartCueing(bool on)
{
    // Both previews share m_cueing; each emits only its own property.
    m_cueing = on;
    emit stream_property_changed(AUDIO_smart_cue_preview, id, on);
}

} // namespace dj::audio
