// Playlist storage of the library object over a real main database and real
// playlist files in the test's user folder: listing, loading a file into a
// track table's list, saving, registering, writing back, renaming and
// deleting, with hostile names and hostile files.
#include "library/db/library_db_test_support.h"

#include "library/db/track/playlist_path.h"
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/playlist_test_support.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"

#include <QtCore/QTextStream>

#include <functional>
#include <sys/stat.h>
#include <thread>

namespace playlist_storage_test {

using namespace library_db_test;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using playlist_test::fileBytes;
using playlist_test::makeTrack;
using playlist_test::writeBytes;

// The folder SavePlaylist writes into, with a trailing slash so a file name can be appended
// directly; expected paths throughout are built as this plus the file name.
QString playlistFolder() { return userRoot() + QStringLiteral("Playlist/"); }

// Gives each path a track titled by its base name, with "61" as the third value, which comes back
// as the M3U duration: "/music/a.mp3" becomes "#EXTINF:61,a". The tracks are new objects and are
// not put in the library's track map.
TrackList tracksOf(const QStringList& paths)
{
    TrackList list;
    for (const QString& path : paths)
        list.append(makeTrack(path, QFileInfo(path).baseName(), QStringLiteral("61")));
    return list;
}

// Maps a list to its absolute paths for readable comparisons, writing "<null>" for a null pointer
// so a missing track shows up in the failure message instead of being dereferenced.
QStringList pathsOf(const TrackList& list)
{
    QStringList paths;
    for (const TrackPtr& track : list)
        paths.append(track ? track->column(dj::dbase::COLUMN_absolute_path) : QStringLiteral("<null>"));
    return paths;
}

// A fresh library with its schema, an empty playlist folder and no party
// playlist, before every test.
class PlaylistStorage : public LibraryDatabase {
protected:
    void SetUp() override
    {
        // The base setup runs first because fresh() needs library() and userRoot().
        LibraryDatabase::SetUp();
        fresh();
    }
    void fresh()
    {
        // Order matters: the playlist database's cleanup runs before the files are removed, and
        // CheckDatabase last makes a new main file with its schema. Tests rely on the new tables,
        // whose first ids start again at 1.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
        QDir(playlistFolder()).removeRecursively();
        QDir(userRoot() + QStringLiteral("Party")).removeRecursively();
        library()->CheckDatabase(mainFile());
    }
    // Every helper below queries this database, the one the library itself writes.
    QSqlDatabase* main() { return library()->MainDatabasePtr(); }
    // id|name|description|url of every playlistdesc row, by id.
    QStringList descRows() { return rowTexts(main(), QStringLiteral("SELECT * FROM playlistdesc ORDER BY id")); }
    // Gives an empty string when no row has the url or the query fails, so isEmpty() is how tests
    // check that something was registered. The url is bound rather than spliced in, so quotes in
    // paths need no care.
    QString idOfUrl(const QString& url)
    {
        QSqlQueryDebugOnError query(*main());
        query.prepare(QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"));
        query.bindValue(QStringLiteral(":url"), url);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }
    // The trackId of each playlists row of the playlist, in row order.
    QStringList rowsOf(const QString& id)
    {
        // An empty id turns into 0 through toInt(), so rowsOf("") asks for the rows of playlistId
        // 0 rather than failing.
        return rowTexts(
            main(), QStringLiteral("SELECT trackId FROM playlists WHERE playlistId=%1 ORDER BY id").arg(id.toInt()));
    }
    // Every playlists row as playlistId|trackId.
    QStringList allRows()
    {
        // Takes rows of every playlist, so tests can check that nothing was added or dropped
        // anywhere.
        return rowTexts(main(), QStringLiteral("SELECT playlistId, trackId FROM playlists ORDER BY id"));
    }
};

// The edge cases of the storage, each on a fresh library.
TEST_F(PlaylistStorage, EdgeCases)
{
    // The three paths reused by most cases; their order is the order expected back from files and
    // rows.
    const QStringList abc{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3"),
                          QStringLiteral("/music/c.mp3")};
    // Each case pairs a trace name with a check; the loop at the end runs fresh() before each one,
    // so ids restart at 1 and the folders start empty.
    const struct {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        {"no rows list nothing, two rows list six strings",
         [&] {
             // With no playlistdesc rows the list is empty, not an error.
             EXPECT_TRUE(library()->GetPlayLists().isEmpty());
             // Rows are inserted by hand so they get ids 1 and 2. GetPlayLists gives id, name and
             // url for each row, leaving out the description: two rows give six strings.
             ASSERT_TRUE(run(
                 main(),
                 QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES ('A.m3u','x','/p/A.m3u')")));
             ASSERT_TRUE(
                 run(main(),
                     QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES ('B.pls','','/p/B.pls')")));
             EXPECT_EQ(library()->GetPlayLists(), (QStringList{"1", "A.m3u", "/p/A.m3u", "2", "B.pls", "/p/B.pls"}));
         }},
        {"the folder lists m3u and M3U only",
         [&] {
             // Only one.m3u and two.M3U are expected back. The .m3u8 and .pls files, the hidden
             // file and the directory made next are all left out.
             for (const char* name : {"one.m3u", "two.M3U", "three.m3u8", "four.pls", ".hidden.m3u"})
                 writeBytes(playlistFolder() + QString::fromLatin1(name), "#EXTM3U\n");
             // A directory whose name ends in .m3u, so only files may pass the listing.
             QDir().mkpath(playlistFolder() + QStringLiteral("folder.m3u"));
             QStringList names;
             for (const QFileInfo& file : library()->GetPlaylistsFromFolder())
                 names.append(file.fileName());
             // Sorted because the folder listing's order is not part of what is checked.
             names.sort();
             EXPECT_EQ(names, (QStringList{"one.m3u", "two.M3U"}));
         }},
        {"loading shares known tracks, makes the others, keeps order and repeats",
         [&] {
             // The track for b is put in the all-tracks map before loading, so loading must reuse
             // this exact object instead of making one.
             const TrackPtr known = TrackPtr::create(QFileInfo(abc[1]), false, false);
             library()->m_allTracksInsert(abc[1], known);
             const QString file = playlistFolder() + QStringLiteral("mixed.m3u");
             // The #EXTINF line and the blank line are not paths. Four entries remain: a, b, a, c.
             writeBytes(file, "#EXTM3U\n#EXTINF:1,x\n/music/a.mp3\n/music/b.mp3\n\n/music/a.mp3\n/music/c.mp3\n");
             // Key 4 starts with another track; loading replaces the whole list instead of
             // appending to it.
             library()->setTrackList(4, tracksOf({QStringLiteral("/old.mp3")}));
             library()->FillPlaylistTracks(file, 4);
             const TrackList list = library()->trackList(4);
             EXPECT_EQ(pathsOf(list), (QStringList{abc[0], abc[1], abc[0], abc[2]}));
             ASSERT_EQ(list.size(), 4);
             EXPECT_EQ(list[1], known);
             EXPECT_EQ(list[0], list[2]);
             // The map now has exactly a, b and c; /old.mp3 from tracksOf never entered it, so the
             // size is 3.
             EXPECT_EQ(library()->m_allTracksValue(abc[0]), list[0]);
             EXPECT_EQ(library()->m_allTracksValue(abc[2]), list[3]);
             EXPECT_EQ(library()->m_allTracksSize(), 3);
         }},
        {"saving key 0 as Warm up writes the file, one row and a row per track",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             // The arguments are format, typed name, the key whose list is saved, and the party
             // flag; format 0 gives the .m3u suffix.
             const QString path = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             EXPECT_EQ(path, playlistFolder() + QStringLiteral("Warm up.m3u"));
             EXPECT_TRUE(fileBytes(path).startsWith("#EXTM3U\n#EXTINF:61,a\n/music/a.mp3\n"));
             // A row reads id|name|description|url: the name keeps its suffix, the description is
             // empty and the url is the full path.
             EXPECT_EQ(descRows(), QStringList{QStringLiteral("1|Warm up.m3u||") + path});
             EXPECT_EQ(rowsOf(QStringLiteral("1")), abc);
             // The empty description is stored as an empty string; no row has NULL there.
             EXPECT_EQ(
                 value(main(), QStringLiteral("SELECT count(*) FROM playlistdesc WHERE description IS NULL")).toInt(),
                 0);
         }},
        {"the party flag writes the party playlist whatever the name",
         [&] {
             library()->setTrackList(2, tracksOf(abc.mid(0, 2)));
             // With the flag set the typed name is ignored. Key 2's two tracks go to the party
             // playlist path, and the row is named Party.m3u.
             const QString path = library()->SavePlaylist(0, QStringLiteral("ignored"), 2, true);
             EXPECT_EQ(path, dj::get_party_playlist_path());
             EXPECT_TRUE(QFile::exists(path));
             EXPECT_FALSE(QFile::exists(playlistFolder() + QStringLiteral("ignored.m3u")));
             EXPECT_EQ(descRows(), QStringList{QStringLiteral("1|Party.m3u||") + path});
             EXPECT_EQ(rowsOf(QStringLiteral("1")), abc.mid(0, 2));
         }},
        {"saving the same name again replaces the file and the rows, one row stays",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             const QString path = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             // The second list is c twice, so any old a in the file or the rows would show up
             // below.
             library()->setTrackList(0, tracksOf({abc[2], abc[2]}));
             EXPECT_EQ(library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false), path);
             // The same path keeps a single playlistdesc row, and its playlists rows are replaced
             // rather than added to.
             EXPECT_EQ(descRows().size(), 1);
             EXPECT_EQ(rowsOf(QStringLiteral("1")), (QStringList{abc[2], abc[2]}));
             EXPECT_FALSE(fileBytes(path).contains("/music/a.mp3"));
         }},
        {"format 3 gives a path and writes nothing",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             // An unknown format still returns the folder plus the bare name, without a suffix,
             // yet writes neither a file nor any rows.
             EXPECT_EQ(library()->SavePlaylist(3, QStringLiteral("Odd"), 0, false),
                       playlistFolder() + QStringLiteral("Odd"));
             EXPECT_FALSE(QFile::exists(playlistFolder() + QStringLiteral("Odd")));
             EXPECT_TRUE(descRows().isEmpty());
             EXPECT_TRUE(allRows().isEmpty());
         }},
        {"an empty name writes nothing and gives an empty path",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             // An empty name returns an empty path, so no file named only ".m3u" appears.
             EXPECT_EQ(library()->SavePlaylist(0, QString(), 0, false), QString());
             EXPECT_FALSE(QFile::exists(playlistFolder() + QStringLiteral(".m3u")));
             EXPECT_TRUE(descRows().isEmpty());
         }},
        {"rename moves the file within its folder and the row follows",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             const QString old = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             // The expected new path uses the canonical folder, the form the row's url takes after
             // renaming.
             const QString renamed = QFileInfo(old).canonicalPath() + QStringLiteral("/Peak.m3u");
             // Rename takes file names with their suffix, not paths, and finds the row by its
             // name.
             library()->RenamePlaylist(QStringLiteral("Warm up.m3u"), QStringLiteral("Peak.m3u"));
             EXPECT_FALSE(QFile::exists(old));
             EXPECT_TRUE(QFile::exists(renamed));
             EXPECT_EQ(descRows(), QStringList{QStringLiteral("1|Peak.m3u||") + renamed});
             EXPECT_EQ(rowsOf(QStringLiteral("1")), abc);
         }},
        {"a rename onto an existing playlist changes neither file nor row",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             const QString warm = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             const QString peak = library()->SavePlaylist(0, QStringLiteral("Peak"), 0, false);
             const QStringList before = descRows();
             // Peak.m3u already exists, so the rename is refused: both files stay and descRows()
             // matches the snapshot.
             library()->RenamePlaylist(QStringLiteral("Warm up.m3u"), QStringLiteral("Peak.m3u"));
             EXPECT_TRUE(QFile::exists(warm));
             EXPECT_TRUE(QFile::exists(peak));
             EXPECT_EQ(descRows(), before);
         }},
        {"delete removes the rows and the file, not the table's list",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             const QString warm = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             const QString peak = library()->SavePlaylist(0, QStringLiteral("Peak"), 0, false);
             // Warm up took id 1 and Peak id 2, so after the delete only "2|Peak.m3u||…" is left.
             library()->DeletePlaylist(QStringLiteral("Warm up.m3u"));
             EXPECT_FALSE(QFile::exists(warm));
             EXPECT_TRUE(QFile::exists(peak));
             EXPECT_EQ(descRows(), QStringList{QStringLiteral("2|Peak.m3u||") + peak});
             // Three rows remain: Peak's three tracks. Warm up's three rows went with its
             // description row.
             EXPECT_EQ(allRows().size(), 3);
             EXPECT_EQ(library()->trackList(0).size(), 3);
         }},
        {"deleting a name no row carries deletes nothing",
         [&] {
             // A row with name x and an empty url, plus a playlists row under playlistId 0.
             // Neither one matches "nobody.m3u".
             ASSERT_TRUE(
                 run(main(), QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES ('x','','')")));
             ASSERT_TRUE(run(main(), QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES (0,'/t.mp3')")));
             library()->DeletePlaylist(QStringLiteral("nobody.m3u"));
             EXPECT_EQ(descRows().size(), 1);
             EXPECT_EQ(allRows().size(), 1);
         }},
        {"writing back the selection without one does nothing",
         [&] {
             const QString file = playlistFolder() + QStringLiteral("kept.m3u");
             writeBytes(file, "#EXTM3U\n/music/a.mp3\n");
             library()->setTrackList(0, tracksOf(abc));
             // Only a path paired with true lets UpdateCurrentPlaylist write: a path with false,
             // then an empty path with true, both leave the bytes as they were.
             library()->SetPlaylist(file, false);
             library()->UpdateCurrentPlaylist(0);
             library()->SetPlaylist(QString(), true);
             library()->UpdateCurrentPlaylist(0);
             EXPECT_EQ(fileBytes(file), "#EXTM3U\n/music/a.mp3\n");
             // Now the file is written with key 0's list, so c, absent before, appears.
             library()->SetPlaylist(file, true);
             library()->UpdateCurrentPlaylist(0);
             EXPECT_TRUE(fileBytes(file).contains("/music/c.mp3"));
         }},
        {"the track list of an id is empty, the playlists' rows notwithstanding, and creates nothing",
         [&] {
             library()->setTrackList(0, tracksOf(abc));
             const QString path = library()->SavePlaylist(0, QStringLiteral("Warm up"), 0, false);
             // The id is looked up by url because GetTrackList takes the playlistdesc id as text.
             const QString id = idOfUrl(path);
             ASSERT_EQ(rowsOf(id).size(), 3);
             // The list comes back empty although the id has three playlists rows.
             EXPECT_TRUE(library()->GetTrackList(id).isEmpty());
             // The query looks for a searchplaylist object in sqlite_master, which shows the call
             // created no table.
             EXPECT_TRUE(library()->query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'searchplaylist'"),
                                          main()).isEmpty());
         }},
    };
    for (const auto& c : cases) {
        // The trace names the failing case in gtest's output, since every case runs inside this
        // one test.
        SCOPED_TRACE(c.name);
        fresh();
        c.check();
    }
}

// What one format writes, its loading reads back: the same paths in order,
// the same records.
TEST_F(PlaylistStorage, SavedPlaylistsLoadBackInEveryFormat)
{
    // A repeated path, a space inside a folder name, non-ASCII names, and a name with leading and
    // trailing spaces, all of which each format has to keep exactly.
    const QStringList paths{QStringLiteral("/music/one.mp3"), QStringLiteral("/music/dir with space/two.flac"),
                            QStringLiteral("/music/one.mp3"), QStringLiteral("/music/Ünïcødé ♫/三.mp3"),
                            QStringLiteral("/music/ lead and trail .mp3 ")};
    TrackList list = tracksOf(paths);
    // Registering the tracks first makes loading hand back these objects, so the lists compare
    // equal. Five tracks go in for four distinct paths.
    for (const TrackPtr& track : list)
        library()->m_allTracksInsertNew(track);
    // tracksOf gave the repeat its own object; pointing index 2 at index 0 makes the list match
    // what loading gives, one object per path.
    list[2] = list[0];
    library()->setTrackList(0, list);
    // Formats 0, 1 and 2 each save under the same name. Each path is loaded into key 7 and checked
    // before the next format runs.
    for (const int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        const QString path = library()->SavePlaylist(format, QStringLiteral("Round trip"), 0, false);
        library()->FillPlaylistTracks(path, 7);
        EXPECT_EQ(library()->trackList(7), list);
        EXPECT_EQ(rowsOf(idOfUrl(path)), paths);
    }
    // Three loads create no tracks: the map keeps its four distinct paths.
    EXPECT_EQ(library()->m_allTracksSize(), 4);
}

// Writing back keeps a PLS or XSPF file readable by its own reader, with the
// table's new tracks, and its rows match; another suffix or a damaged file
// is left alone with its rows.
TEST_F(PlaylistStorage, WritingBackUsesTheFilesOwnFormat)
{
    const QStringList before{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")};
    const QStringList after{QStringLiteral("/music/c.mp3"), QStringLiteral("/music/a.mp3"),
                            QStringLiteral("/music/c.mp3")};

    library()->setTrackList(0, tracksOf(before));
    // Format 1 writes a PLS file, as the PLS reader below shows.
    const QString pls = library()->SavePlaylist(1, QStringLiteral("Imported"), 0, false);
    library()->setTrackList(3, tracksOf(after));
    // Key 3's list is written back into the PLS file, and its rows are replaced with the same
    // three paths.
    library()->UpdatePlaylist(pls, 3);
    dj::dbase::PLSPlaylist plsReader{QFileInfo(pls)};
    EXPECT_EQ(plsReader.GetTracksPaths(), after);
    EXPECT_EQ(rowsOf(idOfUrl(pls)), after);

    // An XSPF list made elsewhere: its title and creator stay.
    const QString xspf = userRoot() + QStringLiteral("Imported/set.xspf");
    writeBytes(xspf, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><title>Friday &amp; more</title>"
                     "<creator>Someone</creator><trackList><track><location>file:///music/b.mp3</location></track>"
                     "</trackList></playlist>\n");
    {
        // The reader lives only in this block. AddPlaylist gives the file the row that the
        // write-back needs: a file without a row gets no rows, as the end of the test shows.
        dj::dbase::XSPFPlaylist imported(QFileInfo(xspf), false);
        QString text = QString::fromUtf8(fileBytes(xspf));
        QTextStream stream(&text);
        ASSERT_TRUE(imported.loadXSPF(stream));
        library()->AddPlaylist(&imported);
    }
    library()->FillPlaylistTracks(xspf, 5);
    EXPECT_EQ(pathsOf(library()->trackList(5)), QStringList{QStringLiteral("/music/b.mp3")});
    library()->UpdatePlaylist(xspf, 3);
    dj::dbase::XSPFPlaylist reread(QFileInfo(xspf), false);
    QString text = QString::fromUtf8(fileBytes(xspf));
    QTextStream stream(&text);
    ASSERT_TRUE(reread.loadXSPF(stream));
    // The escaped ampersand comes back decoded, and title and creator survive the rewrite of the
    // track list.
    EXPECT_EQ(reread.title(), QStringLiteral("Friday & more"));
    EXPECT_EQ(reread.creator(), QStringLiteral("Someone"));
    QStringList locations;
    for (const dj::dbase::XSPFTrack& track : reread.trackList())
        locations.append(track.location.filePath());
    EXPECT_EQ(locations, after);
    EXPECT_EQ(rowsOf(idOfUrl(xspf)), after);
    // Loading again into the same key replaces the single b with the three paths just written.
    library()->FillPlaylistTracks(xspf, 5);
    EXPECT_EQ(pathsOf(library()->trackList(5)), after);

    // Left alone: bytes and rows as they were.
    const struct {
        const char* name;
        QByteArray bytes;
    } alone[] = {
        {"notes.txt", "/music/a.mp3\n"},
        {"capital.M3U", "#EXTM3U\n/music/a.mp3\n"},
        {"damaged.xspf", "<?xml version=\"1.0\"?><playlist><trackList><track><location>/x"},
        {"entities.xspf", "<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY a \"aaaa\">]><playlist>&a;</playlist>"},
    };
    for (const auto& c : alone) {
        SCOPED_TRACE(c.name);
        const QString path = userRoot() + QStringLiteral("Imported/") + QString::fromLatin1(c.name);
        writeBytes(path, c.bytes);
        // The row is inserted by hand with the names spliced into the SQL, which works because
        // these names and paths contain no quote.
        ASSERT_TRUE(run(main(), QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES ('%1','','%2')")
                                    .arg(QString::fromLatin1(c.name), path)));
        const QString id = idOfUrl(path);
        ASSERT_TRUE(
            run(main(), QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES (%1,'/kept.mp3')").arg(id)));
        // The write-back is attempted with key 3's list; the bytes and the single /kept.mp3 row
        // must stay unchanged.
        library()->UpdatePlaylist(path, 3);
        EXPECT_EQ(fileBytes(path), c.bytes);
        EXPECT_EQ(rowsOf(id), QStringList{QStringLiteral("/kept.mp3")});
    }

    // A file without a row is written and gets no rows.
    const QString loose = userRoot() + QStringLiteral("Imported/loose.m3u");
    // Counted before, so any row added for the file without a row would show.
    const int rows = allRows().size();
    library()->UpdatePlaylist(loose, 3);
    EXPECT_TRUE(fileBytes(loose).contains("/music/c.mp3"));
    EXPECT_EQ(allRows().size(), rows);
}

// Playlist files a loading must survive: the key's list stays as it was for
// a file that cannot be read as a playlist, and odd encodings read right.
TEST_F(PlaylistStorage, HostileFilesLeaveTheListOrReadRight)
{
    // A folder with quotes and a non-ASCII character in its name. It is cleared here because
    // fresh() only clears the playlist and party folders.
    const QString folder = userRoot() + QStringLiteral("Hostile \"files\" ♫/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const TrackList previous = tracksOf({QStringLiteral("/previous.mp3")});
    // UTF-16 little-endian with a byte-order mark: FF FE, then each code unit low byte first, so
    // '/' (0x002F) becomes 2F 00.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        // Cases with kept set expect key 9's previous list back unchanged. Cases without it expect
        // exactly the listed paths.
        QStringList expected;  // empty with `kept`: the previous list stays
        bool kept;
    } cases[] = {
        {"missing.m3u", [](const QString&) {}, {}, true},
        {"folder.m3u", [](const QString& p) { QDir().mkpath(p); }, {}, true},
        {"fifo.m3u",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         {},
         true},
        {"huge.m3u",
         [](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The file is sized to 64 × 1024 × 1024 + 1 = 67108865 bytes, one byte past 64 MiB,
             // without any content being written.
             ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));
         },
         {},
         true},
        {"unknown.txt", [](const QString& p) { writeBytes(p, "/music/a.mp3\n"); }, {}, true},
        {"damaged.xspf", [](const QString& p) { writeBytes(p, "<playlist><trackList><track><location>/a"); }, {}, true},
        {"laughs.xspf",
         [](const QString& p) {
             // Entity b expands to four copies of a, 4 × 8 = 32 characters. Even this small
             // expansion is expected to leave the list as it was.
             writeBytes(p, "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                           "<playlist><trackList><track><location>&b;</location></track></trackList></playlist>");
         },
         {},
         true},
        {"empty.m3u", [](const QString& p) { writeBytes(p, ""); }, {}, false},
        {"nul.m3u",
         [](const QString& p) {
             // The explicit length keeps 21 bytes, "/music/a.mp3\n" (13) plus "/music/b" (8).
             // After the NUL byte nothing more is read, so c.mp3 and /music/d.mp3 are lost.
             writeBytes(p, QByteArray("/music/a.mp3\n/music/b", 21) + QByteArray(1, '\0') + "c.mp3\n/music/d.mp3\n");
         },
         {QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b")},
         false},
        {"utf16.m3u",
         [&](const QString& p) { writeBytes(p, utf16(QStringLiteral("#EXTM3U\r\n/music/日本.mp3\r\n"))); },
         {QStringLiteral("/music/日本.mp3")},
         false},
        {"latin1 crlf.m3u",
         [](const QString& p) { writeBytes(p, "/music/caf\xE9.mp3\r\n\\music\\win.mp3\r\nrel.mp3"); },
         {QStringLiteral("/music/café.mp3"), QStringLiteral("/music/win.mp3"), QString()},
         false},
        {"odd.pls",
         [](const QString& p) {
             // Only File1 and File2 are read, in number order. File9 lies beyond
             // NumberOfEntries=2, and "File=" without a number is skipped.
             writeBytes(p, "[playlist]\nNumberOfEntries=2\nFile1=/music/one.mp3\nFile9=/x.mp3\nFile2=/music/two.mp3\n"
                           "File=broken\n");
         },
         {QStringLiteral("/music/one.mp3"), QStringLiteral("/music/two.mp3")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QString::fromUtf8(c.name);
        c.make(path);
        // The previous list is set again before every case, so a kept case proves that this very
        // load left it alone.
        library()->setTrackList(9, previous);
        library()->FillPlaylistTracks(path, 9);
        if (c.kept) {
            EXPECT_EQ(library()->trackList(9), previous);
            continue;
        }
        QStringList expected = c.expected;
        // The static table cannot hold the folder, so an empty entry stands for folder +
        // "rel.mp3", filled in here.
        for (QString& entry : expected) {
            if (entry.isEmpty())
                entry = folder + QStringLiteral("rel.mp3");
        }
        EXPECT_EQ(pathsOf(library()->trackList(9)), expected);
    }
}

// Names a user or another program may give a playlist. Each registers one
// row that finds its own id; the other playlist's rows never change.
TEST_F(PlaylistStorage, HostileNamesRegisterOneRowAndTouchNoOtherPlaylist)
{
    library()->setTrackList(0, tracksOf({QStringLiteral("/music/base.mp3")}));
    // A base playlist with one row; after each hostile name its rows must be exactly these.
    const QString base = library()->SavePlaylist(0, QStringLiteral("base"), 0, false);
    const QString baseId = idOfUrl(base);
    const QStringList baseRows = rowsOf(baseId);
    ASSERT_EQ(baseRows.size(), 1);

    // With ".m3u", 200 n's make a 204-byte name. 300 é's are 600 bytes in UTF-8, well past the
    // 255-byte name limit of common Linux file systems.
    const QString long200 = QString(200, QLatin1Char('n'));
    const QString long300 = QString(300, QChar(0x00E9));
    // Quotes, SQL fragments, column names, wildcard characters, non-ASCII text and a name of
    // spaces only.
    const QStringList names{
        QStringLiteral("say \"hi\""),
        QStringLiteral("it's"),
        QStringLiteral("a;DROP TABLE playlists;"),
        QStringLiteral("url"),
        QStringLiteral("name"),
        QStringLiteral("id"),
        QStringLiteral("a\" OR \"1\"=\"1"),
        QStringLiteral("Ünïcødé ♫ 日本"),
        long200,
        QStringLiteral("%_*?"),
        QStringLiteral("  "),
    };
    // The track paths carry a double quote, a single quote and a semicolon, so the playlists rows
    // must bind them, not splice them in.
    const QStringList tracks{QStringLiteral("/music/x \"1\".mp3"), QStringLiteral("/music/y';.mp3")};
    // As a file name through SavePlaylist (M3U), and as an XSPF title.
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(40).toStdString());
        library()->setTrackList(0, tracksOf(tracks));
        // The second save of the same name must find the row from the first instead of adding one.
        for (int round = 0; round < 2; ++round) {
            const int rowsBefore = descRows().size();
            const QString path = library()->SavePlaylist(0, name, 0, false);
            EXPECT_EQ(QFileInfo(path).absolutePath() + QLatin1Char('/'), playlistFolder());
            EXPECT_EQ(descRows().size(), rowsBefore + (round == 0 ? 1 : 0));
            const QString id = idOfUrl(path);
            ASSERT_FALSE(id.isEmpty());
            // The id comes from idOfUrl as digits only, so splicing it into the SQL is sound here;
            // the stored name is the typed name plus ".m3u".
            EXPECT_EQ(value(main(), QStringLiteral("SELECT name FROM playlistdesc WHERE id=%1").arg(id)).toString(),
                      name + QStringLiteral(".m3u"));
            EXPECT_EQ(rowsOf(id), tracks);
            EXPECT_EQ(rowsOf(baseId), baseRows);
        }
    }
    for (const QString& title : names + QStringList{long300}) {
        SCOPED_TRACE(title.left(40).toStdString());
        // The file is named from qHash of the title, so only the XSPF title carries the hostile
        // text.
        const QString path = userRoot() + QStringLiteral("Titles/%1.xspf").arg(qHash(title));
        dj::dbase::XSPFPlaylist playlist(tracksOf(tracks));
        playlist.setName(title);
        ASSERT_TRUE(playlist.savePlaylist(QFileInfo(path), false));
        const int rowsBefore = descRows().size();
        library()->AddPlaylist(&playlist);
        // Registering the same playlist twice adds one row, named by the bare title without a
        // suffix.
        library()->AddPlaylist(&playlist);
        EXPECT_EQ(descRows().size(), rowsBefore + 1);
        const QString id = idOfUrl(path);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(value(main(), QStringLiteral("SELECT name FROM playlistdesc WHERE id=%1").arg(id)).toString(), title);
        EXPECT_EQ(rowsOf(id), tracks);
        EXPECT_EQ(rowsOf(baseId), baseRows);
    }
    // A file name beyond what the file system takes writes and registers
    // nothing, and no path is returned.
    const int rowsBefore = descRows().size();
    for (const QString& tooLong : {long300, QString(2000, QLatin1Char('n'))}) {
        // Formats 0, 1 and 2 each return an empty path for both too-long names.
        for (int format : {0, 1, 2})
            EXPECT_EQ(library()->SavePlaylist(format, tooLong, 0, false), QString()) << format;
    }
    EXPECT_EQ(descRows().size(), rowsBefore);
}

// Control characters of a name (a NUL, a line break) are left out before
// the file and its row are made: both name the same file, in the playlist
// folder; a name of nothing else saves nothing.
TEST_F(PlaylistStorage, ControlCharactersLeaveTheNameBeforeFileAndRowAreMade)
{
    const QStringList tracks{QStringLiteral("/music/a.mp3")};
    library()->setTrackList(0, tracksOf(tracks));
    const struct {
        QString typed;
        QString file;
    } cases[] = {
        {QStringLiteral("Pl") + QChar(0) + QStringLiteral("nul"), QStringLiteral("Plnul.m3u")},
        {QStringLiteral("two\nlines\r\x07"), QStringLiteral("twolines.m3u")},
        {QStringLiteral("tab\there/../x"), QStringLiteral("tabhere_.._x.m3u")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = library()->SavePlaylist(0, c.typed, 0, false);
        EXPECT_EQ(path, playlistFolder() + c.file);
        EXPECT_TRUE(QFile::exists(playlistFolder() + c.file));
        const QString id = idOfUrl(path);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(value(main(), QStringLiteral("SELECT name FROM playlistdesc WHERE id=%1").arg(id)).toString(), c.file);
        EXPECT_EQ(rowsOf(id), tracks);
    }
    // Three cases leave three files, hidden ones counted, so no stray file came from the control
    // characters.
    EXPECT_EQ(QDir(playlistFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    const int rowsBefore = descRows().size();
    // A name of only control characters is empty once they are dropped, so nothing is saved and
    // the path is empty.
    EXPECT_EQ(library()->SavePlaylist(0, QStringLiteral("\x01\n"), 0, false), QString());
    EXPECT_EQ(descRows().size(), rowsBefore);
    EXPECT_EQ(QDir(playlistFolder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// Separators in a typed name never take a file out of the playlist folder,
// neither when saving nor as a new name.
TEST_F(PlaylistStorage, NamesWithSeparatorsStayInThePlaylistFolder)
{
    library()->setTrackList(0, tracksOf({QStringLiteral("/music/a.mp3")}));
    const QString outside = userRoot() + QStringLiteral("x.m3u");
    const struct {
        const char* typed;
        const char* file;
    } cases[] = {{"../x", ".._x.m3u"}, {"a/b", "a_b.m3u"}, {"..\\..\\x", ".._.._x.m3u"}, {"/tmp/y", "_tmp_y.m3u"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(library()->SavePlaylist(0, QString::fromUtf8(c.typed), 0, false),
                  playlistFolder() + QString::fromUtf8(c.file));
        EXPECT_TRUE(QFile::exists(playlistFolder() + QString::fromUtf8(c.file)));
    }
    EXPECT_FALSE(QFile::exists(outside));
    // "a/b" must not have made a subfolder a.
    EXPECT_FALSE(QDir(playlistFolder() + QStringLiteral("a")).exists());

    // After a rename the file and its url are checked in the canonical form of the folder.
    const QString canonicalFolder = QFileInfo(playlistFolder()).canonicalFilePath() + QLatin1Char('/');
    // The new name gets the same treatment as a typed name: "../../renamed.m3u" becomes
    // ".._.._renamed.m3u" inside the folder, and the row follows.
    library()->RenamePlaylist(QStringLiteral("a_b.m3u"), QStringLiteral("../../renamed.m3u"));
    EXPECT_TRUE(QFile::exists(canonicalFolder + QStringLiteral(".._.._renamed.m3u")));
    EXPECT_FALSE(QFile::exists(playlistFolder() + QStringLiteral("a_b.m3u")));
    EXPECT_FALSE(QFile::exists(userRoot() + QStringLiteral("../renamed.m3u")));
    EXPECT_EQ(idOfUrl(canonicalFolder + QStringLiteral(".._.._renamed.m3u")).isEmpty(), false);
    // A new name of "/" becomes "_", with no suffix added.
    library()->RenamePlaylist(QStringLiteral(".._x.m3u"), QStringLiteral("/"));
    EXPECT_TRUE(QFile::exists(canonicalFolder + QStringLiteral("_")));
    // An empty new name renames nothing, and "_" stays.
    library()->RenamePlaylist(QStringLiteral("_"), QString());
    EXPECT_TRUE(QFile::exists(canonicalFolder + QStringLiteral("_")));
}

// The category worker registers from its own thread while the GUI thread
// does: each url still gets one row, each playlist whole rows.
TEST_F(PlaylistStorage, RegistrationsFromTwoThreadsKeepOneRowPerFile)
{
    constexpr int kLists = 8;
    // Each call makes 5 rounds of 8 lists of 50 tracks. The tag puts the caller's name in every
    // path, so a mixed playlist would show.
    const auto registerAll = [](const QString& tag) {
        for (int round = 0; round < 5; ++round) {
            for (int n = 0; n < kLists; ++n) {
                QStringList paths;
                for (int t = 0; t < 50; ++t)
                    paths.append(QStringLiteral("/music/%1/%2.mp3").arg(tag).arg(t));
                dj::dbase::M3UPlaylist list(tracksOf(paths));
                // The name is set to the full path, which becomes the row's url that idOfUrl looks
                // up below.
                list.setName(playlistFolder() + QStringLiteral("shared %1.m3u").arg(n));
                HPlaylistDatabase::getInstance()->AddPlaylist(&list);
            }
        }
    };
    // Called once before the worker starts, so the first call for the main database happens on
    // this thread.
    main();
    std::thread worker([&] { registerAll(QStringLiteral("worker")); });
    registerAll(QStringLiteral("gui"));
    worker.join();
    // Eighty registrations from two threads still leave one row per url, eight in all.
    EXPECT_EQ(descRows().size(), kLists);
    for (int n = 0; n < kLists; ++n) {
        const QStringList rows = rowsOf(idOfUrl(playlistFolder() + QStringLiteral("shared %1.m3u").arg(n)));
        ASSERT_EQ(rows.size(), 50);
        // The tag is the third '/'-section: "/music/gui/3.mp3" splits into "", "music", "gui",
        // "3.mp3". All 50 rows must carry that same tag.
        const QString tag = rows.first().section(QLatin1Char('/'), 2, 2);
        EXPECT_EQ(rows.filter(QStringLiteral("/music/") + tag + QLatin1Char('/')).size(), 50);
    }
}

}  // namespace playlist_storage_test
