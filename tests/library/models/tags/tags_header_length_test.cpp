// The tag reader's values over 30 generated files (MP3 with ID3v2.3 and 2.4
// tags, M4A, FLAC; three lengths) against what the tags were written with and
// what the file probe decodes: every tag value as written; the sample rate
// as decoded; the length the one the file's headers give, within the
// encoder's delay and padding of the decoded one (FLAC: the same), and the
// bitrate following it by the probe's rule. With the decoded length put in
// its place the record is the one of a read followed by the decoding probe.
#include "library/models/tags/tag_text.h"
#include "library/models/tags/tags_management.h"
#include "tag_writers.h"

#include "audio/deck/probe/media_probe.h"

#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

namespace {

using namespace tags_test;
using dj::audio::TagsManagement;

constexpr double kLengths[] = {1.5, 4.25, 9.7};

struct Written {
    QString title, artist, album, genre, comment, composer, albumArtist;
    int year = 0;
    int track = 0;
    int bpm = 0;
};

Written writtenFor(int n)
{
    const QString genres[] = {QStringLiteral("House"), QStringLiteral("Drum & Bass"), QStringLiteral(u"Música")};
    return {QStringLiteral("Title %1").arg(n),  QStringLiteral(u"Ärtist %1").arg(n),
            QStringLiteral("Album %1").arg(n % 3), genres[n % 3],
            QStringLiteral("Comment %1").arg(n), QStringLiteral(u"Writer %1 ñ").arg(n),
            QStringLiteral("Band %1").arg(n),   1990 + n,
            n + 1,                              100 + 7 * n};
}

void writeId3v2(const QString& path, const Written& w, bool version4)
{
    const TagLib::String::Type encoding = version4 ? TagLib::String::UTF8 : TagLib::String::UTF16;
    tagMp3(path, version4 ? 4 : 3, [&](TagLib::ID3v2::Tag* tag) {
        addTextFrame(tag, "TIT2", encoding, utf8(w.title));
        addTextFrame(tag, "TPE1", encoding, utf8(w.artist));
        addTextFrame(tag, "TALB", encoding, utf8(w.album));
        addTextFrame(tag, "TCON", encoding, utf8(w.genre));
        addTextFrame(tag, "TCOM", encoding, utf8(w.composer));
        addTextFrame(tag, "TPE2", encoding, utf8(w.albumArtist));
        addTextFrame(tag, "TBPM", TagLib::String::Latin1, TagLib::String::number(w.bpm));
        addComment(tag, encoding, utf8(w.comment));
        tag->setYear(unsigned(w.year));
        tag->setTrack(unsigned(w.track));
    });
}

// The fields every tag kind holds the same way.
void writeCommonFields(TagLib::Tag* tag, const Written& w)
{
    tag->setTitle(utf8(w.title));
    tag->setArtist(utf8(w.artist));
    tag->setAlbum(utf8(w.album));
    tag->setGenre(utf8(w.genre));
    tag->setComment(utf8(w.comment));
    tag->setYear(unsigned(w.year));
    tag->setTrack(unsigned(w.track));
}

void writeMp4(const QString& path, const Written& w)
{
    tagMp4(path, [&](TagLib::MP4::Tag* tag) {
        writeCommonFields(tag, w);
        tag->setItem(dj::audio::tags::mp4ComposerKey(), TagLib::StringList(utf8(w.composer)));
        tag->setItem("aART", TagLib::StringList(utf8(w.albumArtist)));
        tag->setItem("tmpo", TagLib::MP4::Item(w.bpm));
    });
}

void writeFlac(const QString& path, const Written& w)
{
    TagLib::FLAC::File file(nativeName(path).constData());
    ASSERT_TRUE(file.isValid()) << path.toStdString();
    TagLib::Ogg::XiphComment* tag = file.xiphComment(true);
    writeCommonFields(tag, w);
    tag->addField("COMPOSER", utf8(w.composer));
    tag->addField("ALBUMARTIST", utf8(w.albumArtist));
    tag->addField("BPM", TagLib::String::number(w.bpm));
    ASSERT_TRUE(file.save());
}

class TagHeaderLength : public TagFolder {
protected:
    // The untagged file of the format and length, encoded once per test.
    QString source(const QString& suffix, double seconds)
    {
        const QString path = file(QStringLiteral("source %1.%2").arg(seconds).arg(suffix));
        if (QFileInfo::exists(path))
            return path;
        const QString wav = file(QStringLiteral("source %1.wav").arg(seconds));
        if (!QFileInfo::exists(wav))
            writeToneWav(wav, kRate, seconds);
        const QString options = suffix == QLatin1String("mp3")   ? QStringLiteral("-c:a libmp3lame -b:a 160k")
                                : suffix == QLatin1String("m4a") ? QStringLiteral("-c:a aac -b:a 128k")
                                                                 : QStringLiteral("-c:a flac");
        EXPECT_TRUE(runFfmpeg(QStringLiteral("-i '%1' -map_metadata -1 %2 '%3'").arg(wav, options, path)));
        return path;
    }
};

TEST_F(TagHeaderLength, ThirtyFilesGiveTheirTagsAndTheHeadersLength)
{
    const struct {
        const char* suffix;
        double tolerance;  // seconds the headers' length may differ from the decoded one
    } formats[] = {{"mp3", 0.08}, {"m4a", 0.08}, {"flac", 0.001}};
    int files = 0;
    for (const auto& format : formats) {
        for (int n = 0; n < 10; ++n) {
            const QString suffix = QLatin1String(format.suffix);
            const QString path = file(QStringLiteral("tagged %1.%2").arg(n).arg(suffix));
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(QFile::copy(source(suffix, kLengths[n % 3]), path));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const Written w = writtenFor(n);
            if (suffix == QLatin1String("mp3"))
                writeId3v2(path, w, n % 2 == 0);
            else if (suffix == QLatin1String("m4a"))
                writeMp4(path, w);
            else
                writeFlac(path, w);

            dj::AudioMediaInfo read;
            TagsManagement().readTags(path, &read, false);
            EXPECT_EQ(read.path, path);
            EXPECT_EQ(read.fileName, QFileInfo(path).fileName());
            EXPECT_EQ(read.title, w.title);
            EXPECT_EQ(read.artist, w.artist);
            EXPECT_EQ(read.album, w.album);
            EXPECT_EQ(read.genre, w.genre);
            EXPECT_EQ(read.comment, w.comment);
            EXPECT_EQ(read.composer, w.composer);
            EXPECT_EQ(read.albumArtist, w.albumArtist);
            EXPECT_EQ(read.year, QString::number(w.year));
            EXPECT_EQ(read.trackNumber, QString::number(w.track));
            EXPECT_EQ(read.bpm, float(w.bpm));
            EXPECT_TRUE(read.cover.isNull());

            // The decoding probe after the read: what the reader gave before
            // it took the length from the headers.
            dj::AudioMediaInfo decoded = read;
            ASSERT_TRUE(dj::audio::probe::updateMediaInfo(path, &decoded));
            EXPECT_NEAR(decoded.length, kLengths[n % 3], 0.001);
            EXPECT_NEAR(read.length, decoded.length, format.tolerance);
            EXPECT_GT(read.length, 0.0);
            EXPECT_EQ(read.sampleRate, decoded.sampleRate);
            EXPECT_EQ(read.bitrate, double(dj::audio::probe::bitrateKbps(double(QFileInfo(path).size()), read.length)));
            dj::AudioMediaInfo exact = read;
            exact.length = decoded.length;
            exact.bitrate = decoded.bitrate;
            EXPECT_TRUE(exact == decoded);
            EXPECT_EQ(exact.comment, decoded.comment);  // not compared by ==
            ++files;
        }
    }
    EXPECT_EQ(files, 30);
}

// A WAV's header length is its exact one; raw AAC (ADTS), which has no
// container TagLib reads a length from, is measured by decoding it.
TEST_F(TagHeaderLength, WavIsExactAndRawAacIsMeasured)
{
    const QString wav = copyOf(QStringLiteral("wav"), QStringLiteral("plain.wav"));
    dj::AudioMediaInfo read;
    TagsManagement().readTags(wav, &read, false);
    dj::AudioMediaInfo decoded;
    ASSERT_TRUE(dj::audio::probe::updateMediaInfo(wav, &decoded));
    EXPECT_DOUBLE_EQ(read.length, decoded.length);

    const QString aac = file(QStringLiteral("raw.aac"));
    ASSERT_TRUE(runFfmpeg(QStringLiteral("-i '%1' -c:a aac -b:a 128k -f adts '%2'").arg(wav, aac)));
    dj::AudioMediaInfo rawRead;
    TagsManagement().readTags(aac, &rawRead, false);
    dj::AudioMediaInfo rawDecoded;
    ASSERT_TRUE(dj::audio::probe::updateMediaInfo(aac, &rawDecoded));
    EXPECT_GT(rawRead.length, 0.0);
    EXPECT_NEAR(rawRead.length, rawDecoded.length, 0.08);
}

}  // namespace
