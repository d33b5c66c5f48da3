// A copy of the main database written by the library itself: SQLite's
// VACUUM INTO on a connection of its own reads one consistent snapshot (every
// transaction committed before it began, none half-written) while the save
// worker and the other threads go on writing through their connections.
#include "library/db/playlist_database.h"

#include "library/db/connection_target.h"
#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtSql/QSqlDatabase>

#include <sqlite3.h>

#include <atomic>

namespace dj::dbase {

namespace {

QString copyConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("orvane-database-copy-%1").arg(counter++);
}

// The name VACUUM INTO is given for `file`. The copy is written through the
// source's file system layer: from the in-memory fallback it would land in
// memory too, so there the disk's layer is named in a URI.
QString intoName(const ConnectionTarget& target, const QString& file)
{
    if (target.kind != ConnectionTarget::Memory)
        return file;
    const sqlite3_vfs* disk = sqlite3_vfs_find(nullptr);
    return QStringLiteral("file:%1?vfs=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(file, "/")),
             QString::fromUtf8(disk && disk->zName ? disk->zName : "unix"));
}

// Runs VACUUM INTO `file` (an empty file or none) on a new connection to
// the database `target` designates.
bool vacuumInto(const ConnectionTarget& target, const QString& file)
{
    const QString name = copyConnectionName();
    bool written = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (openConnection(db, target, QuickCheck::Skip).usable()) {
            QSqlQueryDebugOnError query(db);
            written = query.prepare(QStringLiteral("VACUUM INTO ?"));
            if (written) {
                query.addBindValue(intoName(target, file));
                written = query.exec();
            }
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

} // namespace

bool HPlaylistDatabase::isMainDatabase(const QString& path) const
{
    const ConnectionTarget target = openedAs(m_mainDatabaseRoot);
    if (target.databaseName.isEmpty() || path.isEmpty())
        return false;
    if (target.kind == ConnectionTarget::Memory)
        return path == QLatin1String(":memory:");
    return QFileInfo(path) == QFileInfo(databaseFileName(m_mainDatabaseRoot));
}

bool HPlaylistDatabase::writeMainDatabaseCopy(const QString& target)
{
    const ConnectionTarget source = openedAs(m_mainDatabaseRoot);
    if (source.databaseName.isEmpty() || target.isEmpty() || QFileInfo::exists(target))
        return false;
    // Written beside the target under a name of its own, then renamed without
    // replacing anything: the target appears whole or not at all, and a file
    // that came into its place meanwhile is kept.
    QTemporaryFile partial(target + QStringLiteral(".partial-XXXXXX"));
    partial.setAutoRemove(false);
    if (!partial.open())
        return false;
    const QString partialName = partial.fileName();
    partial.close();
    const auto removePartial = qScopeGuard([&partialName] { QFile::remove(partialName); });
    return vacuumInto(source, partialName) && QFile::rename(partialName, target);
}

} // namespace dj::dbase
