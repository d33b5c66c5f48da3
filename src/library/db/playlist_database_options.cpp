// The library's options: key/value rows of tblAdmin in the main database,
// with a cache of the values read and written.
#include "library/db/playlist_database.h"

#include "library/db/sql_query_debug_on_error.h"

#include "app/base/trace.h"
#include "app/vocabulary/vocabulary.h"

#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

#include <algorithm>

namespace dj::dbase {

namespace {

// The group under which the column, search and automix options are stored.
const QString kBrowser = QStringLiteral("BROWSER");

QString columnKey(int column)
{
    // Column 3 gives the key "SHOWCOL3".
    return QStringLiteral("SHOWCOL%1").arg(column);
}

// "1 %1" for a column shown by default, "0 %1" for the others.
QString defaultColumnValue(int column)
{
    // Column 7, hidden by default, gives "0 7".
    return QStringLiteral("%1 %2").arg(defaultcolumnsview.at(column) ? 1 : 0).arg(column);
}

} // namespace

// Returns the whole stored text, which is empty when there is no row or the query fails. The cache
// gets only the first word, and the visible columns are recomputed on every non-empty read.
QString HPlaylistDatabase::GetSettingsKeyValue(QString key)
{
    QSqlQueryDebugOnError query(*MainDatabasePtr());
    query.prepare(QStringLiteral("select keyval from tblAdmin where key=:v"));
    query.bindValue(QStringLiteral(":v"), key);
    if (!query.exec())
        TRACE(QStringLiteral("database error"));
    const QString value = query.next() ? query.value(0).toString() : QString();
    query.finish();
    // For the stored value "1 5", only "1" is cached, which is the flag UpdateVisibleColumnList
    // looks for.
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) {
        m_settingsCache.insert(key, parts.front());
        UpdateVisibleColumnList();
    }
    return value;
}

// Inserts the row when the count is "0" and updates it otherwise. A freshly inserted value returns
// before reaching the cache, so it is cached only when it is read back or updated.
void HPlaylistDatabase::SetSettingsKeyValues(QString key, QString value, QString group)
{
    QSqlDatabase* db = MainDatabasePtr();
    QString count;
    {
        QSqlQueryDebugOnError query(*db);
        query.prepare(QStringLiteral("select count(key) from tblAdmin where key=:key"));
        query.bindValue(QStringLiteral(":key"), key);
        if (!query.exec())
            TRACE(QStringLiteral("database error"));
        if (query.next())
            count = query.value(0).toString();
    }
    // A failed count leaves count empty, so this falls through to the update, which changes no row
    // for a key that is missing.
    if (count == QStringLiteral("0")) {
        QSqlQueryDebugOnError insert(*db);
        insert.prepare(QStringLiteral("INSERT INTO tblAdmin ('key', 'group', 'keyval') VALUES ( :key, :group, :val)"));
        insert.bindValue(QStringLiteral(":key"), key);
        insert.bindValue(QStringLiteral(":group"), group);
        insert.bindValue(QStringLiteral(":val"), value);
        if (!insert.exec())
            TRACE(QStringLiteral("database errortbl admin"));
        return;
    }
    {
        QSqlQueryDebugOnError update(*db);
        update.prepare(QStringLiteral("UPDATE tblAdmin SET keyval=:val where key=:id"));
        update.bindValue(QStringLiteral(":val"), value);
        update.bindValue(QStringLiteral(":id"), key);
        update.exec();
    }
    // The full value, such as "1 5", is cached here; the column list reads only its first word.
    m_settingsCache.insert(key, value);
    UpdateVisibleColumnList();
}

void HPlaylistDatabase::SetDefaultSettings()
{
    SetSettingsKeyValues(QStringLiteral("DB_VERSION"), QStringLiteral("0.044"), QStringLiteral("GENERAL"));
    for (int column = 0; column < defaultcolumnsview.size(); ++column)
        SetSettingsKeyValues(columnKey(column), defaultColumnValue(column), kBrowser);
    for (const QString& key : searchOptionsKeyNames)
        SetSettingsKeyValues(key, key == searchOptionsKeyNames.front() ? QStringLiteral("1") : QStringLiteral("0"), kBrowser);
    const std::pair<const char*, const char*> automix[] = {
        {"SMART (WILL BE CUT)", "1"},   {"FADE (REMOVE INTRO/OUTRO)", "0"}, {"FADE (REMOVE SILENCE)", "0"},
        {"FADE (REMOVE NOTHING)", "0"}, {"NONE (BACK TO BACK)", "0"},       {"FADE LENGTH", "4s"},
        {"REPEAT", "0"},                {"AUTO REMOVE PLAYED", "0"},
    };
    for (const auto& [key, value] : automix)
        SetSettingsKeyValues(QString::fromLatin1(key), QString::fromLatin1(value), kBrowser);
}

// Every column option is set back to its default, replacing any value already stored. checkStep
// runs after the version and again after the columns.
void HPlaylistDatabase::UpdateDatabase()
{
    SetSettingsKeyValues(QStringLiteral("DB_VERSION"), QStringLiteral("0.044"), QStringLiteral("GENERAL"));
    checkStep("version");
    for (int column = 0; column < defaultcolumnsview.size(); ++column)
        SetSettingsKeyValues(columnKey(column), defaultColumnValue(column), kBrowser);
    checkStep("column options");
}

void HPlaylistDatabase::UpdateVisibleColumnList()
{
    // Until a header position is known for every column, the previous visible list is kept.
    if (m_columnOrder.size() != columnNames.size())
        return;
    // Column indexes in header order, shown only by a first word "1" as every
    // flag option is read: the separators take the last entry as the
    // rightmost shown column, which header positions mixed with indexes
    // would not give.
    QList<int> visible;
    for (int column = 0; column < columnNames.size(); ++column) {
        const QString shown = m_settingsCache.value(columnKey(column)).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (shown == QStringLiteral("1"))
            visible.append(column);
    }
    // Columns 2 and 5 shown at header positions 4 and 1 give the list [5, 2].
    std::sort(visible.begin(), visible.end(),
              [this](int a, int b) { return m_columnOrder.at(a) < m_columnOrder.at(b); });
    m_visibleColumns = visible;
}

} // namespace dj::dbase
