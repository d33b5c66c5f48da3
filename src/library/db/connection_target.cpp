#include "library/db/connection_target.h"

#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>

#include <atomic>

namespace dj::dbase {

namespace {

constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Without a wait, a reader meeting the save thread's write fails at once with "database is locked".
std::atomic<int> g_busyTimeoutMs{5000};

QString busyOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs());
}

int primaryCode(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return 0;
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    return number ? (code & 0xff) : -1;
}

// Runs one statement; returns its primary SQLite code (0 on success).
int run(const QSqlDatabase& db, const QString& statement)
{
    QSqlQueryDebugOnError query(db);
    if (query.exec(statement)) {
        while (query.next()) {
        }
        return 0;
    }
    return primaryCode(query.lastError());
}

// The quick check's answer: "ok", or the first problem it found.
OpenResult quickCheck(const QSqlDatabase& db)
{
    QSqlQueryDebugOnError query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return {true, primaryCode(query.lastError())};
    const bool ok = query.next() && query.value(0).toString() == QStringLiteral("ok");
    const int code = primaryCode(query.lastError());
    return {true, code, code == 0 && !ok};
}

OpenResult applySettings(const QSqlDatabase& db, ConnectionTarget::Kind kind, QuickCheck check)
{
    if (kind == ConnectionTarget::File) {
        // Writes left unsynced can corrupt the library on a power loss; WAL keeps synced saves quick.
        if (const int code = run(db, QStringLiteral("PRAGMA journal_mode = WAL")))
            return {true, code};
        if (const int code = run(db, QStringLiteral("PRAGMA synchronous = NORMAL")))
            return {true, code};
    }
    if (kind != ConnectionTarget::Memory && check == QuickCheck::Run)
        return quickCheck(db);
    return {true, run(db, QStringLiteral("SELECT count(*) FROM sqlite_master"))};
}

} // namespace

int busyTimeoutMs()
{
    return g_busyTimeoutMs.load();
}

void setBusyTimeoutMs(int milliseconds)
{
    g_busyTimeoutMs = milliseconds;
}

QString databaseFileName(const QString& root)
{
    return root + QStringLiteral("ORVANE.db");
}

ConnectionTarget ConnectionTarget::file(const QString& root)
{
    return {File, databaseFileName(root), busyOption(), 0};
}

ConnectionTarget ConnectionTarget::readOnlyFile(const QString& root)
{
    const QByteArray path = QUrl::toPercentEncoding(databaseFileName(root), "/");
    return {ReadOnlyFile, QStringLiteral("file:%1?immutable=1").arg(QString::fromLatin1(path)),
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;") + busyOption(), 0};
}

ConnectionTarget ConnectionTarget::memory(const QString& root)
{
    // A name starting with "/" makes memdb share the database between
    // connections; the hash keeps it free of URI syntax.
    const QByteArray hash = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha1).toHex();
    return {Memory, QStringLiteral("file:/orvane-%1?vfs=memdb").arg(QString::fromLatin1(hash)),
            QStringLiteral("QSQLITE_OPEN_URI;") + busyOption(), 0};
}

bool OpenResult::damaged() const
{
    return checkFailed || code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

OpenResult openConnection(QSqlDatabase& db, const ConnectionTarget& target, QuickCheck check)
{
    db.setDatabaseName(target.databaseName);
    db.setConnectOptions(target.connectOptions);
    if (!db.open())
        return {false, primaryCode(db.lastError())};
    return applySettings(db, target.kind, check);
}

} // namespace dj::dbase
