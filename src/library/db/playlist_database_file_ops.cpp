// Track file operations of the browser (rename, move, remove, copy), the
// relocation of a track whose file was moved, and the repair of stored
// paths written with backslashes.
#include "library/db/playlist_database.h"

#include "library/db/sql_query_debug_on_error.h"

#include "app/base/trace.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

// A file name without folders: "/" and "\" (read as "/") would take the file
// into another folder while File Path still names this one.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool showsSamples(const QString& loadRequestTag)
{
    return loadRequestTag.compare(QStringLiteral("Samples"), Qt::CaseInsensitive) == 0 ||
           loadRequestTag.compare(QStringLiteral("All Samples"), Qt::CaseInsensitive) == 0;
}

// The path the track's rows and file are at once its pending save has run.
QString currentPathOf(const Track& track)
{
    const QString pending = track.newPath();
    return pending.isEmpty() ? track.column(COLUMN_absolute_path) : pending;
}

// Drive, File Path and File Name of a file, as a relocated track has them.
QList<std::pair<int, QString>> fileTextsOf(const QFileInfo& file)
{
    Track scratch(false);
    scratch.updateFileTrack(file);
    return {{COLUMN_drive, toUniversalSeparators(scratch.column(COLUMN_drive))},
            {COLUMN_file_path, toUniversalSeparators(scratch.column(COLUMN_file_path))},
            {COLUMN_file_name, scratch.column(COLUMN_file_name)}};
}

struct PathRepair {
    const char* statement;
    const char* failure;
    bool folder;  // binds the folder texts instead of the file texts
};

const PathRepair kPathRepairs[] = {
    {"UPDATE tracks SET absolutepath=:newPath WHERE absolutepath=:oldPath",
     "UNABLE TO CHANGE ABSOLUTE FILE PATH IN TRACKS", false},
    {"UPDATE tracks SET filepath=:newPath WHERE filepath=:oldPath", "UNABLE TO CHANGE FILE PATH IN TRACKS", true},
    {"UPDATE trackCues SET trackId=:newPath WHERE trackId=:oldPath", "UNABLE TO CHANGE ABSOLUTE PATH IN TRACKCUES",
     false},
    {"UPDATE trackBeats SET trackId=:newPath WHERE trackId=:oldPath", "UNABLE TO CHANGE ABSOLUTE PATH IN TRACKBEATS",
     false},
};

}  // namespace

void HPlaylistDatabase::moveTableEntry(const TrackPtr& track, const QString& from, const QString& to)
{
    const QMutexLocker lock(&m_allTracksMutex);
    if (from != to) {
        const auto found = m_allTracks.find(from);
        if (found != m_allTracks.end() && found.value() == track)
            m_allTracks.erase(found);
    }
    m_allTracks.insert(to, track);
}

bool HPlaylistDatabase::RenameTrack(TrackPtr track, QString newName)
{
    if (!track || !isPlainName(newName))
        return false;
    const QString from = currentPathOf(*track);
    const QString suffix = QFileInfo(from).suffix();
    const QString fileName = suffix.isEmpty() ? newName : newName + QLatin1Char('.') + suffix;
    const QString to = toUniversalSeparators(track->column(COLUMN_file_path) + QLatin1Char('/') + fileName);
    if (to == from)
        return true;
    // Never over another file.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink() || !QDir().rename(from, to))
        return false;
    track->setColumn(COLUMN_file_name, fileName);
    track->setNewPath(to);
    track->setTagsRead(false);
    // Under the new path at once: a deck's cues or an analysis of the renamed
    // file would otherwise go to a second, new track and be lost.
    moveTableEntry(track, from, to);
    UpdateTracksToSave({track});
    if (track->isSample() && showsSamples(m_loadRequestTag))
        emit update_current_tracks_table();
    return true;
}

bool HPlaylistDatabase::MovedTrack(TrackPtr track, QString newPath)
{
    if (!track)
        return true;
    const QString to = toUniversalSeparators(newPath);
    const QFileInfo file(to);
    if (to.isEmpty() || !file.isFile()) {
        RemoveTrack(track);
        return true;
    }
    const QString from = currentPathOf(*track);
    if (to == from)
        return true;
    track->setColumns(fileTextsOf(file));
    track->setNewPath(to);
    track->setTagsRead(false);
    // Under the new path at once, as a rename: cues or an analysis of the
    // moved file would otherwise go to a second, new track and be lost.
    moveTableEntry(track, from, to);
    UpdateTracksToSave({track});
    return true;
}

bool HPlaylistDatabase::RemoveTrack(TrackPtr track)
{
    if (!track)
        return true;
    track->setDeletePending(true);
    UpdateTracksToSave({track});
    const QString pending = track->newPath();
    const QMutexLocker lock(&m_allTracksMutex);
    m_allTracks.remove(track->column(COLUMN_absolute_path));
    if (!pending.isEmpty() && m_allTracks.value(pending) == track)
        m_allTracks.remove(pending);
    return true;
}

bool HPlaylistDatabase::AppendTrack(QString path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        qDebug() << "No file to add to the library:" << path;
        return true;
    }
    bool inserted = false;
    const TrackPtr track = m_allTracksInsertNew(TrackPtr::create(file, false, false), &inserted);
    // A copy over a file the library knows keeps that track and its rows.
    if (inserted)
        UpdateTracksToSave({track});
    return true;
}

void HPlaylistDatabase::RelocateTrack(TrackPtr track, QString newPath)
{
    if (!track)
        return;
    const QFileInfo file(newPath);
    const QString to = toUniversalSeparators(file.canonicalFilePath());
    if (to.isEmpty() || !file.isFile()) {
        qDebug() << "Cannot relocate a track to a missing file:" << newPath;
        return;
    }
    const QString from = track->column(COLUMN_absolute_path);
    const QString pending = track->newPath();
    track->setColumns(fileTextsOf(file));
    if (track->IsTrackInDB()) {
        track->setNewPath(to);
        SaveTrackToDB(track);
        // Not stored (the database was busy or failed): the save worker tries
        // again.
        if (track->newPath() == to)
            UpdateTracksToSave({track});
    } else {
        track->setNewPath(QString());
        track->setColumn(COLUMN_absolute_path, to);
        track->Set_Path_is_relative(IsPathOnRemovableDrive(to));
    }
    moveTableEntry(track, from, to);
    if (!pending.isEmpty())
        moveTableEntry(track, pending, to);
}

void HPlaylistDatabase::fixPathsInDB(QString absolutePath, QString folderPath)
{
    QSqlDatabase found;
    QSqlDatabase* db = GetDBforPath(absolutePath, found) ? &found : connectDB(m_mainDatabaseRoot, true);
    if (!db)
        return;
    const QString newAbsolute = toUniversalSeparators(absolutePath);
    const QString newFolder = toUniversalSeparators(folderPath);
    if (!QSqlQueryDebugOnError(*db).exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        TRACE(QStringLiteral("Unable to repair the paths of %s"), absolutePath.toLocal8Bit().constData());
        return;
    }
    // All four or none: the rows of a track must keep one key.
    bool repaired = true;
    for (const PathRepair& repair : kPathRepairs) {
        QSqlQueryDebugOnError query(*db);
        query.prepare(QString::fromLatin1(repair.statement));
        query.bindValue(QStringLiteral(":oldPath"), repair.folder ? folderPath : absolutePath);
        query.bindValue(QStringLiteral(":newPath"), repair.folder ? newFolder : newAbsolute);
        if (!query.exec()) {
            TRACE(QString::fromLatin1(repair.failure));
            repaired = false;
        }
    }
    if (!repaired || !QSqlQueryDebugOnError(*db).exec(QStringLiteral("COMMIT")))
        QSqlQueryDebugOnError(*db).exec(QStringLiteral("ROLLBACK"));
}

}  // namespace dj::dbase
