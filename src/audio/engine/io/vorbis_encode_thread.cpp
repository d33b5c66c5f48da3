#include "audio/engine/io/vorbis_encode_thread.h"

#include <QtCore/QMutexLocker>

namespace dj::audio {

VorbisEncodeThread::VorbisEncodeThread() = default;

VorbisEncodeThread::VorbisEncodeThread(const QString& file, unsigned int quality)
    : VorbisEncodeThread(QStringList{file}, quality)
{}

VorbisEncodeThread::VorbisEncodeThread(const QStringList& files, unsigned int quality)
    : m_quality(quality), m_files(files)
{}

VorbisEncodeThread::~VorbisEncodeThread() { stop(); }

void VorbisEncodeThread::init(const QStringList& files, unsigned int quality, int rate, int channels)
{
    m_files = files;
    m_quality = quality;
    m_rate = rate;
    m_channels = channels;
}

void VorbisEncodeThread::init(const QString& file, unsigned int quality, int rate, int channels)
{
    init(QStringList{file}, quality, rate, channels);
}

void VorbisEncodeThread::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    wait();
}

QString VorbisEncodeThread::getEncPath()
{
    QMutexLocker lock(&m_mutex);
    return m_outputPath;
}

void VorbisEncodeThread::run()
{
    QMutexLocker lock(&m_mutex);
    m_stop = false;
}

}  // namespace dj::audio
