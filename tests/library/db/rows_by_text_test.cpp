// The grouping of the bulk reads: rows found by their key text as a hash of
// lists would find them, and the key text of a stored value as the text the
// row reader gives.
#include "library/db/rows_by_text.h"
#include "library/db/sqlite_rows.h"

#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>

#include <string>

namespace rows_by_text_test {

using dj::dbase::RowsByText;
using dj::dbase::SqliteRows;

QList<int> rowsOf(const RowsByText<int>& rows, QStringView key)
{
    QList<int> found;
    rows.forEachOf(key, [&found](int row) { found.append(row); });
    return found;
}

// Many keys (past every growth of the table), rows of one key spread over the
// whole run, keys that differ only at their end, in letter case or beyond
// ASCII, the empty key.
TEST(RowsByText, FindsEveryKeysRowsInTheirOrder)
{
    QRandomGenerator random(75);
    QStringList keys = {QString(), QStringLiteral("/a/b.mp3"), QStringLiteral("/a/B.mp3"), QStringLiteral("/a/b.mp"),
                        QStringLiteral("/ä/ß.flac"), QStringLiteral("\\a\\b.mp3")};
    for (int k = 0; k < 5000; ++k)
        keys.append(QStringLiteral("/music/%1/track %2.mp3").arg(k % 37).arg(k));
    RowsByText<int> rows;
    QHash<QString, QList<int>> expected;
    for (int row = 0; row < 12000; ++row) {
        const QString& key = keys.at(int(random.bounded(keys.size())));
        rows.append(key, row);
        expected[key].append(row);
    }
    EXPECT_EQ(rows.keyCount(), expected.size());
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(rowsOf(rows, key), expected.value(key));
        EXPECT_EQ(rows.contains(key), expected.contains(key));
    }
    EXPECT_TRUE(rowsOf(rows, QStringLiteral("/not/there.mp3")).isEmpty());
    EXPECT_TRUE(rowsOf(RowsByText<int>(), QStringLiteral("/a/b.mp3")).isEmpty());
}

// textView() gives text() for every kind of stored value, a view of the
// buffer it was given.
TEST(SqliteRowsTextView, GivesTheTextOfEveryValueKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("text-view"));
        db.setDatabaseName(dir.filePath(QStringLiteral("values.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE t (v)")));
        const char* const values[] = {
            "'/music/plain.mp3'", "''", "NULL", "42", "-7", "2.5", "x'c3a9'", "'/müsic/ünïcode ♫.mp3'",
            "CAST(x'2f61ff2e6d7033' AS TEXT)",  // invalid UTF-8 stored as text
            "CAST(x'2fc3' AS TEXT)",            // cut in the middle of a character
        };
        for (const char* value : values)
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(QLatin1String(value)))) << value;
        SqliteRows rows(db, "SELECT v FROM t");
        std::u16string buffer;
        int count = 0;
        while (rows.next()) {
            const QString text = rows.text(0);
            const QStringView view = rows.textView(0, buffer);
            EXPECT_EQ(view, text) << "row " << count;
            EXPECT_EQ(static_cast<const void*>(view.utf16()), static_cast<const void*>(buffer.data()));
            ++count;
        }
        EXPECT_EQ(count, int(std::size(values)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("text-view"));
}

}  // namespace rows_by_text_test
