// A failed statement is written as three debug lines when its query object
// goes; success, or a failure cleared by a later success, writes nothing.
#include "library/db/sql_query_debug_on_error.h"

#include "library/playlists/playlist_test_support.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlDriver>
#include <QtSql/QSqlError>
#include <QtSql/QSqlResult>

#include <gtest/gtest.h>

namespace {

using playlist_test::MessageCapture;

// Each test gets a fresh in-memory SQLite connection named "logged" with table t, whose single
// column rejects NULL.
class LoggedQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logged"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        // A temporary object: the constructor runs the statement, and the object ends on this same
        // line.
        QSqlQueryDebugOnError(QStringLiteral("CREATE TABLE t (x INTEGER NOT NULL)"), m_db);
    }
    void TearDown() override
    {
        m_db.close();
        // Drops the test's handle so that removeDatabase finds the connection unused.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("logged"));
    }
    QSqlDatabase m_db;
};

TEST_F(LoggedQuery, AFailedStatementWritesItsTextAndBothErrorTextsInOrder)
{
    const MessageCapture capture;
    {
        QSqlQueryDebugOnError query(m_db);
        ASSERT_TRUE(query.prepare(QStringLiteral("INSERT INTO t VALUES (:x)")));
        // Binding NULL to the NOT NULL column makes exec fail with a constraint error.
        query.bindValue(QStringLiteral(":x"), QVariant());
        ASSERT_FALSE(query.exec());
        EXPECT_TRUE(capture.lines().isEmpty());  // only when the object goes
    }
    // Three lines in a fixed order: the statement text, then the database error text, then the
    // driver error text, each in quotes.
    const QStringList expected{
        QStringLiteral("~QSqlQueryDebugOnError Query failed: \"INSERT INTO t VALUES (:x)\""),
        QStringLiteral("~QSqlQueryDebugOnError database error text: \"NOT NULL constraint failed: t.x\""),
        QStringLiteral("~QSqlQueryDebugOnError driver error text: \"Unable to fetch row\""),
    };
    EXPECT_EQ(capture.lines(), expected);
}

TEST_F(LoggedQuery, SuccessAndAFailureThenASuccessWriteNothing)
{
    const MessageCapture capture;
    {
        // The constructor executes a valid insert, so the destructor has no failure to write.
        QSqlQueryDebugOnError query(QStringLiteral("INSERT INTO t VALUES (1)"), m_db);
    }
    {
        QSqlQueryDebugOnError query(m_db);
        EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
        // This success on the same object replaces the failure recorded just before, so nothing is
        // written when the object ends.
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT x FROM t")));
    }
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join(QLatin1Char('\n')).toStdString();
}

// A result whose error carries no texts at all, as no SQLite failure does.
class TextlessFailure : public QSqlResult {
public:
    // Sets a StatementError with no texts, so the query looks failed even though nothing was run.
    explicit TextlessFailure(const QSqlDriver* driver) : QSqlResult(driver)
    {
        setLastError(QSqlError(QString(), QString(), QSqlError::StatementError));
    }

protected:
    // No rows and no data: reset and every fetch fail, and size and affected rows are unknown
    // (-1).
    QVariant data(int) override { return {}; }
    bool isNull(int) override { return true; }
    bool reset(const QString&) override { return false; }
    bool fetch(int) override { return false; }
    bool fetchFirst() override { return false; }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return -1; }
};

TEST_F(LoggedQuery, EmptyTextsAreWrittenAsEmptyQuotes)
{
    const MessageCapture capture;
    {
        // No statement is ever given, so the query text is empty too, and all three lines show "".
        QSqlQueryDebugOnError query(new TextlessFailure(m_db.driver()));
    }
    const QStringList expected{
        QStringLiteral("~QSqlQueryDebugOnError Query failed: \"\""),
        QStringLiteral("~QSqlQueryDebugOnError database error text: \"\""),
        QStringLiteral("~QSqlQueryDebugOnError driver error text: \"\""),
    };
    EXPECT_EQ(capture.lines(), expected);
}

} // namespace
