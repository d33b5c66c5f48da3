#pragma once
// The library object over real SQLite files in the test's HOME: a fixture
// that starts every test without an object or database files and ends it
// with Cleanup, and small statement helpers.
#include "library/db/connection_target.h"
#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlRecord>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace library_db_test {

using dj::dbase::HPlaylistDatabase;

inline QString userRoot()
{
    return dj::get_user_directory() + QLatin1Char('/');
}

inline QString mainFile()
{
    return userRoot() + QStringLiteral("ORVANE.db");
}

// Removes a database file with its log and index files, or a folder that
// stands in their place.
inline void removeDatabaseFiles(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QDir(file + suffix).removeRecursively();
        QFile::remove(file + suffix);
    }
}

// Copies a database file with its log, as a killed writer left them, over
// whatever stood at `to`.
inline void copyDatabase(const QString& from, const QString& to)
{
    removeDatabaseFiles(to);
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        if (QFile::exists(from + suffix)) {
            ASSERT_TRUE(QFile::copy(from + suffix, to + suffix));
        }
    }
}

inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline bool run(QSqlDatabase* db, const QString& statement)
{
    QSqlQueryDebugOnError query(*db);
    return query.exec(statement);
}

// The first column of the statement's first row (invalid when none).
inline QVariant value(QSqlDatabase* db, const QString& statement)
{
    QSqlQueryDebugOnError query(*db);
    if (!query.exec(statement) || !query.next())
        return QVariant();
    return query.value(0);
}

// Runs `during` while another connection holds the write lock of the file
// (in WAL mode, so reading goes on), with the library's busy timeout cut to
// 50 ms meanwhile.
inline void whileAnotherWriterHolds(const QString& file, const std::function<void()>& during)
{
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(file);
        ASSERT_TRUE(writer.open());
        ASSERT_TRUE(run(&writer, QStringLiteral("PRAGMA journal_mode = WAL")));
        ASSERT_TRUE(run(&writer, QStringLiteral("BEGIN IMMEDIATE")));
        dj::dbase::setBusyTimeoutMs(50);
        during();
        dj::dbase::setBusyTimeoutMs(5000);
        run(&writer, QStringLiteral("ROLLBACK"));
        writer.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));
}

// Every row of a statement, its fields joined by "|" (NULL as "NULL").
inline QStringList rowTexts(QSqlDatabase* db, const QString& statement)
{
    QStringList result;
    QSqlQueryDebugOnError query(*db);
    query.exec(statement);
    while (query.next()) {
        QStringList fields;
        for (int i = 0; i < query.record().count(); ++i)
            fields.append(query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        result.append(fields.join(QLatin1Char('|')));
    }
    return result;
}

// The options table and the 28-column tracks table (no smart_advisor, no
// tags_read) of an older main database.
inline const QString kOldAdminTable = QStringLiteral(
    "CREATE TABLE 'tblAdmin' ('key' TEXT PRIMARY KEY NOT NULL UNIQUE, 'group' TEXT NOT NULL DEFAULT GENERAL, 'keyval' TEXT)");
inline const QString kOldTracksTable = QStringLiteral(
    "CREATE TABLE tracks (id INTEGER PRIMARY KEY, album TEXT, albumartist TEXT, artist TEXT, "
    "bitrate INTEGER, bpm DECIMAL(5,1), max_val_gain FLOAT, comment TEXT, composer TEXT, "
    "coverimage TEXT, title TEXT, tracknumber INTEGER, drive TEXT, filepath TEXT, filename TEXT, "
    "absolutepath TEXT, filetype TEXT, key INTEGER, genre TEXT, filesize INTEGER, length DATETIME, "
    "rating INTEGER, filedate DATETIME, year INTEGER, playcount INTEGER, first_played DATETIME, "
    "last_played DATETIME, first_seen DATETIME)");
inline const QString kVersion43 = QStringLiteral("INSERT INTO tblAdmin VALUES ('DB_VERSION', 'GENERAL', '0.043')");

class LibraryDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
    }
    void TearDown() override
    {
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
    }
    static HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }
};

} // namespace library_db_test
