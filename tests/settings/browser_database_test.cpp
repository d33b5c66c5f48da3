// The database maintenance of the browser page over a real library: copying
// files, exporting the open main database while other connections read and
// the save worker writes, choosing another database file, the schema check
// and emptying the library.
#include "settings/browser_page_fixture.h"
#include "support/scripted_modals.h"

#include "library/db/connection_target.h"
#include "library/db/save_to_database_thread.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <atomic>

namespace {

using namespace browser_page_test;
using dj::dbase::SaveToDatabaseThread;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using orvane::test::ScriptedModals;

// Makes `count` unsaved tracks numbered from `first`, each with path "/music/N.mp3" and title
// "Track N". For example, tracks(1000, 400) gives /music/1000.mp3 through /music/1399.mp3.
// exportedPaths() depends on this pairing to show that every exported row is whole.
TrackList tracks(int first, int count)
{
    TrackList list;
    for (int n = first; n < first + count; ++n) {
        auto track = TrackPtr::create(false);
        track->setColumns({{dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/%1.mp3").arg(n)},
                           {dj::dbase::COLUMN_title, QStringLiteral("Track %1").arg(n)}});
        list.append(track);
    }
    return list;
}

// The library's own connection, used both to put rows into tables directly and to count the rows
// the save worker has committed.
QSqlDatabase* mainDb() { return HPlaylistDatabase::getInstance()->MainDatabasePtr(); }

int rowCount(QSqlDatabase* db, const QString& table)
{
    // The table name is added to the SQL text without quotes, so callers pass only fixed table
    // names.
    return library_db_test::value(db, QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

// Opens a database file of the test on its own connection for `use`.
void withFile(const QString& file, const std::function<void(QSqlDatabase*)>& use)
{
    {
        // The inner block ends the QSqlDatabase handle before removeDatabase() drops the "inspect"
        // connection, because Qt wants no live handle when a connection is removed. Since the name
        // is fixed, only one file can be inspected at a time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        use(&db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

// A file dialog step that chooses `file` (an empty text cancels).
ScriptedModals::Step choose(const QString& file)
{
    // The step matches the modal by its class name. An empty `file` rejects the dialog, and the
    // "cancelled" export case expects nothing to be written after that.
    return {"QFileDialog", [file](QWidget* modal) {
                auto* dialog = static_cast<QFileDialog*>(modal);
                if (file.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // Typed as the user would: selectFile() leaves the name field
                // alone while it has the focus.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                name->setText(file);
                // accept runs through the meta-object once the name is typed, so the dialog takes
                // the typed text as its selection and closes.
                QMetaObject::invokeMethod(dialog, "accept");
            }};
}

class BrowserDatabase : public BrowserPage {
protected:
    void SetUp() override
    {
        BrowserPage::SetUp();
        // Every test writes its files into this temporary folder, so a folder that could not be
        // made stops the test before anything else runs.
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        BrowserPage::TearDown();
        // The hook and the busy timeout are process-wide. Resetting them here stops countWrites,
        // whose semaphore lived on a test's stack, and the 200 ms timeout of the reader test from
        // reaching the next test.
        SaveToDatabaseThread::setHook(nullptr);
        dj::dbase::setBusyTimeoutMs(5000);
    }
    // Path of `name` inside the test's temporary folder.
    QString inFolder(const char* name) const { return folder.path() + QLatin1Char('/') + QLatin1String(name); }
    // Queues tracks for the save worker and waits until they are committed.
    static void saveAndWait(const TrackList& list, int expectedRows)
    {
        HPlaylistDatabase::getInstance()->UpdateTracksToSave(list);
        // Polls the main connection for up to 20 seconds. `expectedRows` is the total row count
        // after the save, not the number just queued: 50 after tracks(1, 50) on an empty library.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowCount(mainDb(), QStringLiteral("tracks")) == expectedRows; },
                                    20000));
    }
    // Presses Export; the modal steps answer the dialogs, and a message box
    // beyond them fails. Returns the texts of the message boxes met.
    QStringList exportWith(std::vector<ScriptedModals::Step> steps)
    {
        // The steps are counted before the catch-all is added. A message box the steps did not
        // foresee is closed, so the click cannot hang, but it pushes done() one past `expected`
        // and the check below then fails.
        const std::size_t expected = steps.size();
        steps.push_back({"QMessageBox", [](QWidget* modal) { modal->close(); }});
        ScriptedModals modals(std::move(steps));
        control<QPushButton>("btnDbExport")->click();
        EXPECT_EQ(modals.done(), expected);
        return modals.boxTexts();
    }
    // The exported file is a whole database; its tracks, each row whole.
    static QStringList exportedPaths(const QString& file)
    {
        QStringList paths;
        withFile(file, [&](QSqlDatabase* db) {
            // integrity_check must answer "ok", which shows the exported file is a complete
            // database and not a torn copy.
            EXPECT_EQ(library_db_test::value(db, QStringLiteral("PRAGMA integrity_check")).toString(),
                      QStringLiteral("ok"));
            for (const QString& row :
                 library_db_test::rowTexts(db, QStringLiteral("SELECT absolutepath, title FROM tracks"))) {
                const QStringList fields = row.split(QLatin1Char('|'));
                // rowTexts joins the two columns with '|'. For "/music/17.mp3|Track 17", the part
                // after the last '/' is "17.mp3", the part before its first '.' is "17", and the
                // title must then be "Track 17".
                const QString n = fields.at(0).section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
                EXPECT_EQ(fields.at(1), QStringLiteral("Track ") + n) << row.toStdString();
                paths << fields.at(0);
            }
        });
        return paths;
    }

    QTemporaryDir folder;
};

TEST_F(BrowserDatabase, CopyFileNeverOverwritesAndCopiesTheOpenLibraryWhole)
{
    build();
    library_db_test::writeFileBytes(inFolder("source.db"), "source bytes");
    library_db_test::writeFileBytes(inFolder("taken.db"), "old bytes");
    struct Case {
        const char* name;
        QString source, target;
        bool result;
        QByteArray targetAfter;  // empty: no file
    };
    const QString source = inFolder("source.db");
    // Equal paths report success without creating a file. An existing target is refused and keeps
    // its bytes. A missing source creates nothing. A plain file is copied byte for byte. An empty
    // targetAfter works because readFileBytes gives empty bytes for a missing file.
    const Case cases[] = {
        {"equal paths", inFolder("same.db"), inFolder("same.db"), true, {}},
        {"existing target", source, inFolder("taken.db"), false, "old bytes"},
        {"missing source", inFolder("none.db"), inFolder("fresh.db"), false, {}},
        {"plain file", source, inFolder("copy.db"), true, "source bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings_browser::copyFile(c.source, c.target), c.result);
        EXPECT_EQ(library_db_test::readFileBytes(c.target), c.targetAfter);
    }
    // The open main database is copied by the library: a database, not torn.
    saveAndWait(tracks(1, 3), 3);
    // The main database is copied while the library still has it open, after the save worker has
    // committed three rows.
    ASSERT_TRUE(settings_browser::copyFile(library_db_test::mainFile(), inFolder("library.db")));
    EXPECT_EQ(exportedPaths(inFolder("library.db")).size(), 3);
    // The four files are source.db, taken.db, copy.db and library.db. same.db and fresh.db were
    // never created, so any fifth file would be something the copy left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 4) << "no partial file is left";
}

// Another connection keeps reading an older state: the log cannot be moved
// into the file, so a plain copy of the file would lack the newer rows.
TEST_F(BrowserDatabase, ExportHoldsEveryRowCommittedBeforeItWhileAnOlderReadGoesOn)
{
    // Shortened so that any step that waits on the reader's lock gives up after 200 ms instead of
    // the 5000 ms that TearDown restores.
    dj::dbase::setBusyTimeoutMs(200);
    build();
    const QString target = inFolder("export.db");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(library_db_test::mainFile());
        ASSERT_TRUE(reader.open());
        // BEGIN followed by a read starts a read transaction that stays fixed on the empty table,
        // and it holds that state until the ROLLBACK below.
        ASSERT_TRUE(library_db_test::run(&reader, QStringLiteral("BEGIN")));
        ASSERT_EQ(rowCount(&reader, QStringLiteral("tracks")), 0);
        // These 50 rows are committed after the reader's snapshot, so the export must hold them
        // even though the reader still sees none.
        saveAndWait(tracks(1, 50), 50);
        exportWith({choose(target)});
        // The read transaction ends only after the export has finished, so the export ran the
        // whole time while the older read was still open.
        library_db_test::run(&reader, QStringLiteral("ROLLBACK"));
        reader.close();
    }
    // The reader handle went out of scope with the block, so the connection can now be removed
    // without a live handle.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    EXPECT_EQ(exportedPaths(target).size(), 50);
}

// The hook is a free function, so it reaches the test's semaphore and its write count through
// these globals.
std::atomic<int> g_written{0};
QSemaphore* g_writing = nullptr;
void countWrites(SaveToDatabaseThread*, SaveToDatabaseThread::HookPoint point, const TrackPtr&)
{
    // Counts only Written hook points. The equality test releases the semaphore exactly once, at
    // the fifth write, and later writes leave it alone.
    if (point == SaveToDatabaseThread::HookPoint::Written && ++g_written == 5)
        g_writing->release();
}

TEST_F(BrowserDatabase, ExportWhileTheSaveWorkerWritesIsAWholeSnapshot)
{
    build();
    saveAndWait(tracks(1, 50), 50);
    QSemaphore writing;
    g_writing = &writing;
    g_written = 0;
    SaveToDatabaseThread::setHook(countWrites);
    // Queues 400 more tracks. The acquire below waits until at least five of them are written, so
    // the export starts while the worker is partway through the batch.
    HPlaylistDatabase::getInstance()->UpdateTracksToSave(tracks(1000, 400));
    writing.acquire();  // the worker is writing and goes on
    const QString target = inFolder("export.db");
    exportWith({choose(target)});

    const QStringList exported = exportedPaths(target);
    // 55 is the 50 earlier rows plus the five known writes, and 450 is 50 plus all 400 new tracks.
    // Any count in between is a snapshot taken at some point during the save.
    EXPECT_GE(exported.size(), 55);
    EXPECT_LE(exported.size(), 450);
    for (int n = 1; n <= 50; ++n)
        EXPECT_TRUE(exported.contains(QStringLiteral("/music/%1.mp3").arg(n))) << n;
}

TEST_F(BrowserDatabase, ExportCopiesNothingWithoutTheSuffixAndKeepsAnExistingFile)
{
    build();
    const QString mainFile = library_db_test::mainFile();
    const QString existing = inFolder("old.db");
    library_db_test::writeFileBytes(existing, "keep me");
    HPlaylistDatabase::getInstance()->GetDatabasePath();  // its log moved into the file
    // Read only after GetDatabasePath(), so these bytes can be compared with the main file after
    // the "library's own file" case tries to export onto it.
    const QByteArray mainBefore = library_db_test::readFileBytes(mainFile);
    struct Case {
        const char* name;
        std::vector<ScriptedModals::Step> steps;
        QString target;
        QByteArray targetAfter;
        QString message;  // the last message box's text contains it
    };
    // With a single dialog step, the suffix and cancel cases also show that no message box
    // appears. In the existing-file case the first box is answered Yes and the second Ok, and the
    // last box must name the file, which keeps "keep me". Exporting onto the main file leaves its
    // bytes unchanged.
    Case cases[] = {
        {"no suffix", {choose(inFolder("copy"))}, inFolder("copy"), {}, {}},
        {"upper-case suffix", {choose(inFolder("copy.DB"))}, inFolder("copy.DB"), {}, {}},
        {"cancelled", {choose(QString())}, inFolder("copy.db"), {}, {}},
        {"existing file",
         {choose(existing), ScriptedModals::answerBox(QMessageBox::Yes), ScriptedModals::answerBox(QMessageBox::Ok)},
         existing, "keep me", existing},
        {"the library's own file", {choose(mainFile), ScriptedModals::answerBox(QMessageBox::Yes)}, mainFile,
         mainBefore, {}},
    };
    // The loop takes each case by non-const reference because its steps are moved into
    // exportWith().
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList boxes = exportWith(std::move(c.steps));
        EXPECT_EQ(library_db_test::readFileBytes(c.target), c.targetAfter);
        if (!c.message.isEmpty()) {
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_TRUE(boxes.last().contains(c.message)) << boxes.last().toStdString();
        }
    }
    // No case created copy.db, including the cancelled case whose target was copy.db.
    EXPECT_FALSE(QFileInfo::exists(inFolder("copy.db")));
}

TEST_F(BrowserDatabase, CleanAskedNoKeepsEverythingYesEmptiesAllButTheOptions)
{
    build();
    // Each listed table gets one row of default values. tblAdmin is left out because it keeps the
    // options, which Clean must not remove.
    const QStringList tables = {"tracks",     "playlistdesc",   "playlists",  "samples",
                                "recordings", "tblFolderScan",  "trackBeats", "trackCues"};
    for (const QString& table : tables)
        ASSERT_TRUE(library_db_test::run(mainDb(), QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)))
            << table.toStdString();
    // The options already in tblAdmin are counted first, so the count after Clean can be compared
    // with it.
    const int options = rowCount(mainDb(), QStringLiteral("tblAdmin"));
    ASSERT_GT(options, 0);

    QString informative;
    auto answer = [&](QMessageBox::StandardButton which) {
        // The step records the box's informative text, then presses the requested button, so each
        // answer runs through the same confirmation box.
        ScriptedModals modals({{"QMessageBox", [&, which](QWidget* modal) {
                                    auto* box = static_cast<QMessageBox*>(modal);
                                    informative = box->informativeText();
                                    box->button(which)->click();
                                }}});
        control<QPushButton>("btnDbClean")->click();
        EXPECT_EQ(modals.done(), 1u);
        return modals.boxTexts();
    };
    // Answering No shows the main text checked here and leaves one row in every table.
    EXPECT_EQ(answer(QMessageBox::No), QStringList{QStringLiteral("This action will clean all tracks and their settings.")});
    EXPECT_EQ(informative, QStringLiteral("Do you want to continue?"));
    for (const QString& table : tables)
        EXPECT_EQ(rowCount(mainDb(), table), 1) << table.toStdString();

    answer(QMessageBox::Yes);
    for (const QString& table : tables)
        EXPECT_EQ(rowCount(mainDb(), table), 0) << table.toStdString();
    // After Yes every listed table is empty, while the options in tblAdmin are still all there.
    EXPECT_EQ(rowCount(mainDb(), QStringLiteral("tblAdmin")), options);
}

TEST_F(BrowserDatabase, CheckBringsTheMainDatabasesSchemaUpToDate)
{
    build();
    // Drops a table and writes an older DB_VERSION text, so Check has both a missing table and an
    // out-of-date version to fix.
    ASSERT_TRUE(library_db_test::run(mainDb(), QStringLiteral("DROP TABLE trackCues")));
    ASSERT_TRUE(library_db_test::run(
        mainDb(), QStringLiteral("UPDATE tblAdmin SET keyval = '0.043' WHERE key = 'DB_VERSION'")));
    control<QPushButton>("btnDbCheck")->click();
    EXPECT_EQ(rowCount(mainDb(), QStringLiteral("trackCues")), 0);  // there again
    EXPECT_EQ(library_db_test::value(mainDb(), QStringLiteral("SELECT keyval FROM tblAdmin WHERE key = 'DB_VERSION'"))
                  .toString(),
              QStringLiteral("0.044"));
}

class BrowserDatabaseInWindow : public BrowserPageInWindow {
protected:
    // Presses Import and chooses `file`; returns how the dialog was set up.
    QString importFile(const QString& file)
    {
        QString seen;
        // Records four facts about the dialog in one string: whether it has a parent, its name
        // filters joined by ';', whether it accepts several existing files, and its starting
        // folder. The chosen file is then entered as choose() does.
        ScriptedModals modals({{"QFileDialog", [&](QWidget* modal) {
                                    auto* dialog = static_cast<QFileDialog*>(modal);
                                    seen =
                                        QStringLiteral("%1 %2 %3 %4")
                                            .arg(dialog->parentWidget() ? "parent" : "no parent",
                                                 dialog->nameFilters().join(QLatin1Char(';')),
                                                 dialog->fileMode() == QFileDialog::ExistingFiles ? "several" : "other",
                                                 dialog->directory().absolutePath());
                                    choose(file).act(modal);
                                }}});
        pageControl<QPushButton>("btnDbImport")->click();
        EXPECT_EQ(modals.done(), 1u);
        return seen;
    }
    static void makeDatabase(const QString& file)
    {
        // Creates a table so the file holds a real database and not just an empty file.
        withFile(file, [](QSqlDatabase* db) { ASSERT_TRUE(library_db_test::run(db, QStringLiteral("CREATE TABLE t (x)"))); });
    }
};

TEST_F(BrowserDatabaseInWindow, AnImportedFileTakesEffectOnOkAndIsLostOnCancel)
{
    QTemporaryDir folder;
    const QString chosen = folder.path() + QStringLiteral("/other.db");
    const QString dropped = folder.path() + QStringLiteral("/dropped.db");
    makeDatabase(chosen);
    makeDatabase(dropped);
    const QString defaultPath = library_db_test::mainFile();
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);

    // The page opens the import dialog with no parent, the database filter and several-file mode,
    // starting in the user directory.
    EXPECT_EQ(importFile(chosen),
              QStringLiteral("no parent ORVANE databases (*.db) several ") + dj::get_user_directory());
    EXPECT_EQ(page->current_settings().database_path, chosen);
    // Importing changes only the page's current settings. The store keeps the default path until
    // Ok is pressed.
    EXPECT_EQ(browserSetting(QStringLiteral("database-path")), defaultPath);  // nothing before Ok
    press(window->ok_button());
    EXPECT_EQ(browserSetting(QStringLiteral("database-path")), chosen);
    EXPECT_EQ(dj::global_settings.browser.get().database_path, chosen);
    EXPECT_EQ(changes.count(), 1);
    // The next showing of the window loads the library from the imported file.
    show();
    EXPECT_EQ(HPlaylistDatabase::getInstance()->loadedDatabasePath(), chosen);

    // A second import followed by Cancel leaves the store, the published settings, the reopened
    // page and the loaded library on the first file, and sends no second settings_changed.
    importFile(dropped);
    press(window->cancel_button());
    EXPECT_EQ(browserSetting(QStringLiteral("database-path")), chosen);
    EXPECT_EQ(dj::global_settings.browser.get().database_path, chosen);
    show();
    EXPECT_EQ(page->current_settings().database_path, chosen);
    EXPECT_EQ(HPlaylistDatabase::getInstance()->loadedDatabasePath(), chosen);
    EXPECT_EQ(changes.count(), 1);
}

// Three files chosen at once, as the user selects them in the dialog: the
// first becomes the database, and Ok stores it.
TEST_F(BrowserDatabaseInWindow, OfSeveralImportedFilesTheFirstIsTaken)
{
    QTemporaryDir folder;
    QStringList files;
    // The files are created in a different order from the one typed below, so the page must take
    // the first file selected, not the first file on disk.
    for (const char* name : {"second.db", "first.db", "third.db"}) {
        files << folder.filePath(QLatin1String(name));
        makeDatabase(files.last());
    }
    QStringList selected;
    ScriptedModals modals({{"QFileDialog", [&](QWidget* modal) {
                                auto* dialog = static_cast<QFileDialog*>(modal);
                                dialog->setDirectory(folder.path());
                                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                ASSERT_TRUE(name);
                                // Quoted names separated by spaces are how the dialog's name field
                                // accepts several files at once.
                                name->setText(QStringLiteral("\"first.db\" \"second.db\" \"third.db\""));
                                selected = dialog->selectedFiles();
                                QMetaObject::invokeMethod(dialog, "accept");
                            }}});
    pageControl<QPushButton>("btnDbImport")->click();
    ASSERT_EQ(modals.done(), 1u);
    ASSERT_EQ(selected.size(), 3) << selected.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(page->current_settings().database_path, folder.filePath(QStringLiteral("first.db")));
    press(window->ok_button());
    EXPECT_EQ(browserSetting(QStringLiteral("database-path")), folder.filePath(QStringLiteral("first.db")));
}

}  // namespace
