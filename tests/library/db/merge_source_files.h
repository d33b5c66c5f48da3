#pragma once
// Other library files for the merge tests, written with plain SQL on a
// connection of the test's own: the tables of the current layout, rows given
// by column name, and a look at a file that must stay as it was.
#include "library/db/library_db_test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStringList>

#include <atomic>
#include <utility>

namespace library_merge_test {

using namespace library_db_test;

inline const QString kTracksTable = QStringLiteral(
    "CREATE TABLE tracks (id INTEGER PRIMARY KEY AUTOINCREMENT, album TEXT, albumartist TEXT, artist TEXT, "
    "bitrate INTEGER, comment TEXT, composer TEXT, coverimage TEXT, title TEXT, smart_advisor INTEGER, "
    "bpm DECIMAL(5,1), max_val_gain FLOAT, tracknumber INTEGER, drive TEXT, filepath TEXT, filename TEXT, "
    "absolutepath TEXT, filetype TEXT, key INTEGER, genre TEXT, filesize INTEGER, length DATETIME, "
    "rating INTEGER, filedate DATETIME, year INTEGER, playcount INTEGER, first_played DATETIME, "
    "last_played DATETIME, first_seen DATETIME, tags_read INTEGER)");
inline const QString kBeatsTable = QStringLiteral(
    "CREATE TABLE trackBeats (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, beatpos DECIMAL(5,1), "
    "timesignature INTEGER, bpmoffset DECIMAL(5,1))");
inline const QString kCuesTable = QStringLiteral(
    "CREATE TABLE trackCues (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, cuename TEXT, "
    "cuenumber INTEGER, cuepos DECIMAL(5,1))");
// The mark that vouches for the stored loudness (max_val_gain).
inline const QStringList kLoudnessMark = {
    QStringLiteral("CREATE TABLE tblAdmin ('key' TEXT PRIMARY KEY, 'group' TEXT, 'keyval' TEXT)"),
    QStringLiteral("INSERT INTO tblAdmin VALUES ('LOUDNESS_VERSION', 'GENERAL', '2')"),
};
inline const QStringList kLibraryTables = {kTracksTable, kBeatsTable, kCuesTable};

using Values = QList<std::pair<QString, QVariant>>;

// A value as an SQL literal: texts quoted, byte arrays as blobs, invalid as NULL.
inline QString literal(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return value.toString();
}

inline QString insertInto(const QString& table, const Values& values)
{
    QStringList names;
    QStringList literals;
    for (const auto& [name, value] : values) {
        names.append(name);
        literals.append(literal(value));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')),
                                                               literals.join(QLatin1Char(',')));
}

// A tracks row of a file under /music with its path columns.
inline QString trackRow(const QString& path, const Values& more = {})
{
    const int slash = int(path.lastIndexOf(QLatin1Char('/')));
    Values values = {{QStringLiteral("absolutepath"), path},
                     {QStringLiteral("filepath"), path.left(slash)},
                     {QStringLiteral("filename"), path.mid(slash + 1)},
                     {QStringLiteral("drive"), QStringLiteral("/")}};
    values += more;
    return insertInto(QStringLiteral("tracks"), values);
}

inline QString cueRow(const QString& trackId, int number, double seconds, const QString& name)
{
    return insertInto(QStringLiteral("trackCues"), {{QStringLiteral("trackId"), trackId},
                                                    {QStringLiteral("cuename"), name},
                                                    {QStringLiteral("cuenumber"), number},
                                                    {QStringLiteral("cuepos"), seconds}});
}

inline QString beatRow(const QString& trackId, double position, int timeSignature, double offset)
{
    return insertInto(QStringLiteral("trackBeats"), {{QStringLiteral("trackId"), trackId},
                                                     {QStringLiteral("beatpos"), position},
                                                     {QStringLiteral("timesignature"), timeSignature},
                                                     {QStringLiteral("bpmoffset"), offset}});
}

// Runs the statements on a fresh file; false when one fails. With `wal` the
// file is left in write-ahead-log mode (its log gone once closed).
inline bool writeSource(const QString& file, const QStringList& statements, bool wal = false)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("merge-source-%1").arg(++serial);
    removeDatabaseFiles(file);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        if (ok && wal)
            ok = run(&db, QStringLiteral("PRAGMA journal_mode = WAL"));
        ok = ok && run(&db, QStringLiteral("BEGIN"));
        for (const QString& statement : statements) {
            if (ok && !run(&db, statement)) {
                ADD_FAILURE() << "failed: " << statement.left(200).toStdString();
                ok = false;
            }
        }
        ok = ok && run(&db, QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// What a file and whatever lies beside it hold: the names in its folder and
// the hash of each.
inline QStringList folderState(const QString& folder)
{
    QStringList state;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        state.append(name + QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(readFileBytes(dir.filePath(name)),
                                                                   QCryptographicHash::Md5)
                                             .toHex()));
    return state;
}

// Ends the library object once its save worker has written its whole queue
// (Cleanup without a progress callback drops what is still queued).
inline void cleanupAfterSaves()
{
    HPlaylistDatabase::Cleanup([](int, void*) { return true; }, nullptr);
}

// Every row of a statement on a file, read through a connection of the
// test's own (the library object may be gone).
inline QStringList fileRows(const QString& file, const QString& statement)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("merge-look-%1").arg(++serial);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            rows = rowTexts(&db, statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace library_merge_test
