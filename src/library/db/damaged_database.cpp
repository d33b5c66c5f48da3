#include "library/db/damaged_database.h"

#include "library/db/loudness_version.h"
#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

#include <QtSql/QSqlError>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace dj::dbase {

namespace {

const QString kSuffixes[] = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
const QString kMarkerSuffix = QStringLiteral(".recovering");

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

// A read of the first row of `table` at or after `rowid`: whether the
// pages on the way could be read, and the row's id when there is one.
struct RowProbe {
    bool readable = false;
    std::optional<qint64> rowid;
};

RowProbe probeRow(const QSqlDatabase& kept, const QString& table, qint64 rowid)
{
    QSqlQueryDebugOnError query(kept);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT rowid FROM \"%1\" WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(table));
    query.bindValue(0, rowid);
    if (!query.exec())
        return {};
    RowProbe probe;
    if (query.next())
        probe.rowid = query.value(0).toLongLong();
    probe.readable = !query.lastError().isValid();
    return probe;
}

// After a read error past row `after`: the id of the first row behind the
// unreadable pages, found by reading from ever farther ids and then halving
// back to the nearest readable one. Nothing when no readable row follows.
std::optional<qint64> nextReadableRow(const QSqlDatabase& kept, const QString& table, qint64 after)
{
    constexpr qint64 kLast = std::numeric_limits<qint64>::max();
    qint64 bad = after;  // every start up to here failed or was passed
    qint64 step = 1;
    RowProbe found;
    qint64 good = 0;
    for (;;) {
        good = bad > kLast - step ? kLast : bad + step;
        found = probeRow(kept, table, good);
        if (found.readable)
            break;
        if (good == kLast)
            return std::nullopt;
        bad = good;
        step = step > kLast / 2 ? kLast : step * 2;
    }
    // The first row after `bad` that can be reached lies at or before `good`'s.
    while (good - bad > 1) {
        const qint64 middle = bad + (good - bad) / 2;
        const RowProbe probe = probeRow(kept, table, middle);
        if (probe.readable) {
            good = middle;
            found = probe;
        } else {
            bad = middle;
        }
    }
    return found.rowid;
}

// Copies the rows of `table` by ascending row id; a read error skips only
// the rows on the pages that cannot be read.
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
    QSqlQueryDebugOnError write(fresh);
    write.prepare(QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3)")
                      .arg(table, quoted(common), QStringList(common.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    int copied = 0;
    std::optional<qint64> from = std::numeric_limits<qint64>::min();
    while (from) {
        QSqlQueryDebugOnError read(kept);
        read.setForwardOnly(true);
        read.prepare(QStringLiteral("SELECT rowid, %1 FROM \"%2\" WHERE rowid >= ? ORDER BY rowid").arg(quoted(common), table));
        read.bindValue(0, *from);
        if (!read.exec())
            return copied;
        qint64 last = *from;
        bool any = false;
        while (read.next()) {
            last = read.value(0).toLongLong();
            any = true;
            for (int i = 0; i < common.size(); ++i)
                write.bindValue(i, read.value(i + 1));
            copied += write.exec() ? 1 : 0;
        }
        if (!read.lastError().isValid())
            break;
        // No row was read before the error: search from the start of the ids
        // in use (row ids below 1 are rare and are given up here).
        from = nextReadableRow(kept, table, any ? last : std::max<qint64>(*from, 0));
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

QString keptNameFor(const QString& file)
{
    return freeKeptName(file);
}

bool setDamagedFileAside(const QString& file, const QString& kept)
{
    for (int i = 0; i < 3; ++i) {
        const QString from = file + kSuffixes[i];
        if (QFile::exists(from) && !QFile::rename(from, kept + kSuffixes[i])) {
            renameBack(kept, file, i);
            return false;
        }
    }
    return true;
}

bool writeRecoveryMarker(const QString& file, const QString& kept)
{
    QSaveFile marker(file + kMarkerSuffix);
    // The name alone: the folder may be moved or restored elsewhere. The
    // flush before the commit reports a write the disk refused.
    const QByteArray name = QFileInfo(kept).fileName().toUtf8();
    return marker.open(QIODevice::WriteOnly) && marker.write(name) == name.size() && marker.flush()
           && marker.commit();
}

void removeRecoveryMarker(const QString& file)
{
    QFile::remove(file + kMarkerSuffix);
}

QString unfinishedRecovery(const QString& file)
{
    QFile marker(file + kMarkerSuffix);
    if (!marker.exists())
        return QString();
    const QString name = marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.read(4096)) : QString();
    marker.close();
    const QFileInfo kept(QFileInfo(file).absolutePath() + QLatin1Char('/') + name);
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && kept.isFile())
        return kept.filePath();
    removeRecoveryMarker(file);
    return QString();
}

void deleteDatabaseFiles(const QString& file)
{
    for (const QString& suffix : kSuffixes)
        QFile::remove(file + suffix);
}

bool isForeignDatabaseFile(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return false;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("foreign-look-%1").arg(++serial);
    bool foreign = false;
    {
        QSqlDatabase look = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        look.setDatabaseName(file);
        look.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        foreign = look.open() && isForeignDatabase(look);
        look.close();
    }
    QSqlDatabase::removeDatabase(name);
    return foreign;
}

bool isForeignDatabase(const QSqlDatabase& db)
{
    const QStringList tables = tableNames(db);
    if (tables.isEmpty())
        return false;
    if (tables.contains(QStringLiteral("tracks"))
        && columnNamesOf(db, QStringLiteral("tracks")).contains(QStringLiteral("absolutepath")))
        return false;
    if (tables.contains(QStringLiteral("tblAdmin"))) {
        const QStringList columns = columnNamesOf(db, QStringLiteral("tblAdmin"));
        if (columns.contains(QStringLiteral("key")) && columns.contains(QStringLiteral("keyval")))
            return false;
    }
    // A volume's library of an early version may hold its favourite folders
    // only.
    if (tables.contains(QStringLiteral("tblFolderScan"))
        && columnNamesOf(db, QStringLiteral("tblFolderScan")).contains(QStringLiteral("FolderPath")))
        return false;
    return true;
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
