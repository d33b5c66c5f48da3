/*
 * Keeps the LOUDNESS_VERSION row of tblAdmin set to "2". storedVersion reads it, and a failed
 * query and a missing row both give empty. keepCurrentLoudnessOnly resets max_val_gain and writes
 * the mark in one transaction, so both land or neither does.
 */
#include "library/db/loudness_version.h"

#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QDebug>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

const QString kKey = QStringLiteral("LOUDNESS_VERSION");
const QString kVersion = QStringLiteral("2");

bool run(QSqlDatabase* db, const QString& statement)
{
    QSqlQueryDebugOnError query(*db);
    return query.exec(statement);
}

// The stored version; empty without the row or the table.
QString storedVersion(QSqlDatabase* db)
{
    QSqlQuery query(*db);
    query.prepare(QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), kKey);
    if (!query.exec() || !query.next())
        return {};
    return query.value(0).toString();
}

}  // namespace

bool markLoudnessVersion(QSqlDatabase* db)
{
    // An existing tblAdmin is left as it is. INSERT OR REPLACE overwrites by the primary key, so
    // repeated calls keep one row.
    if (!run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS 'tblAdmin' ('key' TEXT PRIMARY KEY  NOT NULL  UNIQUE , "
                                "'group' TEXT NOT NULL  DEFAULT GENERAL, 'keyval' TEXT)")))
        return false;
    QSqlQueryDebugOnError query(*db);
    query.prepare(
        QStringLiteral("INSERT OR REPLACE INTO tblAdmin ('key', 'group', 'keyval') VALUES (:key, 'GENERAL', :val)"));
    query.bindValue(QStringLiteral(":key"), kKey);
    query.bindValue(QStringLiteral(":val"), kVersion);
    return query.exec();
}

void forgetLoudnessVersion(QSqlDatabase* db)
{
    QSqlQuery query(*db);
    query.prepare(QStringLiteral("DELETE FROM tblAdmin WHERE key = :key"));
    query.bindValue(QStringLiteral(":key"), kKey);
    // The result is ignored: without the table, nothing changes.
    query.exec();
}

bool loudnessIsCurrent(QSqlDatabase* db)
{
    // A null or closed database gives false without any query.
    return db && db->isOpen() && storedVersion(db) == kVersion;
}

bool keepCurrentLoudnessOnly(QSqlDatabase* db)
{
    if (!db || !db->isOpen())
        return false;
    // Already current: no transaction is opened and nothing is written.
    if (storedVersion(db) == kVersion)
        return true;
    // BEGIN IMMEDIATE takes the write lock at once, so a busy or read-only file fails here before
    // any change.
    if (!run(db, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (!run(db, QStringLiteral("UPDATE tracks SET max_val_gain = -9999.0")) || !markLoudnessVersion(db) ||
        !run(db, QStringLiteral("COMMIT"))) {
        // Any of the three steps failing rolls back the reset together with the mark.
        run(db, QStringLiteral("ROLLBACK"));
        return false;
    }
    qDebug() << "Loudness stored by an earlier version is measured again:" << db->databaseName();
    return true;
}

}  // namespace dj::dbase
