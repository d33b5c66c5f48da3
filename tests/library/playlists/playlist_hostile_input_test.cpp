// Playlist and iTunes files from outside, round three: text encodings decided
// by byte-order mark and line, every form of "file:" address, empty entries,
// named pipes in place of a file, XML that declares entities, and the heap
// a read asks for.
#include "itunes_import_test_support.h"
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/playlist_io.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"
#include "playlist_test_support.h"
#include "support/allocation_watch.h"

#include <QtCore/QStringEncoder>
#include <QtCore/QTextStream>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace dj::dbase;
using namespace playlist_test;

// WriteBom puts the byte-order mark first, the mark from which the readers tell UTF-16 and its
// byte order from other encodings.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Any suffix other than "m3u" goes to the PLS reader, so XSPF files must be read some other way;
// the pipe test below does so.
QStringList entriesOf(const QString& path)
{
    const QFileInfo info(path);
    return info.suffix() == QLatin1String("m3u") ? M3UPlaylist(info).GetTracksPaths()
                                                 : PLSPlaylist(info).GetTracksPaths();
}

class PlaylistHostileInput : public PlaylistFolder {};

TEST_F(PlaylistHostileInput, EncodingsAddressesAndEmptyEntriesGiveTheRightPaths)
{
    // Built as text, not bytes, so the same content can be encoded in each UTF-16 byte order
    // below.
    const QString m3u = QString::fromUtf16(u"#EXTM3U\n/m/café.mp3\n/m/日本.mp3\n");
    const QString pls = QString::fromUtf16(u"[playlist]\nFile1=/m/café.mp3\nFile2=/m/日本.mp3\nNumberOfEntries=2\n");
    const QStringList both{QString::fromUtf16(u"/m/café.mp3"), QString::fromUtf16(u"/m/日本.mp3")};
    // The expectations show these rules. Encoding is decided line by line, so one Latin-1 line
    // among UTF-8 lines still gives "naïve". Every local form of "file:" resolves, including
    // "file:rel", which is relative to the folder, while a file: address with another host is kept
    // whole. Escaped CR LF and backslash end up inside the path rather than splitting it. "%23"
    // yields a name starting with "#", not an M3U comment. A leading colon stays part of the name.
    // Empty PLS entries are dropped.
    const struct {
        const char* name;
        const char* suffix;
        QByteArray bytes;
        QStringList entries;  // "$D" stands for the playlist's folder
    } cases[] = {
        {"UTF-16 LE with mark", "m3u", utf16(m3u, QStringConverter::Utf16LE), both},
        {"UTF-16 BE with mark", "m3u", utf16(m3u, QStringConverter::Utf16BE), both},
        {"UTF-16 LE with mark", "pls", utf16(pls, QStringConverter::Utf16LE), both},
        {"UTF-16 BE with mark and CR LF", "pls",
         utf16(QString(pls).replace(QLatin1Char('\n'), QLatin1String("\r\n")), QStringConverter::Utf16BE), both},
        {"one Latin-1 line among UTF-8 lines",
         "m3u",
         "/m/caf\xC3\xA9.mp3\n/m/na\xEFve.mp3\n/m/\xE6\x97\xA5.mp3\n",
         {QString::fromUtf16(u"/m/café.mp3"), QString::fromUtf16(u"/m/naïve.mp3"), QString::fromUtf16(u"/m/日.mp3")}},
        {"one Latin-1 line among UTF-8 lines",
         "pls",
         "[playlist]\nFile1=/m/caf\xC3\xA9.mp3\nFile2=/m/na\xEFve.mp3\nNumberOfEntries=2\n",
         {QString::fromUtf16(u"/m/café.mp3"), QString::fromUtf16(u"/m/naïve.mp3")}},
        {"file: addresses of every form",
         "m3u",
         "file:/m/x.mp3\nfile:///m/y%20z.mp3\nFILE:/m/%C3%A9.mp3\nfile:rel/w.mp3\nfile://localhost/m/v.mp3\n"
         "file://host/m/u.mp3\n",
         {QStringLiteral("/m/x.mp3"), QStringLiteral("/m/y z.mp3"), QString::fromUtf16(u"/m/é.mp3"),
          QStringLiteral("$D/rel/w.mp3"), QStringLiteral("/m/v.mp3"), QStringLiteral("file://host/m/u.mp3")}},
        {"file: address with one slash",
         "pls",
         "[playlist]\nFile1=file:/m/x.mp3\nNumberOfEntries=1\n",
         {QStringLiteral("/m/x.mp3")}},
        {"UTF-16 with a lone surrogate",
         "m3u",
         QByteArray("\xFF\xFE/\0a\0\x00\xD8" "b\0\n\0/\0c\0\n\0", 18),
         {QString::fromUtf16(u"/a\uFFFDb"), QStringLiteral("/c")}},
        {"encoded backslash, CR, LF and #",
         "m3u",
         "file:///m/AC%5CDC.mp3\nfile:///m/a%0D%0Ab.mp3\nfile:%23x.mp3\n",
         {QStringLiteral("/m/AC\\DC.mp3"), QStringLiteral("/m/a\r\nb.mp3"), QStringLiteral("$D/#x.mp3")}},
        {"names that begin with a colon",
         "m3u",
         ":x.mp3\n:/y.mp3\nfile::z.mp3\n",
         {QStringLiteral("$D/:x.mp3"), QStringLiteral("$D/:/y.mp3"), QStringLiteral("$D/:z.mp3")}},
        {"empty entries",
         "pls",
         "[playlist]\nFile1=\nFile2=/a.mp3\nFile3=\nNumberOfEntries=3\n",
         {QStringLiteral("/a.mp3")}},
    };
    // One file per suffix is rewritten for each case, so each check sees only that case's bytes.
    for (const auto& c : cases) {
        const QString path = file(QStringLiteral("list.") + QLatin1String(c.suffix));
        writeBytes(path, c.bytes);
        QStringList expected = c.entries;
        expected.replaceInStrings(QStringLiteral("$D"), folder());
        EXPECT_EQ(entriesOf(path), expected) << c.name << " (" << c.suffix << ")";
    }
    // No track is made for an empty entry.
    const QString path = file(QStringLiteral("empty.pls"));
    // Unlike the case table, this checks tracks() rather than GetTracksPaths.
    writeBytes(path, "[playlist]\nFile1=\nNumberOfEntries=1\n");
    EXPECT_TRUE(PLSPlaylist(QFileInfo(path)).tracks().isEmpty());
}

// Runs `read` in a thread of its own; false when it has not ended after ten
// seconds (the pipe is then opened for writing, which lets it end).
bool endsSoon(const QString& fifo, const std::function<void()>& read)
{
    // The packaged task lets the future report when `read` returns while a separate thread runs
    // it.
    std::packaged_task<void()> task(read);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    // Waits at most ten seconds. A reader still blocked on the pipe counts as not ended.
    const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) {
        // A blocking open for writing pairs with a reader stuck opening the pipe. Closing it at
        // once gives that reader end of file, so the join below can return.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    // Joined in both outcomes, because destroying a std::thread that is still joinable calls
    // std::terminate.
    thread.join();
    return ended;
}

TEST_F(PlaylistHostileInput, ANamedPipeInPlaceOfAPlaylistIsNeverWaitedOn)
{
    // XSPF is read with its own class, because entriesOf would send that suffix to the PLS reader.
    for (const char* name : {"pipe.m3u", "pipe.pls", "pipe.xspf"}) {
        SCOPED_TRACE(name);
        const QString path = file(QLatin1String(name));
        // Puts a named pipe where the playlist file would be, readable and writable by the owner
        // only.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        MessageCapture messages;
        // The sentinel shows that the reader ran and assigned an empty result, rather than the
        // lambda never reaching the assignment.
        QStringList entries{QStringLiteral("untouched")};
        // The lambda captures by reference. endsSoon joins its thread before returning, so `path`
        // and `entries` outlive the read.
        EXPECT_TRUE(endsSoon(path, [&] {
            const QFileInfo info(path);
            if (info.suffix() == QLatin1String("xspf"))
                entries = XSPFPlaylist(info, false).GetTracksPaths();
            else
                entries = entriesOf(path);
        }));
        EXPECT_TRUE(entries.isEmpty());
        // A pipe gets the same message as a file that is missing.
        EXPECT_TRUE(MessageCapture::lines().contains(QStringLiteral("cannot open file")));
    }
}

// A playlist is read in pieces: the heap is asked for a few times the file's
// size (its bytes, its text, a decoded line at a time), never for the size
// limit. Each file has one entry line per 100 bytes.
TEST_F(PlaylistHostileInput, AReadAsksTheHeapForAFewTimesTheFileNotForTheLimit)
{
    // Skipped, not failed, in builds where the watch cannot count.
    if (!orvane::test::HeapBytesWatch::available())
        GTEST_SKIP() << "the heap is watched only in a sanitizer tree";
    // 41 bytes with one entry. The slack terms in the bounds below dominate a file this small.
    const QByteArray pls("[playlist]\nFile1=a.mp3\nNumberOfEntries=1\n");
    // 95 + 4 + 1 = 100 bytes a line, so the M3U cases are 40,000 and 4,000,000 bytes.
    const QByteArray line = QByteArray(95, 'x') + ".mp3\n";
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"short.pls", pls},
        {"tens-of-kb.m3u", line.repeated(400)},
        {"megabytes.m3u", line.repeated(40000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QLatin1String(c.name));
        writeBytes(path, c.bytes);
        QString text;
        bool read = false;
        std::int64_t total = 0;
        std::int64_t largest = 0;
        {
            // The totals are read inside this block, before the checks below allocate anything.
            orvane::test::HeapBytesWatch heap;
            read = readPlaylistText(QFileInfo(path), text);
            total = heap.total();
            largest = heap.largest();
        }
        ASSERT_TRUE(read);
        // The bytes are plain ASCII, so the text must convert back to exactly what was written.
        EXPECT_EQ(text.toUtf8(), c.bytes);
        const std::int64_t size = c.bytes.size();
        // For the 4,000,000-byte file the largest single request may be 8,065,536 bytes (2 ×
        // 4,000,000 + 65,536). The total may be 32,262,144 bytes (8 × 4,000,000 + 262,144). The
        // 41-byte file is held to 65,618 and 262,472.
        EXPECT_LE(largest, 2 * size + 64 * 1024);
        EXPECT_LE(total, 8 * size + 256 * 1024);
    }
}

// A document that declares entities is refused before any is expanded; one
// with a plain document type is read.
TEST_F(PlaylistHostileInput, XspfDeclaringEntitiesIsRefusedAndAPlainDocumentTypeRead)
{
    // One entity of 1,000 characters used 20,000 times would expand to 20,000,000 characters, from
    // about 60 KB of "&a;" references.
    QByteArray wide = "<?xml version=\"1.0\"?>\n<!DOCTYPE playlist [\n<!ENTITY a \"" + QByteArray(1000, 'a') +
                      "\">\n]>\n<playlist><trackList><track><location>/x";
    for (int i = 0; i < 20000; ++i)
        wide += "&a;";
    wide += ".mp3</location></track></trackList></playlist>\n";
    const QByteArray plain = "<?xml version=\"1.0\"?>\n<!DOCTYPE playlist>\n<playlist><trackList><track>"
                             "<location>/a.mp3</location></track></trackList></playlist>\n";
    const QByteArray undeclared = "<playlist><trackList><track><location>/&x;.mp3</location></track></trackList>"
                                  "</playlist>\n";
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {{"declared entities", wide, false},
                 {"plain document type", plain, true},
                 {"undeclared entity", undeclared, false}};
    for (const auto& c : cases) {
        XSPFPlaylist playlist;
        // load() takes a text stream, so the document is given as a string and no file is
        // involved.
        QString text = QString::fromUtf8(c.bytes);
        QTextStream stream(&text, QIODevice::ReadOnly);
        // An entity that was never declared is refused as well, not passed through as text.
        EXPECT_EQ(playlist.load(stream), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(playlist.trackList().size(), 1) << c.name;
        }
    }
}

class ItunesHostileInput : public itunes_test::ItunesMusicFolder {};

TEST_F(ItunesHostileInput, ANamedPipeAsTheLibraryFailsAtOnce)
{
    // Creates the folder the import looks in, so the pipe below stands where the library file is
    // expected.
    QDir().mkpath(itunes_test::itunesFolder());
    const QString path = itunes_test::itunesFolder() + QStringLiteral("/iTunes Library.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ITunesImporter importer(nullptr);
    // Takes the time so that an import blocked on the pipe fails the check below instead of
    // passing unnoticed.
    const auto started = std::chrono::steady_clock::now();
    const itunes_test::ImportOutcome outcome = itunes_test::runImport(importer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The import reports one outcome, success or failure, and either is accepted as long as no
    // track comes back.
    EXPECT_EQ(outcome.failed + outcome.succeeded, 1);
    EXPECT_TRUE(importer.tracks.isEmpty());
    // The pipe was never opened: a writer would wait for a reader.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(fd, 0);
    if (fd >= 0)
        ::close(fd);
}

// Many uses of one declared entity (each under the XML reader's own limit)
// would make a 20 MB value out of a 60 KB file: reading ends at the
// declaration and hands over nothing.
TEST_F(ItunesHostileInput, DeclaredEntitiesEndTheReadingBeforeAnyIsExpanded)
{
    // The same expansion as the XSPF case, placed inside a track's Name string.
    QByteArray bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a \"" + QByteArray(1000, 'a') +
                       "\">\n]>\n<plist version=\"1.0\"><dict><key>Tracks</key><dict><key>1</key><dict>"
                       "<key>Track ID</key><integer>1</integer><key>Name</key><string>";
    for (int i = 0; i < 20000; ++i)
        bytes += "&a;";
    bytes += "</string><key>Location</key><string>file:///m/a.mp3</string><key>File Type</key><string>mp3</string>"
             "</dict></dict></dict></plist>\n";
    writeLibrary(QStringLiteral("iTunes Library.xml"), bytes);
    ITunesImporter importer(nullptr);
    const itunes_test::ImportOutcome outcome = itunes_test::runImport(importer);
    // The import counts as succeeded yet hands over no track; the file is not treated as a
    // failure.
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_TRUE(importer.tracks.isEmpty());
}

}  // namespace
