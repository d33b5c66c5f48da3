// Playlist files made by other programs, read by the M3U and PLS readers:
// addresses, relative paths, separators, line ends and text encodings.
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/playlist_io.h"
#include "library/playlists/pls_playlist.h"
#include "playlist_test_support.h"

namespace {

using namespace dj::dbase;
using namespace playlist_test;

// One row of the table: a label for failure messages, the suffix that picks both the file name and
// the reader, the bytes written to disk as they stand, and the paths expected back in order.
struct ForeignFile {
    const char* name;
    const char* suffix;
    // Rows with a NUL inside build the array with an explicit length, because a plain string
    // literal would end the bytes at the NUL.
    QByteArray bytes;
    QStringList entries;  // "$D" stands for the playlist's folder
};

// Rows come in M3U and PLS pairs for the same situation, so both readers are held to the same
// paths wherever the formats allow it.
QList<ForeignFile> foreignFiles()
{
    const QStringList addressed{QStringLiteral("$D/rel/a.mp3"), QStringLiteral("/abs/b.mp3"),
                                QStringLiteral("/a b/c.mp3"), QStringLiteral("/m/é.mp3"),
                                QStringLiteral("http://h/s%20x"), QStringLiteral("/m/a%20b.mp3")};
    // The expectations show several rules. Backslashes become slashes. CR LF and a lone CR each
    // end a line. A UTF-8 byte-order mark is skipped. Latin-1 bytes still give "café". An empty
    // M3U line is skipped, but a line of spaces is kept as a relative name. In PLS, lines that are
    // not keys are ignored. Reading stops at a NUL, so "/b" is kept and the rest of the file is
    // dropped.
    return {
        {"addresses", "m3u",
         "#EXTM3U\nrel/a.mp3\n/abs/b.mp3\nfile:///a%20b/c.mp3\nfile://localhost/m/%C3%A9.mp3\n"
         "http://h/s%20x\n/m/a%20b.mp3\n",
         addressed},
        {"addresses", "pls",
         "[playlist]\nFile1=rel/a.mp3\nFile2=/abs/b.mp3\nFile3=file:///a%20b/c.mp3\n"
         "File4=FILE://LOCALHOST/m/%C3%A9.mp3\nFile5=http://h/s%20x\nFile6=/m/a%20b.mp3\nNumberOfEntries=6\n",
         addressed},
        {"backslashes and CR LF", "m3u", "#EXTM3U\r\nsub\\b.mp3\r\n\\abs\\c.mp3\r\n",
         {QStringLiteral("$D/sub/b.mp3"), QStringLiteral("/abs/c.mp3")}},
        {"backslashes and CR LF", "pls", "[playlist]\r\nFile1=sub\\b.mp3\r\nFile2=\\abs\\c.mp3\r\nNumberOfEntries=2\r\n",
         {QStringLiteral("$D/sub/b.mp3"), QStringLiteral("/abs/c.mp3")}},
        {"UTF-8 byte-order mark", "m3u", "\xEF\xBB\xBF/m/caf\xC3\xA9.mp3\n", {QStringLiteral("/m/café.mp3")}},
        {"UTF-8 byte-order mark", "pls", "\xEF\xBB\xBF[playlist]\nFile1=/m/caf\xC3\xA9.mp3\nNumberOfEntries=1\n",
         {QStringLiteral("/m/café.mp3")}},
        {"Latin-1", "m3u", "#EXTINF:1,caf\xE9\n/m/caf\xE9.mp3\n", {QStringLiteral("/m/café.mp3")}},
        {"Latin-1", "pls", "[playlist]\nFile1=/m/caf\xE9.mp3\nNumberOfEntries=1\n", {QStringLiteral("/m/café.mp3")}},
        {"empty lines and a line of spaces", "m3u", "\n\n   \n/a.mp3\n\n",
         {QStringLiteral("$D/   "), QStringLiteral("/a.mp3")}},
        {"empty lines and a line of spaces", "pls", "\n[playlist]\n   \n\nFile1=/a.mp3\n\nNumberOfEntries=1\n",
         {QStringLiteral("/a.mp3")}},
        {"NUL in the middle", "m3u", QByteArray("/a.mp3\n/b\0.mp3\n/c.mp3\n", 22),
         {QStringLiteral("/a.mp3"), QStringLiteral("/b")}},
        {"NUL in the middle", "pls", QByteArray("[playlist]\nFile1=/a.mp3\nFile2=/b\0.mp3\n", 38),
         {QStringLiteral("/a.mp3"), QStringLiteral("/b")}},
        {"a lone CR ends a line", "m3u", "/a.mp3\r/b.mp3\r", {QStringLiteral("/a.mp3"), QStringLiteral("/b.mp3")}},
    };
}

// Adds nothing to PlaylistFolder. It gives these tests their own suite name.
class ForeignPlaylistFiles : public PlaylistFolder {};

TEST_F(ForeignPlaylistFiles, EntriesBecomePathsOfThePlaylistsFolder)
{
    // One entry names an existing file; the others are missing and listed all the same.
    writeBytes(file(QStringLiteral("rel/a.mp3")), "audio");
    // Each row writes over the same "list.m3u" or "list.pls", so the bytes of one row never mix
    // with those of an earlier one.
    for (const ForeignFile& row : foreignFiles()) {
        const QString path = file(QStringLiteral("list.") + QLatin1String(row.suffix));
        writeBytes(path, row.bytes);
        QStringList expected = row.entries;
        // "$D/rel/a.mp3" becomes folder() + "/rel/a.mp3", so relative entries are expected as
        // absolute paths in the playlist's folder.
        expected.replaceInStrings(QStringLiteral("$D"), folder());
        const QFileInfo info(path);
        // A new reader is made for each row, because GetTracksPaths appends to what an earlier
        // call on the same object gave.
        const QStringList entries = QLatin1String(row.suffix) == QLatin1String("m3u")
                                        ? M3UPlaylist(info).GetTracksPaths()
                                        : PLSPlaylist(info).GetTracksPaths();
        EXPECT_EQ(entries, expected) << row.name << " (" << row.suffix << ")";
    }
}

// A relative entry resolves against the playlist's folder, and a file: address is unescaped. The
// ".MP3" suffix keeps its case in the track's absolute path.
TEST_F(ForeignPlaylistFiles, PlsTracksAreBuiltForTheResolvedPaths)
{
    const QString path = file(QStringLiteral("list.pls"));
    writeBytes(path, "[playlist]\nFile1=rel/a.mp3\nFile2=file:///x%20y/b.MP3\nNumberOfEntries=2\n");
    PLSPlaylist playlist{QFileInfo(path)};
    const TrackList tracks = playlist.tracks();
    // Stops here on a short list, so at(1) below is never reached out of range.
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks.at(0)->column(COLUMN_absolute_path), folder() + QStringLiteral("/rel/a.mp3"));
    EXPECT_EQ(tracks.at(1)->column(COLUMN_absolute_path), QStringLiteral("/x y/b.MP3"));
}

TEST_F(ForeignPlaylistFiles, UnreadableAndOversizedFilesGiveNoEntries)
{
    // Kept alive for the whole test, so the "cannot open file" line from the missing file can be
    // looked up afterwards.
    MessageCapture messages;
    EXPECT_TRUE(M3UPlaylist(QFileInfo(file(QStringLiteral("missing.m3u")))).GetTracksPaths().isEmpty());
    EXPECT_TRUE(MessageCapture::lines().contains(QStringLiteral("cannot open file")));

    // A misnamed video: above 64 MB (a sparse file) nothing is read.
    const QString big = file(QStringLiteral("video.m3u"));
    writeBytes(big, "/a.mp3\n");
    // One byte over kPlaylistMaxBytes is enough to be refused. The resize grows the file without
    // the test writing those bytes.
    ASSERT_TRUE(QFile::resize(big, kPlaylistMaxBytes + 1));
    EXPECT_TRUE(M3UPlaylist(QFileInfo(big)).GetTracksPaths().isEmpty());
    const QString bigPls = file(QStringLiteral("video.pls"));
    writeBytes(bigPls, "[playlist]\nFile1=/a.mp3\n");
    ASSERT_TRUE(QFile::resize(bigPls, kPlaylistMaxBytes + 1));
    // The object is made while the file is still oversized, and the same object is used again
    // after the shrink below.
    PLSPlaylist pls{QFileInfo(bigPls)};
    EXPECT_TRUE(pls.tracks().isEmpty());
    // Like an unreadable file it is tried again: once small, it is read.
    ASSERT_TRUE(QFile::resize(bigPls, 24));
    // 24 bytes is exactly "[playlist]\n" (11) plus "File1=/a.mp3\n" (13). The resize cuts off the
    // padding, and the next call reads the file afresh rather than keeping the earlier empty
    // result.
    EXPECT_EQ(pls.GetTracksPaths(), QStringList{QStringLiteral("/a.mp3")});
}

} // namespace
