// Pitch, tempo and key. So far the deck keeps the pitch the engine sets;
// applying it to the stretcher, the pitch bend and the pitch reset join later.
#include "audio/deck/deck_stream.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

bool BassStream::setPitch(float percent, bool)
{
    pitch.value = qBound(pitch.min, double(percent), pitch.max);
    return true;
}

float BassStream::getPitch() const
{
    return float(pitch.value);
}

double BassStream::getBPM()
{
    if (!isTrackLoaded())
        return 0.0;
    return trackInfo.bpmResults.bpm * m_scratcher.getStrechRatio();
}

void BassStream::onTimer_pitch_bend()
{
}

} // namespace dj::audio
