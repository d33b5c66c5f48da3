// Saving the temporary playlist panel over a real main database in the
// test's HOME: the file in the panel's folder and its playlistdesc and
// playlists rows (track ids by title), saving again, a playlist of the same
// name that the library keeps elsewhere, the formats, hostile names, the
// clean-up of repeated rows and the reader of a stored track table.
#include "library/models/playlist_panel_fixture.h"
#include "library/playlists/m3u_playlist.h"

#include <QtCore/QDirIterator>
#include <QtSql/QSqlQuery>

#include <map>

namespace playlist_table_model_saving_test {

using namespace dj::dbase;  // the column numbers
using library_db_test::rowTexts;
using library_db_test::run;
using library_db_test::value;
using library_models_test::PlaylistPanelFixture;

// Adds to the panel fixture the library's main database handle, three tracks rows (two titled
// Alpha, one Beta), three known files whose titles match those rows or none, and the folder that
// SavePlaylist writes into.
class PlaylistPanelSaving : public PlaylistPanelFixture {
protected:
    void SetUp() override
    {
        PlaylistPanelFixture::SetUp();
        // The handle belongs to the library; the ASSERT stops SetUp here, and gtest then skips the
        // test body.
        db = library()->MainDatabasePtr();
        ASSERT_TRUE(db);
        // Tracks rows by title: "Alpha" twice (the first id wins), "Beta".
        alphaId = storedTrack(QStringLiteral("Alpha"), QStringLiteral("/music/a.mp3"));
        // Its id is dropped: every expectation uses alphaId, so a save that picked this later row
        // would fail.
        storedTrack(QStringLiteral("Alpha"), QStringLiteral("/music/a2.mp3"));
        betaId = storedTrack(QStringLiteral("Beta"), QStringLiteral("/music/b.mp3"));
        // The tracks rows hold other paths than these files, so a saved track id can only come
        // from the title.
        alpha = knownFile(QStringLiteral("a.mp3"), {{COLUMN_title, QStringLiteral("Alpha")}});
        beta = knownFile(QStringLiteral("b.mp3"), {{COLUMN_title, QStringLiteral("Beta")}});
        // No tracks row has this title, so its saved playlists row carries "-1" (see the first
        // test); the double quote also puts a quote into whatever the title lookup builds.
        stranger = knownFile(QStringLiteral("s.mp3"), {{COLUMN_title, QStringLiteral("No row \" here")}});
        // Under HOME, with a trailing slash, so a file name is simply appended, e.g. "Set.m3u".
        saveFolder = QDir::homePath() + QStringLiteral("/My Documents/ORVANE/Playlist/");
    }
    // A tracks row; its id.
    QString storedTrack(const QString& title, const QString& path)
    {
        // Values are bound, not spliced, so these rows come out exactly as given.
        QSqlQuery insert(*db);
        insert.prepare(QStringLiteral("INSERT INTO tracks (title, absolutepath) VALUES (:title, :path)"));
        insert.bindValue(QStringLiteral(":title"), title);
        insert.bindValue(QStringLiteral(":path"), path);
        EXPECT_TRUE(insert.exec());
        // The id as text, the same form trackIdsOf returns, so the two compare directly.
        return insert.lastInsertId().toString();
    }
    // A playlistdesc row with its playlists rows, as the library records
    // its own playlists; its id.
    QString recordedPlaylist(const QString& name, const QString& url, const QStringList& trackIds)
    {
        QSqlQuery insert(*db);
        // The description is bound to an empty text, so descRows shows such a row as "name||url".
        insert.prepare(QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES (:name,'',:url)"));
        insert.bindValue(QStringLiteral(":name"), name);
        insert.bindValue(QStringLiteral(":url"), url);
        EXPECT_TRUE(insert.exec());
        // This id is both the playlistId of the rows below and the value returned.
        const QString id = insert.lastInsertId().toString();
        for (const QString& trackId : trackIds) {
            QSqlQuery row(*db);
            row.prepare(QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES (:p,:t)"));
            row.bindValue(QStringLiteral(":p"), id);
            row.bindValue(QStringLiteral(":t"), trackId);
            EXPECT_TRUE(row.exec());
        }
        return id;
    }
    // The playlistdesc rows as "name|description|url".
    QStringList descRows() const
    {
        // One text per row, in insertion order, so an appended row shows up last.
        return rowTexts(db, QStringLiteral("SELECT name, description, url FROM playlistdesc ORDER BY id"));
    }
    // The trackIds of a playlistdesc row, in row order.
    QStringList trackIdsOf(const QString& playlistId) const
    {
        QStringList ids;
        QSqlQuery query(*db);
        // Ordered by row id, that is insertion order, so the order of the panel's entries is
        // checked too.
        query.prepare(QStringLiteral("SELECT trackId FROM playlists WHERE playlistId=:id ORDER BY id"));
        query.bindValue(QStringLiteral(":id"), playlistId);
        EXPECT_TRUE(query.exec());
        while (query.next())
            ids.append(query.value(0).toString());
        return ids;
    }
    QString idOfUrl(const QString& url) const
    {
        QSqlQuery query(*db);
        query.prepare(QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"));
        query.bindValue(QStringLiteral(":url"), url);
        // An empty text when the statement fails or no row has this url; with several matches the
        // first row returned wins.
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    }
    // Every file under HOME whose name ends in a playlist suffix.
    static QStringList playlistFilesUnderHome()
    {
        QStringList found;
        // Searches all of HOME, subfolders and hidden files included, so a file written outside
        // saveFolder (e.g. through "../") would still show up.
        QDirIterator it(QDir::homePath(), {QStringLiteral("*.m3u"), QStringLiteral("*.pls"), QStringLiteral("*.xspf")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(it.next());
        // Sorted so that two snapshots compare equal whatever order the iterator walks in.
        found.sort();
        return found;
    }

    QSqlDatabase* db = nullptr;
    QString alphaId;
    QString betaId;
    TrackPtr alpha;
    TrackPtr beta;
    TrackPtr stranger;
    QString saveFolder;
};

// Four entries, with Alpha repeated and the untitled stranger between, check order, repeats and
// the missing-title case in one save.
TEST_F(PlaylistPanelSaving, SaveWritesTheFileAndOneRowPerTrackByTitle)
{
    fill({alpha, stranger, beta, alpha});
    // Format 0 writes M3U: name "Set" becomes the file "Set.m3u" in saveFolder.
    model->SavePlaylist(0, QStringLiteral("Set"));
    const QString file = saveFolder + QStringLiteral("Set.m3u");
    ASSERT_TRUE(QFileInfo(file).isFile());
    // Read back by the library's own M3U reader: the paths appear in panel order, repeats kept.
    M3UPlaylist written{QFileInfo(file)};
    EXPECT_EQ(written.GetTracksPaths(),
              (QStringList{alpha->column(COLUMN_absolute_path), stranger->column(COLUMN_absolute_path),
                           beta->column(COLUMN_absolute_path), alpha->column(COLUMN_absolute_path)}));
    // The desc row's name is the file name with its suffix, its description is empty and its url
    // is the full path.
    EXPECT_EQ(descRows(), QStringList{QStringLiteral("Set.m3u||") + file});
    const QString id = idOfUrl(file);
    EXPECT_EQ(model->playlistId(), id);
    // Trace: Alpha gives alphaId (the first row of that title), the stranger gives "-1", Beta
    // gives betaId, Alpha again gives alphaId.
    EXPECT_EQ(trackIdsOf(id), (QStringList{alphaId, QStringLiteral("-1"), betaId, alphaId}));
    // True only for the url the save recorded; an unrecorded file of the same folder gives false.
    EXPECT_TRUE(model->CheckDbForPlaylist(file));
    EXPECT_FALSE(model->CheckDbForPlaylist(saveFolder + QStringLiteral("Other.m3u")));

    // Saved again with other tracks: the same desc row, its rows replaced.
    model->RemoveItem({0, 1, 3}, false);
    // Rows 0, 1 and 3 of {Alpha, stranger, Beta, Alpha} leave only Beta.
    model->SavePlaylist(0, QStringLiteral("Set"));
    // Still exactly one desc row: the same name reuses it instead of adding another.
    EXPECT_EQ(descRows(), QStringList{QStringLiteral("Set.m3u||") + file});
    EXPECT_EQ(trackIdsOf(id), QStringList{betaId});
    // An empty panel leaves the playlist without rows.
    model->clear();
    // Saving an empty panel deletes the old playlists rows and adds none.
    model->SavePlaylist(0, QStringLiteral("Set"));
    EXPECT_EQ(trackIdsOf(id), QStringList{});
    // The desc row itself stays.
    EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM playlistdesc")).toInt(), 1);
}

// One track saved under the same name in every format; the three known formats each get their own
// file and desc row.
TEST_F(PlaylistPanelSaving, EachFormatWritesItsFileAndOthersNothing)
{
    fill({beta});
    const struct {
        int format;
        const char* file;  // nullptr: nothing written
    } cases[] = {{0, "F.m3u"}, {1, "F.pls"}, {2, "F.xspf"}, {3, nullptr}, {-1, nullptr}, {7, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Snapshots taken before each save, since earlier cases leave their files and rows behind.
        const QStringList filesBefore = playlistFilesUnderHome();
        const int descBefore = value(db, QStringLiteral("SELECT count(*) FROM playlistdesc")).toInt();
        model->SavePlaylist(c.format, QStringLiteral("F"));
        if (!c.file) {
            EXPECT_EQ(playlistFilesUnderHome(), filesBefore);
            EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM playlistdesc")).toInt(), descBefore);
            continue;
        }
        const QString file = saveFolder + QString::fromLatin1(c.file);
        EXPECT_TRUE(QFileInfo(file).isFile());
        const QString id = idOfUrl(file);
        ASSERT_FALSE(id.isEmpty());
        // Each format's file has its own url, hence its own desc row, each holding Beta's id once.
        EXPECT_EQ(trackIdsOf(id), QStringList{betaId});
    }
}

// Other rows with the panel's playlist name but other urls must keep their track rows through two
// saves; the track ids here are plain texts, only compared.
TEST_F(PlaylistPanelSaving, PlaylistOfTheSameNameElsewhereKeepsItsRows)
{
    // Recorded before and after the panel's first save, so that the panel's
    // row is neither the first nor the last of that name.
    const QString before = recordedPlaylist(QStringLiteral("Set.m3u"), QStringLiteral("/lists/a/Set.m3u"),
                                            {QStringLiteral("/music/a.mp3")});
    fill({beta});
    model->SavePlaylist(0, QStringLiteral("Set"));
    const QString after = recordedPlaylist(QStringLiteral("Set.m3u"), QStringLiteral("/lists/b/Set.m3u"),
                                           {QStringLiteral("/music/b.mp3")});
    // The second save has two foreign rows named "Set.m3u" around its own, and must replace only
    // its own rows.
    model->SavePlaylist(0, QStringLiteral("Set"));
    EXPECT_EQ(trackIdsOf(before), QStringList{QStringLiteral("/music/a.mp3")});
    EXPECT_EQ(trackIdsOf(after), QStringList{QStringLiteral("/music/b.mp3")});
    const QString panelId = idOfUrl(saveFolder + QStringLiteral("Set.m3u"));
    ASSERT_FALSE(panelId.isEmpty());
    // The panel's playlist is the one whose url is its own file, not any row matched by name.
    EXPECT_EQ(model->playlistId(), panelId);
    EXPECT_EQ(trackIdsOf(panelId), QStringList{betaId});
}

// Names with quotes, statement-like text, column names, path separators, non-Latin text, or that
// make no file name: each save may change only its own file and row.
TEST_F(PlaylistPanelSaving, HostileNamesTouchOnlyTheirOwnRowsAndStayInTheFolder)
{
    // 300 characters, longer than a file name may be.
    const QString long300(300, QLatin1Char('n'));
    const struct {
        QString name;
        QString file;  // empty: nothing saved
    } cases[] = {
        {QStringLiteral("a\"b"), QStringLiteral("a\"b.m3u")},
        {QStringLiteral("a\" OR \"1\"=\"1"), QStringLiteral("a\" OR \"1\"=\"1.m3u")},
        {QStringLiteral("url"), QStringLiteral("url.m3u")},
        {QStringLiteral("name"), QStringLiteral("name.m3u")},
        {QStringLiteral("../x"), QStringLiteral(".._x.m3u")},
        {QStringLiteral("..\\..\\y"), QStringLiteral(".._.._y.m3u")},
        {QStringLiteral("/etc/z"), QStringLiteral("_etc_z.m3u")},
        {QStringLiteral("Ünïcødé 日本 \U0001F3B5"), QStringLiteral("Ünïcødé 日本 \U0001F3B5.m3u")},
        {long300, QString()},  // longer than a file name may be: no file, no row
        {QString(), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral(".."), QString()},
    };
    // Other playlists with rows, one whose name and url are those the
    // hostile texts would match when spliced into a statement.
    const QString otherId = recordedPlaylist(QStringLiteral("Other.m3u"), QStringLiteral("/lists/Other.m3u"),
                                             {QStringLiteral("7"), QStringLiteral("8")});
    // Name and url are both "url", the text of one hostile case, so a lookup that compared against
    // the column name instead of a bound value would hit this row.
    const QString sameId = recordedPlaylist(QStringLiteral("url"), QStringLiteral("url"), {QStringLiteral("9")});
    fill({alpha});
    for (const auto& c : cases) {
        // Cut to 40 characters so the 300-character case stays readable in failures.
        SCOPED_TRACE(c.name.left(40).toStdString());
        const QStringList filesBefore = playlistFilesUnderHome();
        const QStringList descBefore = descRows();
        // All cases share the panel, so each new name adds a new file and row while earlier ones
        // remain.
        model->SavePlaylist(0, c.name);
        // Checked after every save, the failing ones included.
        EXPECT_EQ(trackIdsOf(otherId), (QStringList{QStringLiteral("7"), QStringLiteral("8")}));
        EXPECT_EQ(trackIdsOf(sameId), QStringList{QStringLiteral("9")});
        if (c.file.isEmpty()) {
            EXPECT_EQ(playlistFilesUnderHome(), filesBefore);
            EXPECT_EQ(descRows(), descBefore);
            continue;
        }
        const QString file = saveFolder + c.file;
        // Exactly one new file, and at the expected place: "/" and "\\" become "_", so "../x"
        // lands in saveFolder as ".._x.m3u".
        QStringList filesAfter = filesBefore;
        filesAfter.append(file);
        filesAfter.sort();
        EXPECT_EQ(playlistFilesUnderHome(), filesAfter);
        // The new desc row comes last, named after the file actually written.
        EXPECT_EQ(descRows(), descBefore + QStringList{c.file + QStringLiteral("||") + file});
        const QString id = idOfUrl(file);
        // playlistId follows the latest save.
        EXPECT_EQ(model->playlistId(), id);
        EXPECT_EQ(trackIdsOf(id), QStringList{alphaId});
    }
}

// The clean-up keeps one playlists row of the track stored at a given path, only within the
// panel's own playlist.
TEST_F(PlaylistPanelSaving, DuplicateCleanUpKeepsOneRowOfTheTrack)
{
    // Only the rows of the playlist last recorded from the panel change.
    const QString libraryId = recordedPlaylist(QStringLiteral("Lib"), QStringLiteral("/lists/Lib.m3u"),
                                               {alphaId, alphaId});
    // Before any save the panel has no playlist: nothing is deleted.
    model->RemoveDuplicatesFromPlaylistsTable(QStringLiteral("/music/a.mp3"));
    // A library playlist holding the same track twice is untouched, before any save and later.
    EXPECT_EQ(trackIdsOf(libraryId), (QStringList{alphaId, alphaId}));

    // Saved as alphaId three times and betaId twice.
    fill({alpha, beta, alpha, beta, alpha});
    model->SavePlaylist(0, QStringLiteral("Dup"));
    const QString id = model->playlistId();
    ASSERT_FALSE(id.isEmpty());
    // The path is Alpha's tracks row (alphaId), not the panel file's path: the clean-up goes by
    // the tracks table.
    model->RemoveDuplicatesFromPlaylistsTable(QStringLiteral("/music/a.mp3"));
    QStringList left = trackIdsOf(id);
    EXPECT_EQ(left.count(alphaId), 1);
    // Only Alpha's repeats go; Beta keeps both rows.
    EXPECT_EQ(left.count(betaId), 2);
    EXPECT_EQ(trackIdsOf(libraryId), (QStringList{alphaId, alphaId}));
    // Run again (the work table exists now), for the other track.
    model->RemoveDuplicatesFromPlaylistsTable(QStringLiteral("/music/b.mp3"));
    // Sorted, since only which ids stay is checked, not their order.
    left = trackIdsOf(id);
    left.sort();
    QStringList expected{alphaId, betaId};
    expected.sort();
    EXPECT_EQ(left, expected);
    // The work table exists and is empty after the run.
    EXPECT_EQ(value(db, QStringLiteral("SELECT count(*) FROM dupPlaylistsTable")).toInt(), 0);
    // A path the tracks table does not hold deletes nothing.
    model->clear();
    fill({alpha, alpha});
    // The same name "Dup" reuses the desc row, so `id` still names this playlist, now with two
    // alphaId rows again.
    model->SavePlaylist(0, QStringLiteral("Dup"));
    model->RemoveDuplicatesFromPlaylistsTable(QStringLiteral("/music/nowhere.mp3"));
    // No tracks row has this path, so both repeats stay.
    EXPECT_EQ(trackIdsOf(id), (QStringList{alphaId, alphaId}));
}

// GetPlaylistTracks builds new track records from a table tblPlaylist, matching its columns by
// name.
TEST_F(PlaylistPanelSaving, StoredTrackTableIsReadByItsColumnTable)
{
    // No table at all gives an empty list, not a null pointer.
    EXPECT_TRUE(model->GetPlaylistTracks()->isEmpty());  // no tblPlaylist

    // std::map keeps the names sorted, so the created table's column order is alphabetical, unlike
    // the column numbers: a reader going by position would mix them up.
    const std::map<QString, int> fields{
        {"title", COLUMN_title},           {"artist", COLUMN_artist},         {"bpm", COLUMN_bpm},
        {"length", COLUMN_length},         {"genre", COLUMN_genre},           {"key", COLUMN_key},
        {"album", COLUMN_album},           {"bitrate", COLUMN_bitrate},       {"comment", COLUMN_comment},
        {"composer", COLUMN_composer},     {"coverimage", COLUMN_coverimage}, {"albumartist", COLUMN_album_artist},
        {"tracknumber", COLUMN_tracknumber}, {"drive", COLUMN_drive},         {"filepath", COLUMN_file_path},
        {"filename", COLUMN_file_name},    {"absolutepath", COLUMN_absolute_path}, {"filetype", COLUMN_file_type},
        {"filesize", COLUMN_file_size},    {"rating", COLUMN_rating},         {"filedate", COLUMN_file_date},
        {"year", COLUMN_year},             {"playcount", COLUMN_play_count},  {"first_played", COLUMN_first_played},
        {"last_played", COLUMN_last_played}, {"first_seen", COLUMN_first_seen},
    };
    // id and match are stored too, yet must not reach the records (checked below).
    QStringList names{QStringLiteral("id"), QStringLiteral("match")};
    for (const auto& [field, column] : fields)
        names.append(field);
    ASSERT_TRUE(run(db, QStringLiteral("CREATE TABLE tblPlaylist (%1)").arg(names.join(QLatin1Char(',')))));
    EXPECT_TRUE(model->GetPlaylistTracks()->isEmpty());  // no rows
    for (int row = 0; row < 2; ++row) {
        QStringList values;
        for (const QString& name : std::as_const(names))
            values.append(QStringLiteral("'%1 %2'").arg(name).arg(row));
        ASSERT_TRUE(run(db, QStringLiteral("INSERT INTO tblPlaylist (%1) VALUES (%2)")
                                .arg(names.join(QLatin1Char(',')), values.join(QLatin1Char(',')))));
    }
    const std::unique_ptr<TrackList> read = model->GetPlaylistTracks();
    ASSERT_EQ(read->size(), 2);
    // A fresh record, made the same way, gives the default id and match to compare with.
    const auto fresh = TrackPtr::create(false);
    for (int row = 0; row < 2; ++row) {
        const TrackPtr& track = read->at(row);
        for (const auto& [field, column] : fields)
            EXPECT_EQ(track->column(column), QStringLiteral("%1 %2").arg(field).arg(row)) << field.toStdString();
        // The stored 'id 0' and 'match 0' are ignored; the defaults stay.
        EXPECT_EQ(track->column(COLUMN_id), fresh->column(COLUMN_id));
        EXPECT_EQ(track->column(COLUMN_match), fresh->column(COLUMN_match));
        EXPECT_FALSE(track->IsTrackInDB());
    }
    // New records, not the library's.
    EXPECT_FALSE(library()->m_allTracksContains(read->at(0)->column(COLUMN_absolute_path)));
}

}  // namespace playlist_table_model_saving_test
