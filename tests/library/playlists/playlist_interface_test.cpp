// The playlist interface's defaults and the edge cases of each kind's
// operations besides reading and writing whole files.
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"
#include "playlist_test_support.h"

#include <QtCore/QBuffer>

namespace {

using namespace dj::dbase;
using namespace playlist_test;

class PlaylistInterface : public PlaylistFolder {};

// A file playlist that adds nothing to the base.
class BarePlaylistFile : public PlaylistFile {
public:
    // Only these five members are overridden, so every other call in BaseDefaults reaches the code
    // of the base classes.
    QString name() const override { return QString(); }
    QString prettyName() const override { return QString(); }
    QString path() const override { return QString(); }
    TrackList tracks() override { return {}; }
    QStringList GetTracksPaths() override { return {}; }
};

TEST_F(PlaylistInterface, BaseDefaults)
{
    BarePlaylistFile bare;
    // Null, not merely empty.
    EXPECT_TRUE(bare.description().isNull());
    // -1 stands for a count that is not known.
    EXPECT_EQ(bare.trackCount(), -1);
    EXPECT_FALSE(bare.isWritable());
    // The default save both answers false and creates no file.
    EXPECT_FALSE(bare.save(QUrl::fromLocalFile(file(QStringLiteral("x.m3u"))), false));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("x.m3u"))));
    QString text = QStringLiteral("/a.mp3\n");
    QTextStream stream(&text);
    EXPECT_FALSE(bare.load(stream));
    // Position 0 shows that the default load consumed nothing from the stream.
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(bare.provider(), nullptr);
    auto* provider = reinterpret_cast<PlaylistProvider*>(&bare);
    bare.setProvider(provider);
    EXPECT_EQ(bare.provider(), provider);
    // Groups come back in the order they were set.
    bare.setGroups({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(bare.groups(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(PlaylistInterface, NamesDescriptionsAndCounts)
{
    const QString m3uPath = file(QStringLiteral("set.m3u"));
    const QString plsPath = file(QStringLiteral("set.pls"));
    // Neither file exists. The names and paths below come from the QFileInfo alone.
    M3UPlaylist m3u{QFileInfo(m3uPath)};
    PLSPlaylist pls{QFileInfo(plsPath)};
    EXPECT_EQ(m3u.description(), QStringLiteral("m3u"));
    EXPECT_EQ(pls.description(), QStringLiteral("pls"));
    EXPECT_EQ(XSPFPlaylist().description(), QStringLiteral("xspf"));
    // -1 for both kinds, even when the playlist holds a track (next line), so trackCount never
    // reports a real count here.
    for (Playlist* playlist : std::initializer_list<Playlist*>{&m3u, &pls})
        EXPECT_EQ(playlist->trackCount(), -1);
    EXPECT_EQ(M3UPlaylist(TrackList{makeTrack(QStringLiteral("/a.mp3"))}).trackCount(), -1);

    // setName moves an M3U playlist to the named file, and changes nothing on PLS.
    m3u.setName(file(QStringLiteral("other.m3u")));
    // name() gives the file name only, and path() the full path.
    EXPECT_EQ(m3u.name(), QStringLiteral("other.m3u"));
    EXPECT_EQ(m3u.path(), file(QStringLiteral("other.m3u")));
    pls.setName(file(QStringLiteral("other.pls")));
    // name(), prettyName() and path() all keep the file given at construction.
    EXPECT_EQ(pls.name(), QStringLiteral("set.pls"));
    EXPECT_EQ(pls.prettyName(), QStringLiteral("set.pls"));
    EXPECT_EQ(pls.path(), plsPath);

    // A new playlist's default file, which does not exist.
    const M3UPlaylist fresh{TrackList()};
    // Constructing from a track list chooses this name and path without creating the file.
    EXPECT_EQ(fresh.name(), QStringLiteral("Playlist_1.m3u"));
    EXPECT_EQ(fresh.path(), QDir::homePath() + QStringLiteral("/Playlists/Playlist_1.m3u"));
    EXPECT_FALSE(QFileInfo::exists(fresh.path()));
    EXPECT_EQ(PLSPlaylist().name(), QStringLiteral("Playlist_1.pls"));
}

TEST_F(PlaylistInterface, WritableAnswers)
{
    const QString existing = file(QStringLiteral("there.m3u"));
    writeBytes(existing, "#EXTM3U\n");
    // M3U answers true only for an existing file. PLS answers true for a new file when its folder
    // exists, and false when the folder is missing.
    EXPECT_TRUE(M3UPlaylist(QFileInfo(existing)).isWritable());
    EXPECT_FALSE(M3UPlaylist(QFileInfo(file(QStringLiteral("new.m3u")))).isWritable());
    EXPECT_TRUE(PLSPlaylist(QFileInfo(file(QStringLiteral("new.pls")))).isWritable());
    EXPECT_FALSE(PLSPlaylist(QFileInfo(file(QStringLiteral("no/folder/new.pls")))).isWritable());

    // XSPF: an existing writable file answers false, a new file in a writable folder true.
    XSPFPlaylist bound{TrackList()};
    // The save binds the playlist to there.xspf, which is what makes isWritable answer false next.
    ASSERT_TRUE(bound.savePlaylist(QFileInfo(file(QStringLiteral("there.xspf"))), false));
    EXPECT_FALSE(bound.isWritable());
    XSPFPlaylist unbound{TrackList()};
    unbound.setName(QStringLiteral("ignored"));  // the save rule meets an empty file: nothing written
    // No file whose name starts with "ignored" appears in the folder.
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("ignored*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(unbound.savePlaylist(QFileInfo(file(QStringLiteral("later.xspf"))), false));
    // Removing the file just saved turns it back into a new file in a writable folder, which
    // answers true.
    QFile::remove(file(QStringLiteral("later.xspf")));
    EXPECT_TRUE(unbound.isWritable());
}

TEST_F(PlaylistInterface, XspfSettersSaveOnlyWhenTheFileIsNotAWritableFile)
{
    const QString path = file(QStringLiteral("rule.xspf"));
    XSPFPlaylist playlist{TrackList()};
    ASSERT_TRUE(playlist.savePlaylist(QFileInfo(path), false));
    // Kept to show that the next setter leaves the file byte for byte as it was.
    const QByteArray saved = fileBytes(path);
    playlist.setCreator(QStringLiteral("me"));
    EXPECT_EQ(fileBytes(path), saved);  // kept in memory
    QFile::remove(path);
    playlist.setTitle(QStringLiteral("Title"));  // the file is gone: written at once
    const QString written = QString::fromUtf8(fileBytes(path));
    // The creator set while the file existed was kept in memory. It is written now, ahead of the
    // title, with the empty trackList last.
    EXPECT_TRUE(written.contains(QStringLiteral("<creator>me</creator>\n  <title>Title</title>\n  <trackList/>")))
        << written.toStdString();
    // name() follows the title element.
    EXPECT_EQ(playlist.name(), QStringLiteral("Title"));
    EXPECT_EQ(playlist.creator(), QStringLiteral("me"));
    playlist.setTitle(QStringLiteral("Again"));  // replaces the text in place
    EXPECT_EQ(playlist.title(), QStringLiteral("Again"));
    // The second setTitle changed the existing element and added no second one.
    EXPECT_EQ(playlist.documentElement().elementsByTagName(QStringLiteral("title")).size(), 1);
}

TEST_F(PlaylistInterface, XspfPlaylistLevelElements)
{
    XSPFPlaylist playlist;
    const QDateTime when(QDate(2026, 12, 12), QTime(11, 30, 5));
    playlist.setDate(when);
    playlist.setInfo(QFileInfo(QStringLiteral("/info/page")));
    // With true, each call adds to the attribution element; with false (below), its children are
    // replaced by the one given.
    playlist.setAttribution(QFileInfo(QStringLiteral("/first")), true);
    playlist.setAttribution(QFileInfo(QStringLiteral("/second")), true);
    EXPECT_EQ(playlist.date(), when);
    EXPECT_EQ(playlist.info().filePath(), QStringLiteral("/info/page"));
    // A license never set gives an empty path, not a default.
    EXPECT_TRUE(playlist.license().filePath().isEmpty());
    QDomElement attribution = playlist.documentElement().firstChildElement(QStringLiteral("attribution"));
    EXPECT_EQ(attribution.firstChildElement().text(), QStringLiteral("/second"));  // newest first
    playlist.setAttribution(QFileInfo(QStringLiteral("/only")), false);
    attribution = playlist.documentElement().firstChildElement(QStringLiteral("attribution"));
    EXPECT_EQ(attribution.childNodes().size(), 1);
    EXPECT_EQ(attribution.firstChildElement().text(), QStringLiteral("/only"));
    // Playlist-level elements are placed before trackList, which stays the last child.
    EXPECT_EQ(playlist.documentElement().lastChildElement().tagName(), QStringLiteral("trackList"));
}

TEST_F(PlaylistInterface, XspfAddAndRemoveTrackAtTheEdges)
{
    const TrackPtr a = makeTrack(QStringLiteral("/a.mp3"));
    const TrackPtr b = makeTrack(QStringLiteral("/b.mp3"));
    const TrackPtr c = makeTrack(QStringLiteral("/c.mp3"));
    const TrackPtr d = makeTrack(QStringLiteral("/d.mp3"));
    XSPFPlaylist playlist(TrackList{a});
    // -1 appends, 0 inserts at the front and 99 (past the end) appends, giving c, a, b, d.
    playlist.addTrack(b, -1);
    playlist.addTrack(c, 0);
    playlist.addTrack(d, 99);
    EXPECT_EQ(playlist.tracks(), (TrackList{c, a, b, d}));
    // Reads the XML records, so the document is checked to follow the track list and not only
    // tracks().
    const auto locations = [&playlist] {
        QStringList list;
        for (const XSPFTrack& record : playlist.trackList())
            list.append(record.location.filePath());
        return list;
    };
    EXPECT_EQ(locations(), (QStringList{QStringLiteral("/c.mp3"), QStringLiteral("/a.mp3"), QStringLiteral("/b.mp3"),
                                        QStringLiteral("/d.mp3")}));
    // -1, 4 (equal to the size) and 99 are out of range and ignored, leaving four tracks.
    playlist.removeTrack(-1);
    playlist.removeTrack(4);
    playlist.removeTrack(99);
    EXPECT_EQ(playlist.tracks().size(), 4);
    // Removing index 0 drops c to give a, b, d, and index 2 is then d, which leaves a, b.
    playlist.removeTrack(0);
    playlist.removeTrack(2);
    EXPECT_EQ(playlist.tracks(), (TrackList{a, b}));
    EXPECT_EQ(locations(), (QStringList{QStringLiteral("/a.mp3"), QStringLiteral("/b.mp3")}));
    EXPECT_TRUE(QDir(folder()).isEmpty());  // nothing saved

    // Appending keeps the entries there.
    playlist.setTrackList(TrackList{c}, true);
    EXPECT_EQ(locations().last(), QStringLiteral("/c.mp3"));
    EXPECT_EQ(locations().size(), 3);
}

TEST_F(PlaylistInterface, XspfFromAFileIsOpenedButNotParsed)
{
    const QString path = file(QStringLiteral("foreign.xspf"));
    const QByteArray foreign =
        "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><title>T</title><trackList>"
        "<track><location>/a.mp3</location></track></trackList></playlist>";
    writeBytes(path, foreign);
    // The false constructor argument gives an object whose name, tracks and paths are all empty
    // though the file holds a title and a track. Only path() reflects the file.
    XSPFPlaylist opened(QFileInfo(path), false);
    EXPECT_TRUE(opened.name().isEmpty());
    EXPECT_TRUE(opened.tracks().isEmpty());
    EXPECT_TRUE(opened.GetTracksPaths().isEmpty());
    EXPECT_EQ(opened.path(), path);
    // No root element: saving would write an empty document over the file.
    opened.setTitle(QStringLiteral("x"));
    // The save fails and the file keeps its bytes; the setTitle above wrote nothing over it
    // either.
    EXPECT_FALSE(opened.savePlaylist(QFileInfo(path), false));
    EXPECT_EQ(fileBytes(path), foreign);

    MessageCapture messages;
    XSPFPlaylist missing(QFileInfo(file(QStringLiteral("missing.xspf"))), false);
    EXPECT_TRUE(MessageCapture::lines().contains(QStringLiteral("cannot open file")));
    // An empty QFileInfo gives no target, so the save answers false.
    EXPECT_FALSE(missing.savePlaylist(QFileInfo(), false));
}

TEST_F(PlaylistInterface, XspfTrackListOverTwoTracksAndAComment)
{
    XSPFPlaylist playlist;
    // The comment node inside trackList counts as a third, empty record. trackNum "x" gives 0, and
    // of two titles in one track the later one wins.
    QByteArray text = "<playlist><trackList><track><title>one</title><trackNum>x</trackNum></track>"
                      "<track><title>a</title><duration>5000</duration><title>b</title><info>/i</info></track>"
                      "<!-- note --></trackList></playlist>";
    // Read through a device, unlike the string streams elsewhere.
    QBuffer buffer(&text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QTextStream stream(&buffer);
    ASSERT_TRUE(playlist.load(stream));
    // Made after load, so the lines checked below come from the trackList() call.
    MessageCapture messages;
    const XSPFTrackList records = playlist.trackList();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0).title, QStringLiteral("one"));
    EXPECT_EQ(records.at(0).trackNum, 0);
    EXPECT_EQ(records.at(1).title, QStringLiteral("b"));  // a later child overwrites
    EXPECT_EQ(records.at(1).duration, 5000);
    EXPECT_EQ(records.at(1).info.filePath(), QStringLiteral("/i"));
    EXPECT_TRUE(records.at(2).title.isEmpty());
    EXPECT_EQ(records.at(2).duration, 0);
    // The expected line has two spaces, as the reader writes it.
    EXPECT_TRUE(MessageCapture::lines().contains(QStringLiteral("returning  3 tracks")));

    QString broken = QStringLiteral("<playlist><trackList>");
    QTextStream brokenStream(&broken);
    // An unclosed document fails, and the last message starts with this prefix.
    EXPECT_FALSE(playlist.loadXSPF(brokenStream));
    ASSERT_FALSE(MessageCapture::lines().isEmpty());
    EXPECT_TRUE(MessageCapture::lines().last().startsWith(QStringLiteral("[XSPFPlaylist]: Error loading xml file: (")));
}

} // namespace
