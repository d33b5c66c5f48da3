#pragma once
// The re-encoder of a finished master recording into one Ogg Vorbis file.
// For now it encodes nothing: `run` ends at once, the output path stays empty.
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>

namespace dj::audio {

class VorbisEncodeThread : public QThread {
    Q_OBJECT
public:
    VorbisEncodeThread();
    VorbisEncodeThread(const QString& file, unsigned int quality);
    VorbisEncodeThread(const QStringList& files, unsigned int quality);
    ~VorbisEncodeThread() override;

    // Input files, quality (1..10), sample rate and channels.
    void init(const QStringList& files, unsigned int quality, int rate, int channels);
    void init(const QString& file, unsigned int quality, int rate, int channels);
    // Asks the run to end and waits for it.
    void stop();
    // The Ogg file of the last run.
    QString getEncPath();

signals:
    void encode_progress(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void run() override;

private:
    QMutex m_mutex;
    bool m_stop = false;
    unsigned int m_quality = 5;
    int m_rate = 44100;
    int m_channels = 2;
    QStringList m_files;
    QString m_outputPath;
};

}  // namespace dj::audio
