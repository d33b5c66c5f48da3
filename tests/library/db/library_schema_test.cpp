// The schema check on real files: a fresh database, upgrades of older and
// foreign tables written with SQL, the indexes, volume databases, and
// LoadDatabase; the schema members nothing of the program calls.
#include "library/db/library_db_test_support.h"

#include "app/base/trace.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlRecord>

namespace {

using namespace library_db_test;

// Trace lines written while it lives.
class TraceCapture : public trace::Sink {
public:
    // Installs itself as the trace sink and keeps the one it replaced, so every trace line written
    // while the capture lives lands in lines.
    TraceCapture() { m_previous = trace::setSink(this); }
    // Puts the earlier sink back. Captures therefore have to end in the reverse order of their
    // creation, or a destroyed capture would be reinstalled.
    ~TraceCapture() override { trace::setSink(m_previous); }
    void write(const QString& line) override { lines.append(line); }
    // Trace lines in the order they were written, one entry per write call.
    QStringList lines;

private:
    trace::Sink* m_previous = nullptr;
};

// Names of the schema objects of one type ("table", "index", ...) read from sqlite_master. The
// LIKE filter drops SQLite's own objects, such as the sqlite_sequence table that AUTOINCREMENT
// creates, so the sets compare against the program's names only.
QSet<QString> names(QSqlDatabase* db, const QString& type)
{
    QSet<QString> result;
    QSqlQueryDebugOnError query(*db);
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE 'sqlite_%'").arg(type));
    while (query.next())
        result.insert(query.value(0).toString());
    return result;
}

// Column names of a table in their declared order, taken from the query's record rather than from
// its rows. An empty table still yields its columns, which the foreign-table test depends on.
QStringList columnsOf(QSqlDatabase* db, const QString& table)
{
    QStringList result;
    QSqlQueryDebugOnError query(*db);
    query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(table));
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.append(record.fieldName(i));
    return result;
}


// Writes a database file with plain SQL, before the library opens it.
void writeFixture(const QString& file, const QStringList& statements)
{
    {
        // Opens the file under its own connection name so the library's connections are untouched.
        // The inner block ends this handle before removeDatabase, since Qt expects no handle to a
        // connection that is being removed.
        QSqlDatabase fixture = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        fixture.setDatabaseName(file);
        // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on
        // with whatever was written so far.
        ASSERT_TRUE(fixture.open());
        for (const QString& statement : statements)
            ASSERT_TRUE(run(&fixture, statement)) << statement.toStdString();
        fixture.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// The nine tables a checked main database holds; deleteDatabaseTables is expected to drop exactly
// these.
const QSet<QString> kMainTables = {
    QStringLiteral("tblAdmin"),     QStringLiteral("samples"),   QStringLiteral("recordings"),
    QStringLiteral("tblFolderScan"), QStringLiteral("tracks"),   QStringLiteral("playlistdesc"),
    QStringLiteral("playlists"),    QStringLiteral("trackBeats"), QStringLiteral("trackCues"),
};
// The three indexes a successful check creates on tracks, trackBeats and trackCues.
const QSet<QString> kIndexes = {QStringLiteral("tracksIndex"), QStringLiteral("trackBeatsIndex"),
                                QStringLiteral("trackCuesIndex")};

TEST_F(LibraryDatabase, AFreshFolderGetsEveryTableIndexAndDefaultOption)
{
    // No file exists yet, so the check builds the whole schema and writes the default options.
    library()->CheckDatabase(mainFile());
    QSqlDatabase* main = library()->MainDatabasePtr();
    EXPECT_EQ(names(main, QStringLiteral("table")), kMainTables);
    EXPECT_EQ(names(main, QStringLiteral("index")), kIndexes);
    // The current tracks layout has 30 columns, and absolutepath sits at position 16 of them.
    EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).size(), 30);
    EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).at(16), QStringLiteral("absolutepath"));
    // 49 option rows are written; only a sample of them is compared below.
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM tblAdmin")).toInt(), 49);
    // Each entry is a row as rowTexts joins it: key|section|value.
    const QStringList expected = {
        QStringLiteral("DB_VERSION|GENERAL|0.044"),  QStringLiteral("LOUDNESS_VERSION|GENERAL|2"),
        QStringLiteral("SHOWCOL0|BROWSER|0 0"),
        QStringLiteral("SHOWCOL1|BROWSER|1 1"),      QStringLiteral("SHOWCOL6|BROWSER|1 6"),
        QStringLiteral("SHOWCOL7|BROWSER|0 7"),      QStringLiteral("SHOWCOL27|BROWSER|0 27"),
        QStringLiteral("SEARCHBY&TITLE|BROWSER|1"),  QStringLiteral("SEARCHBY&KEY|BROWSER|0"),
        QStringLiteral("SMART (WILL BE CUT)|BROWSER|1"), QStringLiteral("FADE LENGTH|BROWSER|4s"),
        QStringLiteral("AUTO REMOVE PLAYED|BROWSER|0"),
    };
    for (const QString& row : expected) {
        // The key is the text before the first '|'. Comparing against a one-element list also
        // proves that each key appears only once.
        const QString key = row.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT * FROM tblAdmin WHERE key = '%1'").arg(key)), QStringList{row});
    }
    // After a fresh check, the stored version passes the version check.
    EXPECT_TRUE(library()->checkDatabaseVersion());
}

TEST_F(LibraryDatabase, AnOldTracksTableIsRebuiltWithItsRowsAndTheOptionsAreReset)
{
    const struct {
        const char* name;
        QString create;
        QString insert;
        // Expected rows, in id order, of the query at 127.
        QStringList kept;  // title|absolutepath|artist after the upgrade
    } cases[] = {
        {"28 columns",
         kOldTracksTable,
         QStringLiteral("INSERT INTO tracks (id, title, absolutepath, artist, bpm) VALUES "
                        "(10, 'Één', '/m/a.mp3', 'A', 120.5), (20, 'Two', '/m/b.mp3', 'B', 99)"),
         {QStringLiteral("Één|/m/a.mp3|A|120.5"), QStringLiteral("Two|/m/b.mp3|B|99")}},
        {"missing copied columns",
         QStringLiteral("CREATE TABLE tracks (id INTEGER PRIMARY KEY, title TEXT, absolutepath TEXT, artist TEXT)"),
         QStringLiteral("INSERT INTO tracks VALUES (10, 'One', '/m/a.mp3', 'A'), (20, 'Two', '/m/b.mp3', 'B')"),
         {QStringLiteral("One|/m/a.mp3|A|NULL"), QStringLiteral("Two|/m/b.mp3|B|NULL")}},
    };
    // Each case starts from its own fixture: a 0.043 options table with a non-default SHOWCOL1,
    // plus the case's tracks table and rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleanup runs before the files are removed, so the next check works on the freshly
        // written fixture.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        removeDatabaseFiles(mainFile());
        writeFixture(mainFile(), {kOldAdminTable, kVersion43,
                                  QStringLiteral("INSERT INTO tblAdmin VALUES ('SHOWCOL1', 'BROWSER', '0 5 200')"),
                                  c.create, c.insert});
        library()->CheckDatabase(mainFile());
        QSqlDatabase* main = library()->MainDatabasePtr();
        EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).size(), 30);
        // Rows keep their data through the rebuild. Columns the old table lacks come out as NULL
        // (bpm in the second case), and text such as "Één" survives as written.
        EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT title, absolutepath, artist, bpm FROM tracks ORDER BY id")), c.kept);
        // The ids 10 and 20 come back as 1 and 2, and tags_read is NULL for the copied rows.
        EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT id, tags_read FROM tracks ORDER BY id")),
                  (QStringList{QStringLiteral("1|NULL"), QStringLiteral("2|NULL")}));
        // The rebuild's working table temptracks is gone once the check ends.
        EXPECT_FALSE(names(main, QStringLiteral("table")).contains(QStringLiteral("temptracks")));
        // The upgrade resets the options: SHOWCOL1 goes from "0 5 200" back to its default "1 1".
        EXPECT_EQ(library()->GetSettingsKeyValue(QStringLiteral("SHOWCOL1")), QStringLiteral("1 1"));
        EXPECT_EQ(library()->GetSettingsKeyValue(QStringLiteral("DB_VERSION")), QStringLiteral("0.044"));
        EXPECT_EQ(names(main, QStringLiteral("table")), kMainTables);
        EXPECT_EQ(names(main, QStringLiteral("index")), kIndexes);
    }
}

// A tracks table without the expected columns is renamed aside rather than upgraded; a new empty
// tracks table takes its place, and one database error names the renamed table.
TEST_F(LibraryDatabase, AForeignTracksTableIsSetAsideAndReported)
{
    writeFixture(mainFile(), {kOldAdminTable, kVersion43, QStringLiteral("CREATE TABLE tracks (id INTEGER PRIMARY KEY, name TEXT)"),
                              QStringLiteral("INSERT INTO tracks VALUES (1, 'kept')")});
    QStringList reports;
    // Collects only the texts of ACTION_database_error, so other UI actions sent during the check
    // are not counted.
    QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                     [&reports](dj::UIActionEnum action, int, dj::control_value value) {
                         if (action == dj::ACTION_database_error)
                             reports.append(value.text);
                     });
    library()->CheckDatabase(mainFile());
    QSqlDatabase* main = library()->MainDatabasePtr();
    EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).size(), 30);
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM tracks")).toInt(), 0);
    const QSet<QString> tables = names(main, QStringLiteral("table"));
    QString aside;
    // The renamed table's suffix is not fixed, so it is found by its prefix.
    for (const QString& table : tables) {
        if (table.startsWith(QStringLiteral("tracks_set_aside_")))
            aside = table;
    }
    ASSERT_FALSE(aside.isEmpty());
    // The foreign row moves with the table unchanged.
    EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT * FROM %1").arg(aside)), QStringList{QStringLiteral("1|kept")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(aside));
}

// A view stands where tracks should be: the rebuild cannot move it, the copy
// fails, and the whole check is undone, options included.
TEST_F(LibraryDatabase, AFailedRebuildCopyUndoesTheWholeCheck)
{
    // tracks is a view over old, so the fixture still reads as a tracks table holding one row.
    writeFixture(mainFile(), {kOldAdminTable, kVersion43,
                              QStringLiteral("INSERT INTO tblAdmin VALUES ('SHOWCOL1', 'BROWSER', '0 5 200')"),
                              QStringLiteral("CREATE TABLE old (title TEXT, absolutepath TEXT)"),
                              QStringLiteral("INSERT INTO old VALUES ('One', '/m/a.mp3')"),
                              QStringLiteral("CREATE VIEW tracks AS SELECT title, absolutepath FROM old")});
    library()->CheckDatabase(mainFile());
    QSqlDatabase* main = library()->MainDatabasePtr();
    // The version stays 0.043 and the option keeps its old value: nothing of the check's writes
    // survives.
    EXPECT_EQ(library()->GetSettingsKeyValue(QStringLiteral("DB_VERSION")), QStringLiteral("0.043"));
    EXPECT_EQ(library()->GetSettingsKeyValue(QStringLiteral("SHOWCOL1")), QStringLiteral("0 5 200"));
    // The view still answers with the original row.
    EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT * FROM tracks")), QStringList{QStringLiteral("One|/m/a.mp3")});
    // Views are type 'view', so tracks is absent from this set. The set also shows that no new
    // table from the check was kept.
    EXPECT_EQ(names(main, QStringLiteral("table")), (QSet<QString>{QStringLiteral("tblAdmin"), QStringLiteral("old")}));
}

// Another writer holds the file past the busy timeout: the check cannot run
// as one transaction, so it changes nothing and waits for the next start.
TEST_F(LibraryDatabase, ACheckThatCannotTakeTheWriteLockChangesNothing)
{
    // A 28-column tracks table at version 0.043, which a check would normally rebuild.
    writeFixture(mainFile(), {kOldAdminTable, kVersion43, kOldTracksTable,
                              QStringLiteral("INSERT INTO tracks (title, absolutepath) VALUES ('One', '/m/a.mp3')")});
    // whileAnotherWriterHolds runs the check while another writer holds the file.
    whileAnotherWriterHolds(mainFile(), [] { library()->CheckDatabase(mainFile()); });
    QSqlDatabase* main = library()->MainDatabasePtr();
    // The library stays connected to its file even though the check could not run.
    EXPECT_EQ(library()->openedAs(userRoot()).kind, dj::dbase::ConnectionTarget::File);
    // Still the old 28 columns and the fixture's two tables: the check left the file as it was.
    EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).size(), 28);
    EXPECT_EQ(names(main, QStringLiteral("table")), (QSet<QString>{QStringLiteral("tblAdmin"), QStringLiteral("tracks")}));
    // With the file free, the same call performs the whole upgrade and keeps the row.
    library()->CheckDatabase(mainFile());  // the next start
    EXPECT_EQ(columnsOf(main, QStringLiteral("tracks")).size(), 30);
    EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT title, absolutepath FROM tracks")), QStringList{QStringLiteral("One|/m/a.mp3")});
}

// Two beat rows share one trackId, so the unique index on trackBeats cannot be built. The check
// still finishes, creates the other two indexes, keeps both rows, traces the failure and marks the
// version current.
TEST_F(LibraryDatabase, DuplicateBeatRowsLeaveTheirUniqueIndexOutWithATrace)
{
    writeFixture(mainFile(), {kOldAdminTable, kVersion43,
                              QStringLiteral("CREATE TABLE trackBeats (id INTEGER PRIMARY KEY AUTOINCREMENT, trackId TEXT, "
                                             "beatpos DECIMAL(5,1), timesignature INTEGER, bpmoffset DECIMAL(5,1))"),
                              QStringLiteral("INSERT INTO trackBeats (trackId) VALUES ('/m/a.mp3'), ('/m/a.mp3')")});
    // Installed before the check so the check's trace lines are captured.
    TraceCapture traces;
    library()->CheckDatabase(mainFile());
    QSqlDatabase* main = library()->MainDatabasePtr();
    EXPECT_EQ(names(main, QStringLiteral("index")),
              (QSet<QString>{QStringLiteral("tracksIndex"), QStringLiteral("trackCuesIndex")}));
    EXPECT_TRUE(traces.lines.contains(QStringLiteral("Failed to create table index for trackBeats")));
    EXPECT_EQ(value(main, QStringLiteral("SELECT count(*) FROM trackBeats")).toInt(), 2);
    EXPECT_TRUE(library()->checkDatabaseVersion());
}

TEST_F(LibraryDatabase, ACurrentMainDatabaseIsLeftAlone)
{
    // The first check makes the file current. The second sees it current and neither recreates the
    // dropped trackCues nor resets the changed SHOWCOL1.
    library()->CheckDatabase(mainFile());
    ASSERT_TRUE(run(library()->MainDatabasePtr(), QStringLiteral("DROP TABLE trackCues")));
    ASSERT_TRUE(run(library()->MainDatabasePtr(), QStringLiteral("UPDATE tblAdmin SET keyval = '0 1' WHERE key = 'SHOWCOL1'")));
    library()->CheckDatabase(mainFile());
    EXPECT_FALSE(names(library()->MainDatabasePtr(), QStringLiteral("table")).contains(QStringLiteral("trackCues")));
    EXPECT_EQ(library()->GetSettingsKeyValue(QStringLiteral("SHOWCOL1")), QStringLiteral("0 1"));
}

// A volume's database gains the tables it lacks, and tblFolderScan gets a DisplayName column; its
// existing row keeps its data, with NULL in the new column.
TEST_F(LibraryDatabase, AVolumeDatabaseGetsItsTablesAndTheFolderDisplayName)
{
    QTemporaryDir volume;
    // The trailing '/' matters: the root is joined directly with the file name, as in root +
    // "ORVANE.db".
    const QString root = volume.path() + QLatin1Char('/');
    writeFixture(root + QStringLiteral("ORVANE.db"),
                 {QStringLiteral("CREATE TABLE tblFolderScan (Scan NUMERIC, FolderID INTEGER PRIMARY KEY, FolderPath TEXT)"),
                  QStringLiteral("INSERT INTO tblFolderScan VALUES (0, 1, '#/music')")});
    // The root is registered with the library first; the check at 245 shows an unregistered path
    // gets no file.
    library()->addDatabase(root, 1);
    library()->CheckDatabase(root);
    QSqlDatabase* db = library()->connectDB(root, true);
    EXPECT_EQ(columnsOf(db, QStringLiteral("tblFolderScan")),
              (QStringList{QStringLiteral("Scan"), QStringLiteral("FolderID"), QStringLiteral("FolderPath"),
                           QStringLiteral("DisplayName")}));
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT * FROM tblFolderScan")), QStringList{QStringLiteral("0|1|#/music|NULL")});
    // Seven tables: the main database's set without samples and recordings.
    EXPECT_EQ(names(db, QStringLiteral("table")),
              (QSet<QString>{QStringLiteral("tblFolderScan"), QStringLiteral("tracks"), QStringLiteral("playlistdesc"),
                             QStringLiteral("playlists"), QStringLiteral("trackBeats"), QStringLiteral("trackCues"),
                             QStringLiteral("tblAdmin")}));
    // Its new tracks table holds loudness of the current version only.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT * FROM tblAdmin")), QStringList{QStringLiteral("LOUDNESS_VERSION|GENERAL|2")});
    // The same three indexes as the main database.
    EXPECT_EQ(names(db, QStringLiteral("index")), kIndexes);
    // An unregistered path checks nothing.
    library()->CheckDatabase(volume.path() + QStringLiteral("/other/"));
    // No file is created for the unregistered path.
    EXPECT_FALSE(QFile::exists(volume.path() + QStringLiteral("/other/ORVANE.db")));
}

TEST_F(LibraryDatabase, OptionsAreReadWrittenAndCached)
{
    library()->CheckDatabase(mainFile());
    HPlaylistDatabase* db = library();
    // An unknown key reads as a null string from both the table and the cache.
    EXPECT_EQ(db->GetSettingsKeyValue(QStringLiteral("NO SUCH KEY")), QString());
    EXPECT_EQ(db->cachedSetting(QStringLiteral("NO SUCH KEY")), QString());

    // Right after the write, the cache holds the whole value "1 3 120".
    db->SetSettingsKeyValues(QStringLiteral("SHOWCOL3"), QStringLiteral("1 3 120"), QStringLiteral("BROWSER"));
    EXPECT_EQ(db->cachedSetting(QStringLiteral("SHOWCOL3")), QStringLiteral("1 3 120"));
    EXPECT_EQ(db->GetSettingsKeyValue(QStringLiteral("SHOWCOL3")), QStringLiteral("1 3 120"));
    // Reading the option back leaves only its first field, "1", in the cache.
    EXPECT_EQ(db->cachedSetting(QStringLiteral("SHOWCOL3")), QStringLiteral("1"));

    // An option written under TEMP is not cached.
    db->SetSettingsKeyValues(QStringLiteral("SHOWTMPCOL1"), QStringLiteral("1"), QStringLiteral("TEMP"));
    EXPECT_EQ(db->cachedSetting(QStringLiteral("SHOWTMPCOL1")), QString());
    // Writing the same key again under OTHER changes only the value; the row keeps its first
    // section, TEMP, as the query below shows. This time the value is cached.
    db->SetSettingsKeyValues(QStringLiteral("SHOWTMPCOL1"), QStringLiteral("0 x"), QStringLiteral("OTHER"));
    EXPECT_EQ(rowTexts(db->MainDatabasePtr(), QStringLiteral("SELECT * FROM tblAdmin WHERE key = 'SHOWTMPCOL1'")),
              QStringList{QStringLiteral("SHOWTMPCOL1|TEMP|0 x")});
    EXPECT_EQ(db->cachedSetting(QStringLiteral("SHOWTMPCOL1")), QStringLiteral("0 x"));
}

TEST_F(LibraryDatabase, TheVisibleColumnsFollowTheOptionsOnceEveryColumnHasAPosition)
{
    library()->CheckDatabase(mainFile());
    HPlaylistDatabase* db = library();
    db->SetSettingsKeyValues(QStringLiteral("SHOWCOL3"), QStringLiteral("0 3"), QStringLiteral("BROWSER"));
    // Until a column order is set, no column is reported visible, whatever the options say.
    EXPECT_TRUE(db->visibleColumns().isEmpty());  // no column order yet
    QList<int> order;
    // Column ColumnCount - 1 comes first and column 0 last.
    for (int i = 0; i < dj::dbase::ColumnCount; ++i)
        order.append(dj::dbase::ColumnCount - 1 - i);  // shown right to left
    db->setColumnOrder(order);
    // Each read leaves the key's first field in the cache (as the options test shows); the
    // expectation below is checked after all of them.
    for (int column = 0; column < dj::dbase::ColumnCount; ++column)
        db->GetSettingsKeyValue(QStringLiteral("SHOWCOL%1").arg(column));
    // The list follows the reversed order. Columns 0 and 7 are left out by their default options
    // and column 3 by the write above.
    EXPECT_EQ(db->visibleColumns(), (QList<int>{8, 6, 5, 4, 2, 1}));
}

TEST_F(LibraryDatabase, LoadDatabaseReportsOnlyAMissingFileOtherThanTheMainOne)
{
    QList<dj::control_value> reports;
    QObject::connect(library(), &HPlaylistDatabase::send_ui_action,
                     [&reports](dj::UIActionEnum, int, dj::control_value value) { reports.append(value); });
    // Loading the main file returns false and sends no report, both on the first load and on a
    // repeat.
    EXPECT_FALSE(library()->LoadDatabase(mainFile()));
    EXPECT_TRUE(reports.isEmpty());
    // The first load leaves a database that passes the version check.
    EXPECT_TRUE(library()->checkDatabaseVersion());
    EXPECT_FALSE(library()->LoadDatabase(mainFile()));
    EXPECT_TRUE(reports.isEmpty());

    const QString missing = QStringLiteral("/nowhere/ORVANE.db");
    // A missing file other than the main one makes LoadDatabase return true and send exactly one
    // report.
    EXPECT_TRUE(library()->LoadDatabase(missing));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.front().text, QStringLiteral("Database /nowhere/ORVANE.db does not exist. Database set to default"));
    EXPECT_EQ(reports.front().kind, dj::VALUE_auto);
    EXPECT_EQ(reports.front().value, 0.0);
}

// SQL type of each column of a table, as "name type".
QStringList columnTypes(QSqlDatabase* db, const QString& table)
{
    return rowTexts(db, QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1')").arg(table));
}

// The CREATE text SQLite stores for the table, so two tables compare equal only when built from
// the same SQL text.
QString createStatementOf(QSqlDatabase* db, const QString& table)
{
    return value(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)).toString();
}

// createTables builds six tables with the same SQL as the main database's, but not tblAdmin and
// not the indexes. The current-playlist and history creators make their tables only when absent.
TEST_F(LibraryDatabase, TheTableCreatorsNothingCallsMakeTheSameTablesOnAnyConnection)
{
    library()->CheckDatabase(mainFile());
    QTemporaryDir folder;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(folder.filePath(QStringLiteral("other.db")));
        ASSERT_TRUE(other.open());
        // A plain connection with no tables; createTables reports success.
        EXPECT_TRUE(library()->createTables(&other));
        EXPECT_EQ(names(&other, QStringLiteral("table")),
                  (QSet<QString>{QStringLiteral("tblFolderScan"), QStringLiteral("tracks"), QStringLiteral("playlistdesc"),
                                 QStringLiteral("playlists"), QStringLiteral("trackBeats"), QStringLiteral("trackCues")}));
        EXPECT_TRUE(names(&other, QStringLiteral("index")).isEmpty());
        for (const char* table : {"tblFolderScan", "tracks", "playlistdesc", "playlists", "trackBeats", "trackCues"}) {
            EXPECT_EQ(createStatementOf(&other, QLatin1String(table)),
                      createStatementOf(library()->MainDatabasePtr(), QLatin1String(table)))
                << table;
        }

        // Both creators are static and work on any connection they are given.
        HPlaylistDatabase::createCurrentPlaylistTable(&other);
        HPlaylistDatabase::createHistoryTable(&other);
        EXPECT_EQ(columnTypes(&other, QStringLiteral("tblCurentPlaylist")),
                  (QStringList{QStringLiteral("id INTEGER"), QStringLiteral("trackId INTEGER")}));
        EXPECT_EQ(columnTypes(&other, QStringLiteral("history")),
                  (QStringList{QStringLiteral("id INTEGER"), QStringLiteral("trackId CHARACTER VARYING(100)"),
                               QStringLiteral("firstOpened DATETIME")}));
        // Once there, a table keeps its rows.
        ASSERT_TRUE(run(&other, QStringLiteral("INSERT INTO history (trackId) VALUES ('/m/a.mp3')")));
        ASSERT_TRUE(run(&other, QStringLiteral("INSERT INTO tblCurentPlaylist (trackId) VALUES (7)")));
        // Called again with rows present, the creators keep both rows, as the two checks below
        // confirm.
        HPlaylistDatabase::createCurrentPlaylistTable(&other);
        HPlaylistDatabase::createHistoryTable(&other);
        EXPECT_EQ(rowTexts(&other, QStringLiteral("SELECT trackId FROM history")), QStringList{QStringLiteral("/m/a.mp3")});
        EXPECT_EQ(rowTexts(&other, QStringLiteral("SELECT trackId FROM tblCurentPlaylist")), QStringList{QStringLiteral("7")});
        other.close();
    }
    // The "other" handle ended with the block above, so the connection can be removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The check itself never makes them.
    EXPECT_FALSE(names(library()->MainDatabasePtr(), QStringLiteral("table")).contains(QStringLiteral("history")));
}

TEST_F(LibraryDatabase, CheckingTheTracksColumnsAddsTheMissingOnesWithTheirTypesAndKeepsTheRows)
{
    // Only an old 28-column tracks table, without an options table.
    writeFixture(mainFile(), {kOldTracksTable,
                              QStringLiteral("INSERT INTO tracks (id, title, absolutepath) VALUES (10, 'One', '/m/a.mp3')")});
    // Works on the tracks table alone: the two missing columns, smart_advisor and tags_read, are
    // added last with type INTEGER.
    library()->CheckDatabaseTables();
    QSqlDatabase* main = library()->MainDatabasePtr();
    const QStringList types = columnTypes(main, QStringLiteral("tracks"));
    ASSERT_EQ(types.size(), 30);
    EXPECT_EQ(types.mid(28), (QStringList{QStringLiteral("smart_advisor INTEGER"), QStringLiteral("tags_read INTEGER")}));
    // The existing row keeps its id, title and path; the new column holds NULL.
    EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT id, title, absolutepath, smart_advisor FROM tracks")),
              QStringList{QStringLiteral("10|One|/m/a.mp3|NULL")});
    // A complete table is left as it is.
    library()->CheckDatabaseTables();
    // A second run finds nothing missing and leaves the columns and their types unchanged.
    EXPECT_EQ(columnTypes(main, QStringLiteral("tracks")), types);
}

TEST_F(LibraryDatabase, DeletingTheTablesDropsTheNineOfTheMainDatabaseOnly)
{
    library()->CheckDatabase(mainFile());
    QSqlDatabase* main = library()->MainDatabasePtr();
    // A table the program does not know, which the delete must leave in place.
    ASSERT_TRUE(run(main, QStringLiteral("CREATE TABLE other (a TEXT)")));
    library()->deleteDatabaseTables();
    EXPECT_EQ(names(main, QStringLiteral("table")), QSet<QString>{QStringLiteral("other")});
    // Dropping the nine tables also removes the three indexes built on them.
    EXPECT_TRUE(names(main, QStringLiteral("index")).isEmpty());
}

// A library file beside ours in the documents folder: an options table with
// the option MARK, its file dated `age` seconds back.
void writeSiblingLibrary(const QString& folder, const QString& mark, int age)
{
    // Creates the sibling's folder, which may not exist yet.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/ORVANE.db");
    // The sibling holds only an options table with one MARK row, so the import can be told apart
    // by that row.
    writeFixture(file, {kOldAdminTable, QStringLiteral("INSERT INTO tblAdmin VALUES ('MARK', 'GENERAL', '%1')").arg(mark)});
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The modification time is set age seconds back; a negative age puts the file in the future.
    ASSERT_TRUE(handle.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
}

TEST_F(LibraryDatabase, ImportingAnExistingFileTakesTheNewestSiblingEditionsLibraryWithItsLog)
{
    library()->CheckDatabase(mainFile());
    // With no sibling library present, the import returns false and the current database stays
    // valid.
    EXPECT_FALSE(library()->ImportExistingDBFile());
    EXPECT_TRUE(library()->checkDatabaseVersion());

    // The siblings live in the folder above userRoot.
    QDir documents(userRoot());
    ASSERT_TRUE(documents.cdUp());
    const QString older = documents.filePath(QStringLiteral("ORVANE 18"));
    const QString newest = documents.filePath(QStringLiteral("ORVANE Master"));
    const QString foreign = documents.filePath(QStringLiteral("Other"));
    writeSiblingLibrary(older, QStringLiteral("older"), 7200);
    // The folder named Other is dated an hour ahead of the rest, yet it is not the one imported,
    // so the choice is not made on date alone.
    writeSiblingLibrary(foreign, QStringLiteral("foreign"), -3600);
    writeSiblingLibrary(newest, QStringLiteral("newest"), 60);
    {
        // The newest edition is running: its latest row is still in its log.
        QSqlDatabase running = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("running"));
        running.setDatabaseName(newest + QStringLiteral("/ORVANE.db"));
        ASSERT_TRUE(running.open());
        // The sibling is switched to WAL, so the row inserted next stays in the -wal file while
        // this connection is open.
        ASSERT_EQ(value(&running, QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(run(&running, QStringLiteral("INSERT INTO tblAdmin VALUES ('LOGGED', 'GENERAL', 'yes')")));
        // Confirms the row really sits in the log before the import runs.
        ASSERT_TRUE(QFileInfo(newest + QStringLiteral("/ORVANE.db-wal")).size() > 0);

        // The import runs while the sibling is still open, as a running program would hold it.
        EXPECT_TRUE(library()->ImportExistingDBFile());
        running.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("running"));
    QSqlDatabase* main = library()->MainDatabasePtr();
    ASSERT_TRUE(main->isOpen());
    // The imported database holds both MARK from the file and LOGGED from the log.
    EXPECT_EQ(rowTexts(main, QStringLiteral("SELECT * FROM tblAdmin ORDER BY key")),
              (QStringList{QStringLiteral("LOGGED|GENERAL|yes"), QStringLiteral("MARK|GENERAL|newest")}));
    // No ".import" file is left beside the main file after the import.
    EXPECT_FALSE(QFile::exists(mainFile() + QStringLiteral(".import")));
    // The sibling folders sit outside userRoot, so they are removed here.
    for (const QString& folder : {older, newest, foreign})
        QDir(folder).removeRecursively();
}

} // namespace
