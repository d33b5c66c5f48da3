// The track table's playlist operations: saving rows as a new playlist file,
// showing a ready track list, emptying the table, and the operations on
// playlists kept in the main database.
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/track/track_dates.h"
#include "library/models/types/supported_files.h"

#include "app/base/trace.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>

#include <utility>

namespace dj::dbase {

namespace {

// The path from the file's folder and name: a root folder ends in its
// separator already, so no second one is put in.
QString rebuiltPath(const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.path();
    const QString joined =
        file.dir().isRoot() ? folder + file.fileName() : folder + QDir::separator() + file.fileName();
    return toUniversalSeparators(joined);
}

// A file changed since its tags were read gets its new File date, and its
// path goes to `reread`.
void noteFileDate(const TrackPtr& record, QStringList& reread)
{
    const QString path = record->column(COLUMN_absolute_path);
    const QFileInfo file(path);
    // A file that is not there (an unplugged drive) keeps its date: there is
    // nothing to read, and the date still tells about the file once it is
    // back.
    if (!file.exists())
        return;
    const QString date = trackDateText(file.lastModified());
    if (date == record->column(COLUMN_file_date))
        return;
    record->setColumn(COLUMN_file_date, date);
    record->SetDates();
    reread.append(path);
}

// The trackId of every row of the database playlist `id`; false when they
// cannot be read.
bool playlistTrackIds(QSqlDatabase* db, const QString& id, QStringList& paths)
{
    if (!db)
        return false;
    QSqlQueryDebugOnError query(*db);
    query.prepare(QStringLiteral("SELECT trackId FROM playlists WHERE playlistId=:id"));
    query.bindValue(QStringLiteral(":id"), id);
    if (!query.exec())
        return false;
    while (query.next())
        paths.append(query.value(0).toString());
    return true;
}

}  // namespace

QString SearchTableModel::createPlaylist(QString name, int format, QList<QModelIndex> rows)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    TrackList tracks;
    tracks.reserve(rows.size());
    for (const QModelIndex& row : std::as_const(rows)) {
        if (row.model() != this)
            continue;
        const QString path = data(row, PathRole2).toString();
        if (!isTrack(path))
            continue;
        if (TrackPtr track = db->m_allTracksValue(rebuiltPath(path)))
            tracks.append(std::move(track));
    }
    showList(std::move(tracks));
    return db->SavePlaylist(format, name, 0, false);
}

void SearchTableModel::ReplaceTracks(QList<QSharedPointer<Track> >& tracks)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    TrackList shown;
    shown.reserve(tracks.size());
    QStringList reread;
    for (const TrackPtr& track : std::as_const(tracks)) {
        if (!track || track->column(COLUMN_absolute_path).isEmpty())
            continue;
        // A folder listing or a deck load may add the same path meanwhile:
        // whichever record the table holds is the one shown.
        bool inserted = false;
        const TrackPtr record = db->m_allTracksInsertNew(track, &inserted);
        if (inserted)
            reread.append(track->column(COLUMN_absolute_path));
        else
            noteFileDate(record, reread);
        shown.append(record);
    }
    showRecords(std::move(shown), reread);
}

void SearchTableModel::showRecords(TrackList records, const QStringList& reread)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    // These rows are in place at once: a background result still pending
    // must not replace them.
    db->m_loadRequestTag.clear();
    showList(std::move(records));
    announceLayout();
    if (!reread.isEmpty())
        db->ProcessTracks(reread, false);
}

void SearchTableModel::clearPlaylist()
{
    showList(TrackList());
    HPlaylistDatabase::getInstance()->UpdateAutomixTracks(0);
}

void SearchTableModel::filterPlaylist(QString& id)
{
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    QStringList paths;
    if (!playlistTrackIds(db->MainDatabasePtr(), id, paths)) {
        TRACE(QStringLiteral("playlist tracks retrieval errors"));
        reloadList();
        return;
    }
    TrackList shown;
    shown.reserve(paths.size());
    QStringList reread;
    for (const QString& path : std::as_const(paths)) {
        if (!QFileInfo::exists(path))
            continue;
        const TrackPtr record = db->m_allTracksValue(path);
        if (!record)
            continue;
        noteFileDate(record, reread);
        shown.append(record);
    }
    showRecords(std::move(shown), reread);
    db->UpdateAutomixTracks(0);
}

void SearchTableModel::renamePlaylist(QString oldName, QString newName)
{
    HPlaylistDatabase::getInstance()->RenamePlaylist(oldName, newName);
}

void SearchTableModel::deletePlaylist(QString name)
{
    showList(TrackList());
    HPlaylistDatabase* db = HPlaylistDatabase::getInstance();
    db->DeletePlaylist(name);
    db->UpdateAutomixTracks(0);
}

}  // namespace dj::dbase
