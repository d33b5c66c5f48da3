// Tag writing into real files: a round trip per format, what is written into
// which tag of an MP3, files that are refused, and the safety of the write
// itself (a full disk, a read-only file, a reader holding the file open).
#include "app/vocabulary/vocabulary.h"
#include "library/models/tags/tags_management.h"
#include "support/test_environment.h"
#include "tag_writers.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QProcess>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tags_test;
using dj::audio::TagsManagement;

// One track's edited values, as the library's column list carries them.
struct Edit {
    QString title = QStringLiteral(u"Ünïcode Title \U0001F3A7");
    QString artist = QStringLiteral(u"Пётр");
    QString album = QStringLiteral("Album");
    QString albumArtist = QStringLiteral(u"Album Artist ✓");
    QString genre = QStringLiteral("Techno");
    QString comment = QStringLiteral("A comment");
    QString composer = QStringLiteral(u"Чайковский");
    QString bpm = QStringLiteral("127");
    QString year = QStringLiteral("2020");
    QString track = QStringLiteral("9");

    QVector<QString> values() const
    {
        using namespace dj::dbase;
        QVector<QString> v(ColumnCount);
        v[COLUMN_title] = title;
        v[COLUMN_artist] = artist;
        v[COLUMN_album] = album;
        v[COLUMN_album_artist] = albumArtist;
        v[COLUMN_genre] = genre;
        v[COLUMN_comment] = comment;
        v[COLUMN_composer] = composer;
        v[COLUMN_bpm] = bpm;
        v[COLUMN_year] = year;
        v[COLUMN_tracknumber] = track;
        v[COLUMN_length] = QStringLiteral("99:99");  // never written
        return v;
    }
};

class TagWriting : public TagFolder {
protected:
    static dj::AudioMediaInfo read(const QString& path)
    {
        dj::AudioMediaInfo info;
        TagsManagement().readTags(path, &info, false);
        return info;
    }

    // Title, artist, album, genre, comment, year and track number.
    static void expectGenericFields(const dj::AudioMediaInfo& info, const Edit& edit)
    {
        EXPECT_EQ(info.title, edit.title);
        EXPECT_EQ(info.artist, edit.artist);
        EXPECT_EQ(info.album, edit.album);
        EXPECT_EQ(info.genre, edit.genre);
        EXPECT_EQ(info.comment, edit.comment);
        EXPECT_EQ(info.year, edit.year);
        EXPECT_EQ(info.trackNumber, edit.track);
    }

    static void expectAllFields(const dj::AudioMediaInfo& info, const Edit& edit)
    {
        expectGenericFields(info, edit);
        EXPECT_EQ(info.albumArtist, edit.albumArtist);
        EXPECT_EQ(info.composer, edit.composer);
        EXPECT_EQ(info.bpm, edit.bpm.toFloat());
    }

    // An MP3 with an ID3v2 tag of `version` and, when asked, an ID3v1 tag.
    QString taggedMp3(const QString& name, int version, bool withId3v1) const
    {
        const QString mp3 = copyOf(QStringLiteral("mp3"), name);
        if (withId3v1)
            tagMp3Id3v1(mp3, [](TagLib::ID3v1::Tag* tag) { tag->setTitle("Old v1"); });
        tagMp3(mp3, version, [](TagLib::ID3v2::Tag* tag) {
            tag->setTitle("Old");
            addTextFrame(tag, "TBPM", TagLib::String::Latin1, "90");
            addTextFrame(tag, "TBPM", TagLib::String::Latin1, "91");
            addTextFrame(tag, "TCOM", TagLib::String::Latin1, "Old composer");
        });
        return mp3;
    }

    // Runs `write` in a child process and answers its result: 0 false, 1 true,
    // -1 when the child did not end normally. `prepare` runs first in the child.
    static int inChild(const std::function<void()>& prepare, const std::function<bool()>& write)
    {
        const pid_t child = fork();
        if (child == 0) {
            prepare();
            _exit(write() ? 1 : 0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QStringList folderEntries() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(TagWriting, EveryFormatReadsBackEveryWrittenField)
{
    const struct {
        const char* what;
        std::function<QString()> make;
    } cases[] = {
        {"MP3 with ID3v2.4 and ID3v1", [this] { return taggedMp3(QStringLiteral("v24.mp3"), 4, true); }},
        {"MP3 with ID3v2.3", [this] { return taggedMp3(QStringLiteral("v23.mp3"), 3, false); }},
        {"WAV", [this] { return copyOf(QStringLiteral("wav"), QStringLiteral("w.wav")); }},
        {"M4A", [this] { return copyOf(QStringLiteral("m4a"), QStringLiteral("m.m4a")); }},
        {"WMA", [this] { return copyOf(QStringLiteral("wma"), QStringLiteral("a.wma")); }},
    };
    const Edit edit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        const dj::AudioMediaInfo before = read(path);
        ASSERT_TRUE(TagsManagement().writeTags(path, edit.values()));
        const dj::AudioMediaInfo after = read(path);
        expectAllFields(after, edit);
        // The audio is untouched.
        EXPECT_EQ(after.length, before.length);
        EXPECT_EQ(after.sampleRate, before.sampleRate);
    }
}

TEST_F(TagWriting, Mp3FramesKeepTheirVersionAndTextsBeyondLatin1)
{
    const QString v23 = taggedMp3(QStringLiteral("kept version.mp3"), 3, true);
    Edit edit;
    edit.bpm = QStringLiteral("127.5");
    ASSERT_TRUE(TagsManagement().writeTags(v23, edit.values()));

    TagLib::MPEG::File file(nativeName(v23).constData());
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 3u);
    // The composer frame was made as Latin-1; its Cyrillic text made TagLib widen it.
    const TagLib::ID3v2::FrameList composers = file.ID3v2Tag()->frameList("TCOM");
    ASSERT_EQ(composers.size(), 1u);
    const auto* composer = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(composers.front());
    ASSERT_NE(composer, nullptr);
    EXPECT_NE(composer->textEncoding(), TagLib::String::Latin1);
    EXPECT_EQ(file.ID3v2Tag()->frameList("TBPM").size(), 1u);
    EXPECT_EQ(read(v23).bpm, 127.5f);
    // The ID3v1 tag got the generic fields.
    EXPECT_EQ(file.ID3v1Tag()->album(), TagLib::String("Album"));
    EXPECT_EQ(file.ID3v1Tag()->year(), 2020u);

    // An independent reader sees the same texts.
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format_tags=title,composer,album_artist,TBPM"),
                                            QStringLiteral("-of"), QStringLiteral("default=nw=1"), v23});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString tags = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(tags.contains(QStringLiteral("TAG:title=") + edit.title)) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("TAG:composer=") + edit.composer)) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("TAG:album_artist=") + edit.albumArtist)) << tags.toStdString();
    EXPECT_TRUE(tags.contains(QStringLiteral("TAG:TBPM=127.5"))) << tags.toStdString();
}

TEST_F(TagWriting, EmptyValuesRemoveOrEmptyTheFormatFields)
{
    Edit edit;
    edit.bpm.clear();
    // MP3: every TBPM frame goes, album artist and composer are still written.
    const QString mp3 = taggedMp3(QStringLiteral("no bpm.mp3"), 4, false);
    ASSERT_TRUE(TagsManagement().writeTags(mp3, edit.values()));
    {
        TagLib::MPEG::File file(nativeName(mp3).constData());
        EXPECT_TRUE(file.ID3v2Tag()->frameList("TBPM").isEmpty());
    }
    dj::AudioMediaInfo info = read(mp3);
    EXPECT_EQ(info.composer, edit.composer);
    EXPECT_EQ(info.albumArtist, edit.albumArtist);
    EXPECT_EQ(info.bpm, 0.0f);

    // WMA: an empty attribute.
    const QString wma = copyOf(QStringLiteral("wma"), QStringLiteral("no bpm.wma"));
    edit.composer.clear();
    ASSERT_TRUE(TagsManagement().writeTags(wma, edit.values()));
    {
        TagLib::ASF::File file(nativeName(wma).constData());
        ASSERT_TRUE(file.tag()->contains("WM/BeatsPerMinute"));
        EXPECT_TRUE(file.tag()->attribute("WM/BeatsPerMinute").front().toString().isEmpty());
    }
    info = read(wma);
    EXPECT_TRUE(info.composer.isEmpty());
    EXPECT_EQ(info.bpm, 0.0f);

    // M4A: the tempo item (a whole number) goes, the texts are empty items.
    const QString m4a = copyOf(QStringLiteral("m4a"), QStringLiteral("no bpm.m4a"));
    tagMp4(m4a, [](TagLib::MP4::Tag* tag) { tag->setItem("tmpo", TagLib::MP4::Item(100)); });
    ASSERT_TRUE(TagsManagement().writeTags(m4a, edit.values()));
    {
        TagLib::MP4::File file(nativeName(m4a).constData());
        EXPECT_FALSE(file.tag()->contains("tmpo"));
        EXPECT_TRUE(file.tag()->contains(TagLib::String("\251wrt", TagLib::String::Latin1)));
    }
    info = read(m4a);
    EXPECT_TRUE(info.composer.isEmpty());
    EXPECT_EQ(info.bpm, 0.0f);
}

TEST_F(TagWriting, NumbersThatAreNotNumbersAreWrittenAsZero)
{
    Edit edit;
    edit.year = QStringLiteral("abc");
    edit.track = QStringLiteral("-3");
    const QString mp3 = taggedMp3(QStringLiteral("numbers.mp3"), 4, false);
    ASSERT_TRUE(TagsManagement().writeTags(mp3, edit.values()));
    const dj::AudioMediaInfo info = read(mp3);
    EXPECT_EQ(info.year, QStringLiteral("0"));
    EXPECT_EQ(info.trackNumber, QStringLiteral("0"));
    EXPECT_EQ(info.title, edit.title);
}

TEST_F(TagWriting, AnMp3GetsNoTagItDidNotHave)
{
    // Without any tag: nothing is written.
    const QString bare = copyOf(QStringLiteral("mp3"), QStringLiteral("bare.mp3"));
    const QByteArray bareBytes = fileBytes(bare);
    EXPECT_FALSE(TagsManagement().writeTags(bare, Edit().values()));
    EXPECT_EQ(fileBytes(bare), bareBytes);

    // With only ID3v1: its seven fields, and no ID3v2 tag for the others.
    const QString v1 = copyOf(QStringLiteral("mp3"), QStringLiteral("v1 only.mp3"));
    tagMp3Id3v1(v1, [](TagLib::ID3v1::Tag* tag) { tag->setTitle("Old"); });
    Edit edit;
    edit.title = QStringLiteral("New title");
    edit.artist = QStringLiteral(u"Beyoncé");
    ASSERT_TRUE(TagsManagement().writeTags(v1, edit.values()));
    TagLib::MPEG::File file(nativeName(v1).constData());
    EXPECT_FALSE(file.hasID3v2Tag());
    dj::AudioMediaInfo info = markedInfo();
    ASSERT_TRUE(TagsManagement().getId3v1(v1, &info));
    expectGenericFields(info, edit);
}

TEST_F(TagWriting, FilesOutsideTheWritersAreRefusedUntouched)
{
    const QString flac = copyOf(QStringLiteral("flac"), QStringLiteral("x.flac"));
    const QString ogg = copyOf(QStringLiteral("ogg"), QStringLiteral("x.ogg"));
    const QString noSuffix = copyOf(QStringLiteral("mp3"), QStringLiteral("no suffix"));
    for (const QString& path : {flac, ogg, noSuffix, file(QStringLiteral("missing.mp3"))}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = fileBytes(path);
        EXPECT_FALSE(TagsManagement().writeTags(path, Edit().values()));
        EXPECT_EQ(fileBytes(path), before);
    }
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("missing.mp3"))));
}

TEST_F(TagWriting, AFileAboveOneGibibyteIsNotLoadedIntoMemory)
{
    // A sparse file: an MP3 at its start, then nothing but its size.
    const QString big = taggedMp3(QStringLiteral("big.mp3"), 4, false);
    const qint64 size = (qint64(1) << 30) + 1;
    ASSERT_TRUE(QFile::resize(big, size));
    const QDateTime modified = QFileInfo(big).lastModified();
    EXPECT_FALSE(TagsManagement().writeTags(big, Edit().values()));
    EXPECT_EQ(QFileInfo(big).size(), size);
    EXPECT_EQ(QFileInfo(big).lastModified(), modified);
}

TEST_F(TagWriting, AWriteStoppedByTheFileSizeLimitLeavesTheFileAsItWas)
{
    const QString mp3 = taggedMp3(QStringLiteral("full disk.mp3"), 4, true);
    const QByteArray before = fileBytes(mp3);
    const QStringList entries = folderEntries();
    ASSERT_GT(before.size(), 8192);
    const int result = inChild(
        [] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return TagsManagement().writeTags(mp3, Edit().values()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(mp3), before);
    EXPECT_EQ(folderEntries(), entries);  // no temporary file left behind
    // The same write in a child without the limit succeeds.
    EXPECT_EQ(inChild([] {}, [&] { return TagsManagement().writeTags(mp3, Edit().values()); }), 1);
    EXPECT_EQ(read(mp3).title, Edit().title);
}

TEST_F(TagWriting, AFileTheUserMayNotWriteIsRefused)
{
    const QString mp3 = taggedMp3(QStringLiteral("read only.mp3"), 4, false);
    const QByteArray before = fileBytes(mp3);
    ASSERT_TRUE(QFile::setPermissions(mp3, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    if (geteuid() != 0) {
        EXPECT_FALSE(TagsManagement().writeTags(mp3, Edit().values()));
    } else {
        // Root writes anything: the write runs as an unprivileged user, who may
        // read the file and write into its folder, but not write the file.
        const QString root = orvane::test::isolatedRoot();
        for (QString dir = folder(); dir.startsWith(root); dir = QFileInfo(dir).absolutePath())
            QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther | QFileDevice::ReadOther);
        QFile::setPermissions(folder(), QFile::permissions(folder()) | QFileDevice::WriteOther);
        const int result = inChild(
            [] {
                const uid_t nobody = 65534;
                if (setgid(nobody) != 0 || setuid(nobody) != 0)
                    _exit(3);
            },
            [&] { return QFileInfo(mp3).isReadable() && TagsManagement().writeTags(mp3, Edit().values()); });
        EXPECT_EQ(result, 0);
        // What the unprivileged user could do: the same file in a copy they own is written.
        const int owned = inChild(
            [] {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(3);
            },
            [&] {
                const QString copy = folder() + QStringLiteral("/own copy.mp3");
                return QFile::copy(mp3, copy)
                    && QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && TagsManagement().writeTags(copy, Edit().values());
            });
        EXPECT_EQ(owned, 1);
    }
    EXPECT_EQ(fileBytes(mp3), before);
}

TEST_F(TagWriting, AReaderHoldingTheFileKeepsTheOldCompleteFile)
{
    const QString mp3 = taggedMp3(QStringLiteral(u"spielt – läuft.mp3"), 4, false);
    const QByteArray before = fileBytes(mp3);
    QFile reader(mp3);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const QByteArray head = reader.read(100);

    ASSERT_TRUE(TagsManagement().writeTags(mp3, Edit().values()));
    EXPECT_EQ(head + reader.readAll(), before);
    EXPECT_NE(fileBytes(mp3), before);
    EXPECT_EQ(read(mp3).title, Edit().title);
}

// A write killed before its end can leave its temporary ("<name>.XXXXXX",
// six letters) beside the song; the next write of that song removes it and
// nothing else: not a fresh one (a write running now), not a user's file of
// a like form, not another song's.
TEST_F(TagWriting, TheNextWriteRemovesTheStaleTemporariesOfAKilledWrite)
{
    const QString song = QStringLiteral("song [live]*.mp3");
    const QString mp3 = taggedMp3(song, 4, false);
    const QByteArray bytes = fileBytes(mp3);
    const auto leave = [&](const QString& name, bool stale) {
        QFile leftover(file(name));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write(bytes.left(bytes.size() / 2));
        ASSERT_TRUE(leftover.flush());  // a later write would set the time anew
        if (stale) {
            ASSERT_TRUE(leftover.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
    };
    leave(song + QStringLiteral(".qWeRtY"), true);
    const QStringList kept{song + QStringLiteral(".AbCdEf"), song + QStringLiteral(".backup"),
                           song + QStringLiteral(".BACKUP"), song + QStringLiteral(".AbCdE1"),
                           song + QStringLiteral(".qWeRtYu"), QStringLiteral("other.mp3.qWeRtY")};
    leave(kept[0], false);
    for (const QString& name : kept.mid(1))
        leave(name, true);
    const QStringList before = QDir(folder()).entryList(QDir::Files);

    ASSERT_TRUE(TagsManagement().writeTags(mp3, Edit().values()));
    QStringList expected = before;
    expected.removeOne(song + QStringLiteral(".qWeRtY"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), expected);
    EXPECT_EQ(read(mp3).title, Edit().title);
}

TEST_F(TagWriting, TheReplacedFileKeepsItsPermissionsAndSymbolicLinks)
{
    const QString mp3 = taggedMp3(QStringLiteral("target.mp3"), 4, false);
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(mp3, permissions));
    const QString link = file(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(mp3, link));

    ASSERT_TRUE(TagsManagement().writeTags(link, Edit().values()));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(mp3).title, Edit().title);
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);  // without the "user" duplicates
    EXPECT_EQ(QFile::permissions(mp3) & ownerGroupOther, permissions);
}

} // namespace
