// Playlist storage: playlist files read into a track table's list and
// written from it, mirrored in the playlistdesc and playlists tables of the
// main database.
#include "library/db/playlist_database.h"

#include "library/db/sql_query_debug_on_error.h"

#include "app/base/folders.h"
#include "app/base/trace.h"
#include "app/base/universal_separators.h"
#include "library/db/track/playlist_path.h"
#include "library/models/types/playlist_formats.h"
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/playlist_io.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/saved_playlist.h"
#include "library/playlists/xspf_playlist.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtSql/QSqlDatabase>

#include <atomic>
#include <memory>

namespace dj::dbase {

namespace {

std::atomic<HPlaylistDatabase::PlaylistStepHook> g_playlistStepHook{nullptr};

void playlistStep(const char* step)
{
    if (const HPlaylistDatabase::PlaylistStepHook hook = g_playlistStepHook.load())
        hook(step);
}

// A write transaction that holds the database's write lock from its start;
// rolled back unless committed.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(QSqlDatabase* db) : m_db(db), m_open(db && exec(QStringLiteral("BEGIN IMMEDIATE")))
    {
        if (m_open)
            playlistStep("begin");
    }
    ~ImmediateTransaction()
    {
        if (m_open)
            exec(QStringLiteral("ROLLBACK"));
    }
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;

    bool isOpen() const { return m_open; }
    bool commit()
    {
        if (!m_open)
            return false;
        playlistStep("commit");
        m_open = false;
        if (exec(QStringLiteral("COMMIT")))
            return true;
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }

private:
    bool exec(const QString& statement) { return QSqlQueryDebugOnError(*m_db).exec(statement); }

    QSqlDatabase* m_db;
    bool m_open;
};

// Column 0 of the last row the statement gives for `value` bound to
// `placeholder`, as text; empty when there is none.
QString lastText(QSqlDatabase* db, const QString& statement, const char* placeholder, const QString& value,
                 int column = 0)
{
    QSqlQueryDebugOnError query(*db);
    query.prepare(statement);
    query.bindValue(QLatin1String(placeholder), value);
    QString text;
    if (query.exec()) {
        while (query.next())
            text = query.value(column).toString();
    }
    return text;
}

// Deletes the track rows of playlist `id` and the rows of `url` in the open
// transaction; the file goes once that is committed.
void removePlaylist(QSqlDatabase* db, ImmediateTransaction& transaction, int id, const QString& url)
{
    {
        QSqlQueryDebugOnError rows(*db);
        rows.prepare(QStringLiteral("DELETE FROM playlists WHERE playlistId=:playlistId"));
        rows.bindValue(QStringLiteral(":playlistId"), id);
        rows.exec();
        QSqlQueryDebugOnError desc(*db);
        desc.prepare(QStringLiteral("DELETE FROM playlistdesc WHERE url=:url"));
        desc.bindValue(QStringLiteral(":url"), url);
        desc.exec();
    }
    if (transaction.commit() && !url.isEmpty())
        QFile::remove(url);
}

// Replaces the playlists rows of the playlist `id` by one per path, in order.
void replaceTrackRows(QSqlDatabase* db, const QString& id, const QStringList& paths)
{
    {
        QSqlQueryDebugOnError remove(*db);
        remove.prepare(QStringLiteral("DELETE FROM playlists WHERE playlistId=:playlistId"));
        remove.bindValue(QStringLiteral(":playlistId"), id);
        remove.exec();
    }
    playlistStep("cleared");
    QSqlQueryDebugOnError insert(*db);
    insert.prepare(QStringLiteral("INSERT INTO playlists (playlistId,trackId) VALUES(:playlistId,:trackId)"));
    for (qsizetype n = 0; n < paths.size(); ++n) {
        const QString& path = paths.at(n);
        if (n == paths.size() / 2)
            playlistStep("half");
        insert.bindValue(QStringLiteral(":playlistId"), id);
        insert.bindValue(QStringLiteral(":trackId"), path);
        if (!insert.exec())
            TRACE(QStringLiteral("Unable to insert database entry for playlists"));
    }
}

QString playlistFolder()
{
    return toUniversalSeparators(get_user_directory() + QDir::separator() + QStringLiteral("Playlist") +
                                 QDir::separator());
}

// A file the playlist readers would read: a regular, readable file within
// their size limit.
bool readableListFile(const QFileInfo& file)
{
    return file.isFile() && file.isReadable() && file.size() <= kPlaylistMaxBytes;
}

// The document of an XSPF file; false when it cannot be read or parsed.
bool loadXspfDocument(const QFileInfo& file, XSPFPlaylist& document)
{
    QString text;
    if (!readPlaylistText(file, text))
        return false;
    QTextStream stream(&text, QIODevice::ReadOnly);
    return document.loadXSPF(stream);
}

// The entry paths of an XSPF document: the location of each track, in order.
QStringList xspfEntryPaths(const XSPFPlaylist& document, const QString& baseFolder)
{
    QStringList paths;
    const QDomElement list = document.documentElement().firstChildElement(QStringLiteral("trackList"));
    for (QDomElement track = list.firstChildElement(QStringLiteral("track")); !track.isNull();
         track = track.nextSiblingElement(QStringLiteral("track"))) {
        const QString entry = playlistEntryPath(track.firstChildElement(QStringLiteral("location")).text(), baseFolder);
        if (!entry.isEmpty())
            paths.append(entry);
    }
    return paths;
}

// Reads the entry paths of a playlist file of format 0, 1 or 2; false when the
// file cannot be read as one.
bool readEntryPaths(const QFileInfo& file, int format, QStringList& paths)
{
    if (!readableListFile(file))
        return false;
    if (format == PLAYLIST_M3U) {
        M3UPlaylist playlist(file);
        paths = playlist.GetTracksPaths();
        return true;
    }
    if (format == PLAYLIST_PLS) {
        PLSPlaylist playlist(file);
        paths = playlist.GetTracksPaths();
        return true;
    }
    XSPFPlaylist document(file, false);
    if (!loadXspfDocument(file, document))
        return false;
    paths = xspfEntryPaths(document, file.absolutePath());
    return true;
}

// Writes the tracks into an XSPF file, keeping the rest of its document (its
// title, creator, ...). A file that exists but cannot be read as XSPF is left
// as it is.
bool writeXspfTracks(const QFileInfo& file, const TrackList& tracks)
{
    if (!file.exists()) {
        XSPFPlaylist fresh(tracks);
        return fresh.savePlaylist(file, false);
    }
    XSPFPlaylist document(file, false);
    if (!loadXspfDocument(file, document) || document.documentElement().isNull()) {
        qDebug() << "Not an XSPF playlist, left as it is:" << file.filePath();
        return false;
    }
    document.setTrackList(tracks, false);
    return writePlaylistFile(file.filePath(), document.toByteArray(2));
}

// Writes the tracks into the file in the format of its suffix; false for
// another suffix or when nothing was written.
bool writeInOwnFormat(const QFileInfo& file, const TrackList& tracks)
{
    switch (getFormat(file)) {
    case PLAYLIST_M3U: return M3UPlaylist(tracks).save(file, false);
    case PLAYLIST_PLS: return PLSPlaylist(tracks).save(file, false);
    case PLAYLIST_XSPF: return writeXspfTracks(file, tracks);
    default: return false;
    }
}

}  // namespace

void HPlaylistDatabase::setPlaylistStepHook(PlaylistStepHook hook) { g_playlistStepHook = hook; }

QStringList HPlaylistDatabase::GetPlayLists()
{
    QStringList result;
    QSqlQueryDebugOnError query(*MainDatabasePtr());
    query.prepare(QStringLiteral("Select * from playlistdesc"));
    if (query.exec()) {
        while (query.next())
            result << query.value(0).toString() << query.value(1).toString() << query.value(3).toString();
    }
    return result;
}

QList<QFileInfo> HPlaylistDatabase::GetPlaylistsFromFolder()
{
    return QDir(playlistFolder()).entryInfoList({QStringLiteral("*.m3u")}, QDir::Files, QDir::Unsorted);
}

void HPlaylistDatabase::FillPlaylistTracks(QString path, int key)
{
    const QFileInfo file(path);
    if (!file.isReadable())
        return;
    const int format = getFormat(file);
    if (format == PLAYLIST_UNKNOWN) {
        qDebug() << "Could not load playlist file " << path;
        return;
    }
    QStringList paths;
    if (!readEntryPaths(file, format, paths)) {
        qDebug() << "Could not read playlist file " << path;
        return;
    }
    TrackList list;
    list.reserve(paths.size());
    for (const QString& entry : std::as_const(paths)) {
        TrackPtr track = m_allTracksValue(entry);
        if (!track)
            track = m_allTracksInsertNew(TrackPtr::create(QFileInfo(entry), false, false));
        list.append(track);
    }
    setTrackList(key, std::move(list));
}

QString HPlaylistDatabase::SavePlaylist(int format, QString name, int key, bool party)
{
    // An empty name (or one of control characters only) would write the
    // hidden file ".m3u".
    if (!party && playlistFileName(name).isEmpty())
        return QString();
    const TrackList tracks = trackList(key);
    const QString path = party ? get_party_playlist_path() : createPlaylistPath(name, format);
    if (format != PLAYLIST_M3U && format != PLAYLIST_PLS && format != PLAYLIST_XSPF)
        return path;
    // A file that could not be written (a name too long for the file
    // system, a full disk) gets no row, and no path is returned.
    const std::unique_ptr<PlaylistFile> playlist = savedPlaylist(format, tracks, path);
    if (!playlist)
        return QString();
    AddPlaylist(playlist.get());
    return path;
}

void HPlaylistDatabase::AddPlaylist(PlaylistFile* playlist)
{
    if (!playlist)
        return;
    const QString url = playlist->path();
    const QString name = playlist->name();
    const QStringList paths = GetTracksIds(playlist->tracks());
    QSqlDatabase* db = MainDatabasePtr();
    ImmediateTransaction transaction(db);
    if (!transaction.isOpen()) {
        TRACE(QStringLiteral("Unable to register playlist %s"), url.toLocal8Bit().constData());
        return;
    }
    if (!CheckDbForPlaylist(url)) {
        QSqlQueryDebugOnError insert(*db);
        insert.prepare(
            QStringLiteral("INSERT INTO playlistdesc (name,description,url) VALUES (:name,:description,:url)"));
        insert.bindValue(QStringLiteral(":name"), name);
        insert.bindValue(QStringLiteral(":description"), QStringLiteral(""));
        insert.bindValue(QStringLiteral(":url"), url);
        if (!insert.exec())
            TRACE(QStringLiteral("Unable to insert database entry for file"));
    }
    const QString id = lastText(db, QStringLiteral("SELECT id from playlistdesc WHERE name=:name"), ":name", name);
    if (id.isEmpty()) {
        TRACE(QStringLiteral("invalid playlist id"));
        transaction.commit();
        return;
    }
    replaceTrackRows(db, id, paths);
    transaction.commit();
}

bool HPlaylistDatabase::CheckDbForPlaylist(QString url)
{
    return !lastText(MainDatabasePtr(), QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"), ":url", url)
                .isEmpty();
}

QStringList HPlaylistDatabase::GetTracksIds(TrackList tracks)
{
    QStringList paths;
    paths.reserve(tracks.size());
    for (const TrackPtr& track : std::as_const(tracks)) {
        if (track)
            paths.append(currentFilePath(*track));
    }
    return paths;
}

void HPlaylistDatabase::UpdatePlaylist(QString path, int key)
{
    const TrackList tracks = trackList(key);
    // The rows follow the file: a file left alone keeps its rows too.
    if (!writeInOwnFormat(QFileInfo(path), tracks))
        return;
    QStringList stored;
    stored.reserve(tracks.size());
    for (const TrackPtr& track : tracks) {
        if (track)
            stored.append(track->absolutepath_2_db());
    }
    QSqlDatabase* db = MainDatabasePtr();
    ImmediateTransaction transaction(db);
    if (!transaction.isOpen())
        return;
    const QString id = lastText(db, QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"), ":url", path);
    if (id.isEmpty())
        return;
    replaceTrackRows(db, id, stored);
    transaction.commit();
}

void HPlaylistDatabase::UpdateCurrentPlaylist(int key)
{
    if (m_playlistSelected.load() && !m_currentPlaylist.isEmpty())
        UpdatePlaylist(QFileInfo(m_currentPlaylist).filePath(), key);
}

void HPlaylistDatabase::RenamePlaylist(QString oldName, QString newName)
{
    newName = playlistFileName(newName);
    if (newName.isEmpty())
        return;
    QSqlDatabase* db = MainDatabasePtr();
    const QString url =
        lastText(db, QStringLiteral("SELECT id, url FROM playlistdesc WHERE name=:name"), ":name", oldName, 1);
    if (url.isEmpty())
        return;
    const QString newUrl = QFileInfo(url).canonicalPath() + QLatin1Char('/') + newName;
    // A row never names a file that is not there: it follows a rename that
    // happened (the target did not exist and the file could be moved).
    if (!QFile::rename(url, newUrl)) {
        qDebug() << "Could not rename playlist" << url << "to" << newUrl;
        return;
    }
    QSqlQueryDebugOnError update(*db);
    update.prepare(QStringLiteral("UPDATE playlistdesc SET name=:name, url=:newUrl WHERE url=:url"));
    update.bindValue(QStringLiteral(":name"), newName);
    update.bindValue(QStringLiteral(":newUrl"), newUrl);
    update.bindValue(QStringLiteral(":url"), url);
    update.exec();
}

void HPlaylistDatabase::DeletePlaylist(QString name)
{
    QSqlDatabase* db = MainDatabasePtr();
    ImmediateTransaction transaction(db);
    if (!transaction.isOpen())
        return;
    bool found = false;
    int id = 0;
    QString url;
    {
        QSqlQueryDebugOnError select(*db);
        select.prepare(QStringLiteral("SELECT id, url FROM playlistdesc WHERE name=:name"));
        select.bindValue(QStringLiteral(":name"), name);
        if (!select.exec())
            return;
        while (select.next()) {
            found = true;
            id = select.value(0).toInt();
            url = select.value(1).toString();
        }
    }
    if (found)
        removePlaylist(db, transaction, id, url);
}

TrackList HPlaylistDatabase::GetTrackList(QString id)
{
    TrackList list;
    QSqlQueryDebugOnError select(*MainDatabasePtr());
    select.prepare(QStringLiteral("SELECT trackId FROM searchplaylist WHERE playlistId=:playlistId"));
    select.bindValue(QStringLiteral(":playlistId"), id);
    if (!select.exec())
        return list;
    while (select.next()) {
        if (TrackPtr track = m_allTracksValue(select.value(0).toString()))
            list.append(track);
    }
    return list;
}

bool HPlaylistDatabase::RenamePlaylistByUrl(QString url, QString newName)
{
    newName = playlistFileName(newName);
    if (url.isEmpty() || newName.isEmpty())
        return false;
    QSqlDatabase* db = MainDatabasePtr();
    if (!CheckDbForPlaylist(url))
        return false;
    const QString newUrl = QFileInfo(url).canonicalPath() + QLatin1Char('/') + newName;
    // Another playlist's file (or this one's own name) is never replaced.
    if (QFileInfo::exists(newUrl)) {
        qDebug() << "Could not rename playlist" << url << "to" << newUrl << ": the file exists";
        return false;
    }
    if (!QFile::rename(url, newUrl)) {
        qDebug() << "Could not rename playlist" << url << "to" << newUrl;
        return false;
    }
    QSqlQueryDebugOnError update(*db);
    update.prepare(QStringLiteral("UPDATE playlistdesc SET name=:name, url=:newUrl WHERE url=:url"));
    update.bindValue(QStringLiteral(":name"), newName);
    update.bindValue(QStringLiteral(":newUrl"), newUrl);
    update.bindValue(QStringLiteral(":url"), url);
    if (update.exec())
        return true;
    // The row keeps naming a file that is there.
    QFile::rename(newUrl, url);
    return false;
}

void HPlaylistDatabase::DeletePlaylistByUrl(QString url)
{
    QSqlDatabase* db = MainDatabasePtr();
    ImmediateTransaction transaction(db);
    if (url.isEmpty() || !transaction.isOpen())
        return;
    const QString id = lastText(db, QStringLiteral("SELECT id FROM playlistdesc WHERE url=:url"), ":url", url);
    if (!id.isEmpty())
        removePlaylist(db, transaction, id.toInt(), url);
}

}  // namespace dj::dbase
