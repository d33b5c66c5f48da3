/*
 * Writes a 44-byte RIFF/WAVE header for 16-bit stereo PCM at 44.1 kHz, then the same rounded sine
 * sample into both channels of each frame. QSaveFile replaces the target only when commit
 * succeeds.
 */
#include "sine_file.h"

#include <QtCore/QDataStream>
#include <QtCore/QSaveFile>

#include <cmath>

namespace orvane::e2e {

bool writeSineWav(const QString& path, double hz, double dbfs, int seconds)
{
    constexpr int kRate = 44100;
    constexpr int kChannels = 2;
    constexpr int kBytesPerSample = 2;
    if (seconds <= 0)
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 frames = quint32(kRate) * quint32(seconds);
    // For 600 s: 26,460,000 frames, 105,840,000 data bytes.
    const quint32 dataBytes = frames * kChannels * kBytesPerSample;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes after this field plus the data.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(kChannels) << quint32(kRate)
        << quint32(kRate * kChannels * kBytesPerSample) << quint16(kChannels * kBytesPerSample)
        << quint16(8 * kBytesPerSample);
    out.writeRawData("data", 4);
    out << dataBytes;
    // Example: -6 dBFS gives 32767 × 0.501 ≈ 16422 at the peak.
    const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
    for (quint32 f = 0; f < frames; ++f) {
        const auto s = qint16(std::lrint(amplitude * std::sin(2.0 * M_PI * hz * double(f) / kRate)));
        out << s << s;
    }
    return out.status() == QDataStream::Ok && file.commit();
}

}  // namespace orvane::e2e
