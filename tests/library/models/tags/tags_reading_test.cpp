// Tag reading from real files: MP3 with ID3v2.3 and 2.4 frames in every text
// encoding and with ID3v1, WAV with an ID3v2 chunk, M4A, WMA and Ogg, covers,
// BPM texts, and the stream properties taken from the file probe; the
// minutes-and-seconds text.
#include "library/models/tags/tags_management.h"
#include "tag_writers.h"

#include <gtest/gtest.h>

namespace {

using namespace tags_test;
using dj::audio::TagsManagement;

// Helpers shared by the reading tests. Each read goes through a fresh TagsManagement, so nothing
// carries from one read to the next except the starting info that the caller passes in.
class TagReading : public TagFolder {
protected:
    // The starting info is taken by value, and readTags fills it in place. Any field the reader
    // does not set keeps its starting value, which is how the tests that pass markedInfo() tell a
    // field that was read apart from one that was left alone.
    static dj::AudioMediaInfo read(const QString& path, bool readCover = false,
                                   dj::AudioMediaInfo info = dj::AudioMediaInfo())
    {
        TagsManagement().readTags(path, &info, readCover);
        return info;
    }

    // Checks only the seven free-text fields. Year, track number and BPM are not free text, so
    // each test checks them on its own.
    static void expectTexts(const dj::AudioMediaInfo& info, const QString& text)
    {
        EXPECT_EQ(info.title, text);
        EXPECT_EQ(info.artist, text);
        EXPECT_EQ(info.album, text);
        EXPECT_EQ(info.genre, text);
        EXPECT_EQ(info.comment, text);
        EXPECT_EQ(info.composer, text);
        EXPECT_EQ(info.albumArtist, text);
    }

    // Every text field is compared with the marked title. The check can only pass if markedInfo()
    // puts that same text into all nine fields and the reader wrote none of them. BPM is compared
    // with its own marked value.
    static void expectUntouchedTexts(const dj::AudioMediaInfo& info)
    {
        const dj::AudioMediaInfo marked = markedInfo();
        for (const QString* field : {&info.title, &info.artist, &info.album, &info.genre, &info.year, &info.comment,
                                     &info.trackNumber, &info.composer, &info.albumArtist})
            EXPECT_EQ(*field, marked.title);
        EXPECT_EQ(info.bpm, marked.bpm);
    }

    // The length may differ from kSeconds by up to 0.08 s. The sample rate must match exactly. The
    // bitrate is only required to be positive, because it depends on the encoded file.
    static void expectStreamProperties(const dj::AudioMediaInfo& info)
    {
        EXPECT_NEAR(info.length, kSeconds, 0.08);
        EXPECT_FLOAT_EQ(info.sampleRate, float(kRate));
        EXPECT_GT(info.bitrate, 0.0);
    }

    // All three values must be zero. This is what a read with the cover flag leaves, even when it
    // starts from markedInfo().
    static void expectNoStreamProperties(const dj::AudioMediaInfo& info)
    {
        EXPECT_EQ(info.length, 0.0);
        EXPECT_EQ(info.bitrate, 0.0);
        EXPECT_EQ(info.sampleRate, 0.0f);
    }
};

TEST_F(TagReading, Id3v2TextsInEveryEncodingReadAsTheirLetters)
{
    struct Case {
        const char* what;
        int version;
        TagLib::String::Type encoding;
        TagLib::String written;
        QString expected;
    };
    const QString beyonce = QStringLiteral(u"Beyonc\u00e9");
    // The two UTF-8 bytes of é are stored as two separate Latin-1 characters. The reader must
    // still return the single letter é for this text.
    const TagLib::String utf8BytesAsLatin1("Beyonc\xC3\xA9", TagLib::String::Latin1);
    const Case cases[] = {
        {"2.4 Latin-1", 4, TagLib::String::Latin1, utf8(beyonce), beyonce},
        {"2.3 Latin-1", 3, TagLib::String::Latin1, utf8(beyonce), beyonce},
        {"2.4 UTF-16 Cyrillic", 4, TagLib::String::UTF16, utf8(QStringLiteral(u"Пётр Чайковский")),
         QStringLiteral(u"Пётр Чайковский")},
        {"2.3 UTF-16 Cyrillic", 3, TagLib::String::UTF16, utf8(QStringLiteral(u"Пётр Чайковский")),
         QStringLiteral(u"Пётр Чайковский")},
        {"2.4 UTF-16 emoji", 4, TagLib::String::UTF16, utf8(QStringLiteral(u"Party \U0001F389 time")),
         QStringLiteral(u"Party \U0001F389 time")},
        {"2.3 UTF-16 emoji", 3, TagLib::String::UTF16, utf8(QStringLiteral(u"Party \U0001F389 time")),
         QStringLiteral(u"Party \U0001F389 time")},
        {"2.4 UTF-8", 4, TagLib::String::UTF8, utf8(QStringLiteral(u"Ñandú ✓ Ωmega \U0001F3B5")),
         QStringLiteral(u"Ñandú ✓ Ωmega \U0001F3B5")},
        {"2.4 UTF-8 with Latin-1 letters only", 4, TagLib::String::UTF8, utf8(beyonce), beyonce},
        {"2.4 Latin-1 frame holding UTF-8 bytes", 4, TagLib::String::Latin1, utf8BytesAsLatin1, beyonce},
        {"2.3 Latin-1 frame holding UTF-8 bytes", 3, TagLib::String::Latin1, utf8BytesAsLatin1, beyonce},
    };
    // n gives each case its own copy (enc0.mp3 to enc9.mp3), so no case reads a tag written by an
    // earlier case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("enc%1.mp3").arg(n++));
        // Year and track are set as numbers, so these checks also cover their text form ("2004"
        // and "7").
        tagMp3(mp3, c.version, [&](TagLib::ID3v2::Tag* tag) {
            addAllTexts(tag, c.encoding, c.written);
            tag->setYear(2004);
            tag->setTrack(7);
        });
        const dj::AudioMediaInfo info = read(mp3);
        expectTexts(info, c.expected);
        EXPECT_EQ(info.year, QStringLiteral("2004"));
        EXPECT_EQ(info.trackNumber, QStringLiteral("7"));
        // The path and file name come from the path argument, whatever the tag holds.
        EXPECT_EQ(info.path, mp3);
        EXPECT_EQ(info.fileName, QFileInfo(mp3).fileName());
    }
}

TEST_F(TagReading, Id3v1AloneIsReadAndLeavesTheOtherFields)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("v1.mp3"));
    tagMp3Id3v1(mp3, [](TagLib::ID3v1::Tag* tag) {
        tag->setTitle(utf8(QStringLiteral(u"Beyonc\u00e9")));                        // stored as Latin-1
        tag->setArtist(TagLib::String("Caf\xC3\xA9 Band", TagLib::String::Latin1));  // UTF-8 bytes
        tag->setAlbum("Album One");
        tag->setGenre("Pop");
        tag->setComment("A comment");
        tag->setYear(1999);
        tag->setTrack(3);
    });
    // ID3v1 has no composer, album artist or BPM. Starting from markedInfo() shows that those
    // three fields keep their earlier values.
    const dj::AudioMediaInfo info = read(mp3, false, markedInfo());
    EXPECT_EQ(info.title, QStringLiteral(u"Beyonc\u00e9"));
    EXPECT_EQ(info.artist, QStringLiteral(u"Caf\u00e9 Band"));
    EXPECT_EQ(info.album, QStringLiteral("Album One"));
    EXPECT_EQ(info.genre, QStringLiteral("Pop"));
    EXPECT_EQ(info.comment, QStringLiteral("A comment"));
    EXPECT_EQ(info.year, QStringLiteral("1999"));
    EXPECT_EQ(info.trackNumber, QStringLiteral("3"));
    EXPECT_EQ(info.composer, markedInfo().composer);
    EXPECT_EQ(info.albumArtist, markedInfo().albumArtist);
    EXPECT_EQ(info.bpm, markedInfo().bpm);
}

// The ID3v1 tag is written first and then an ID3v2 tag that has only a title. The reader takes
// "Two" and an empty artist, not "Artist One", so it does not fill gaps field by field from ID3v1.
TEST_F(TagReading, Id3v1IsNeverReadWhenTheId3v2TagHoldsSomething)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("both.mp3"));
    tagMp3Id3v1(mp3, [](TagLib::ID3v1::Tag* tag) {
        tag->setTitle("One");
        tag->setArtist("Artist One");
    });
    tagMp3(mp3, 4, [](TagLib::ID3v2::Tag* tag) { tag->setTitle("Two"); });
    const dj::AudioMediaInfo info = read(mp3, false, markedInfo());
    EXPECT_EQ(info.title, QStringLiteral("Two"));
    EXPECT_TRUE(info.artist.isEmpty());
}

TEST_F(TagReading, MissingFramesGiveEmptyTextsAndKeepTheBpm)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("title only.mp3"));
    tagMp3(mp3, 4, [](TagLib::ID3v2::Tag* tag) { tag->setTitle("Only a title"); });

    // The earlier BPM of 120 stands in for a value that is already in the library.
    dj::AudioMediaInfo earlier = markedInfo();
    earlier.bpm = 120.0f;
    const dj::AudioMediaInfo info = read(mp3, false, earlier);
    EXPECT_EQ(info.title, QStringLiteral("Only a title"));
    EXPECT_TRUE(info.composer.isEmpty());
    EXPECT_TRUE(info.albumArtist.isEmpty());
    EXPECT_TRUE(info.artist.isEmpty());
    // A missing year or track frame reads as "0", not as an empty text.
    EXPECT_EQ(info.year, QStringLiteral("0"));
    EXPECT_EQ(info.trackNumber, QStringLiteral("0"));
    EXPECT_EQ(info.bpm, 120.0f);
    // There is no TBPM frame, so the BPM is left as it was. It is 120 when the read starts from
    // `earlier` and 0 when it starts from a default info.
    EXPECT_EQ(read(mp3).bpm, 0.0f);
}

// Only whole numeric texts from 40 to 300 inclusive are kept. So 39.9 and 300.1 give 0, "128 BPM"
// gives 0 because of its suffix, and nan, inf and -128 give 0. 127.5 keeps its fraction.
TEST_F(TagReading, BpmTextsOutsideTheRangeOrNotNumbersGiveZero)
{
    const struct {
        const char* text;
        float bpm;
    } cases[] = {
        {"128", 128.0f},  {"40", 40.0f},   {"39.9", 0.0f}, {"300", 300.0f}, {"300.1", 0.0f},
        {"128 BPM", 0.0f}, {"127.5", 127.5f}, {"nan", 0.0f}, {"inf", 0.0f},  {"-128", 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a fresh copy, so a TBPM frame from an earlier case cannot leak into a
        // later one.
        const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("bpm%1.mp3").arg(n++));
        tagMp3(mp3, 4, [&](TagLib::ID3v2::Tag* tag) {
            tag->setTitle("Tempo");
            addTextFrame(tag, "TBPM", TagLib::String::Latin1, c.text);
        });
        EXPECT_EQ(read(mp3).bpm, c.bpm);
    }
}

TEST_F(TagReading, SuffixesOutsideTheListAndCapitalsGoThroughTheMp3Readers)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("source.mp3"));
    tagMp3(mp3, 4, [](TagLib::ID3v2::Tag* tag) { tag->setTitle("Found"); });
    for (const QString& name : {QStringLiteral("LOUD.MP3"), QStringLiteral("renamed.flac"), QStringLiteral("no suffix"),
                               QStringLiteral(u"Beyoncé – Ünïcode 🎵.mp3")}) {
        SCOPED_TRACE(name.toStdString());
        // Each name is a byte copy of the same tagged MP3, so whichever reader the name selects,
        // "Found" must come out.
        ASSERT_TRUE(QFile::copy(mp3, file(name)));
        const dj::AudioMediaInfo info = read(file(name));
        EXPECT_EQ(info.title, QStringLiteral("Found"));
        EXPECT_EQ(info.fileName, name);
        expectStreamProperties(info);
    }
    // A real FLAC file has no ID3 tag: only path, name and stream properties.
    const QString flac = copyOf(QStringLiteral("flac"), QStringLiteral("real.flac"));
    // Starting from markedInfo() proves that the FLAC read sets no text field and no BPM.
    const dj::AudioMediaInfo info = read(flac, false, markedInfo());
    expectUntouchedTexts(info);
    expectStreamProperties(info);
}

// With the cover flag, a read fills the cover and the texts but leaves the stream properties at
// zero. Without the flag, the cover stays null and the stream properties are filled.
TEST_F(TagReading, TheCoverIsReadOnlyWithTheCoverFlagAndThenNoStreamProperties)
{
    const QString mp3 = copyOf(QStringLiteral("mp3"), QStringLiteral("cover.mp3"));
    tagMp3(mp3, 3, [](TagLib::ID3v2::Tag* tag) {
        tag->setTitle("Pictured");
        addPicture(tag, pngBytes(Qt::darkCyan));
    });
    const dj::AudioMediaInfo withCover = read(mp3, true);
    ASSERT_FALSE(withCover.cover.isNull());
    // pngBytes gives a 12×12 image of one colour. Checking one inner pixel confirms that the
    // picture was decoded, not just found.
    EXPECT_EQ(withCover.cover.size(), QSize(12, 12));
    EXPECT_EQ(withCover.cover.pixelColor(3, 3), QColor(Qt::darkCyan));
    EXPECT_EQ(withCover.title, QStringLiteral("Pictured"));
    expectNoStreamProperties(withCover);

    const dj::AudioMediaInfo withoutCover = read(mp3, false);
    EXPECT_TRUE(withoutCover.cover.isNull());
    expectStreamProperties(withoutCover);
    // The bitrate in kbit/s is the whole file size in bytes over length × 125, rounded by adding
    // 0.5 and truncating. For example, 160000 bytes over 10 s gives 160000 / 1250 = 128.
    EXPECT_EQ(withoutCover.bitrate, double(int(double(QFileInfo(mp3).size()) / (withoutCover.length * 125) + 0.5)));

    // No picture frame: the flag leaves a null cover, also over an earlier one.
    const QString bare = copyOf(QStringLiteral("mp3"), QStringLiteral("bare.mp3"));
    tagMp3(bare, 4, [](TagLib::ID3v2::Tag* tag) { tag->setTitle("Bare"); });
    // The read starts from an info that already holds a cover. A file with no picture frame still
    // yields a null cover, so an earlier cover is cleared, not kept.
    EXPECT_TRUE(read(bare, true, withCover).cover.isNull());
}

// WAV reads its ID3v2 chunk like an MP3 tag. With the cover flag it fills only the picture, so the
// texts stay marked and the stream properties are zero.
TEST_F(TagReading, WavReadsItsId3v2ChunkAndWithTheCoverFlagOnlyThePicture)
{
    const QString wav = copyOf(QStringLiteral("wav"), QStringLiteral("chunk.wav"));
    tagWav(wav, [](TagLib::ID3v2::Tag* tag) {
        addAllTexts(tag, TagLib::String::UTF16, utf8(QStringLiteral(u"Ωave")));
        addTextFrame(tag, "TBPM", TagLib::String::Latin1, "96");
        addPicture(tag, pngBytes(Qt::red));
    });
    const dj::AudioMediaInfo texts = read(wav, false, markedInfo());
    expectTexts(texts, QStringLiteral(u"Ωave"));
    EXPECT_EQ(texts.bpm, 96.0f);
    EXPECT_TRUE(texts.cover.isNull());
    // An exact match is required here, unlike the 0.08 s tolerance used for MP3.
    EXPECT_DOUBLE_EQ(texts.length, kSeconds);
    EXPECT_FLOAT_EQ(texts.sampleRate, float(kRate));

    const dj::AudioMediaInfo cover = read(wav, true, markedInfo());
    expectUntouchedTexts(cover);
    EXPECT_EQ(cover.cover.pixelColor(0, 0), QColor(Qt::red));
    expectNoStreamProperties(cover);
    EXPECT_EQ(cover.fileName, QStringLiteral("chunk.wav"));
}

TEST_F(TagReading, M4aReadsItsItemsAndCover)
{
    const QString m4a = copyOf(QStringLiteral("m4a"), QStringLiteral("items.m4a"));
    tagMp4(m4a, [](TagLib::MP4::Tag* tag) {
        tag->setTitle(utf8(QStringLiteral(u"Tïtle \U0001F3B6")));
        tag->setArtist("Artist");
        tag->setAlbum("Album");
        tag->setGenre("House");
        tag->setComment("Comment");
        tag->setYear(2011);
        tag->setTrack(4);
        TagLib::StringList composers;
        composers.append("First");
        composers.append(utf8(QStringLiteral(u"Sécond")));
        // The key is built as Latin-1 so that its first byte stays a single character. The item
        // holds two composer strings.
        tag->setItem(TagLib::String("\251wrt", TagLib::String::Latin1), TagLib::MP4::Item(composers));
        tag->setItem("aART", TagLib::MP4::Item(TagLib::StringList("Album Artist")));
        // tmpo holds a whole number, so 126 reads back as 126.0.
        tag->setItem("tmpo", TagLib::MP4::Item(126));
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, byteVector(pngBytes(Qt::blue))));
        tag->setItem("covr", TagLib::MP4::Item(covers));
    });
    const dj::AudioMediaInfo info = read(m4a, false, markedInfo());
    EXPECT_EQ(info.title, QStringLiteral(u"Tïtle \U0001F3B6"));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.album, QStringLiteral("Album"));
    EXPECT_EQ(info.genre, QStringLiteral("House"));
    EXPECT_EQ(info.comment, QStringLiteral("Comment"));
    EXPECT_EQ(info.year, QStringLiteral("2011"));
    EXPECT_EQ(info.trackNumber, QStringLiteral("4"));
    // Several composer strings are joined with ", " in their stored order.
    EXPECT_EQ(info.composer, QStringLiteral(u"First, Sécond"));
    EXPECT_EQ(info.albumArtist, QStringLiteral("Album Artist"));
    EXPECT_EQ(info.bpm, 126.0f);
    EXPECT_TRUE(info.cover.isNull());
    expectStreamProperties(info);
    EXPECT_EQ(read(m4a, true).cover.pixelColor(1, 1), QColor(Qt::blue));
}

TEST_F(TagReading, WmaReadsItsAttributesAndPicture)
{
    const QString wma = copyOf(QStringLiteral("wma"), QStringLiteral("attributes.wma"));
    tagAsf(wma, [](TagLib::ASF::Tag* tag) {
        tag->setTitle(utf8(QStringLiteral(u"Wíndows")));
        tag->setArtist("Artist");
        tag->setYear(2007);
        tag->setTrack(12);
        tag->setAttribute("WM/Composer", TagLib::ASF::Attribute(utf8(QStringLiteral(u"Дмитрий"))));
        tag->setAttribute("WM/AlbumArtist", TagLib::ASF::Attribute(TagLib::String("Band")));
        // The BPM attribute is text, so a fraction such as 124.5 survives.
        tag->setAttribute("WM/BeatsPerMinute", TagLib::ASF::Attribute(TagLib::String("124.5")));
        TagLib::ASF::Picture picture;
        picture.setMimeType("image/png");
        picture.setType(TagLib::ASF::Picture::FrontCover);
        picture.setPicture(byteVector(pngBytes(Qt::green)));
        tag->setAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
    });
    const dj::AudioMediaInfo info = read(wma, false, markedInfo());
    EXPECT_EQ(info.title, QStringLiteral(u"Wíndows"));
    EXPECT_EQ(info.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.year, QStringLiteral("2007"));
    EXPECT_EQ(info.trackNumber, QStringLiteral("12"));
    EXPECT_EQ(info.composer, QStringLiteral(u"Дмитрий"));
    EXPECT_EQ(info.albumArtist, QStringLiteral("Band"));
    EXPECT_EQ(info.bpm, 124.5f);
    // No album was set, and the read starts from markedInfo(). An empty album therefore shows that
    // the WMA reader clears fields that have no attribute.
    EXPECT_TRUE(info.album.isEmpty());
    EXPECT_TRUE(info.cover.isNull());
    expectStreamProperties(info);
    EXPECT_EQ(read(wma, true).cover.pixelColor(1, 1), QColor(Qt::green));
}

// Ogg Vorbis, FLAC and AIFF through their own readers: Vorbis comments,
// the FLAC comment block, the ID3v2 chunk of AIFF.
TEST_F(TagReading, OggFlacAndAiffTagsAreReadWithTheirStreamProperties)
{
    // The Ogg case copies the Ogg stream. FLAC and AIFF are encoded from the WAV source, and the
    // AIFF case asks ffmpeg for an ID3v2 chunk.
    const struct {
        const char* suffix;
        const char* options;
    } cases[] = {
        {"ogg", "-c:a copy"},
        {"flac", "-c:a flac"},
        {"aiff", "-c:a pcm_s16be -write_id3v2 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString path = file(QStringLiteral("tagged.") + QLatin1String(c.suffix));
        const QString source = plainFile(QLatin1String(c.suffix) == QLatin1String("ogg") ? QStringLiteral("ogg")
                                                                                         : QStringLiteral("wav"));
        // The tempo is given under both the TBPM and BPM keys, so the reader finds 128 whichever
        // key a container's muxer keeps.
        ASSERT_TRUE(runFfmpeg(QStringLiteral("-i '%1' %2 -metadata title=Vorbis -metadata artist='Ärtist' "
                                             "-metadata composer=Writer -metadata TBPM=128 -metadata BPM=128 '%3'")
                                  .arg(source, QLatin1String(c.options), path)));
        const dj::AudioMediaInfo info = read(path, false, markedInfo());
        EXPECT_EQ(info.title, QStringLiteral("Vorbis"));
        EXPECT_EQ(info.artist, QStringLiteral("Ärtist"));
        EXPECT_EQ(info.composer, QStringLiteral("Writer"));
        EXPECT_FLOAT_EQ(info.bpm, 128.0f);
        expectStreamProperties(info);
    }
}

// formatSeconds returns two zero-padded numbers with a colon, cut to five characters.
TEST(TagFormatSeconds, PrintsTwoZeroPaddedNumbersAndNeverMoreThanFiveCharacters)
{
    const struct {
        int minutes;
        int seconds;
        const char* text;
    } cases[] = {
        {0, 0, "00:00"}, {3, 7, "03:07"}, {12, 45, "12:45"}, {99, 59, "99:59"},
        // Outside 0..99 the text is cut, never written past its five characters.
        {100, 5, "100:0"}, {123456, 1, "12345"}, {-1, 5, "-1:05"}, {7, -3, "07:-3"},
    };
    for (const auto& c : cases) {
        const TagLib::String text = TagsManagement::formatSeconds(c.minutes, c.seconds);
        // The minutes and seconds are streamed into the failure message, so a failing case names
        // its input.
        EXPECT_EQ(text.to8Bit(), std::string(c.text)) << c.minutes << ", " << c.seconds;
    }
}

} // namespace
