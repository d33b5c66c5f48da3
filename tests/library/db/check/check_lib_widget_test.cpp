// The library check panel over a real library in the test's home: real
// files (MP3s made by ffmpeg where the analysis decodes them), real rows, the
// panel's own job thread and the offscreen platform. What each start shows,
// the outcome of real runs (counts, removal by a click, analysis,
// relocation, import), the working state kept while a job's flag is set, and
// the late end of a stopped run. Waits follow the thread's own end; nothing
// sleeps.
#include "library/db/check/check_lib_dialogs.h"
#include "library/db/check/check_lib_widget.h"

#include "library/db/analize_database_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/db/merge_source_files.h"
#include "library/models/tags/tag_test_files.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <atomic>
#include <functional>

namespace check_lib_widget_test {

using namespace library_db_test;
using dj::dbase::AnalizeDatabaseThread;
using dj::dbase::TrackPtr;
using dj::view::CheckLibWidget;

// The panel's widgets whose showing changes, in a fixed order.
const QStringList kWidgets = {
    QStringLiteral("busylabel"),    QStringLiteral("label_1"),      QStringLiteral("label_11"),
    QStringLiteral("label_2"),      QStringLiteral("label_22"),     QStringLiteral("label_3"),
    QStringLiteral("label_33"),     QStringLiteral("status"),       QStringLiteral("progressBar"),
    QStringLiteral("checkAnalize"), QStringLiteral("checkRemove"),  QStringLiteral("checkRelocate"),
};
// The labels and numbers that a finished count leaves showing, in kWidgets order. A test appends
// the buttons that apply, and those must also follow kWidgets order, because shown() reports names
// in that order.
const QStringList kCountShown = {
    QStringLiteral("label_1"), QStringLiteral("label_11"), QStringLiteral("label_2"),
    QStringLiteral("label_22"), QStringLiteral("label_3"), QStringLiteral("label_33"),
};
// The phase line and the progress bar. A job start leaves only these showing, and they stay that
// way while a job flag of the library is set.
const QStringList kWorking = {QStringLiteral("busylabel"), QStringLiteral("progressBar")};

// Answers the panel's two questions without a window and keeps each question.
class ScriptedDialogs : public dj::view::CheckLibDialogs {
public:
    // `asked` is not owned: it points at the fixture's list, which outlives every panel a test
    // makes.
    ScriptedDialogs(QString folder, QString file, QStringList* asked)
        : m_folder(std::move(folder)), m_file(std::move(file)), m_asked(asked)
    {
    }
    // Records "title|start" and returns the scripted folder. An empty folder is the answer the
    // cancel test uses to start nothing.
    QString existingDirectory(QWidget*, const QString& title, const QString& start) override
    {
        m_asked->append(title + QLatin1Char('|') + start);
        return m_folder;
    }
    // Records "title|start|filter". The import test scripts the chosen file per case, and an empty
    // one stands for no file chosen.
    QString openFileName(QWidget*, const QString& title, const QString& start, const QString& filter) override
    {
        m_asked->append(title + QLatin1Char('|') + start + QLatin1Char('|') + filter);
        return m_file;
    }

private:
    QString m_folder;
    QString m_file;
    QStringList* m_asked;
};

// Analysed and Missing rows both get BPM, key and tags read. A missing track is therefore counted
// only as missing and never as not analysed.
enum class State { Analysed, NotAnalysed, Missing };

class CheckLibPanel : public LibraryDatabase {
protected:
    // The main database is loaded and checked before any track is added. `music` is the folder
    // that addTrack uses when it gets no folder.
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        library()->CheckDatabase(mainFile());
        music = m_music.path();
    }
    void TearDown() override
    {
        // The count hook is cleared first. A later test's counts could otherwise run a hook that
        // still refers to the semaphores of a test that has ended.
        HPlaylistDatabase::setCountJobHook({});
        // Ends the library's instance before the base teardown runs, so the next test starts from
        // a fresh one.
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        LibraryDatabase::TearDown();
    }
    static HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }

    // A stored track of a real MP3; an analysed one has its BPM, key and
    // tags in its row, a missing one loses its file.
    QString addTrack(const QString& name, State state, const QString& folder = QString())
    {
        // With no folder, name "a1" gives music + "/a1.mp3". A folder argument puts the file under
        // another temporary folder, as the relocation test needs.
        const QString path = (folder.isEmpty() ? music : folder) + QLatin1Char('/') + name + QStringLiteral(".mp3");
        // Creates the folder that holds the file, which may be nested.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        // The copy keeps the source file's permissions. Setting owner read and write lets the test
        // file be written and removed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        // Both Analysed and Missing take this branch. In the "both" count case, 2 analysed, 1 not
        // analysed and 2 missing give the numbers 1, 2 and 5.
        if (state != State::NotAnalysed) {
            track->setColumns({{dj::dbase::COLUMN_bpm, QStringLiteral("128")}, {dj::dbase::COLUMN_key, QStringLiteral("5")}});
            track->setTagsRead(true);
        }
        bool inserted = false;
        // The track goes into the in-memory map and then its row is saved. `inserted` stays false
        // for a path that is already known, so a duplicate name fails the test here.
        library()->SaveTrackToDB(library()->m_allTracksInsertNew(track, &inserted));
        EXPECT_TRUE(inserted);
        // The file is removed only after the row is saved, so the row remains with no file behind
        // it.
        if (state == State::Missing)
            QFile::remove(path);
        return path;
    }

    // The panel with scripted questions; every end of its thread is counted
    // after the panel has handled it.
    std::unique_ptr<CheckLibWidget> makePanel(const QString& folder = QString(), const QString& file = QString())
    {
        auto panel = std::make_unique<CheckLibWidget>();
        panel->setDialogs(std::make_unique<ScriptedDialogs>(folder, file, &asked));
        // The panel is the context of this connection, so the counter stops with its panel, and a
        // later panel in the same test counts only its own ends.
        QObject::connect(panel->jobThread(), &QThread::finished, panel.get(), [this] { ++ends; });
        panel->resize(456, 206);
        panel->show();
        return panel;
    }
    void waitForEnds(int n)
    {
        // qWaitFor processes events while it polls, which delivers the queued thread ends. A
        // timeout after 120 s reports how far it got, for example "1 of 2 ends". Being a fatal
        // assertion in a helper, it returns only from this helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends >= n; }, 120000)) << ends << " of " << n << " ends";
    }
    void runCount(CheckLibWidget& panel)
    {
        // Waits for one end more than were counted before, so it works whatever earlier runs have
        // already ended.
        const int before = ends;
        panel.StartCountFilesToProcess();
        waitForEnds(before + 1);
    }

    // Uses isHidden, which reflects explicit show and hide calls, and keeps kWidgets order. Every
    // expected list is written in that order.
    static QStringList shown(const CheckLibWidget& panel)
    {
        QStringList names;
        for (const QString& name : kWidgets) {
            if (!panel.findChild<QWidget*>(name)->isHidden())
                names.append(name);
        }
        return names;
    }
    static QString text(const CheckLibWidget& panel, const char* name)
    {
        return panel.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Returns the numbers in the order not analysed, missing, total.
    static QStringList numbers(const CheckLibWidget& panel)
    {
        return {text(panel, "label_11"), text(panel, "label_22"), text(panel, "label_33")};
    }
    static QPushButton* button(const CheckLibWidget& panel, const char* name)
    {
        return panel.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static int progress(const CheckLibWidget& panel)
    {
        return panel.findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
    }
    // Counts rows in the tracks table itself, independent of the in-memory map of tracks.
    static int rows() { return value(library()->MainDatabasePtr(), QStringLiteral("SELECT count(*) FROM tracks")).toInt(); }

    QString music;
    QStringList asked;
    // Thread ends handled by the panels of this test. Tests that make a new panel per case reset
    // it, or wait relative to its current value.
    int ends = 0;

private:
    QTemporaryDir m_music;
};

// Each start is checked right after its slot returns, against a panel whose widgets were all shown
// and whose bar was set to "before"/50. What each start hides or resets is therefore visible in
// the checks.
TEST_F(CheckLibPanel, EachStartShowsItsWorkingState)
{
    QTemporaryDir elsewhere;
    // The folder answer is not empty, so the relocation case really starts. The empty file answer
    // makes the import case run with no file chosen.
    const auto panel = makePanel(elsewhere.path(), QString());
    const QStringList textAndBar = {QStringLiteral("busylabel"), QStringLiteral("status"),
                                    QStringLiteral("progressBar")};
    const struct {
        const char* start;
        std::function<void(CheckLibWidget&)> slot;
        int runs;  // the relocation ends with a count
        QStringList shown;
        QString busy;
        QString status;
        int progress;
    } cases[] = {
        {"count", &CheckLibWidget::StartCountFilesToProcess, 1, kWorking, "Working...", "before", 0},
        {"analyse", &CheckLibWidget::checkAnalizeClicked, 1, textAndBar, "Working...", "", 0},
        {"remove", &CheckLibWidget::checkRemoveClicked, 1, kWorking, "Working...", "before", 0},
        {"relocate", &CheckLibWidget::checkRelocateClicked, 2, textAndBar, "Working...", "", 50},
        {"re-analyse", &CheckLibWidget::ReanalyzeLib, 1, textAndBar, "Working...", "", 0},
        {"import", &CheckLibWidget::importLibrary, 1, textAndBar, "Working...", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        for (const QString& name : kWidgets)
            panel->findChild<QWidget*>(name)->show();
        // Sets the bar to 50 before each case. Only the relocation case keeps that value; the
        // others reset it to 0.
        panel->updatePB(QStringLiteral("before"), 50);
        panel->updatestatus(QStringLiteral("before"));
        const int before = ends;
        // std::function invokes the member-function pointer with the panel as its object.
        c.slot(*panel);
        // As the start left it, before any report of the job arrives.
        EXPECT_EQ(shown(*panel), c.shown);
        EXPECT_EQ(text(*panel, "busylabel"), c.busy);
        EXPECT_EQ(text(*panel, "status"), c.status);
        EXPECT_EQ(progress(*panel), c.progress);
        // Each case waits for all of its runs to end, so the next start finds the thread idle. For
        // relocation that is 2 runs: the relocation and the count it ends with.
        waitForEnds(before + c.runs);
    }
    // Only relocation and import ask a question, once each and in case order. The counts, the
    // analyses and the removal ask nothing.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Save Path|./"), QStringLiteral("Database to import|./|*.db")}));
}

TEST_F(CheckLibPanel, CancelledFolderQuestionStartsNothing)
{
    const auto panel = makePanel(QString(), QString());
    // The count gives a settled state to compare with after the cancelled question.
    runCount(*panel);
    const QStringList before = shown(*panel);
    panel->checkRelocateClicked();
    // Checked at once, because a cancelled folder question must not start the thread at all.
    EXPECT_FALSE(panel->jobThread()->isRunning());
    EXPECT_EQ(shown(*panel), before);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save Path|./")});
}

TEST_F(CheckLibPanel, CountShowsTheNumbersAndTheButtonsThatApply)
{
    const struct {
        const char* library;
        int analysed, notAnalysed, missing;
        QStringList buttons;
    } cases[] = {
        {"all well", 3, 0, 0, {}},
        {"both", 2, 1, 2,
         {QStringLiteral("checkAnalize"), QStringLiteral("checkRemove"), QStringLiteral("checkRelocate")}},
        {"only missing", 1, 0, 1, {QStringLiteral("checkRemove"), QStringLiteral("checkRelocate")}},
        {"only not analysed", 0, 2, 0, {QStringLiteral("checkAnalize")}},
    };
    // Keeps file names unique across cases. Earlier cases' files stay in the folder, and
    // QFile::copy does not overwrite an existing file.
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        // Deleting the rows empties the table, so the counts of one case don't carry into the
        // next.
        ASSERT_TRUE(run(library()->MainDatabasePtr(), QStringLiteral("DELETE FROM tracks")));
        for (int i = 0; i < c.analysed; ++i)
            addTrack(QStringLiteral("a%1").arg(++serial), State::Analysed);
        for (int i = 0; i < c.notAnalysed; ++i)
            addTrack(QStringLiteral("n%1").arg(++serial), State::NotAnalysed);
        for (int i = 0; i < c.missing; ++i)
            addTrack(QStringLiteral("m%1").arg(++serial), State::Missing);
        const auto panel = makePanel();
        runCount(*panel);
        EXPECT_EQ(shown(*panel), kCountShown + c.buttons);
        // Expected numbers for "only missing" (1 analysed, 1 missing) are "0", "1", "2".
        EXPECT_EQ(numbers(*panel), (QStringList{QString::number(c.notAnalysed), QString::number(c.missing),
                                                QString::number(c.analysed + c.notAnalysed + c.missing)}));
        EXPECT_EQ(text(*panel, "label_1"), QStringLiteral("Tracks not analysed"));
        EXPECT_EQ(text(*panel, "label_2"), QStringLiteral("Missing tracks"));
        EXPECT_EQ(text(*panel, "label_3"), QStringLiteral("Number of tracks"));
    }
}

TEST_F(CheckLibPanel, RemoveMissingClickDeletesTheRowsAndKeepsTheTotalOfTheCount)
{
    addTrack(QStringLiteral("kept"), State::Analysed);
    addTrack(QStringLiteral("unread"), State::NotAnalysed);
    const QString gone1 = addTrack(QStringLiteral("gone1"), State::Missing);
    const QString gone2 = addTrack(QStringLiteral("gone2"), State::Missing);
    const auto panel = makePanel();
    runCount(*panel);
    // The click needs the count to have ended, because the count decides whether the remove button
    // shows.
    QTest::mouseClick(button(*panel, "checkRemove"), Qt::LeftButton);
    // Two ends: the count and the removal.
    waitForEnds(2);
    EXPECT_EQ(text(*panel, "busylabel"), QStringLiteral("2 missing file(s) removed."));
    // The missing labels are hidden after the removal. The not-analysed label stays hidden while
    // its button remains, because one unread track is left.
    EXPECT_EQ(shown(*panel), (QStringList{QStringLiteral("busylabel"), QStringLiteral("label_3"),
                                          QStringLiteral("label_33"), QStringLiteral("checkAnalize")}));
    // The total still shows the 4 tracks of the earlier count, while the table now holds 2 rows.
    EXPECT_EQ(text(*panel, "label_33"), QStringLiteral("4"));
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(library()->m_allTracksContainsKey(gone1));
    EXPECT_FALSE(library()->m_allTracksContainsKey(gone2));
    // The job thread's list of missing files is emptied by the removal.
    EXPECT_TRUE(panel->jobThread()->m_missingFiles.isEmpty());
}

// Two unread tracks and one missing track. The missing one is not decoded, so 2 files are checked.
TEST_F(CheckLibPanel, AnalyseShowsItsPhasesThenTheNumberChecked)
{
    const QString first = addTrack(QStringLiteral("first"), State::NotAnalysed);
    const QString second = addTrack(QStringLiteral("second"), State::NotAnalysed);
    addTrack(QStringLiteral("gone"), State::Missing);
    const auto panel = makePanel();
    runCount(*panel);
    // What the phase line shows after each phase report has reached it.
    QStringList phases;
    QObject::connect(library(), &HPlaylistDatabase::update_status, panel.get(),
                     [&] { phases.append(text(*panel, "busylabel")); });
    // Two ends: the count and the analysis.
    QTest::mouseClick(button(*panel, "checkAnalize"), Qt::LeftButton);
    waitForEnds(2);
    EXPECT_EQ(phases, (QStringList{QStringLiteral("Reading Tags..."), QStringLiteral("Full BPM Analyze:")}));
    EXPECT_EQ(text(*panel, "busylabel"), QStringLiteral("Analysis done. 2 file checked"));
    EXPECT_EQ(shown(*panel), (QStringList{QStringLiteral("busylabel"), QStringLiteral("label_2"),
                                          QStringLiteral("label_22"), QStringLiteral("label_3"),
                                          QStringLiteral("label_33"), QStringLiteral("checkRemove"),
                                          QStringLiteral("checkRelocate")}));
    // The numbers of the count are left as they were: 2 not analysed, 1 missing, 3 in total. The
    // not-analysed pair is hidden.
    EXPECT_EQ(numbers(*panel), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    // The library's job flag is cleared once the analysis ends.
    EXPECT_FALSE(library()->JobStarted());
    EXPECT_TRUE(panel->jobThread()->m_notAnalysedFiles.isEmpty());
    // A filled length column shows that each unread file was actually decoded.
    for (const QString& path : {first, second})
        EXPECT_FALSE(library()->m_allTracksValue(path)->column(dj::dbase::COLUMN_length).isEmpty()) << path.toStdString();

    // The whole library again: the number is that of the table.
    panel->StopJobAndReset();
    panel->ReanalyzeLib();
    waitForEnds(3);
    EXPECT_EQ(text(*panel, "busylabel"), QStringLiteral("Analysis done. 3 file checked"));
    // After the full analysis only the phase line and the buttons for the missing track show.
    EXPECT_EQ(shown(*panel), (QStringList{QStringLiteral("busylabel"), QStringLiteral("checkRemove"),
                                          QStringLiteral("checkRelocate")}));
}

// In the first case the moved file sits one folder below the chosen folder, under "deep", so the
// relocation must search below that folder. In the second case the file is gone and nothing can be
// found.
TEST_F(CheckLibPanel, RelocationEndsWithAFreshCount)
{
    const struct {
        const char* folder;
        bool holdsTheFile;
        QStringList numbers;  // not analysed, missing, total
        QStringList buttons;
    } cases[] = {
        {"holds the moved file", true, {"0", "0", "2"}, {}},
        {"holds nothing", false, {"0", "1", "2"}, {QStringLiteral("checkRemove"), QStringLiteral("checkRelocate")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case starts from an empty table, and its two tracks live in a new "old" folder.
        ASSERT_TRUE(run(library()->MainDatabasePtr(), QStringLiteral("DELETE FROM tracks")));
        QTemporaryDir old;
        QTemporaryDir moved;
        addTrack(QStringLiteral("stays"), State::Analysed, old.path());
        const QString path = addTrack(QStringLiteral("moves"), State::Analysed, old.path());
        if (c.holdsTheFile) {
            QDir().mkpath(moved.filePath(QStringLiteral("deep")));
            ASSERT_TRUE(QFile::rename(path, moved.filePath(QStringLiteral("deep/moves.mp3"))));
        } else {
            QFile::remove(path);
        }
        const auto panel = makePanel(moved.path());
        // A new panel starts at zero ends: the count makes 1, then the relocation and its count
        // make 3.
        ends = 0;
        runCount(*panel);
        // Exactly one track is missing before the click, which makes the relocate button show.
        EXPECT_EQ(text(*panel, "label_22"), QStringLiteral("1"));
        QTest::mouseClick(button(*panel, "checkRelocate"), Qt::LeftButton);
        waitForEnds(3);  // the relocation, then its count
        // When the file is found, no button applies, because nothing is missing or unread.
        EXPECT_EQ(shown(*panel), kCountShown + c.buttons);
        EXPECT_EQ(numbers(*panel), c.numbers);
    }
}

TEST_F(CheckLibPanel, ImportShowsItsOutcome)
{
    // One track of the library's own, so importing the library's own file has a known row to
    // match.
    addTrack(QStringLiteral("own"), State::Analysed);
    QTemporaryDir files;
    using library_merge_test::kLibraryTables;
    using library_merge_test::trackRow;
    const QString newTrack = files.filePath(QStringLiteral("new.db"));
    // A separate library file whose single row names a new track under the music folder. Importing
    // it adds 1.
    ASSERT_TRUE(library_merge_test::writeSource(newTrack, kLibraryTables + QStringList{trackRow(music + QStringLiteral("/new.mp3"))}));
    const QString volume = files.filePath(QStringLiteral("volume.db"));
    // A library file whose row path begins with "#". The import refuses it as a removable drive's
    // library.
    ASSERT_TRUE(library_merge_test::writeSource(volume, kLibraryTables + QStringList{trackRow(QStringLiteral("#music/x.mp3"))}));
    const QString notes = files.filePath(QStringLiteral("notes.db"));
    // A plain text file under a .db name, which the import rejects as not a library.
    writeFileBytes(notes, QByteArray("just some notes\n"));
    const struct {
        const char* file;
        QString path;
        QString outcome;
    } cases[] = {
        {"the library's own file", mainFile(), QStringLiteral("Import done. 0 files added to database")},
        {"no file chosen", QString(), QStringLiteral("Import done. 0 files added to database")},
        {"a new track", newTrack, QStringLiteral("Import done. 1 files added to database")},
        {"a volume's own file", volume,
         QStringLiteral("This library belongs to a removable drive and cannot be imported.")},
        {"not a library", notes, QStringLiteral("The chosen file is not a library database.")},
    };
    // The cases run in order on one library, so "a new track" is imported once. The final check
    // finds its row in the map.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a panel whose scripted file answer is that case's path.
        const auto panel = makePanel(QString(), c.path);
        ends = 0;
        panel->importLibrary();
        waitForEnds(1);
        EXPECT_EQ(text(*panel, "busylabel"), c.outcome);
        // Every import outcome, refusals included, leaves only the phase line showing.
        EXPECT_EQ(shown(*panel), QStringList{QStringLiteral("busylabel")});
    }
    EXPECT_TRUE(library()->m_allTracksContainsKey(music + QStringLiteral("/new.mp3")));
}

TEST_F(CheckLibPanel, NothingShowsWhileAJobFlagIsSet)
{
    addTrack(QStringLiteral("one"), State::Missing);
    const auto panel = makePanel();
    // An analysis that an earlier job queued runs on.
    library()->setAnalyzeJobRunning(true);
    runCount(*panel);
    EXPECT_EQ(shown(*panel), kWorking);
    EXPECT_EQ(text(*panel, "busylabel"), QStringLiteral("Working..."));
    // The missing count stays "0" because the count's result was not shown while the flag was set.
    EXPECT_EQ(text(*panel, "label_22"), QStringLiteral("0"));
    library()->setAnalyzeJobRunning(false);
    // Once the flag is cleared, the same count fills the numbers and shows the one missing track.
    runCount(*panel);
    EXPECT_EQ(text(*panel, "label_22"), QStringLiteral("1"));
}

TEST_F(CheckLibPanel, BackStopsTheJobAndAsksTheBrowserToClose)
{
    addTrack(QStringLiteral("one"), State::Analysed);
    const auto panel = makePanel();
    int backs = 0;
    QObject::connect(panel.get(), &CheckLibWidget::back, [&] { ++backs; });
    // The click comes while the count may still be running.
    panel->StartCountFilesToProcess();
    QTest::mouseClick(button(*panel, "backButton"), Qt::LeftButton);
    // Checked right after the click, because Back must have stopped the thread by the time the
    // click returns.
    EXPECT_FALSE(panel->jobThread()->isRunning());
    EXPECT_EQ(backs, 1);
    // The stopped count's end is still delivered, and is handled before the panel is destroyed.
    waitForEnds(1);
}

TEST_F(CheckLibPanel, LateEndOfAStoppedRunChangesNothing)
{
    // 2000 missing paths make the removal long enough to be held at its first report.
    constexpr int kPaths = 2000;
    {
        QSqlDatabase* db = library()->MainDatabasePtr();
        // One transaction for all 2000 inserts, so they commit once.
        ASSERT_TRUE(run(db, QStringLiteral("BEGIN")));
        for (int i = 0; i < kPaths; ++i) {
            // Zero-padded to four digits: i = 7 gives ".../gone/0007.mp3". No file is ever
            // created, so every path is missing.
            const QString path = music + QStringLiteral("/gone/%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(run(db, library_merge_test::trackRow(path)));
            // The map gets each track as well, matching the rows just inserted.
            library()->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
        }
        ASSERT_TRUE(run(db, QStringLiteral("COMMIT")));
    }
    const auto panel = makePanel();
    AnalizeDatabaseThread* thread = panel->jobThread();
    runCount(*panel);
    ASSERT_EQ(text(*panel, "label_22"), QString::number(kPaths));

    // The remove job waits at its first report until the panel stops it.
    QSemaphore reported;
    // Only the first progress report holds the job. exchange(false) lets every later report pass
    // at once.
    std::atomic<bool> first{true};
    // DirectConnection runs the lambda in the job thread that emits the report. The removal
    // therefore blocks inside its first report until m_stop is set.
    const QMetaObject::Connection holdRemoval = QObject::connect(
        library(), &HPlaylistDatabase::update_analize_progresbar, library(),
        [&] {
            if (!first.exchange(false))
                return;
            reported.release();
            while (!thread->m_stop)
                QThread::yieldCurrentThread();
        },
        Qt::DirectConnection);
    QTest::mouseClick(button(*panel, "checkRemove"), Qt::LeftButton);
    // The semaphore is released from inside the held report, so the removal is known to be paused
    // there.
    ASSERT_TRUE(reported.tryAcquire(1, 60000));

    // The next count waits before its query.
    QSemaphore countHeld;
    QSemaphore countGo;
    // The hook runs at the start of the next count job. It signals that the count has been reached
    // and then blocks until countGo is released.
    HPlaylistDatabase::setCountJobHook([&] {
        countHeld.release();
        countGo.acquire();
    });
    // Stopping sets m_stop, which frees the held removal. The count is started at once, before the
    // removal's end has reached the panel.
    panel->StopJobAndReset();
    panel->StartCountFilesToProcess();
    ASSERT_TRUE(countHeld.tryAcquire(1, 60000));
    // The second end is the stopped removal's, and it arrives while the count is still held before
    // its query.
    waitForEnds(2);  // the stopped removal's end has reached the panel
    // The late end of the stopped removal left the working state of the new count untouched.
    EXPECT_EQ(shown(*panel), kWorking);
    EXPECT_EQ(text(*panel, "busylabel"), QStringLiteral("Working..."));

    // Lets the count run its query, which makes the third end.
    countGo.release();
    waitForEnds(3);
    QObject::disconnect(holdRemoval);
    // The removal stopped after the path of its first report (the 22nd).
    const QString left = QString::number(kPaths - 22);
    // 2000 − 22 = 1978 rows are left.
    EXPECT_EQ(rows(), kPaths - 22);
    EXPECT_EQ(shown(*panel), (kCountShown + QStringList{QStringLiteral("checkRemove"), QStringLiteral("checkRelocate")}));
    // All 1978 remaining rows are missing, so the missing number equals the total. None are
    // counted as not analysed.
    EXPECT_EQ(numbers(*panel), (QStringList{QStringLiteral("0"), left, left}));
}

}  // namespace check_lib_widget_test
