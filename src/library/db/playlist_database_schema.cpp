// The format of ORVANE.db: creating and upgrading the tables of a database,
// the version mark of the main database, and switching the database.
#include "library/db/playlist_database.h"

#include "library/db/connection_target.h"
#include "library/db/damaged_database.h"
#include "library/db/loudness_version.h"
#include "library/db/sql_query_debug_on_error.h"

#include "app/base/trace.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlRecord>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace dj::dbase {

namespace {

// The hook that checkStep calls after each step of a table check. It is atomic so that
// setCheckStepHook may swap it while another thread runs a check. It stays null until set, and
// while it is null checkStep does nothing.
std::atomic<HPlaylistDatabase::CheckStepHook> g_checkStepHook{nullptr};

// The DB_VERSION text that checkDatabaseVersion compares with the tblAdmin setting. A main
// database whose stored value differs goes through the whole table check in CheckDatabase.
const char* const kVersion = "0.044";

// One column of the tracks table, given as two Latin-1 literals; sqlColumnText joins them for both
// CREATE TABLE and ALTER TABLE ADD.
struct SqlColumn {
    const char* name;
    const char* type;
};

// The columns of the tracks table after its id, in stored order, with their
// SQL types: the table is created from them, and a table lacking one gets it
// added.
constexpr SqlColumn kTrackSqlColumns[] = {
    {"album", "CHARACTER VARYING(255)"},        {"albumartist", "CHARACTER VARYING(255)"},
    {"artist", "CHARACTER VARYING(255)"},       {"bitrate", "INTEGER"},
    {"comment", "CHARACTER VARYING(100)"},      {"composer", "CHARACTER VARYING(255)"},
    {"coverimage", "CHARACTER VARYING(255)"},   {"title", "CHARACTER VARYING(255)"},
    {"smart_advisor", "INTEGER"},               {"bpm", "DECIMAL(5,1)"},
    {"max_val_gain", "FLOAT"},                  {"tracknumber", "INTEGER"},
    {"drive", "CHARACTER VARYING(16)"},         {"filepath", "CHARACTER VARYING(255)"},
    {"filename", "CHARACTER VARYING(255)"},     {"absolutepath", "CHARACTER VARYING(255)"},
    {"filetype", "CHARACTER VARYING(16)"},      {"key", "INTEGER"},
    {"genre", "CHARACTER VARYING(100)"},        {"filesize", "INTEGER"},
    {"length", "DATETIME"},                     {"rating", "INTEGER"},
    {"filedate", "DATETIME"},                   {"year", "INTEGER"},
    {"playcount", "INTEGER"},                   {"first_played", "DATETIME"},
    {"last_played", "DATETIME"},                {"first_seen", "DATETIME"},
    {"tags_read", "INTEGER"},
};

// For example, {"bpm", "DECIMAL(5,1)"} gives "bpm DECIMAL(5,1)".
QString sqlColumnText(const SqlColumn& column)
{
    return QString::fromLatin1(column.name) + QLatin1Char(' ') + QString::fromLatin1(column.type);
}

// "CREATE TABLE tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, album ..., tags_read INTEGER)".
QString createTracksStatement()
{
    // The id is not part of kTrackSqlColumns, so it is put first here. The created table then has
    // 1 + 29 = 30 columns, the width createTracksTable compares its probe with.
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const SqlColumn& column : kTrackSqlColumns)
        columns.append(sqlColumnText(column));
    return QStringLiteral("CREATE TABLE tracks (%1)").arg(columns.join(QStringLiteral(", ")));
}

// The columns an old tracks table hands over to a rebuilt one, in order.
const QStringList kCopiedTrackColumns = {
    QStringLiteral("album"),        QStringLiteral("albumartist"),  QStringLiteral("artist"),
    QStringLiteral("bitrate"),      QStringLiteral("bpm"),          QStringLiteral("max_val_gain"),
    QStringLiteral("comment"),      QStringLiteral("composer"),     QStringLiteral("coverimage"),
    QStringLiteral("title"),        QStringLiteral("tracknumber"),  QStringLiteral("drive"),
    QStringLiteral("filepath"),     QStringLiteral("filename"),     QStringLiteral("absolutepath"),
    QStringLiteral("filetype"),     QStringLiteral("key"),          QStringLiteral("genre"),
    QStringLiteral("filesize"),     QStringLiteral("length"),       QStringLiteral("rating"),
    QStringLiteral("filedate"),     QStringLiteral("year"),         QStringLiteral("playcount"),
    QStringLiteral("first_played"), QStringLiteral("last_played"),  QStringLiteral("first_seen"),
};

// The width of a complete tblFolderScan. When an existing table's probe gives any other count,
// createFavoriteFolderTable adds DisplayName.
constexpr int kFolderColumns = 4;
// The width of a current tracks table: the id plus each entry of kTrackSqlColumns. The
// static_assert stops the build as soon as that list no longer holds 29 entries.
constexpr int kTrackColumns = 1 + int(std::size(kTrackSqlColumns));
static_assert(kTrackColumns == 30);
// The width of trackBeats once it has bpmoffset. When an existing table has another count,
// createBeatsTable adds that column.
constexpr int kBeatColumns = 5;

// Runs one statement through QSqlQueryDebugOnError and returns whether exec succeeded.
// probeColumns deliberately uses a plain QSqlQuery instead.
bool run(QSqlDatabase* db, const QString& statement)
{
    QSqlQueryDebugOnError query(*db);
    return query.exec(statement);
}

// Runs a table's probe; -1 when it fails, else the column count of its result.
// A missing table is an expected answer (a fresh database): the probe's
// failure prints nothing.
int probeColumns(QSqlDatabase* db, const QString& probe, QStringList* names = nullptr)
{
    QSqlQuery query(*db);
    if (!query.exec(probe))
        return -1;
    // The record of a SELECT carries its column names even before a row is fetched, so an empty
    // table still reports its width.
    const QSqlRecord record = query.record();
    if (names) {
        for (int i = 0; i < record.count(); ++i)
            names->append(record.fieldName(i));
    }
    // For the "SELECT count(*)" probes this is always 1; ensureTable and its callers only test
    // whether it is >= 0.
    return record.count();
}

// Probe-and-create without a column check; true when the table exists or
// was created.
bool ensureTable(QSqlDatabase* db, const QString& table, const QString& create)
{
    TRACE(QStringLiteral("Checking table %1...").arg(table));
    // count(*) is enough here, because only the table's existence matters; its columns are never
    // compared.
    if (probeColumns(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)) >= 0) {
        TRACE(QStringLiteral("Table %1 exists.").arg(table));
        return true;
    }
    TRACE(QStringLiteral("Table %1 doesn't exist, creating it...").arg(table));
    if (run(db, create))
        return true;
    TRACE(QStringLiteral("Failed to create table %1, bailing out.").arg(table));
    return false;
}

// Probe-and-create with a column check: the probe's column count, or -1
// after the table was created (or could not be).
int ensureTableColumns(QSqlDatabase* db, const QString& table, const QString& create,
                       QStringList* names = nullptr)
{
    TRACE(QStringLiteral("Checking table %1...").arg(table));
    // LIMIT 1 keeps the probe from reading the whole table, since only the result's columns are
    // used. names is filled only when the probe succeeds.
    const int columns = probeColumns(db, QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table), names);
    if (columns >= 0) {
        TRACE(QStringLiteral("Table %1 exists.").arg(table));
        return columns;
    }
    TRACE(QStringLiteral("Table %1 doesn't exist, creating it...").arg(table));
    // Success and failure both end in -1, so callers skip their column repair for a table just
    // created with the current layout.
    if (!run(db, create))
        TRACE(QStringLiteral("Failed to create table %1, bailing out.").arg(table));
    return -1;
}

// The library file, with its log, of every user folder of a sibling edition:
// a folder beside `userFolder` whose name starts with "ORVANE ".
QFileInfoList siblingLibraryFiles(const QDir& userFolder)
{
    // A copy of the folder, so cdUp moves to its parent without touching the caller's QDir.
    QDir documents(userFolder);
    QFileInfoList files;
    // A folder with no parent yields an empty list, and ImportExistingDBFile then returns false.
    if (!documents.cdUp())
        return files;
    // The order by name is not kept: ImportExistingDBFile sorts the result again by modification
    // time.
    const QFileInfoList folders =
        documents.entryInfoList({QStringLiteral("ORVANE *")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders) {
        const QFileInfo file(folder.absoluteFilePath() + QStringLiteral("/ORVANE.db"));
        // The user's own folder is excluded by comparing names. A sibling folder whose ORVANE.db
        // is not a regular file is skipped.
        if (folder.fileName() != userFolder.dirName() && file.isFile())
            files.append(file);
    }
    return files;
}

// The file and its write-ahead log (which holds its latest committed rows);
// the index file is rebuilt by SQLite.
bool copyDatabaseFile(const QString& from, const QString& to)
{
    // Clears the target first, because QFile::copy refuses to overwrite an existing file, so a
    // leftover staged copy would make every later import fail.
    deleteDatabaseFiles(to);
    const QString log = QStringLiteral("-wal");
    // The log is optional: a source without "-wal" is copied alone. When the log exists it must
    // copy as well, or the whole copy counts as failed.
    const bool copied = QFile::copy(from, to) && (!QFile::exists(from + log) || QFile::copy(from + log, to + log));
    if (!copied)
        deleteDatabaseFiles(to);
    return copied;
}

// QFile::rename also refuses an existing target, which is why ImportExistingDBFile deletes the
// target's files before calling this.
bool renameDatabaseFile(const QString& from, const QString& to)
{
    const QString log = QStringLiteral("-wal");
    return QFile::rename(from, to) && (!QFile::exists(from + log) || QFile::rename(from + log, to + log));
}

} // namespace

// Replaces the main library with the newest sibling library. It returns false when there is no
// sibling or the staged copy fails; otherwise it returns the result of the rename.
bool HPlaylistDatabase::ImportExistingDBFile()
{
    QFileInfoList files = siblingLibraryFiles(QDir(m_mainDatabaseRoot));
    if (files.isEmpty())
        return false;
    // Newest first, so constFirst picks the most recently modified library. For example, of two
    // editions the one written later wins.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    const QString target = databaseFileName(m_mainDatabaseRoot);
    // Copied beside the main file first: a failed copy leaves the library as
    // it was.
    const QString staged = target + QStringLiteral(".import");
    if (!copyDatabaseFile(files.constFirst().absoluteFilePath(), staged))
        return false;
    // The main connection is closed before its files are deleted and replaced, so it does not keep
    // using the old file.
    CloseDatabase(m_mainDatabaseRoot);
    deleteDatabaseFiles(target);
    return renameDatabaseFile(staged, target);
}

void HPlaylistDatabase::setCheckStepHook(CheckStepHook hook)
{
    // A null hook clears it, so checkStep does nothing again.
    g_checkStepHook = hook;
}

void HPlaylistDatabase::checkStep(const char* step)
{
    // The hook is loaded once, so a concurrent setCheckStepHook cannot null it between the test
    // and the call.
    if (const CheckStepHook hook = g_checkStepHook.load())
        hook(step);
}

// True only when tblAdmin exists and its DB_VERSION equals kVersion. A missing tblAdmin, as in a
// fresh database, returns false without reading any setting.
bool HPlaylistDatabase::checkDatabaseVersion()
{
    TRACE(QStringLiteral("Checking table  tblAdmin     ..."));
    if (probeColumns(MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tblAdmin")) < 0)
        return false;
    TRACE(QStringLiteral("Table tblAdmin exists."));
    const QString version = GetSettingsKeyValue(QStringLiteral("DB_VERSION"));
    TRACE(QStringLiteral("DATABASE VERSION=%1").arg(version));
    return version == QLatin1String(kVersion);
}

// Probes tblAdmin and creates it when it is missing. SetDefaultSettings runs in every case, even
// after a failed create.
void HPlaylistDatabase::createAdminTable()
{
    QSqlDatabase* db = MainDatabasePtr();
    if (probeColumns(db, QStringLiteral("SELECT count(*) FROM tblAdmin")) >= 0) {
        TRACE(QStringLiteral("Table tblAdmin exists."));
    } else if (!run(db, QStringLiteral("CREATE TABLE 'tblAdmin' ('key' TEXT PRIMARY KEY  NOT NULL  UNIQUE , "
                                       "'group' TEXT NOT NULL  DEFAULT GENERAL, 'keyval' TEXT)"))) {
        TRACE(QStringLiteral("Failed to create table tblAdmin, bailing out."));
    }
    SetDefaultSettings();
    checkStep("tblAdmin");
}

// The samples table is only checked for existence; its columns are never compared.
void HPlaylistDatabase::createSamplesTable()
{
    ensureTable(MainDatabasePtr(), QStringLiteral("samples"),
                QStringLiteral("CREATE TABLE samples (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "sampleId CHARACTER VARYING(100))"));
    checkStep("samples");
}

void HPlaylistDatabase::createRecordingsTable()
{
    ensureTable(MainDatabasePtr(), QStringLiteral("recordings"),
                QStringLiteral("CREATE TABLE recordings (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "recordId CHARACTER VARYING(100))"));
    checkStep("recordings");
}

void HPlaylistDatabase::createFavoriteFolderTable(QSqlDatabase* db)
{
    const int columns = ensureTableColumns(
        db, QStringLiteral("tblFolderScan"),
        QStringLiteral("CREATE TABLE tblFolderScan (Scan NUMERIC, FolderID INTEGER PRIMARY KEY, "
                       "FolderPath TEXT, DisplayName TEXT)"));
    // The probe gives -1 when the table was just created with DisplayName or could not be made.
    // Only an existing table of another width is altered: for example, a 3-column table without
    // DisplayName becomes 4 columns.
    if (columns >= 0 && columns != kFolderColumns)
        run(db, QStringLiteral("ALTER TABLE tblFolderScan ADD DisplayName TEXT"));
    checkStep("tblFolderScan");
}

// Returns false only when a rebuild's row copy failed; CheckDatabase's check then returns false
// and the transaction is rolled back.
bool HPlaylistDatabase::createTracksTable(QSqlDatabase* db)
{
    QStringList oldColumns;
    const int columns = ensureTableColumns(db, QStringLiteral("tracks"), createTracksStatement(), &oldColumns);
    bool kept = true;
    // For example, a 28-column table from an earlier version still has absolutepath, so it is
    // rebuilt. A foreign table named tracks without that column is renamed aside instead.
    if (columns >= 0 && columns != kTrackColumns) {
        if (oldColumns.contains(QStringLiteral("absolutepath")))
            kept = rebuildTracksTable(db, oldColumns);
        else
            setTracksTableAside(db);
    }
    checkStep("tracks");
    return kept;
}

// The old table moves to temptracks, a new one takes its rows by the copied
// columns the old one has (new ids, tags_read NULL), and temptracks goes.
// A failed copy keeps temptracks: the caller undoes the whole check.
bool HPlaylistDatabase::rebuildTracksTable(QSqlDatabase* db, const QStringList& oldColumns)
{
    // Keeps only the columns the old table has, in the order of kCopiedTrackColumns. The list is
    // never empty, because only tables holding absolutepath reach this method.
    QStringList copied;
    for (const QString& column : kCopiedTrackColumns) {
        if (oldColumns.contains(column))
            copied.append(column);
    }
    // A temptracks table left by an interrupted check would block the rename that follows.
    run(db, QStringLiteral("DROP TABLE IF EXISTS temptracks"));
    checkStep("drop temptracks");
    run(db, QStringLiteral("ALTER TABLE tracks RENAME TO temptracks"));
    checkStep("rename tracks");
    run(db, createTracksStatement());
    checkStep("create tracks");
    const QString list = copied.join(QStringLiteral(", "));
    // The same list is named on both sides, so values pair up by column name. Columns outside the
    // list, such as smart_advisor and tags_read, start out NULL.
    if (!run(db, QStringLiteral("INSERT INTO tracks (%1) SELECT %1 FROM temptracks").arg(list)))
        return false;
    checkStep("copy tracks");
    run(db, QStringLiteral("DROP TABLE temptracks"));
    checkStep("drop temptracks after copy");
    return true;
}

// A tracks table without paths is not ours: it is kept under another name.
void HPlaylistDatabase::setTracksTableAside(QSqlDatabase* db)
{
    // The timestamp to the second gives a new name on each run, so an earlier aside table is not
    // replaced.
    const QString aside = QStringLiteral("tracks_set_aside_%1")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    run(db, QStringLiteral("ALTER TABLE tracks RENAME TO %1").arg(aside));
    checkStep("set tracks aside");
    run(db, createTracksStatement());
    // Queued rather than reported: checkInTransaction reports it only after the commit, and clears
    // it on rollback.
    m_pendingErrors.append(QStringLiteral("The tracks table of %1 is not a library table; it was kept as %2.")
                               .arg(db->databaseName(), aside));
}

void HPlaylistDatabase::createPlaylistsTables(QSqlDatabase* db)
{
    ensureTable(db, QStringLiteral("playlistdesc"),
                QStringLiteral("CREATE TABLE playlistdesc (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "name CHARACTER VARYING(100), description CHARACTER VARYING(100), "
                               "url CHARACTER VARYING(100))"));
    ensureTable(db, QStringLiteral("playlists"),
                QStringLiteral("CREATE TABLE playlists (id INTEGER PRIMARY KEY AUTOINCREMENT, playlistId INT, "
                               "trackId CHARACTER VARYING(100))"));
    checkStep("playlists");
}

void HPlaylistDatabase::createBeatsTable(QSqlDatabase* db)
{
    const int columns = ensureTableColumns(
        db, QStringLiteral("trackBeats"),
        QStringLiteral("CREATE TABLE trackBeats (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "trackId CHARACTER VARYING(100), beatpos DECIMAL(5,1), timesignature INTEGER, "
                       "bpmoffset DECIMAL(5,1))"));
    if (columns >= 0 && columns != kBeatColumns)
        run(db, QStringLiteral("ALTER TABLE trackBeats ADD bpmoffset DECIMAL(5,1)"));
    checkStep("trackBeats");
}

void HPlaylistDatabase::createCuesTable(QSqlDatabase* db)
{
    ensureTable(db, QStringLiteral("trackCues"),
                QStringLiteral("CREATE TABLE trackCues (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "trackId CHARACTER VARYING(100), cuename CHARACTER VARYING(100), "
                               "cuenumber INTEGER, cuepos DECIMAL(5,1))"));
    checkStep("trackCues");
}

void HPlaylistDatabase::createindexfortable(QSqlDatabase* db)
{
    // Each index comes with the trace written if it fails. IF NOT EXISTS makes a repeated check
    // harmless. The unique index on absolutepath cannot be built while two rows share a path, and
    // that failure is only traced.
    const std::pair<const char*, const char*> indexes[] = {
        {"CREATE UNIQUE INDEX IF NOT EXISTS tracksIndex ON tracks (absolutepath ASC);",
         "Failed to create table index for tracksIndex"},
        {"CREATE UNIQUE INDEX IF NOT EXISTS trackBeatsIndex ON trackBeats (trackId ASC);",
         "Failed to create table index for trackBeats"},
        {"CREATE INDEX IF NOT EXISTS trackCuesIndex ON trackCues (trackId ASC);",
         "Failed to create table index for trackCues"},
    };
    for (const auto& [statement, failure] : indexes) {
        if (!run(db, QString::fromLatin1(statement)))
            TRACE(QString::fromLatin1(failure));
    }
    checkStep("indexes");
}

// Only the tracks table's result is returned; failures of the other tables leave the check
// running.
bool HPlaylistDatabase::createTables(QSqlDatabase* db)
{
    createFavoriteFolderTable(db);
    const bool kept = createTracksTable(db);
    createPlaylistsTables(db);
    createBeatsTable(db);
    createCuesTable(db);
    return kept;
}

// Created only when missing; nothing in the table check calls it.
void HPlaylistDatabase::createCurrentPlaylistTable(QSqlDatabase* db)
{
    ensureTable(db, QStringLiteral("tblCurentPlaylist"),
                QStringLiteral("CREATE TABLE tblCurentPlaylist (id INTEGER PRIMARY KEY AUTOINCREMENT,   trackId    INTEGER)"));
}

void HPlaylistDatabase::createHistoryTable(QSqlDatabase* db)
{
    ensureTable(db, QStringLiteral("history"),
                QStringLiteral("CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "trackId CHARACTER VARYING(100), firstOpened DATETIME)"));
}

// DROP TABLE without IF EXISTS: a missing table only makes that one statement fail, and the loop
// goes on to the next table.
void HPlaylistDatabase::deleteDatabaseTables()
{
    QSqlDatabase* db = MainDatabasePtr();
    for (const char* table : {"tblAdmin", "tblFolderScan", "tracks", "playlists", "playlistdesc", "samples",
                              "recordings", "trackBeats", "trackCues"})
        run(db, QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
}

// Only adds columns that are missing. Existing columns are never removed or retyped.
void HPlaylistDatabase::CheckDatabaseTables()
{
    QSqlDatabase* db = MainDatabasePtr();
    // SQLite has no DESCRIBE: its failure would count every column as
    // missing. The table_info pragma names the columns in its second field.
    QStringList present;
    {
        QSqlQueryDebugOnError columns(*db);
        columns.exec(QStringLiteral("PRAGMA table_info(tracks)"));
        while (columns.next())
            present.append(columns.value(1).toString());
    }
    // For example, a table lacking first_seen gets "ALTER TABLE tracks ADD first_seen DATETIME".
    // The new column goes at the end of the table, so its stored position can differ from the
    // list.
    for (const SqlColumn& column : kTrackSqlColumns) {
        if (!present.contains(QLatin1String(column.name)))
            run(db, QStringLiteral("ALTER TABLE tracks ADD ") + sqlColumnText(column));
    }
}

bool HPlaylistDatabase::createDatabaseTables(QSqlDatabase* db)
{
    // Probed before createTables, because after that call the table always exists.
    const bool newTracks = probeColumns(db, QStringLiteral("SELECT * FROM tracks LIMIT 1")) < 0;
    if (!createTables(db))
        return false;
    // A new table holds no loudness of an earlier version.
    if (newTracks && !markLoudnessVersion(db))
        return false;
    // The indexes come last, after the tables they cover exist.
    createindexfortable(db);
    return true;
}

void HPlaylistDatabase::checkInTransaction(QSqlDatabase* db, const std::function<bool()>& check)
{
    // Without the transaction the check could not be undone: it waits for
    // the next start (another writer kept the file past the busy timeout, or
    // the medium is read-only).
    if (!run(db, QStringLiteral("BEGIN IMMEDIATE")))
        return;
    checkStep("begin");
    // A failing check or a failing commit undoes every step. The queued errors are dropped and the
    // settings cache is cleared, so nothing from the undone transaction outlives it.
    if (!check() || !run(db, QStringLiteral("COMMIT"))) {
        run(db, QStringLiteral("ROLLBACK"));
        m_pendingErrors.clear();
        m_settingsCache.clear();
        return;
    }
    checkStep("commit");
    // The exchange empties m_pendingErrors before any report is made, so the next check starts
    // with an empty queue.
    const QStringList errors = std::exchange(m_pendingErrors, {});
    for (const QString& text : errors)
        reportDatabaseError(text);
}

void HPlaylistDatabase::CheckDatabase(const QString& path)
{
    // A prefix test: any path under the main root is treated as the main database. When its
    // version matches, the check is skipped entirely.
    if (path.startsWith(m_mainDatabaseRoot)) {
        if (checkDatabaseVersion())
            return;
        QSqlDatabase* db = MainDatabasePtr();
        // The admin, samples and recordings tables belong to the main database only;
        // UpdateDatabase runs only after the other tables were checked successfully.
        checkInTransaction(db, [this, db] {
            createAdminTable();
            createSamplesTable();
            createRecordingsTable();
            if (!createDatabaseTables(db))
                return false;
            UpdateDatabase();
            return true;
        });
        return;
    }
    // Other paths are checked only when they are registered in m_databases.
    if (!m_databases.contains(path))
        return;
    QSqlDatabase* db = connectDB(path, true);
    checkInTransaction(db, [this, db] { return createDatabaseTables(db); });
}

QString HPlaylistDatabase::loadedDatabasePath() const
{
    // Guarded by the same mutex as the write in LoadDatabase.
    const QMutexLocker lock(&m_libraryMutex);
    return m_loadedDatabasePath;
}

// Records the path, checks the database, then starts the save thread. It returns false only for an
// existing file under the main root.
bool HPlaylistDatabase::LoadDatabase(const QString& path)
{
    {
        const QMutexLocker lock(&m_libraryMutex);
        m_loadedDatabasePath = path;
    }
    // The main file is missing at every first start: it is simply created.
    if (!QFile::exists(path) && path != databaseFileName(m_mainDatabaseRoot)) {
        reportDatabaseError(QStringLiteral("Database %1 does not exist. Database set to default").arg(path));
        CheckDatabase(path);
        startSaveThread();
        return true;
    }
    // The main database is checked on its existing connection, without being closed and
    // reconnected.
    if (path.startsWith(m_mainDatabaseRoot)) {
        CheckDatabase(path);
        startSaveThread();
        return false;
    }
    // Any other database is closed and connected again before its check.
    CloseDatabase(path);
    connectDB(path, false);
    CheckDatabase(path);
    startSaveThread();
    return true;
}

} // namespace dj::dbase
