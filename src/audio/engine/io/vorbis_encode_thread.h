#pragma once
// The re-encoder of a finished master recording into one Ogg Vorbis file.
// The recorded WAV files are read in order into "<first file>.ogg.part" in
// their folder; only when that file is complete, flushed and closed does it
// take its final name (the first file's name with the suffix "ogg", or
// "<name>_1.ogg", "<name>_2.ogg", ... when that exists) and the run report
// status 2, on which the recorded files may be deleted. A failed run removes
// its partial file and reports status 3 with the reason; a run ended by
// `stop` alone removes it and reports nothing.
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <cstdint>

namespace dj::audio {

class OggVorbisFile;
class WavFloatReader;

class VorbisEncodeThread : public QThread {
    Q_OBJECT
public:
    VorbisEncodeThread();
    VorbisEncodeThread(const QString& file, unsigned int quality);
    VorbisEncodeThread(const QStringList& files, unsigned int quality);
    ~VorbisEncodeThread() override;

    // Input files, quality (1..10), sample rate and channels. The Ogg file
    // takes the rate written in the first WAV file, not `rate`, so that the
    // audio keeps its speed and pitch when the output rate changed since.
    void init(const QStringList& files, unsigned int quality, int rate, int channels);
    void init(const QString& file, unsigned int quality, int rate, int channels);
    // Asks the run to end and waits for it.
    void stop();
    // The Ogg file of the last run; empty when it made none.
    QString getEncPath();

    // "<folder>/<first file's name with the suffix ogg>".
    static QString oggPathFor(const QString& firstInput);

signals:
    // Always AUDIO_encode_progress on channel 0 with a dj::AudioEncodeData.
    void encode_progress(dj::AUDIOEnum property, int channel, QVariant value);

protected:
    void run() override;

private:
    // How a run ended.
    enum class Outcome { Finished, Failed, Stopped };

    bool stopRequested();
    std::uint64_t totalBytes(const QStringList& files, QString* error) const;
    Outcome encodeFiles(OggVorbisFile& ogg, WavFloatReader& reader, const QStringList& files,
                        std::uint64_t total, const QString& target, QString* error);
    Outcome encodeOneFile(OggVorbisFile& ogg, WavFloatReader& reader, std::uint64_t done, std::uint64_t total,
                          const QString& target, QString* error);
    void reportProgress(const QString& target, std::uint64_t done, std::uint64_t total);
    void reportFailure(const QString& target, const QString& reason);
    void reportFinished(const QString& path);

    bool m_stop = false;
    bool m_error = false;
    unsigned int m_quality = 5;
    int m_rate = 44100;
    int m_channels = 2;
    QMutex m_mutex;
    QStringList m_files;
    QString m_outputPath;
    float m_lastPercent = 0.0f;
    std::uint64_t m_framesEncoded = 0;
};

}  // namespace dj::audio
