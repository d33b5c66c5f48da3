// Hostile files for the tag reader: broken ID3v2 tags, empty files, random
// bytes under every suffix, a huge comment and huge pictures. None may crash
// (the tests run under ASan); each gives at least the fallback fields: path
// and file name, and texts left as they were when no tag could be read.
#include "library/models/tags/tags_management.h"
#include "tag_writers.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>

#include <zlib.h>

namespace {

using namespace tags_test;
using dj::audio::TagsManagement;

class TagHostileInput : public TagFolder {
protected:
    static dj::AudioMediaInfo read(const QString& path, bool readCover)
    {
        dj::AudioMediaInfo info = markedInfo();
        TagsManagement().readTags(path, &info, readCover);
        EXPECT_EQ(info.path, path);
        EXPECT_EQ(info.fileName, QFileInfo(path).fileName());
        return info;
    }

    static void expectUntouchedTexts(const dj::AudioMediaInfo& info)
    {
        const dj::AudioMediaInfo marked = markedInfo();
        EXPECT_EQ(info.title, marked.title);
        EXPECT_EQ(info.artist, marked.artist);
        EXPECT_EQ(info.comment, marked.comment);
        EXPECT_EQ(info.composer, marked.composer);
        EXPECT_EQ(info.bpm, marked.bpm);
    }

    // A tagged MP3: a v2.3 tag with a title and a long comment.
    QString taggedMp3(const QString& name) const
    {
        const QString mp3 = copyOf(QStringLiteral("mp3"), name);
        tagMp3(mp3, 3, [](TagLib::ID3v2::Tag* tag) {
            addTextFrame(tag, "TIT2", TagLib::String::Latin1, "Broken");
            addComment(tag, TagLib::String::Latin1, TagLib::String(std::string(4000, 'c')));
        });
        return mp3;
    }

    static void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
    {
        const quint32 length = qToBigEndian(quint32(data.size()));
        png.append(reinterpret_cast<const char*>(&length), 4);
        const QByteArray body = QByteArray(type, 4) + data;
        png.append(body);
        const quint32 crc = qToBigEndian(
            quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
        png.append(reinterpret_cast<const char*>(&crc), 4);
    }

    // A valid, fully transparent RGBA PNG of width x width pixels: a few
    // kilobytes that decode to width * width * 4 bytes.
    static QByteArray transparentPng(quint32 width)
    {
        QByteArray header;
        const quint32 size = qToBigEndian(width);
        header.append(reinterpret_cast<const char*>(&size), 4);
        header.append(reinterpret_cast<const char*>(&size), 4);
        header.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
        // Every row: filter 0 and zero pixels, deflated row by row.
        const QByteArray row(qsizetype(1 + 4 * width), '\0');
        QByteArray pixels;
        z_stream z{};
        deflateInit(&z, Z_BEST_SPEED);
        QByteArray out(64 * 1024, Qt::Uninitialized);
        for (quint32 y = 0; y <= width; ++y) {
            const bool last = y == width;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
            z.avail_in = last ? 0 : uInt(row.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
                pixels.append(out.constData(), out.size() - qsizetype(z.avail_out));
            } while (z.avail_out == 0);
        }
        deflateEnd(&z);
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        appendChunk(png, "IHDR", header);
        appendChunk(png, "IDAT", pixels);
        appendChunk(png, "IEND", QByteArray());
        return png;
    }
};

TEST_F(TagHostileInput, BrokenId3v2TagsGiveTheFallbackFields)
{
    const QByteArray whole = fileBytes(taggedMp3(QStringLiteral("whole.mp3")));
    const quint32 tagSize = 10 + (quint32(whole[6]) << 21 | quint32(whole[7]) << 14 | quint32(whole[8]) << 7
                                  | quint32(whole[9]));
    ASSERT_GT(tagSize, 4000u);

    // The file ends in the middle of its tag.
    const QString truncated = file(QStringLiteral("truncated.mp3"));
    writeTagFileBytes(truncated, whole.left(tagSize / 2));
    // The frames that are whole are read; the cut comment is not.
    const dj::AudioMediaInfo cut = read(truncated, false);
    EXPECT_EQ(cut.title, QStringLiteral("Broken"));
    EXPECT_TRUE(cut.comment.isEmpty());
    EXPECT_EQ(cut.length, 0.0);

    // The title frame claims more bytes than the file holds.
    QByteArray frameTooLong = whole;
    const qsizetype title = frameTooLong.indexOf("TIT2");
    ASSERT_GT(title, 0);
    const quint32 huge = qToBigEndian(quint32(0x7FFFFFF0));
    frameTooLong.replace(title + 4, 4, reinterpret_cast<const char*>(&huge), 4);
    const QString frameBeyondEnd = file(QStringLiteral("frame beyond end.mp3"));
    writeTagFileBytes(frameBeyondEnd, frameTooLong);
    expectUntouchedTexts(read(frameBeyondEnd, true));
    expectUntouchedTexts(read(frameBeyondEnd, false));

    // The tag claims the largest size there is.
    QByteArray tagTooLong = whole;
    tagTooLong.replace(6, 4, "\x7f\x7f\x7f\x7f", 4);
    const QString tagBeyondEnd = file(QStringLiteral("tag beyond end.mp3"));
    writeTagFileBytes(tagBeyondEnd, tagTooLong);
    read(tagBeyondEnd, true);
    read(tagBeyondEnd, false);
}

TEST_F(TagHostileInput, EmptyFilesGiveOnlyPathAndName)
{
    for (const char* suffix : {"mp3", "ogg", "wav", "m4a", "wma", "aiff", "flac"}) {
        SCOPED_TRACE(suffix);
        const QString empty = file(QStringLiteral("empty.") + QLatin1String(suffix));
        writeTagFileBytes(empty, QByteArray());
        for (const bool readCover : {false, true}) {
            const dj::AudioMediaInfo info = read(empty, readCover);
            expectUntouchedTexts(info);
            EXPECT_EQ(info.length, 0.0);
            EXPECT_EQ(info.bitrate, 0.0);
            EXPECT_TRUE(info.cover.isNull());
        }
    }
}

TEST_F(TagHostileInput, RandomBytesUnderEverySuffixAreRead)
{
    QRandomGenerator random(47);
    const QStringList names{"r.mp3", "r.ogg", "r.aac", "r.wav", "r.aiff", "r.aif", "r.aifc",
                            "r.m4a", "r.wma", "r.flac", "r"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (int round = 0; round < 4; ++round) {
            QByteArray bytes(64 * 1024, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            // Some rounds start like the container the suffix names, to get past the first check.
            if (round == 1)
                bytes.replace(0, 10, QByteArray("ID3\x03\x00\x00\x00\x01\x00\x00", 10));
            if (round == 2)
                bytes.replace(0, 12, QByteArray("RIFF\xff\xff\x00\x00WAVE", 12));
            if (round == 3)
                bytes.replace(4, 8, QByteArray("ftypM4A ", 8));
            const QString path = file(name);
            writeTagFileBytes(path, bytes);
            read(path, true);
            read(path, false);
        }
    }
}

TEST_F(TagHostileInput, AHugeCommentIsReadWhole)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("long comment.mp3"));
    const QString comment(2 * 1024 * 1024, QLatin1Char('x'));
    tagMp3(mp3, 4, [&](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Long");
        addComment(tag, TagLib::String::UTF16, utf8(comment));
    });
    EXPECT_EQ(read(mp3, false).comment, comment);
}

TEST_F(TagHostileInput, HugePicturesDecodeWithinTheImageLimitOrGiveNoCover)
{
    // 30 MB of picture data: a small PNG followed by padding still decodes.
    const QString padded = copyOf(QStringLiteral("mp3"), QStringLiteral("padded picture.mp3"));
    tagMp3(padded, 4, [](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Padded");
        addPicture(tag, pngBytes(Qt::magenta) + QByteArray(30 * 1024 * 1024, '\0'));
    });
    EXPECT_EQ(read(padded, true).cover.pixelColor(0, 0), QColor(Qt::magenta));

    // A picture that decodes to more than Qt's image allocation limit (128 MiB
    // here: 6,200 x 6,200 x 4 bytes is about 147 MiB) gives a null cover,
    // while the same kind of picture within it decodes.
    ASSERT_LT(QImageReader::allocationLimit(), 147);
    const QString giant = copyOf(QStringLiteral("mp3"), QStringLiteral("giant picture.mp3"));
    tagMp3(giant, 4, [&](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Giant");
        addPicture(tag, transparentPng(6200));
    });
    const dj::AudioMediaInfo info = read(giant, true);
    EXPECT_EQ(info.title, QStringLiteral("Giant"));
    EXPECT_TRUE(info.cover.isNull());

    const QString large = copyOf(QStringLiteral("mp3"), QStringLiteral("large picture.mp3"));
    tagMp3(large, 4, [&](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Large");
        addPicture(tag, transparentPng(2000));
    });
    EXPECT_EQ(read(large, true).cover.size(), QSize(2000, 2000));

    // Picture bytes that are no picture at all.
    const QString junk = copyOf(QStringLiteral("mp3"), QStringLiteral("junk picture.mp3"));
    tagMp3(junk, 4, [](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Junk");
        addPicture(tag, QByteArray(5000, '\x5a'));
    });
    EXPECT_TRUE(read(junk, true).cover.isNull());
}

} // namespace

namespace {

QByteArray ftypBox(const char* type, const QByteArray& content)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(8 + content.size()), bytes.data());
    return bytes + QByteArray(type, 4) + content;
}

// `levels` "moov" boxes, each holding the next, after a valid "ftyp" box.
QByteArray nestedMoov(int levels)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(levels) * 8);
    for (int i = 0; i < levels; ++i) {
        char header[4];
        qToBigEndian(quint32(8 * (levels - i)), header);
        bytes.append(header, 4).append("moov", 4);
    }
    return ftypBox("ftyp", QByteArray("M4A \0\0\0\0M4A mp42", 16)) + bytes;
}


// A file of 100,000 nested boxes (800 KB) would take TagLib's recursive MP4
// reader through the stack: it reads as having no tags, and writing its tags
// is refused, under both MP4 suffixes.
TEST_F(TagHostileInput, DeeplyNestedMp4BoxesGiveNoTagsAndNoCrash)
{
    for (const char* name : {"deep.m4a", "deep.aac"}) {
        SCOPED_TRACE(name);
        const QString path = file(QLatin1String(name));
        const QByteArray bytes = nestedMoov(100000);
        writeTagFileBytes(path, bytes);
        for (const bool readCover : {false, true}) {
            const dj::AudioMediaInfo info = read(path, readCover);
            expectUntouchedTexts(info);
            EXPECT_TRUE(info.cover.isNull());
        }
        EXPECT_FALSE(TagsManagement().writeTags(path, QVector<QString>(40, QStringLiteral("x"))));
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

} // namespace
