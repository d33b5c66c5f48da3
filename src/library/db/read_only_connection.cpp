#include "library/db/read_only_connection.h"

#include "library/db/connection_target.h"

#include <QtCore/QFileInfo>
#include <QtSql/QSqlQuery>

#include <atomic>

namespace dj::dbase {

namespace {

// Its reads are single passes through tables: a few pages of cache are
// enough, and each connection's own default cache would fill new memory
// with pages that are read once.
constexpr int kCacheKiB = 64;

QString uniqueName()
{
    static std::atomic<quint64> next{0};
    return QStringLiteral("read-only-reader-%1").arg(next.fetch_add(1) + 1);
}

}  // namespace

ReadOnlyConnection::ReadOnlyConnection(const QString& file)
    : m_name(uniqueName())
{
    if (!QFileInfo(file).isFile())
        return;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
    if (m_db.open())
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKiB));
}

ReadOnlyConnection::~ReadOnlyConnection()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool ReadOnlyConnection::canShare(const QSqlDatabase& db)
{
    return db.isOpen() && !db.connectOptions().contains(QLatin1String("QSQLITE_OPEN_URI")) &&
           QFileInfo(db.databaseName()).isFile();
}

}  // namespace dj::dbase
