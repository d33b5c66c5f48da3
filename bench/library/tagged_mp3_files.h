/*
 * Builds MP3 files for the tag benchmarks. makeBenchFiles has ffmpeg, run through the shell,
 * encode one untagged sine-wave source. It then copies that source once per file and tags each
 * copy with tagBenchFile, which shares one cover from coverPng. benchFiles and longBenchFiles keep
 * their folder and list in function statics, so the files live until the process ends. An empty
 * list means ffmpeg failed, and the next call tries again.
 */
#pragma once
// 1,000 tagged MP3 files (10 s each, 128 kbit/s, an ID3v2.4 tag with seven
// texts, a BPM and a 64 x 64 PNG cover) made once per process in a temporary
// folder by ffmpeg and TagLib, for the tag reading benchmarks; and 100 such
// files of 5 minutes each.
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cstdlib>
#include <memory>

namespace orvane::bench {

inline constexpr int kFiles = 1000;
inline constexpr int kLongFiles = 100;

// The image is 64 x 64, filled with one colour and encoded as PNG into memory through a QBuffer.
inline QByteArray coverPng()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Tag values cycle with n; for n = 40 they are "Artíst 3", "Album 40", year 2015, track 5 and BPM
// 140.
inline void tagBenchFile(const QString& path, int n, const QByteArray& cover)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* id3 = file.ID3v2Tag(true);
    id3->setTitle(TagLib::String(QStringLiteral("Title %1").arg(n).toStdString(), TagLib::String::UTF8));
    id3->setArtist(TagLib::String(QStringLiteral(u"Artíst %1").arg(n % 37).toStdString(), TagLib::String::UTF8));
    id3->setAlbum(TagLib::String(QStringLiteral("Album %1").arg(n % 91).toStdString(), TagLib::String::UTF8));
    id3->setGenre("House");
    id3->setComment("Benchmark file");
    id3->setYear(2000 + n % 25);
    id3->setTrack(1 + n % 12);
    auto* bpm = new TagLib::ID3v2::TextIdentificationFrame("TBPM", TagLib::String::Latin1);
    bpm->setText(TagLib::String::number(100 + n % 60));
    id3->addFrame(bpm);
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setMimeType("image/png");
    picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned int>(cover.size())));
    id3->addFrame(picture);
    file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
}

// `count` files of `seconds` each in `folder`; empty when ffmpeg failed.
inline QStringList makeBenchFiles(QTemporaryDir& folder, int count, int seconds)
{
    QStringList files;
    const QString source = folder.filePath(QStringLiteral("source.mp3"));
    // -id3v2_version 0 keeps ffmpeg's own tag out of the source, so each copy gets only the tag
    // that tagBenchFile writes; %2 is the length in seconds.
    const QString command = QStringLiteral("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi "
                                           "-i sine=frequency=440:duration=%2:sample_rate=44100 -ac 2 "
                                           "-c:a libmp3lame -b:a 128k -id3v2_version 0 '%1'")
                                .arg(source)
                                .arg(seconds);
    if (std::system(command.toUtf8().constData()) != 0)
        return files;
    const QByteArray cover = coverPng();
    for (int n = 0; n < count; ++n) {
        // Names are zero-padded to four digits, so n = 7 gives "track 0007.mp3" and the names sort
        // in number order.
        const QString path = folder.filePath(QStringLiteral("track %1.mp3").arg(n, 4, 10, QLatin1Char('0')));
        QFile::copy(source, path);
        tagBenchFile(path, n, cover);
        files.append(path);
    }
    return files;
}

// The benchmark's files, made once per process.
inline const QStringList& benchFiles()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QStringList files;
    // An empty list stands for "not made yet", so a failed attempt is repeated on the next call.
    if (files.isEmpty()) {
        // Assigning a new folder destroys the previous QTemporaryDir, which removes its contents.
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tags-bench-XXXXXX"));
        files = makeBenchFiles(*folder, kFiles, 10);
    }
    return files;
}

// The 5-minute files, made once per process.
inline const QStringList& longBenchFiles()
{
    static std::unique_ptr<QTemporaryDir> folder;
    static QStringList files;
    if (files.isEmpty()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tags-bench-long-XXXXXX"));
        files = makeBenchFiles(*folder, kLongFiles, 300);
    }
    return files;
}

} // namespace orvane::bench
