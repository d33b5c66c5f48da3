#pragma once
// The library object over real SQLite files in the test's HOME: a fixture
// that starts every test without an object or database files and ends it
// with Cleanup, and small statement helpers.
#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"

#include "app/base/folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

#include <gtest/gtest.h>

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
    for (const QString suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QDir(file + suffix).removeRecursively();
        QFile::remove(file + suffix);
    }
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
