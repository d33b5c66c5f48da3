#include "library/db/read_only_connection.h"

#include "library/db/connection_target.h"

#include <QtCore/QFileInfo>

#include <atomic>

namespace dj::dbase {

namespace {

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
    m_db.open();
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
