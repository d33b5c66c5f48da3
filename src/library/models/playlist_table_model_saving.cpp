// Saving the temporary playlist panel: the playlist file in the panel's own
// folder and its record in the playlistdesc and playlists tables of the main
// database, plus the clean-up of repeated playlists rows and the reader of a
// stored track table. Statements run on plain queries on the calling
// thread's connection of the main database, every value bound.
#include "library/models/playlist_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/track/playlist_path.h"
#include "library/models/types/playlist_formats.h"
#include "library/playlists/saved_playlist.h"

#include "app/base/trace.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <array>
#include <utility>

namespace dj::dbase {

namespace {

// The field of tblPlaylist that fills each column of a read track.
struct FieldColumn {
    const char* field;
    int column;
};
constexpr std::array<FieldColumn, 26> kStoredFields = {{
    {"title", COLUMN_title},
    {"artist", COLUMN_artist},
    {"bpm", COLUMN_bpm},
    {"length", COLUMN_length},
    {"genre", COLUMN_genre},
    {"key", COLUMN_key},
    {"album", COLUMN_album},
    {"bitrate", COLUMN_bitrate},
    {"comment", COLUMN_comment},
    {"composer", COLUMN_composer},
    {"coverimage", COLUMN_coverimage},
    {"albumartist", COLUMN_album_artist},
    {"tracknumber", COLUMN_tracknumber},
    {"drive", COLUMN_drive},
    {"filepath", COLUMN_file_path},
    {"filename", COLUMN_file_name},
    {"absolutepath", COLUMN_absolute_path},
    {"filetype", COLUMN_file_type},
    {"filesize", COLUMN_file_size},
    {"rating", COLUMN_rating},
    {"filedate", COLUMN_file_date},
    {"year", COLUMN_year},
    {"playcount", COLUMN_play_count},
    {"first_played", COLUMN_first_played},
    {"last_played", COLUMN_last_played},
    {"first_seen", COLUMN_first_seen},
}};

QSqlDatabase* mainDatabase() { return HPlaylistDatabase::getInstance()->MainDatabasePtr(); }

// Column 0 of the last row the statement gives with `value` bound to
// `placeholder`, as text; empty when there is none.
QString lastId(QSqlDatabase& db, const QString& statement, const QString& placeholder, const QString& value)
{
    QSqlQuery query(db);
    query.prepare(statement);
    query.bindValue(placeholder, value);
    QString id;
    if (query.exec()) {
        while (query.next())
            id = query.value(0).toString();
    }
    return id;
}

// The panel's file name for `name` in `format`; empty when the name names no
// file of its own.
QString fileNameFor(QString name, int format)
{
    name = playlistFileName(std::move(name));
    const QStringList suffixes = getFormatStringList();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || format < 0 ||
        format >= suffixes.size())
        return QString();
    return QStringLiteral("%1.%2").arg(name, suffixes.at(format));
}

}  // namespace

QString PlaylistTableModel::playlistFolder()
{
    return QDir::homePath() + QStringLiteral("/My Documents/ORVANE/Playlist/");
}

void PlaylistTableModel::SavePlaylist(int format, QString name)
{
    const QString fileName = fileNameFor(std::move(name), format);
    if (fileName.isEmpty())
        return;
    // A file that could not be written gets no record: the row would name a
    // playlist that is not there.
    if (const std::unique_ptr<PlaylistFile> playlist = savedPlaylist(format, m_tracks, playlistFolder() + fileName))
        AddPlaylist(playlist.get());
}

void PlaylistTableModel::AddPlaylist(PlaylistFile* playlist)
{
    QSqlDatabase* db = mainDatabase();
    if (!playlist || !db)
        return;
    const QString url = playlist->path();
    if (!CheckDbForPlaylist(url)) {
        QSqlQuery insert(*db);
        insert.prepare(
            QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES (:name,:description,:url)"));
        insert.bindValue(QStringLiteral(":name"), playlist->name());
        insert.bindValue(QStringLiteral(":description"), QStringLiteral(""));
        insert.bindValue(QStringLiteral(":url"), url);
        if (!insert.exec())
            TRACE(QStringLiteral("Unable to insert database entry for file"));
    }
    const QStringList ids = GetTracksIds(playlist->tracks());
    // By the file, as the existence check goes: a playlist of the same name
    // in another folder keeps its rows.
    const QString id =
        lastId(*db, QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"), QStringLiteral(":url"), url);
    if (id.isEmpty()) {
        TRACE(QStringLiteral("invalid playlist id"));
        return;
    }
    m_playlistId = id;
    // One transaction: the old rows are never gone without the new ones.
    const bool transaction = db->transaction();
    {
        QSqlQuery remove(*db);
        remove.prepare(QStringLiteral("DELETE FROM playlists WHERE playlistId=:playlistId"));
        remove.bindValue(QStringLiteral(":playlistId"), id);
        remove.exec();
    }
    QSqlQuery insert(*db);
    insert.prepare(QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES(:playlistId,:trackId)"));
    for (const QString& trackId : ids) {
        insert.bindValue(QStringLiteral(":playlistId"), id);
        insert.bindValue(QStringLiteral(":trackId"), trackId);
        if (!insert.exec())
            TRACE(QStringLiteral("Unable to insert database entry for playlists"));
    }
    insert.finish();
    if (transaction && !db->commit())
        db->rollback();
}

bool PlaylistTableModel::CheckDbForPlaylist(QString url)
{
    QSqlDatabase* db = mainDatabase();
    return db && !lastId(*db, QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"), QStringLiteral(":url"), url)
                      .isEmpty();
}

QStringList PlaylistTableModel::GetTracksIds(QList<QSharedPointer<Track> > tracks)
{
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    QStringList ids;
    ids.reserve(tracks.size());
    for (const TrackPtr& track : std::as_const(tracks))
        ids.append(QString::number(library->getTrackId(track)));
    return ids;
}

void PlaylistTableModel::RemoveDuplicatesFromPlaylistsTable(QString path)
{
    QSqlDatabase* db = mainDatabase();
    if (!db)
        return;
    // Fails without effect when the work table exists already.
    QSqlQuery(*db).exec(QStringLiteral("CREATE TABLE dupPlaylistsTable( id              INTEGER   , playlistId      "
                                       "INTEGER   , trackId         INTEGER   , dupcount        INTEGER       );"));
    const QString trackId = lastId(*db, QStringLiteral("SELECT min(id) FROM tracks WHERE absolutepath=:path"),
                                   QStringLiteral(":path"), path);
    {
        QSqlQuery group(*db);
        group.prepare(QStringLiteral("INSERT INTO dupPlaylistsTable SELECT id, playlistId, trackId, count(*) FROM "
                                     "playlists WHERE playlistId=:playlistId GROUP BY trackId HAVING count(*)-1>0"));
        group.bindValue(QStringLiteral(":playlistId"), m_playlistId);
        group.exec();
    }
    QStringList kept;
    {
        QSqlQuery repeated(*db);
        repeated.prepare(QStringLiteral("SELECT id FROM dupPlaylistsTable WHERE trackId=:trackId"));
        repeated.bindValue(QStringLiteral(":trackId"), trackId);
        if (repeated.exec()) {
            while (repeated.next())
                kept.append(repeated.value(0).toString());
        }
    }
    for (const QString& id : std::as_const(kept)) {
        QSqlQuery remove(*db);
        remove.prepare(QStringLiteral(
            "DELETE FROM playlists WHERE id!=:id AND playlistId=:playlistId AND trackId=:trackId"));
        remove.bindValue(QStringLiteral(":id"), id);
        remove.bindValue(QStringLiteral(":playlistId"), m_playlistId);
        remove.bindValue(QStringLiteral(":trackId"), trackId);
        remove.exec();
    }
    QSqlQuery(*db).exec(QStringLiteral("DELETE FROM dupPlaylistsTable"));
}

std::unique_ptr<TrackList> PlaylistTableModel::GetPlaylistTracks()
{
    auto tracks = std::make_unique<TrackList>();
    QSqlDatabase* db = mainDatabase();
    if (!db)
        return tracks;
    QSqlQuery query(*db);
    if (!query.exec(QStringLiteral("SELECT * FROM tblPlaylist")))
        return tracks;
    const QSqlRecord record = query.record();
    std::array<int, kStoredFields.size()> positions{};
    for (std::size_t i = 0; i < kStoredFields.size(); ++i)
        positions[i] = record.indexOf(QLatin1String(kStoredFields[i].field));
    while (query.next()) {
        auto track = TrackPtr::create(false);
        QList<std::pair<int, QString>> columns;
        columns.reserve(qsizetype(kStoredFields.size()));
        for (std::size_t i = 0; i < kStoredFields.size(); ++i) {
            // A field the table lacks leaves the record's default.
            if (positions[i] >= 0)
                columns.append({kStoredFields[i].column, query.value(positions[i]).toString()});
        }
        track->setColumns(columns);
        tracks->append(std::move(track));
    }
    return tracks;
}

}  // namespace dj::dbase
