#include "library/db/damaged_database.h"

#include "library/db/loudness_version.h"
#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

#include <atomic>

namespace dj::dbase {

namespace {

const QString kSuffixes[] = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

QString freeKeptName(const QString& file)
{
    const QString base = file + QStringLiteral(".bad-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = base;
    for (int n = 2; QFile::exists(name) || QFile::exists(name + QStringLiteral("-wal")); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

// Moves the files back to their names (after a partial rename).
void renameBack(const QString& kept, const QString& file, int renamed)
{
    for (int i = 0; i < renamed; ++i)
        QFile::rename(kept + kSuffixes[i], file + kSuffixes[i]);
}

QStringList tableNames(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQueryDebugOnError query(db);
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QStringList columnNamesOf(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQueryDebugOnError query(db);
    query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (query.next())
        names.append(query.value(1).toString());
    return names;
}

QString quoted(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return result.join(QStringLiteral(", "));
}

int copyTable(const QSqlDatabase& kept, QSqlDatabase& fresh, const QString& table)
{
    QStringList common;
    const QStringList keptColumns = columnNamesOf(kept, table);
    for (const QString& column : columnNamesOf(fresh, table)) {
        if (keptColumns.contains(column))
            common.append(column);
    }
    if (common.isEmpty())
        return 0;
    QSqlQueryDebugOnError read(kept);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted(common), table)))
        return 0;
    QSqlQueryDebugOnError write(fresh);
    write.prepare(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, quoted(common), QStringList(common.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    int copied = 0;
    while (read.next()) {
        for (int i = 0; i < common.size(); ++i)
            write.bindValue(i, read.value(i));
        copied += write.exec() ? 1 : 0;
    }
    return copied;
}

struct PageLayout {
    qint64 pageSize = 0;
    qint64 pages = 0;  // the database size that the header claims
};

PageLayout readPageLayout(QFile& file)
{
    const QByteArray header = file.read(32);
    if (header.size() < 32)
        return {};
    const auto byte = [&header](int i) { return qint64(static_cast<quint8>(header.at(i))); };
    const qint64 pageSize = byte(16) == 0 && byte(17) == 1 ? 65536 : (byte(16) << 8 | byte(17));
    return {pageSize, byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31)};
}

// A working copy of the kept file (with its log) that SQLite can read. A
// file shorter than its header claims is refused as a whole, so the copy is
// cut back to whole pages (a page cut in the middle would give rows of
// zeros) and padded with zero pages, at which reading a table ends.
bool makeReadableCopy(const QString& keptFile, const QString& copy)
{
    for (const QString& suffix : kSuffixes) {
        if (suffix != kSuffixes[2] && QFile::exists(keptFile + suffix) && !QFile::copy(keptFile + suffix, copy + suffix))
            return false;
    }
    QFile file(copy);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const PageLayout layout = readPageLayout(file);
    const qint64 claimed = layout.pageSize * layout.pages;
    if (layout.pageSize < 512 || claimed <= file.size())
        return true;
    return file.resize(file.size() / layout.pageSize * layout.pageSize) && file.resize(claimed);
}

} // namespace

QString setDamagedFileAside(const QString& file)
{
    const QString kept = freeKeptName(file);
    for (int i = 0; i < 3; ++i) {
        const QString from = file + kSuffixes[i];
        if (QFile::exists(from) && !QFile::rename(from, kept + kSuffixes[i])) {
            renameBack(kept, file, i);
            return QString();
        }
    }
    return kept;
}

int copyReadableRows(const QString& keptFile, QSqlDatabase& fresh)
{
    const QTemporaryDir work;
    const QString copy = work.path() + QStringLiteral("/kept.db");
    if (!work.isValid() || !makeReadableCopy(keptFile, copy))
        return 0;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("kept-damaged-%1").arg(++serial);
    int copied = 0;
    {
        QSqlDatabase kept = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        kept.setDatabaseName(copy);
        if (kept.open()) {
            QSqlQueryDebugOnError(QStringLiteral("BEGIN"), fresh).finish();
            // The fresh file's loudness mark would vouch for rows of any
            // version: the kept file's own mark stands for them instead.
            forgetLoudnessVersion(&fresh);
            for (const QString& table : tableNames(fresh))
                copied += copyTable(kept, fresh, table);
            QSqlQueryDebugOnError(QStringLiteral("COMMIT"), fresh).finish();
        }
        kept.close();
    }
    QSqlDatabase::removeDatabase(name);
    return copied;
}

} // namespace dj::dbase
