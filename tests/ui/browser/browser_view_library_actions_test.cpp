// The browser's library maintenance and favourite-folder actions over a real
// library in the test's HOME: the check panel placed in the splitter and its
// real jobs (counts held in their thread where a stop is looked for), the
// re-analysis question, a real library file imported, a real analysis
// stopped from the "Stop analyze" button, the menu buttons, the favourite
// folders of the real tree and the tree's deletions sent to the window.
#include "browser_actions_fixture.h"

#include "library/db/analize_database_thread.h"
#include "library/db/check/check_lib_dialogs.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/merge_source_files.h"
#include "library/db/system_dirs_thread.h"
#include "library/models/browser_tree_item.h"
#include "library/models/browser_tree_test_support.h"
#include "library/models/listing/dir_thread.h"
#include "library/models/tags/tag_test_files.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_file_dialogs.h"
#include "ui/support/views_bench.h"

#include "../../support/scripted_modals.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace browser_test {
namespace {

using dj::dbase::AnalizeDatabaseThread;
using dj::dbase::HPlaylistDatabase;
using dj::view::browser_view;
using dj::view::CheckLibWidget;
using orvane::test::ScriptedModals;

// Answers the check panel's file question with a chosen file.
class ChosenFile : public dj::view::CheckLibDialogs {
public:
    // These tests put a real browser from the fixture over the test's library and watch its jobs
    // through the database hooks. holdCounts installs a count-job hook that parks each count in
    // its worker thread and appends "count" or "stopped" to a list guarded by a mutex. The test
    // thread reads a copy of that list with events(), so a test can assert the order in which jobs
    // start and stop. ChosenFile stands in for the check panel's file question and records each
    // question it gets. TearDown first releases parked counts, then clears every hook the tests
    // install, so no hook outlives its fixture.
    ChosenFile(QString file, QStringList* asked) : m_file(std::move(file)), m_asked(asked) {}
    QString openFileName(QWidget*, const QString& title, const QString& start, const QString& filter) override
    {
        // The title, start folder and filter are joined with '|', so a test compares the whole
        // question as one string.
        m_asked->append(title + QLatin1Char('|') + start + QLatin1Char('|') + filter);
        // Every question gets the same file; this stub has no cancel path.
        return m_file;
    }

private:
    QString m_file;
    QStringList* m_asked;
};

// Each test here runs over no fake volumes unless it adds some, and any hook it installs is
// removed in TearDown.
class BrowserLibraryActions : public BrowserActionsTest {
protected:
    void SetUp() override
    {
        BrowserActionsTest::SetUp();
        // The fake volume list is shared state, so it is emptied before every test.
        browser_tree_test::fakeVolumes().clear();
        // The directory thread now takes its volumes from the fake list, so the tree's volume
        // nodes depend only on what a test puts there.
        library()->dirThread()->setVolumeFolderLister([] { return browser_tree_test::fakeVolumes(); });
    }
    void TearDown() override
    {
        // Released before the base teardown, so a count still parked in the hook returns at once
        // instead of waiting out its two-minute deadline.
        m_holdCounts = false;
        BrowserActionsTest::TearDown();
        // The hooks capture this fixture, so they are cleared after the base teardown and no later
        // job can call into a destroyed fixture.
        HPlaylistDatabase::setCountJobHook({});
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        dj::view::TrackFileDialogs::setFolderQuestion({});
    }

    // From now on each count job waits in its thread, before its first
    // query, until it is asked to stop; "count" and "stopped" are recorded.
    void holdCounts()
    {
        m_holdCounts = true;
        HPlaylistDatabase::setCountJobHook([this] {
            // The cast relies on the hook running inside the job's AnalizeDatabaseThread, whose
            // m_stop flag is polled below.
            auto* thread = static_cast<AnalizeDatabaseThread*>(QThread::currentThread());
            record(QStringLiteral("count"));
            // 120000 ms bounds the wait if neither the test nor a stop ever releases the job.
            const QDeadlineTimer deadline(120000);
            // The loop ends on the first of three events: release by the test, a stop request, or
            // the deadline. It polls once per millisecond.
            while (m_holdCounts && !thread->m_stop && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // "stopped" is recorded only when the stop flag is set. A release or an expired
            // deadline records nothing, so the event list shows exactly which counts were stopped.
            if (thread->m_stop)
                record(QStringLiteral("stopped"));
        });
    }
    // Returns a copy taken under the lock, so the caller compares a snapshot while the worker may
    // still append.
    QStringList events()
    {
        const std::lock_guard lock(m_eventsMutex);
        return m_events;
    }
    // Returns nullptr until checkLib has created the panel.
    static CheckLibWidget* panelOf(browser_view* browser) { return browser->findChild<CheckLibWidget*>(); }
    static bool jobEnded(CheckLibWidget* panel)
    {
        // False if waitUntil gives up before the panel's job thread has finished.
        return waitUntil([panel] { return panel->jobThread()->isFinished(); });
    }

private:
    void record(const QString& event)
    {
        const std::lock_guard lock(m_eventsMutex);
        m_events.append(event);
    }

    // Atomic because the test thread writes it and the job thread reads it.
    std::atomic<bool> m_holdCounts{false};
    // Guards m_events, which the job thread appends to and the test thread copies.
    std::mutex m_eventsMutex;
    QStringList m_events;
};

TEST_F(BrowserLibraryActions, CheckLibraryTwiceShowsOnePanelInPlaceOfTheTableAndRestartsTheCount)
{
    browser_view* browser = makeBrowser();
    QSplitter* splitter = browser->splitter();
    QWidget* side = browser->table()->parentWidget();
    const int sideWidth = side->width();
    ASSERT_GT(sideWidth, 0);
    // The hook is installed before the first check, so that check's count parks in its thread.
    holdCounts();

    browser->checkLib();
    CheckLibWidget* panel = panelOf(browser);
    ASSERT_NE(panel, nullptr);
    // The first count must be inside the hook before the second check, so that check meets a
    // running job.
    ASSERT_TRUE(waitUntil([&] { return events() == QStringList{QStringLiteral("count")}; }));
    QAction* entry = menuEntry(browser, QStringLiteral("Check Library"));
    ASSERT_NE(entry, nullptr);
    // The second check goes through the menu entry. It stops the parked count and starts a new
    // one, which gives three events in total.
    entry->trigger();
    ASSERT_TRUE(waitUntil([&] { return events().size() == 3; }));
    EXPECT_EQ(events(), (QStringList{QStringLiteral("count"), QStringLiteral("stopped"), QStringLiteral("count")}));

    // One panel is reused, not a second one created.
    EXPECT_EQ(browser->findChildren<CheckLibWidget*>().size(), 1);
    // The splitter holds three widgets: the panel at index 1, in front of the hidden table side at
    // index 2, with the panel taking the side's width.
    ASSERT_EQ(splitter->count(), 3);
    EXPECT_EQ(splitter->widget(1), panel);
    EXPECT_EQ(splitter->widget(2), side);
    EXPECT_TRUE(side->isHidden());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->width(), sideWidth);
    EXPECT_EQ(panel->jobThread()->m_job, dj::dbase::JOB_COUNT);
    EXPECT_EQ(panel->styleSheet(), QStringLiteral("#CheckLibWidget {background-color: #000000;}"));
}

TEST_F(BrowserLibraryActions, TheBackButtonGivesTheTableThePanelsWidthAndTheNextCheckTheTables)
{
    browser_view* browser = makeBrowser();
    QSplitter* splitter = browser->splitter();
    QWidget* side = browser->table()->parentWidget();
    browser->checkLib();
    CheckLibWidget* panel = panelOf(browser);
    ASSERT_NE(panel, nullptr);
    // The first count must end before the handle moves, so the job does not overlap the resizing.
    ASSERT_TRUE(jobEnded(panel));
    // The DJ drags the handle: the panel narrows.
    const QList<int> sizes = splitter->sizes();
    // 120 px move from the panel to the first pane; the hidden side keeps 0.
    splitter->setSizes({sizes[0] + 120, sizes[1] - 120, 0});
    const int panelWidth = panel->width();
    ASSERT_EQ(panelWidth, sizes[1] - 120);

    // The back button swaps the two back, and the table side takes whatever width the panel had at
    // that moment.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("backButton")), Qt::LeftButton);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(side->isHidden());
    EXPECT_EQ(side->width(), panelWidth);
    EXPECT_EQ(splitter->widget(1), panel);  // kept for the next use

    // The reverse case: the table side now has sizes[1] - 40, and the next check must hand exactly
    // that width to the panel.
    splitter->setSizes({sizes[0] + 40, 0, sizes[1] - 40});
    const int sideWidth = side->width();
    browser->checkLib();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(side->isHidden());
    EXPECT_EQ(panel->width(), sideWidth);
    EXPECT_EQ(browser->findChildren<CheckLibWidget*>().size(), 1);
    // Waiting for the second count to end keeps the job from running into teardown.
    ASSERT_TRUE(jobEnded(panel));
}

TEST_F(BrowserLibraryActions, AnalyzeAsksFirstAndOnlyYesStopsTheJobAndReanalyses)
{
    browser_view* browser = makeBrowser();
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Each step records the box's title, text and icon, then clicks the given button, so one
    // helper serves both the No and Yes answers.
    const auto answer = [&](QMessageBox::StandardButton button) {
        return ScriptedModals::Step{"QMessageBox", [&, button](QWidget* modal) {
                                        auto* box = static_cast<QMessageBox*>(modal);
                                        title = box->windowTitle();
                                        text = box->text();
                                        icon = box->icon();
                                        box->button(button)->click();
                                    }};
    };
    {
        // Scoped so the scripted answers end before the checks. done() counts the steps the modal
        // actually used.
        ScriptedModals modals({answer(QMessageBox::No)});
        browser->analyze();
        EXPECT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(title, QStringLiteral("Are you sure?"));
    EXPECT_EQ(text, QStringLiteral("Are you sure you want to reanalyze the entire library?"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Declining with no panel open creates no panel.
    EXPECT_EQ(panelOf(browser), nullptr);

    // A count runs (held) when the question is declined: it goes on.
    holdCounts();
    browser->checkLib();
    CheckLibWidget* panel = panelOf(browser);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return events() == QStringList{QStringLiteral("count")}; }));
    {
        ScriptedModals modals({answer(QMessageBox::No)});
        browser->analyze();
        EXPECT_EQ(modals.done(), 1u);
    }
    // Declining leaves the parked count running and unstopped, and no new event appears.
    EXPECT_TRUE(panel->jobThread()->isRunning());
    EXPECT_FALSE(panel->jobThread()->m_stop);
    EXPECT_EQ(events(), QStringList{QStringLiteral("count")});

    {
        ScriptedModals modals({answer(QMessageBox::Yes)});
        // Accepting through the menu entry stops the parked count and switches the same panel's
        // job to re-analysis. No second "count" follows, so the re-analysis does not run through
        // the count hook.
        menuEntry(browser, QStringLiteral("Analyze"))->trigger();
        EXPECT_EQ(modals.done(), 1u);
    }
    EXPECT_EQ(events(), (QStringList{QStringLiteral("count"), QStringLiteral("stopped")}));
    EXPECT_EQ(panel->jobThread()->m_job, dj::dbase::JOB_REANALYZE);
    EXPECT_FALSE(panel->isHidden());
    ASSERT_TRUE(jobEnded(panel));
}

TEST_F(BrowserLibraryActions, ImportLibraryMergesTheChosenLibraryFile)
{
    QTemporaryDir files;
    const QString source = files.filePath(QStringLiteral("other.db"));
    const QString track = QDir::homePath() + QStringLiteral("/music/imported.mp3");
    // The source file holds the library tables plus one track row, for a file under the test's
    // HOME.
    ASSERT_TRUE(library_merge_test::writeSource(source, library_merge_test::kLibraryTables +
                                                            QStringList{library_merge_test::trackRow(track)}));
    browser_view* browser = makeBrowser();
    browser->checkLib();
    CheckLibWidget* panel = panelOf(browser);
    ASSERT_NE(panel, nullptr);
    // The panel's own count must end before the import, so the merge job replaces a finished job.
    ASSERT_TRUE(jobEnded(panel));
    QStringList asked;
    // From here on, the panel's file question is answered by ChosenFile with the source database.
    panel->setDialogs(std::make_unique<ChosenFile>(source, &asked));

    QAction* entry = menuEntry(browser, QStringLiteral("Import Library"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // The job is switched to merge as soon as the entry is triggered, before it finishes.
    EXPECT_EQ(panel->jobThread()->m_job, dj::dbase::JOB_MERGE);
    ASSERT_TRUE(jobEnded(panel));
    // Lets queued signals from the finished job reach the panel and the library before they are
    // checked.
    QCoreApplication::processEvents();
    // The question is asked exactly once, with the start folder "./" and the "*.db" filter.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Database to import|./|*.db")});
    // The imported row's track is now in the library's track map.
    EXPECT_TRUE(library()->m_allTracksContainsKey(track));
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("busylabel"))->text(),
              QStringLiteral("Import done. 1 files added to database"));
}

TEST_F(BrowserLibraryActions, DestroyingTheBrowserDuringAJobStopsItWithThePanelFirst)
{
    auto* browser = makeBrowser();
    holdCounts();
    browser->checkLib();
    // QPointer turns null when the panel is destroyed, so the test can see whether the panel
    // outlived the browser.
    QPointer<CheckLibWidget> panel = panelOf(browser);
    ASSERT_TRUE(waitUntil([&] { return events() == QStringList{QStringLiteral("count")}; }));
    QPointer<QWidget> table = browser->table();
    bool tableAliveWhenPanelWent = false;
    // When the panel goes, the handler notes whether the table still exists. This shows that the
    // panel is torn down before the table.
    QObject::connect(panel, &QObject::destroyed, [&] { tableAliveWhenPanelWent = !table.isNull(); });
    delete browser;
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(tableAliveWhenPanelWent);
    // Checked without waiting after delete, so the parked count must have seen the stop before
    // delete returned.
    EXPECT_EQ(events(), (QStringList{QStringLiteral("count"), QStringLiteral("stopped")}));
}

TEST_F(BrowserLibraryActions, StopAnalyzeShowsOnlyOnTheMainBrowser)
{
    browser_view* main = makeBrowser();
    // A second browser with the identity "2" stands for one that is not the main browser.
    browser_view* other = makeBrowser(QStringLiteral("2"));
    IconButton* mainButton = main->button(browser_view::StopAnalysis);
    IconButton* otherButton = other->button(browser_view::StopAnalysis);
    // Each step sends one library signal and gives the main button's expected visibility. The
    // sequence includes a show with false and a hide while already hidden.
    const struct {
        const char* what;
        std::function<void()> report;
        bool shown;
    } steps[] = {
        {"show", [] { emit library()->show_stop_analyze(true); }, true},
        {"show false", [] { emit library()->show_stop_analyze(false); }, false},
        {"show again", [] { emit library()->show_stop_analyze(true); }, true},
        {"hide", [] { emit library()->hide_stop_analyze(); }, false},
        {"hide when hidden", [] { emit library()->hide_stop_analyze(); }, false},
    };
    // The other browser's button is set by hand to each state, and every step must leave that
    // state unchanged.
    for (bool otherShown : {false, true}) {
        otherButton->setVisible(otherShown);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.report();
            EXPECT_EQ(!mainButton->isHidden(), step.shown);
            EXPECT_EQ(!otherButton->isHidden(), otherShown);
        }
    }
}

TEST_F(BrowserLibraryActions, TheStopAnalyzeButtonStopsARunningAnalysis)
{
    QTemporaryDir folder;
    QStringList files;
    for (const char* name : {"long.wav", "next.wav"}) {
        const QString path = folder.filePath(QLatin1String(name));
        // A tone much longer than the 0.2 used in the other tests, so the analysis is still
        // running when the button is clicked.
        tags_test::writeToneWav(path, 22050, 240.0);
        library()->m_allTracksInsert(path, TrackPtr::create(QFileInfo(path), false, false));
        files.append(path);
    }
    browser_view* browser = makeBrowser();
    IconButton* button = browser->button(browser_view::StopAnalysis);
    {
        // Both tracks are queued for background analysis while the library's analysis mutex is
        // held for the whole loop.
        const QMutexLocker lock(&library()->analyzeMutex());
        for (const QString& path : files)
            library()->AnalyzeTrack(path, 0.0f, 0, dj::ANALYZE_background);
    }
    // The library's own signal shows the button, as it would for a started run.
    emit library()->show_stop_analyze(true);
    ASSERT_TRUE(library()->analysisRunning());
    ASSERT_FALSE(library()->pendingAnalysis().isEmpty());
    ASSERT_FALSE(button->isHidden());

    QTest::mouseClick(button, Qt::LeftButton);
    // The click stops the run and empties the queue before it returns, since both are checked
    // without waiting.
    EXPECT_FALSE(library()->analysisRunning());
    EXPECT_TRUE(library()->pendingAnalysis().isEmpty());
    // The end of the stopped run hides the button.
    EXPECT_TRUE(waitUntil([&] { return button->isHidden(); }));
}

TEST_F(BrowserLibraryActions, ImportFolderImportsItsFilesWithoutQueueingAnalysis)
{
    QStringList analysed;
    std::mutex analysedMutex;
    // The analyse hook records every path queued for analysis, on whatever thread that happens, so
    // the list must stay empty.
    HPlaylistDatabase::setAnalyzeHooks(
        [&](const QString& path, float, int, dj::enAnalyzePriority) {
            const std::lock_guard lock(analysedMutex);
            analysed.append(path);
        },
        {});
    const QString folder = QDir::homePath() + QStringLiteral("/Crates/new");
    QStringList files;
    // One file lies in a subfolder, so the import must also reach nested folders.
    for (const char* name : {"one.wav", "two.wav", "deeper/three.wav"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        tags_test::writeToneWav(path, 22050, 0.2);
        files.append(path);
    }
    browser_view* browser = makeBrowser();
    QStringList asked;
    // Held in a variable so the same question stub can later return an empty answer, which the
    // code treats as a cancelled question.
    QString answer = folder;
    dj::view::TrackFileDialogs::setFolderQuestion([&](const QString& caption, const QString& start) {
        asked.append(caption + QLatin1Char('|') + start);
        return answer;
    });
    QAction* entry = menuEntry(browser, QStringLiteral("Import Folder"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    // The folder question is asked once, with the start folder "./".
    EXPECT_EQ(asked, QStringList{QStringLiteral("Folder to import|./")});
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(files.begin(), files.end(),
                           [](const QString& file) { return library()->m_allTracksContains(file); });
    }));
    // Any folder-import thread is waited for, then queued signals are delivered, before the
    // analysis queue and the hook's list are checked.
    if (dj::dbase::SystemDirsThread* thread = library()->sysDirsThread())
        thread->wait();
    QCoreApplication::processEvents();
    EXPECT_TRUE(library()->pendingAnalysis().isEmpty());
    {
        const std::lock_guard lock(analysedMutex);
        EXPECT_TRUE(analysed.isEmpty()) << analysed.join(QLatin1Char(' ')).toStdString();
    }

    // A cancelled question imports nothing.
    const QString untouched = QDir::homePath() + QStringLiteral("/Crates/other/four.wav");
    QDir().mkpath(QFileInfo(untouched).absolutePath());
    tags_test::writeToneWav(untouched, 22050, 0.2);
    // An empty answer stands for a cancelled question; the file below must stay out of the
    // library.
    answer.clear();
    browser->import_folder();
    if (dj::dbase::SystemDirsThread* thread = library()->sysDirsThread())
        thread->wait();
    QCoreApplication::processEvents();
    EXPECT_FALSE(library()->m_allTracksContains(untouched));
    // The files live in the shared HOME, so they are removed for the next test.
    QDir(QDir::homePath() + QStringLiteral("/Crates")).removeRecursively();
}

TEST_F(BrowserLibraryActions, DeletionsInTheTreeGoToTheWindowWithTheBrowsersIdentity)
{
    // The browser's identity "3" appears as channel 3 in what it sends.
    browser_view* browser = makeBrowser(QStringLiteral("3"));
    QList<dj::control_value> learned;
    QObject::connect(&dj::global_settings, &dj::app_settings::control_learned, browser,
                     [&](dj::UIActionEnum action, int channel, dj::control_value value) {
                         EXPECT_EQ(action, dj::ACTION_browser_deleteitem);
                         EXPECT_EQ(channel, 3);
                         learned.append(value);
                     });
    // Row 1 of the tree model is the node whose deletion is reported.
    const QModelIndex node = browser->tree()->model()->index(1, 0);
    // With learn mode off, the deletion goes to the window. With it on, it goes to control_learned
    // instead. Both are checked with playlist and non-playlist nodes.
    for (bool learnMode : {false, true}) {
        dj::global_settings.learn_mode = learnMode;
        for (bool isPlaylist : {true, false}) {
            SCOPED_TRACE(testing::Message() << "learn " << learnMode << " playlist " << isPlaylist);
            window->received.clear();
            learned.clear();
            emit browser->tree()->deleteTreeItem(node, isPlaylist);
            const auto sent = received(dj::ACTION_browser_deleteitem);
            // Exactly one of the two outlets receives the deletion.
            ASSERT_EQ(sent.size() + std::size_t(learned.size()), 1u);
            EXPECT_EQ(sent.size(), learnMode ? 0u : 1u);
            const dj::control_value value = learnMode ? learned.first() : sent.front().value;
            if (!learnMode) {
                EXPECT_EQ(sent.front().channel, 3);
            }
            // The value carries the playlist flag in temporary, the browser's identity as text and
            // the tree index in extra.
            EXPECT_EQ(value.temporary, isPlaylist);
            EXPECT_EQ(value.text, browser->instanceId());
            EXPECT_EQ(value.extra.typeId(), QMetaType::fromType<QModelIndex>().id());
            EXPECT_EQ(value.extra.value<QModelIndex>(), node);
        }
    }
}

TEST_F(BrowserLibraryActions, TheMenuButtonsOpenTheMenuOfTheCurrentNodesKind)
{
    browser_view* browser = makeBrowser();
    dj::dbase::BrowserModel* model = browser->tree()->browserModel();
    // The Explorer root node is selected and relabelled with each kind in turn; its category is
    // restored at the end.
    const QModelIndex node = model->index(model->GetRowForNodeName(QStringLiteral("Explorer")), 0);
    auto* item = static_cast<dj::dbase::BrowserTreeItem*>(node.internalPointer());
    const int kind = item->category;
    struct Case {
        int kind;
        QString firstEntry;  // empty: no menu
    };
    // entries.value(0) gives an empty string for an empty menu, so an empty firstEntry means that
    // no menu popped up.
    const Case cases[] = {
        {dj::dbase::CATEGORY_playlist_file, QStringLiteral("&Start Automix")},
        {dj::dbase::CATEGORY_favourite_folder, QStringLiteral("Refresh Favorite Folder")},
        {dj::dbase::CATEGORY_my_party, QStringLiteral("&Create a party")},
        {dj::dbase::CATEGORY_folder, QString()},
        {dj::dbase::CATEGORY_playlists, QString()},
        {dj::dbase::CATEGORY_explorer, QString()},
    };
    // Both menu buttons must behave alike for every kind.
    for (browser_view::Button which : {browser_view::PlaylistManagement, browser_view::Party}) {
        IconButton* button = browser->button(which);
        button->show();
        browser->tree()->selectionModel()->clearSelection();
        // With no node selected, a click pops up no menu.
        EXPECT_TRUE(poppedMenu([&] { QTest::mouseClick(button, Qt::LeftButton); }).isEmpty());
        selectNode(browser, node);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "button " << which << " kind " << c.kind);
            item->category = c.kind;
            const QStringList entries = poppedMenu([&] { QTest::mouseClick(button, Qt::LeftButton); });
            EXPECT_EQ(entries.value(0), c.firstEntry);
        }
    }
    item->category = kind;
}

TEST_F(BrowserLibraryActions, FavouriteFoldersAreAddedRefreshedRenamedAndDeleted)
{
    const QString sets = QDir::homePath() + QStringLiteral("/Sets");
    QStringList files;
    for (const char* name : {"a.wav", "b.wav"}) {
        files.append(sets + QLatin1Char('/') + QLatin1String(name));
        QDir().mkpath(sets);
        tags_test::writeToneWav(files.last(), 22050, 0.2);
    }
    browser_view* browser = makeBrowser();
    dj::view::ExplorerTreeView* tree = browser->tree();
    dj::dbase::BrowserModel* model = tree->browserModel();
    // Linear search of the parent's rows by name; it returns an invalid index when no row matches.
    const auto childNamed = [model](const QModelIndex& parent, const QString& name) {
        for (int row = 0; row < model->rowCount(parent); ++row)
            if (model->name(model->index(row, 0, parent)) == name)
                return model->index(row, 0, parent);
        return QModelIndex();
    };
    const QModelIndex explorer = model->index(model->GetRowForNodeName(QStringLiteral("Explorer")), 0);
    tree->expand(explorer);
    // Expanding fills the children in the background, so the test waits for the home folder's row.
    ASSERT_TRUE(waitUntil([&] { return childNamed(explorer, QDir(QDir::homePath()).dirName()).isValid(); }));
    const QModelIndex home = childNamed(explorer, QDir(QDir::homePath()).dirName());
    tree->expand(home);
    // The Sets row may appear before its path is set, so the wait is on its file path role.
    ASSERT_TRUE(waitUntil([&] {
        const QModelIndex folder = childNamed(home, QStringLiteral("Sets"));
        return folder.data(dj::dbase::BrowserModel::FilePathRole).toString() == sets;
    }));
    selectNode(browser, childNamed(home, QStringLiteral("Sets")));

    // The favourite button.
    IconButton* favourite = browser->button(browser_view::Favorite);
    ASSERT_FALSE(favourite->isHidden());
    QTest::mouseClick(favourite, Qt::LeftButton);
    tree->updateTimer()->stop();
    // The new favourite is added as the last root row and becomes the tree's current node.
    const QModelIndex added = model->index(model->rowCount() - 1, 0);
    EXPECT_EQ(added.data(dj::dbase::BrowserModel::CategoryRole).toInt(), dj::dbase::CATEGORY_favourite_folder);
    EXPECT_EQ(added.data(dj::dbase::BrowserModel::FilePathRole).toString(), sets);
    EXPECT_EQ(tree->currentIndex(), added);
    // Once the node is a favourite, the favourite button hides.
    EXPECT_TRUE(favourite->isHidden());
    EXPECT_TRUE(library()->GetFavoriteFolderList().contains(sets));

    // "Refresh Favorite Folder": the folder's files in the table.
    show({});
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("Refresh Favorite Folder")));
    EXPECT_TRUE(waitUntil([&] {
        QStringList shown = paths(browser->table()->GetVisibleIndexes());
        // Sorted, since the refresh does not fix the order of the rows.
        shown.sort();
        return shown == files;
    })) << paths(browser->table()->GetVisibleIndexes()).join(QLatin1Char(' ')).toStdString();

    // "Rename Favorite Folder" through the tree's rename dialog.
    orvane::test::views::answerNextModal([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Deep"));
        EXPECT_TRUE(orvane::test::views::pressButton(dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("Rename Favorite Folder")));
    // Renaming keeps the node as the last root row.
    const QModelIndex renamed = model->index(model->rowCount() - 1, 0);
    EXPECT_EQ(model->name(renamed), QStringLiteral("Deep"));
    EXPECT_TRUE(library()->GetFavoriteFolderList().contains(QStringLiteral("Deep")));

    // "Delete Favorite Folder".
    const int roots = model->rowCount();
    selectNode(browser, renamed);
    ASSERT_TRUE(chooseFromButtonMenu(browser, QStringLiteral("Delete Favorite Folder")));
    EXPECT_EQ(model->rowCount(), roots - 1);
    EXPECT_FALSE(library()->GetFavoriteFolderList().contains(sets));
    // The folder lives in the shared HOME, so it is removed for the next test.
    QDir(sets).removeRecursively();
}

}  // namespace
}  // namespace browser_test
