#pragma once
// Audio files for the tag reader and writer tests: a WAV written here, the
// other formats encoded from it once per test process by the ffmpeg command,
// each test working on its own copies in a fresh folder; tags are written
// into them with TagLib, which picks each frame's encoding as it is told.
#include "audio/engine/types/audio_media_info.h"
#include "platform/sound/wav_header.h"
#include "support/file_bytes.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <taglib/tstring.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace tags_test {

constexpr int kRate = 44100;
constexpr double kSeconds = 1.5;

// A 16-bit stereo WAV of a quiet tone.
inline void writeToneWav(const QString& path, int rate = kRate, double seconds = kSeconds)
{
    const snd::SampleFormat format{rate, 2, false};
    const auto frames = qint64(std::lround(seconds * rate));
    const std::vector<unsigned char> header = snd::detail::wavHeader(format, std::uint64_t(frames) * 4);
    QByteArray bytes(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    bytes.reserve(bytes.size() + frames * 4);
    for (qint64 f = 0; f < frames; ++f) {
        const auto s = qint16(std::lrint(6000.0 * std::sin(2.0 * M_PI * 330.0 * double(f) / rate)));
        bytes.append(reinterpret_cast<const char*>(&s), 2);
        bytes.append(reinterpret_cast<const char*>(&s), 2);
    }
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    out.write(bytes);
}

inline bool runFfmpeg(const QString& arguments)
{
    const QString command = QStringLiteral("ffmpeg -nostdin -hide_banner -loglevel error -y ") + arguments;
    return std::system(command.toUtf8().constData()) == 0;
}

// The untagged audio files of this process, made once: "plain.<suffix>" for
// wav, mp3, m4a, wma, ogg and flac.
inline QString plainFile(const QString& suffix)
{
    static const QString folder = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/tag-fixtures");
        QDir().mkpath(d);
        return d;
    }();
    const QString wav = folder + QStringLiteral("/plain.wav");
    if (!QFileInfo::exists(wav))
        writeToneWav(wav);
    const QString target = folder + QStringLiteral("/plain.") + suffix;
    if (QFileInfo::exists(target))
        return target;
    const QString options = suffix == QLatin1String("mp3")   ? QStringLiteral("-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_id3v1 0")
                            : suffix == QLatin1String("m4a") ? QStringLiteral("-c:a aac -b:a 128k")
                            : suffix == QLatin1String("wma") ? QStringLiteral("-c:a wmav2 -b:a 128k")
                            : suffix == QLatin1String("ogg") ? QStringLiteral("-c:a libvorbis -q:a 3")
                                                             : QStringLiteral("-c:a flac");
    // No metadata of ffmpeg's own (its encoder text), so the files start untagged.
    if (!runFfmpeg(QStringLiteral("-i '%1' -map_metadata -1 -fflags +bitexact -flags:a +bitexact %2 '%3'")
                       .arg(wav, options, target)))
        ADD_FAILURE() << "ffmpeg could not make " << target.toStdString();
    return target;
}

using orvane::test::fileBytes;

inline void writeTagFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A small picture as PNG bytes.
inline QByteArray pngBytes(QColor color = Qt::darkCyan, int size = 12)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline TagLib::ByteVector byteVector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

inline TagLib::String utf8(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

// A record whose fields all hold a marker, to see which ones a read changes.
inline dj::AudioMediaInfo markedInfo()
{
    dj::AudioMediaInfo info;
    const QString m = QStringLiteral("(kept)");
    info.artist = info.title = info.album = info.genre = info.year = m;
    info.comment = info.trackNumber = info.composer = info.albumArtist = m;
    info.bpm = 99.0f;
    return info;
}

// A fresh folder per test with copies of the untagged files.
class TagFolder : public ::testing::Test {
protected:
    QString file(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }
    QString folder() const { return m_folder.path(); }

    // A copy of the untagged file of `suffix` named `name`.
    QString copyOf(const QString& suffix, const QString& name) const
    {
        const QString target = file(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(plainFile(suffix), target)) << name.toStdString();
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        return target;
    }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/tags-XXXXXX")};
};

} // namespace tags_test
