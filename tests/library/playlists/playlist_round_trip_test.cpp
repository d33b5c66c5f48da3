// Playlists written from tracks and read back: the exact bytes of each file
// kind, and the paths that the readers give back.
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"
#include "hostile_entries.h"
#include "playlist_test_support.h"

#include <QtCore/QRegularExpression>

namespace {

using namespace dj::dbase;
using namespace playlist_test;

class PlaylistRoundTrip : public PlaylistFolder {
protected:
    // Non-ASCII titles and paths, commas, "=" and quotes, an empty Length
    // and 245.9 seconds.
    TrackList tracks() const
    {
        // Each call runs makeTrack again, so tests compare paths rather than track pointers.
        return {makeTrack(QStringLiteral("/music/Café/ä b.mp3"), QStringLiteral("Ünï, title = \"q\""),
                          QStringLiteral("245.9")),
                makeTrack(QStringLiteral("/music/x,y=z \"q\".mp3"), QString(), QString()),
                makeTrack(QStringLiteral("/music/日本/曲.mp3"), QStringLiteral("日本語"), QStringLiteral("12"))};
    }
    // The paths a reader is expected to give back, in the order of tracks().
    QStringList paths() const
    {
        QStringList list;
        for (const TrackPtr& track : tracks())
            list.append(track->column(COLUMN_absolute_path));
        return list;
    }
};

TEST_F(PlaylistRoundTrip, M3uBytesAndPathsBackInOrder)
{
    TrackList list = tracks();
    // A null pointer among the tracks writes no entry; the file below still has three.
    list.insert(1, TrackPtr());  // skipped
    // The folders "new/sub" do not exist yet, so the save must create them.
    const QString target = file(QStringLiteral("new/sub/list.m3u"));
    M3UPlaylist playlist(list);
    ASSERT_TRUE(playlist.save(QFileInfo(target), false));
    EXPECT_NE(playlist.path(), target);  // its own file stays
    // 245.9 seconds is written as 245 and an empty length as 0. Commas, "=" and quotes in the
    // title follow the first comma unchanged.
    const QByteArray expected = QStringLiteral(
        "#EXTM3U\n"
        "#EXTINF:245,Ünï, title = \"q\"\n/music/Café/ä b.mp3\n"
        "#EXTINF:0,\n/music/x,y=z \"q\".mp3\n"
        "#EXTINF:12,日本語\n/music/日本/曲.mp3\n").toUtf8();
    EXPECT_EQ(fileBytes(target), expected);
    // The flag writes the same file.
    ASSERT_TRUE(playlist.save(QFileInfo(file(QStringLiteral("flag.m3u"))), true));
    EXPECT_EQ(fileBytes(file(QStringLiteral("flag.m3u"))), expected);

    M3UPlaylist read{QFileInfo(target)};
    EXPECT_EQ(read.GetTracksPaths(), paths());
    // The M3U reader gives paths but builds no tracks.
    EXPECT_TRUE(read.tracks().isEmpty());
    // Every call reads the file again and appends.
    EXPECT_EQ(read.GetTracksPaths(), paths() + paths());
}

TEST_F(PlaylistRoundTrip, EmptyM3uIsTheHeaderOnly)
{
    const QString target = file(QStringLiteral("empty.m3u"));
    ASSERT_TRUE(M3UPlaylist(TrackList()).save(QFileInfo(target), false));
    // No tracks gives only the header line, ending in a newline.
    EXPECT_EQ(fileBytes(target), QByteArray("#EXTM3U\n"));
}

TEST_F(PlaylistRoundTrip, PlsBytesAndTracksBackInOrder)
{
    TrackList list = tracks();
    // The trailing null pointer is skipped, so NumberOfEntries is 3.
    list.append(TrackPtr());  // skipped
    const QString target = file(QStringLiteral("new/list.pls"));
    PLSPlaylist playlist(list);
    ASSERT_TRUE(playlist.save(QFileInfo(target), false));
    EXPECT_EQ(playlist.path(), target);  // the target becomes its file
    // NumberOfEntries precedes the entries, which count from 1, and Version=2 comes last. As in
    // M3U, 245.9 becomes 245 and an empty length becomes 0.
    EXPECT_EQ(fileBytes(target), QStringLiteral("[Playlist]\nNumberOfEntries=3\n"
                                                "File1=/music/Café/ä b.mp3\nTitle1=Ünï, title = \"q\"\nLength1=245\n"
                                                "File2=/music/x,y=z \"q\".mp3\nTitle2=\nLength2=0\n"
                                                "File3=/music/日本/曲.mp3\nTitle3=日本語\nLength3=12\n"
                                                "Version=2\n")
                                     .toUtf8());

    // Catches the warning checked at the end of this test.
    MessageCapture messages;
    PLSPlaylist read{QFileInfo(target)};
    EXPECT_EQ(read.GetTracksPaths(), paths());
    // Unlike M3U, PLS builds one track per entry, in file order.
    const TrackList back = read.tracks();
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.at(i)->column(COLUMN_absolute_path), paths().at(i));
    // The writer's own "[Playlist]" header is no "[playlist]" section.
    EXPECT_EQ(MessageCapture::warnings(),
              QStringList{QStringLiteral(".pls playlist: Unrecognized line: \"\"[Playlist]\"\"")});
}

TEST_F(PlaylistRoundTrip, PathsThatALineCannotHoldAreWrittenAsAddresses)
{
    // White space at the end and a line break in a path, a line break in a
    // title: written as they stand they would be cut or make a second entry.
    const TrackList list{makeTrack(QStringLiteral("/music/end "), QStringLiteral("two\nlines")),
                         makeTrack(QStringLiteral("/music/a\nb%.mp3"))};
    // Both paths come back exactly as given, although the first title is changed.
    const QStringList expected{QStringLiteral("/music/end "), QStringLiteral("/music/a\nb%.mp3")};
    const QString m3u = file(QStringLiteral("odd.m3u"));
    ASSERT_TRUE(M3UPlaylist(list).save(QFileInfo(m3u), false));
    // The trailing space becomes %20, the line break in the path %0A and "%" becomes %25, so
    // reading does not take it as an escape. The title's line break becomes a space.
    EXPECT_EQ(fileBytes(m3u), QByteArray("#EXTM3U\n#EXTINF:0,two lines\nfile:///music/end%20\n"
                                         "#EXTINF:0,\nfile:///music/a%0Ab%25.mp3\n"));
    EXPECT_EQ(M3UPlaylist(QFileInfo(m3u)).GetTracksPaths(), expected);
    const QString pls = file(QStringLiteral("odd.pls"));
    ASSERT_TRUE(PLSPlaylist(list).save(QFileInfo(pls), false));
    // Only the paths are compared for PLS; its bytes are not pinned here.
    EXPECT_EQ(PLSPlaylist(QFileInfo(pls)).GetTracksPaths(), expected);
}

// The values after `key` on the lines of `bytes` that start with it
// ("#EXTINF:61," gives the titles of an M3U file).
QStringList valuesAfter(const QByteArray& bytes, const QRegularExpression& key)
{
    QStringList values;
    // Splits on LF only. The hostile test first checks that no CR is in the files, so no value
    // keeps a CR at its end.
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QRegularExpressionMatch match = key.match(text);
        // Callers anchor the key with "^", so a match starts at 0 and its length is where the
        // value begins.
        if (match.hasMatch())
            values.append(text.mid(match.capturedLength()));
    }
    return values;
}

TEST_F(PlaylistRoundTrip, HostileTitlesAndPathsComeBackWholeFromM3uAndPls)
{
    const TrackList list = hostileTracks();
    const QString m3u = file(QStringLiteral("hostile.m3u"));
    ASSERT_TRUE(M3UPlaylist(list).save(QFileInfo(m3u), false));
    const QString pls = file(QStringLiteral("hostile.pls"));
    ASSERT_TRUE(PLSPlaylist(list).save(QFileInfo(pls), false));

    // Neither writer lets a NUL or a CR into the file, whatever the titles and paths hold.
    for (const QString& path : {m3u, pls}) {
        const QByteArray bytes = fileBytes(path);
        EXPECT_FALSE(bytes.contains('\0')) << path.toStdString();
        EXPECT_FALSE(bytes.contains('\r')) << path.toStdString();
    }
    // Only "#EXTINF:" lines with a length of 61 are collected, so every hostile title must be
    // written on such a line to match the list.
    EXPECT_EQ(valuesAfter(fileBytes(m3u), QRegularExpression(QStringLiteral("^#EXTINF:61,"))),
              hostileTitlesWritten());
    EXPECT_EQ(valuesAfter(fileBytes(pls), QRegularExpression(QStringLiteral("^Title\\d+="))), hostileTitlesWritten());

    // The expected paths are built from the folder, since entries read back as relative are
    // resolved against it.
    EXPECT_EQ(M3UPlaylist(QFileInfo(m3u)).GetTracksPaths(), hostilePathsRead(folder()));
    PLSPlaylist plsRead{QFileInfo(pls)};
    EXPECT_EQ(plsRead.GetTracksPaths(), hostilePathsRead(folder()));
    // PLS makes one track for each track written.
    EXPECT_EQ(plsRead.tracks().size(), list.size());
}

TEST_F(PlaylistRoundTrip, HostileTitlesAndPathsComeBackFromXspf)
{
    const QString target = file(QStringLiteral("hostile.xspf"));
    XSPFPlaylist playlist(hostileTracks());
    ASSERT_TRUE(playlist.savePlaylist(QFileInfo(target), false));
    XSPFPlaylist read;
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextStream stream(&in);
    // Read back with loadXSPF straight from the file.
    ASSERT_TRUE(read.loadXSPF(stream));
    const XSPFTrackList records = read.trackList();
    const TrackList list = hostileTracks();
    ASSERT_EQ(records.size(), list.size());
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list.at(i)->column(COLUMN_absolute_path);
        // XML holds no NUL: that path keeps its place with a replacement.
        const QString expected = xmlSafeText(path);
        // The index in the message names the record that differs.
        EXPECT_EQ(records.at(i).location.filePath(), expected) << i;
    }
}

TEST_F(PlaylistRoundTrip, XspfBytesFollowTheLayout)
{
    // "&" and "<" in the path must be escaped in the XML, while ">" is written as it stands (see
    // the body below).
    auto full = makeTrack(QStringLiteral("/music/Café & <b>.mp3"), QStringLiteral("Ünï \"q\""),
                          QStringLiteral("245.9"));
    full->setColumns({{COLUMN_artist, QStringLiteral("Artist")},
                      {COLUMN_comment, QStringLiteral("note")},
                      {COLUMN_album, QStringLiteral("日本")},
                      {COLUMN_tracknumber, QStringLiteral("7")}});
    // No location for a folder path; a control character becomes U+FFFD;
    // a Tracknumber that is no number gives 0; 0.5 s gives no duration.
    auto sparse = makeTrack(QStringLiteral("/music/folder/"), QStringLiteral("bell\x07"), QStringLiteral("0.5"));
    sparse->setColumns({{COLUMN_artist, QString()}, {COLUMN_comment, QString()}, {COLUMN_album, QString()},
                        {COLUMN_tracknumber, QStringLiteral("x")}});
    const QString target = file(QStringLiteral("made/list.xspf"));
    XSPFPlaylist playlist(TrackList{full, sparse});
    // The name goes into the title element, which is why the expected title is the target path and
    // read.name() equals it.
    playlist.setName(target);
    ASSERT_TRUE(playlist.savePlaylist(QFileInfo(target), false));

    // 245.9 seconds is written as 245000 milliseconds. Empty artist, comment and album columns
    // give no elements, and the sparse track has no location or duration.
    const QString body = QStringLiteral(
        "  <title>%1</title>\n"
        "  <trackList>\n"
        "    <track>\n"
        "      <location>/music/Café &amp; &lt;b>.mp3</location>\n"
        "      <title>Ünï \"q\"</title>\n"
        "      <creator>Artist</creator>\n"
        "      <annotation>note</annotation>\n"
        "      <album>日本</album>\n"
        "      <trackNum>7</trackNum>\n"
        "      <duration>245000</duration>\n"
        "    </track>\n"
        "    <track>\n"
        "      <title>bell\uFFFD</title>\n"
        "      <trackNum>0</trackNum>\n"
        "    </track>\n"
        "  </trackList>\n"
        "</playlist>\n").arg(target);
    const QString written = QString::fromUtf8(fileBytes(target));
    // Either order of the two root attributes is accepted.
    const QStringList roots{QStringLiteral("<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"),
                            QStringLiteral("<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\">\n")};
    EXPECT_TRUE(written == roots.at(0) + body || written == roots.at(1) + body) << written.toStdString();

    // Well-formed: the reader takes it and gives the records back.
    XSPFPlaylist read;
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextStream stream(&in);
    ASSERT_TRUE(read.loadXSPF(stream));
    const XSPFTrackList records = read.trackList();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(0).location.filePath(), QStringLiteral("/music/Café & <b>.mp3"));
    EXPECT_EQ(records.at(0).duration, 245000);
    EXPECT_EQ(records.at(0).trackNum, 7);
    EXPECT_EQ(records.at(1).title, QStringLiteral("bell\uFFFD"));
    // Reading sets the name from the title, closing the loop with setName above.
    EXPECT_EQ(read.name(), target);
}

TEST_F(PlaylistRoundTrip, EmptyXspfHasAnEmptyTrackListAfterThePlaylistElements)
{
    const QString target = file(QStringLiteral("empty.xspf"));
    XSPFPlaylist playlist{TrackList()};
    playlist.setAnnotation(QStringLiteral("a\xF0note"));  // not bound yet: the save rule writes nothing
    // The annotation set before binding was kept in memory and is written now, ahead of the empty
    // trackList.
    ASSERT_TRUE(playlist.savePlaylist(QFileInfo(target), false));
    const QString written = QString::fromUtf8(fileBytes(target));
    EXPECT_TRUE(written.endsWith(QStringLiteral("  <annotation>a\u00F0note</annotation>\n  <trackList/>\n</playlist>\n")))
        << written.toStdString();
    // The file starts at the root element, with no XML declaration.
    EXPECT_FALSE(written.startsWith(QStringLiteral("<?xml")));
}

} // namespace
