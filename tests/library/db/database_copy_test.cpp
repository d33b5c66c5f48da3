// The library's copy of its main database: only to a new file, never over an
// existing one, only from an open main database (on its file or, after the
// fallback, in memory), whole and without a partial file left beside it.
#include "library/db/library_db_test_support.h"

#include <QtCore/QTemporaryDir>

namespace database_copy_test {

using namespace library_db_test;

class DatabaseCopy : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        ASSERT_TRUE(folder.isValid());
    }
    QString inFolder(const char* name) const { return folder.path() + QLatin1Char('/') + QLatin1String(name); }
    // The copy's rows of table t, its integrity checked.
    static QStringList copiedRows(const QString& file)
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            EXPECT_EQ(value(&db, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            rows = rowTexts(&db, QStringLiteral("SELECT x FROM t"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        return rows;
    }

    QTemporaryDir folder;
};

TEST_F(DatabaseCopy, IsWrittenOnlyFromTheOpenMainDatabaseToANewFile)
{
    EXPECT_FALSE(library()->isMainDatabase(mainFile())) << "not open yet";
    EXPECT_FALSE(library()->writeMainDatabaseCopy(inFolder("early.db")));
    EXPECT_FALSE(QFileInfo::exists(inFolder("early.db")));

    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO t VALUES (7)")));
    const std::pair<QString, bool> names[] = {
        {mainFile(), true},
        {userRoot() + QStringLiteral("./ORVANE.db"), true},
        {inFolder("ORVANE.db"), false},
        {QString(), false},
        {QStringLiteral(":memory:"), false},
    };
    for (const auto& [name, isMain] : names)
        EXPECT_EQ(library()->isMainDatabase(name), isMain) << name.toStdString();

    writeFileBytes(inFolder("taken.db"), "old bytes");
    EXPECT_FALSE(library()->writeMainDatabaseCopy(inFolder("taken.db")));
    EXPECT_EQ(readFileBytes(inFolder("taken.db")), QByteArray("old bytes"));
    EXPECT_FALSE(library()->writeMainDatabaseCopy(inFolder("missing/copy.db")));

    ASSERT_TRUE(library()->writeMainDatabaseCopy(inFolder("copy.db")));
    EXPECT_EQ(copiedRows(inFolder("copy.db")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("copy.db"), QStringLiteral("taken.db")}))
        << "no partial file is left";
}

// Where ORVANE.db should be there is a folder: the library runs in memory,
// and the copy saves what it holds.
TEST_F(DatabaseCopy, TheInMemoryFallbackIsCopiedToo)
{
    ASSERT_TRUE(QDir().mkpath(mainFile()));
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_EQ(library()->GetDatabasePath(), QStringLiteral(":memory:"));
    EXPECT_TRUE(library()->isMainDatabase(QStringLiteral(":memory:")));
    EXPECT_FALSE(library()->isMainDatabase(mainFile()));
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE t (x INTEGER)")));
    ASSERT_TRUE(run(main, QStringLiteral("INSERT INTO t VALUES (3)")));
    ASSERT_TRUE(library()->writeMainDatabaseCopy(inFolder("rescued.db")));
    EXPECT_EQ(copiedRows(inFolder("rescued.db")), QStringList{QStringLiteral("3")});
}

} // namespace database_copy_test
