#include "audio/deck/tempo_provider.h"

namespace dj::audio {

TempoProvider::TempoProvider(QObject* parent)
    : QObject(parent)
{
}

void TempoProvider::setBeatInfo(double, double beatPeriod, double, double speed)
{
    if (beatPeriod > 0.0)
        m_tickPeriod = beatPeriod * 0.125;
    if (speed > 0.01)
        m_speed = speed;
}

void TempoProvider::setBeatSignalAvailable(bool on)
{
    m_beatSignalAvailable = on;
}

void TempoProvider::setManualBeats(bool manual)
{
    m_manual = manual;
}

bool TempoProvider::setBPM(float bpm)
{
    m_bpm = bpm;
    return true;
}

void TempoProvider::receiveBeatFromTrack(long long, double)
{
}

} // namespace dj::audio
