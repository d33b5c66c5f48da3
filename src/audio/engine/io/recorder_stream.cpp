#include "audio/engine/io/recorder_stream.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

BassRecordStream::BassRecordStream() = default;

BassRecordStream::~BassRecordStream() = default;

void BassRecordStream::SetMixer(AudioMixer* mixer)
{
    m_mixer = mixer;
}

bool BassRecordStream::encodeStop()
{
    return true;
}

void BassRecordStream::close()
{
}

bool BassRecordStream::removeRecordedFiles()
{
    return false;
}

bool BassRecordStream::isThreadRunning() const
{
    return false;
}

float BassRecordStream::getRecordingVolume() const
{
    return m_recordingVolume;
}

void BassRecordStream::setRecordingVolume(float volume)
{
    m_recordingVolume = qBound(0.0f, volume, 1.0f);
}

} // namespace dj::audio
