// The track table model over a real library in the test's HOME and its real
// category worker over real folders, with Qt's model checker attached from
// construction to deletion: the load procedure and its tag, the library
// queries on a dated fixture, the refresh of rows and cover cells, the
// totals, another writer of the shown list under a scrolled table view, and
// the deletion of the model during a long listing.
#include "library/db/library_db_test_support.h"
#include "library/db/scan_tracks_folder_worker.h"
#include "library/db/track/track_dates.h"
#include "library/models/search_table_model.h"
#include "library/models/model_checker_failures.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace search_table_model_test {

using namespace library_db_test;
using library_models_test::CheckerFailureLog;
using dj::dbase::ScanTracksFolderWorker;
using dj::dbase::SearchTableModel;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
using Hook = ScanTracksFolderWorker::HookPoint;

// The notice the model sends when a load starts. Tests compare whole notice lists, where an empty
// string is the later notice that clears it once the result is shown.
const QString kLoading = QStringLiteral("Loading files.Please wait...");

// Pumps this thread's event loop in 5 ms slices until the predicate holds or the deadline passes.
// Signals queued from worker threads reach the model only inside these processEvents calls. The
// default deadline is two minutes.
bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // One last pass delivers events posted just as the deadline ran out, so a result that arrived
    // at the last moment still counts in the returned check.
    QCoreApplication::processEvents();
    return done();
}

// Builds a track outside any folder scan from the given column values. The Absolute Path column is
// set after the others, so a path given among the columns is overwritten by the path argument.
TrackPtr trackWith(const QString& path, const QList<std::pair<int, QString>>& columns)
{
    auto track = TrackPtr::create(true);
    track->setColumns(columns);
    track->setColumn(dj::dbase::COLUMN_absolute_path, path);
    return track;
}

// Each test gets a loaded library and a model watched by Qt's model tester. Hooks in the folder
// worker can pause a job at its start or after its first entry. Each pause is a semaphore
// handshake: the worker releases the "held" semaphore, then blocks on the matching "go" semaphore
// until the test releases it.
class TrackTableModel : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());
        // Resolves symbolic links, so folder paths built from the base are in canonical form when
        // compared with the paths the model and library report.
        base = QDir(folder.path()).canonicalPath();
        // Collects what the model checker reports. TearDown fails the test if the log holds any
        // text.
        checkerLog = std::make_unique<CheckerFailureLog>();
        // For the whole test, every call of the process-tracks hook returns false. TearDown
        // removes the hook again.
        HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        // This lambda runs on worker threads, which is why the flags and counters it touches are
        // atomics. The tests must set holdJobs or holdEntry before starting the job they want
        // paused.
        ScanTracksFolderWorker::setHook([this](ScanTracksFolderWorker*, Hook point) {
            if (point == Hook::JobStarted && holdJobs) {
                jobHeld.release();
                jobGo.acquire();
            } else if (point == Hook::JobEnded) {
                ++jobsEnded;
            } else if (point == Hook::EntryDone && holdEntry && ++entriesDone == 1) {
                entryHeld.release();
                entryGo.acquire();
            }
        });
        // The model is built last, so its first job already sees the hooks and the checker log.
        makeModel();
    }
    void TearDown() override
    {
        // The model and its tester go before the hooks are cleared, so a job that is still winding
        // down calls a hook whose captured fixture members are alive.
        deleteModel();
        ScanTracksFolderWorker::setHook({});
        HPlaylistDatabase::setProcessTracksHook({});
        // TrackTableQueries fixes the clock; resetting it here keeps the fixed time from leaking
        // into later tests.
        SearchTableModel::setClock(nullptr);
        EXPECT_TRUE(checkerLog->text().isEmpty()) << checkerLog->text().toStdString();
        checkerLog.reset();
        LibraryDatabase::TearDown();
    }
    void makeModel()
    {
        // A fresh model per test; the checker is attached right after construction, so every
        // change from the first reset onward is checked.
        model = std::make_unique<SearchTableModel>(nullptr, 0);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        // The model is the connection context, so both counters stop being fed once the model is
        // deleted.
        QObject::connect(model.get(), &SearchTableModel::sendLoadingMessage, model.get(),
                         [this](const QString& text) { notices.append(text); });
        QObject::connect(model.get(), &SearchTableModel::updateTable, model.get(), [this] { ++tableUpdates; });
    }
    void deleteModel()
    {
        // The tester is dropped before the model, so it never inspects a model that is being
        // destroyed.
        tester.reset();
        model.reset();
    }

    // A folder under the test folder with empty files of these names.
    QString makeFolder(const QString& name, const QStringList& files)
    {
        const QString path = base + QLatin1Char('/') + name;
        // The files are created empty; only their names and extensions matter to the folder
        // listing.
        QDir().mkpath(path);
        for (const QString& file : files) {
            QFile f(path + QLatin1Char('/') + file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }
    // The Absolute Path of every shown row, through the model.
    QStringList shownPaths() const
    {
        QStringList paths;
        for (int row = 0; row < model->rowCount(); ++row)
            paths.append(model->index(row, 0).data(SearchTableModel::PathRole).toString());
        return paths;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < model->rowCount(); ++row)
            titles.append(model->index(row, dj::dbase::COLUMN_title).data().toString());
        return titles;
    }
    // Waits until the held worker has taken its next job.
    void waitForHeldJob() { ASSERT_TRUE(jobHeld.tryAcquire(1, 30000)); }
    // Lets the held job run and waits until it has ended and its signals
    // have been handled.
    void runHeldJob()
    {
        // The count is read before the go signal, so the wait below cannot be satisfied by a job
        // that ended earlier.
        const int before = jobsEnded;
        jobGo.release();
        ASSERT_TRUE(waitUntil([&] { return jobsEnded > before; }));
    }
    // The tests always hand filterDir a named, non-const string, so the path is taken by value to
    // provide one.
    void runFolder(QString path)
    {
        // A finished folder load shows up as one more updateTable signal. A result that is dropped
        // never satisfies this wait.
        const int before = tableUpdates;
        model->filterDir(path);
        ASSERT_TRUE(waitUntil([&] { return tableUpdates > before; }));
    }

    QTemporaryDir folder;
    QString base;
    std::unique_ptr<CheckerFailureLog> checkerLog;
    std::unique_ptr<SearchTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QStringList notices;
    int tableUpdates = 0;
    // Set by a test before it starts a load; while true, every job pauses at its start.
    std::atomic<bool> holdJobs{false};
    std::atomic<bool> holdEntry{false};
    // Incremented on the worker thread when a job ends; runHeldJob waits on it.
    std::atomic<int> jobsEnded{0};
    std::atomic<int> entriesDone{0};
    // Released by the worker when it pauses at a job start; taken by waitForHeldJob.
    QSemaphore jobHeld;
    QSemaphore jobGo;
    QSemaphore entryHeld;
    QSemaphore entryGo;
};

// Row 1 is 2.mp3, so folder rows follow the file names. The model's source list is the library's
// trackList(0), holding the library's own track objects.
TEST_F(TrackTableModel, IsAFlatTableOf28Columns)
{
    const QString a = makeFolder(QStringLiteral("a"), {QStringLiteral("1.mp3"), QStringLiteral("2.mp3")});
    runFolder(a);
    ASSERT_EQ(model->rowCount(), 2);
    const QModelIndex cell = model->index(1, 5);
    ASSERT_TRUE(cell.isValid());
    EXPECT_EQ(model->columnCount(), 28);
    // Cells have no children, which marks this as a flat table rather than a tree.
    EXPECT_EQ(model->rowCount(cell), 0);
    EXPECT_EQ(model->columnCount(cell), 0);
    EXPECT_FALSE(model->index(0, 0, cell).isValid());
    EXPECT_FALSE(model->parent(cell).isValid());
    EXPECT_FALSE(model->index(2, 0).isValid());
    EXPECT_FALSE(model->index(0, 28).isValid());
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(cell),
              Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    const TrackPtr track = cell.data(SearchTableModel::TrackRole).value<TrackPtr>();
    EXPECT_EQ(track, library()->m_allTracksValue(a + QStringLiteral("/2.mp3")));
    EXPECT_EQ(cell.data(SearchTableModel::PathRole2).toString(), a + QStringLiteral("/2.mp3"));
    EXPECT_EQ(library()->trackList(0), (TrackList{library()->m_allTracksValue(a + QStringLiteral("/1.mp3")), track}));
}

// The first folder's job is paused before it lists anything. The second request then replaces the
// load tag, so the first result arrives with a stale tag and must change nothing.
TEST_F(TrackTableModel, ASecondFolderChosenQuicklyDropsTheFirstResult)
{
    const QString first = makeFolder(QStringLiteral("first"), {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    QString second = makeFolder(QStringLiteral("second"), {QStringLiteral("c.mp3")});
    holdJobs = true;
    QString path = first;
    model->filterDir(path);
    waitForHeldJob();
    EXPECT_EQ(model->rowCount(), 0);
    model->filterDir(second);
    EXPECT_EQ(library()->m_loadRequestTag, second);
    // This releases the first job; its notice and list are delivered under the second folder's tag
    // and dropped.
    runHeldJob();  // the first folder's notice and list arrive now
    // The second folder's job now starts and pauses, which proves the first result was handled
    // before it.
    waitForHeldJob();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(tableUpdates, 0);
    EXPECT_EQ(library()->trackList(0).size(), 0);

    holdJobs = false;
    // holdJobs is cleared first, so this single release lets the paused second job finish and no
    // later job pauses.
    jobGo.release();
    ASSERT_TRUE(waitUntil([&] { return tableUpdates == 1; }));
    EXPECT_EQ(shownPaths(), QStringList{second + QStringLiteral("/c.mp3")});
    // Only the second folder produced notices: the loading notice and the empty clearing notice.
    EXPECT_EQ(notices, (QStringList{kLoading, QString()}));
}

TEST_F(TrackTableModel, AClearedTagDropsTheLateResult)
{
    const QString a = makeFolder(QStringLiteral("a"), {QStringLiteral("a.mp3")});
    // The second pass runs with the process's current folder set to the loaded folder. An empty
    // tag must still mismatch there, rather than resolve to that folder.
    for (const bool fromCurrentFolder : {false, true}) {
        SCOPED_TRACE(fromCurrentFolder);
        const QString previous = QDir::currentPath();
        if (fromCurrentFolder)
            QDir::setCurrent(a);  // an empty tag must not stand for the current folder
        holdJobs = true;
        QString path = a;
        model->filterDir(path);
        waitForHeldJob();
        library()->m_loadRequestTag.clear();  // the browser showed a node without tracks
        // holdJobs is cleared before releasing, so runHeldJob's release reaches the paused job and
        // nothing later pauses.
        holdJobs = false;
        runHeldJob();
        // The current folder is restored before the checks, so a failed check does not leave it
        // changed for later tests.
        QDir::setCurrent(previous);
        EXPECT_EQ(model->rowCount(), 0);
        EXPECT_EQ(tableUpdates, 0);
        EXPECT_TRUE(notices.isEmpty());
    }
}

TEST_F(TrackTableModel, AFolderWithATrailingSeparatorIsAcceptedWithoutANotice)
{
    const QString a = makeFolder(QStringLiteral("a"), {QStringLiteral("x.mp3"), QStringLiteral("y.wav")});
    // The trailing slash must not make the result look like it belongs to another folder: both
    // files are shown and the table updates once.
    runFolder(QString(a + QLatin1Char('/')));
    EXPECT_EQ(shownPaths(), (QStringList{a + QStringLiteral("/x.mp3"), a + QStringLiteral("/y.wav")}));
    // Only the empty clearing notice arrives; this load sends no loading notice.
    EXPECT_EQ(notices, QStringList{QString()});
    EXPECT_EQ(tableUpdates, 1);
}

TEST_F(TrackTableModel, SourcesThatEmptyTheTableAndSourcesThatKeepItsRows)
{
    const QString a = makeFolder(QStringLiteral("a"), {QStringLiteral("1.mp3"), QStringLiteral("2.mp3")});
    runFolder(a);
    const QStringList folderRows = shownPaths();
    ASSERT_EQ(folderRows.size(), 2);

    // A playlist file and All Samples keep the rows, with the notice, until
    // their result arrives.
    const QString playlist = base + QStringLiteral("/list.m3u");
    // The playlist names one of the two folder tracks by its full path.
    writeFileBytes(playlist, QStringLiteral("#EXTM3U\n%1/2.mp3\n").arg(a).toUtf8());
    holdJobs = true;
    notices.clear();
    model->LoadPlaylist(playlist);
    // While the playlist job is paused, the two folder rows are still shown and the loading notice
    // has already been sent.
    EXPECT_EQ(shownPaths(), folderRows);
    EXPECT_EQ(notices, QStringList{kLoading});
    waitForHeldJob();
    runHeldJob();
    EXPECT_EQ(shownPaths(), QStringList{a + QStringLiteral("/2.mp3")});
    EXPECT_EQ(notices, (QStringList{kLoading, QString()}));

    notices.clear();
    model->filterAllSamples();
    EXPECT_EQ(shownPaths(), QStringList{a + QStringLiteral("/2.mp3")});
    EXPECT_EQ(notices, QStringList{kLoading});
    waitForHeldJob();
    runHeldJob();
    // The tag stays set to the All Samples source after its result is shown.
    EXPECT_EQ(library()->m_loadRequestTag, QStringLiteral("All Samples"));
    EXPECT_EQ(notices, (QStringList{kLoading, QString()}));
    // Whatever the library counts as samples, every shown row must be one.
    const int samples = model->rowCount();
    for (int row = 0; row < samples; ++row)
        EXPECT_TRUE(model->index(row, 0).data(SearchTableModel::TrackRole).value<TrackPtr>()->isSample());

    // All Songs empties the table at once.
    holdJobs = false;
    // runFolder waits for the table update, so holding must be off or the folder job would pause.
    runFolder(a);
    holdJobs = true;
    notices.clear();
    model->filterAllSongs();
    // All Songs empties both the model and the library's list before its job runs.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(library()->trackList(0).isEmpty());
    EXPECT_EQ(notices, QStringList{kLoading});
    waitForHeldJob();
    runHeldJob();
    QStringList songs = shownPaths();
    songs.sort();
    // Sorted, because All Songs is only checked to contain the folder's two tracks, not their
    // order.
    EXPECT_EQ(songs, folderRows);
}

// The dated fixture; "now" is 31 March 2025, 15:00 local time.
QDateTime fixtureNow() { return QDateTime(QDate(2025, 3, 31), QTime(15, 0)); }
// Builds a last-played or first-seen value for an hour in the fixture's year, in the text form the
// library stores via trackDateText.
QString at(int month, int day, int hour)
{
    return dj::dbase::trackDateText(QDateTime(QDate(2025, month, day), QTime(hour, 0)));
}

// One fixture track as raw column texts. An empty string leaves a column empty, and a null date
// means the track has no such date.
struct Dated {
    const char* title;
    const char* rating;
    const char* playCount;
    QString lastPlayed;
    QString firstSeen;
    const char* genre;
    const char* artist;
    const char* length;
};

// Six tracks are inserted straight into the library with no folder scan, and the model's clock is
// fixed to fixtureNow. Date queries are therefore computed against a known now.
class TrackTableQueries : public TrackTableModel {
protected:
    void SetUp() override
    {
        TrackTableModel::SetUp();
        SearchTableModel::setClock(fixtureNow);
        // The expected results depend on these edge rows. "older" has a non-numeric rating,
        // "unplayed" has a play count of 0 but was last played today, and "never" has empty
        // rating, play count, genre, artist and last played.
        const Dated rows[] = {
            {"today", "5", "12", at(3, 31, 9), at(3, 30, 12), "Deep House", "Solomun", "100.5"},
            {"week", "4", "3", at(3, 25, 9), at(3, 21, 12), "House", "solomun", "200.5"},
            {"month", "3", "3", at(2, 28, 10), at(3, 1, 12), "Techno", "Solomun & Friends", "300"},
            {"older", "x", "1", at(2, 27, 23), at(1, 5, 12), "Rock", "The Band", "50"},
            {"unplayed", "4", "0", at(3, 31, 8), QString(), "Ambient", "Nobody", "10"},
            {"never", "", "", QString(), at(3, 26, 1), "", "", "7"},
        };
        for (const Dated& row : rows) {
            const QString title = QString::fromUtf8(row.title);
            library()->m_allTracksInsert(QStringLiteral("/music/") + title + QStringLiteral(".mp3"),
                                         trackWith(QStringLiteral("/music/") + title + QStringLiteral(".mp3"),
                                                   {{dj::dbase::COLUMN_title, title},
                                                    {dj::dbase::COLUMN_rating, QString::fromUtf8(row.rating)},
                                                    {dj::dbase::COLUMN_play_count, QString::fromUtf8(row.playCount)},
                                                    {dj::dbase::COLUMN_last_played, row.lastPlayed},
                                                    {dj::dbase::COLUMN_first_seen, row.firstSeen},
                                                    {dj::dbase::COLUMN_genre, QString::fromUtf8(row.genre)},
                                                    {dj::dbase::COLUMN_artist, QString::fromUtf8(row.artist)},
                                                    {dj::dbase::COLUMN_length, QString::fromUtf8(row.length)}}));
        }
    }
    // Sorting a copy lets unordered results be compared as sets.
    static QStringList sorted(QStringList texts)
    {
        texts.sort();
        return texts;
    }
};

TEST_F(TrackTableQueries, SelectFilterAndOrderAsOneTable)
{
    // Each case names a query source, its expected titles, and whether the titles' order is part
    // of the expectation.
    struct Case {
        const char* name;
        std::function<void(SearchTableModel&)> source;
        QStringList titles;
        bool ordered;  // else compared as a set
    };
    const Case cases[] = {
        {"top rated", [](SearchTableModel& m) { m.filterTopRated(); }, {"today", "week", "unplayed"}, false},
        {"most played", [](SearchTableModel& m) { m.filterMostPlayed(); }, {"today", "week", "month", "older"}, false},
        {"last added", [](SearchTableModel& m) { m.filterRecentlyAdded(); }, {"today", "never"}, true},
        {"today", [](SearchTableModel& m) { m.filterHistory(QStringLiteral("Today")); }, {"today", "unplayed"}, false},
        {"last 7 days",
         [](SearchTableModel& m) { m.filterHistory(QStringLiteral("Last 7 days")); },
         {"today", "week", "unplayed"},
         false},
        {"this month",
         [](SearchTableModel& m) { m.filterHistory(QStringLiteral("This month")); },
         {"today", "week", "month", "unplayed"},
         false},
        {"older", [](SearchTableModel& m) { m.filterHistory(QStringLiteral("Older")); }, {"older"}, false},
        {"genre", [](SearchTableModel& m) { m.filterGenres(QStringLiteral("house")); }, {"today", "week"}, false},
        {"artist", [](SearchTableModel& m) { m.filterArtists(QStringLiteral("SOLOMUN")); }, {"today", "week"}, false},
        {"no artist", [](SearchTableModel& m) { m.filterArtists(QStringLiteral("Nobody Else")); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tag is set before each query, so the check below proves the query clears it.
        library()->m_loadRequestTag = QStringLiteral("All Songs");
        QSignalSpy layouts(model.get(), &QAbstractItemModel::layoutChanged);
        c.source(*model);
        EXPECT_EQ(c.ordered ? shownTitles() : sorted(shownTitles()), c.ordered ? c.titles : sorted(c.titles));
        EXPECT_EQ(library()->trackList(0).size(), c.titles.size());
        EXPECT_TRUE(library()->m_loadRequestTag.isEmpty());
        // A synchronous query changes the rows with a single layoutChanged.
        EXPECT_EQ(layouts.size(), 1);
        // The expected total is computed the same way the model does it, by truncating to int at
        // each track. For today and week: 100.5 gives 100, then 300.5 gives 300.
        int total = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            total = int(total + model->index(row, 0)
                                    .data(SearchTableModel::TrackRole)
                                    .value<TrackPtr>()
                                    ->column(dj::dbase::COLUMN_length)
                                    .toDouble());
        EXPECT_EQ(model->GetTotalSeconds(), total);
    }

    // The orders: Top Rated 5 before 4, "x" counting as 0; Most Played 12
    // before 3 before 1, equal counts in selection order.
    model->filterTopRated();
    EXPECT_EQ(shownTitles().first(), QStringLiteral("today"));
    model->filterMostPlayed();
    const QStringList played = shownTitles();
    ASSERT_EQ(played.size(), 4);
    EXPECT_EQ(played.first(), QStringLiteral("today"));
    EXPECT_EQ(played.last(), QStringLiteral("older"));
    TrackList selection;
    int total = 0;
    // The library's own selection order for played tracks. Among equal play counts, the model must
    // keep this order.
    library()->m_allTracksSelectAccordingToDate(selection, total, fixtureNow().addYears(-100), fixtureNow(),
                                                dj::dbase::SEARCH_PLAYED, QString());
    QStringList threes;
    for (const TrackPtr& track : selection)
        if (track->getPlayCount() == 3)
            threes.append(track->getTitle());
    EXPECT_EQ(played.mid(1, 2), threes);
    const TrackPtr twelve = model->index(0, 0).data(SearchTableModel::TrackRole).value<TrackPtr>();
    const TrackPtr three = model->index(1, 0).data(SearchTableModel::TrackRole).value<TrackPtr>();
    // A comparator returns true when its first track sorts first, so the higher play count is
    // "less".
    EXPECT_TRUE(SearchTableModel::PlayCountLessThan(twelve, three));
    EXPECT_FALSE(SearchTableModel::PlayCountLessThan(three, twelve));
    // Rating "x" counts as 0, so the track rated 4 sorts before it.
    EXPECT_TRUE(SearchTableModel::RatingLessThan(library()->m_allTracksValue(QStringLiteral("/music/week.mp3")),
                                                 library()->m_allTracksValue(QStringLiteral("/music/older.mp3"))));

    // A period name in another case, or none of the four: the rows stay.
    model->filterHistory(QStringLiteral("Older"));
    const int before = model->GetTotalSeconds();
    for (const char* name : {"today", "OLDER", "Yesterday"}) {
        library()->m_loadRequestTag = QStringLiteral("All Songs");
        model->filterHistory(QString::fromUtf8(name));
        EXPECT_EQ(shownTitles(), QStringList{QStringLiteral("older")}) << name;
        EXPECT_EQ(model->GetTotalSeconds(), before);
        EXPECT_TRUE(library()->m_loadRequestTag.isEmpty());
    }
}

// A month back from the fixture's now falls on the last day of the shorter previous month. A track
// played at midnight of that day is in This month, and one played a second earlier falls to Older.
TEST_F(TrackTableQueries, ThisMonthOnThe31stOfMarchStartsOnTheLastDayOfFebruary)
{
    library()->m_allTracksInsert(
        QStringLiteral("/music/edge.mp3"),
        trackWith(QStringLiteral("/music/edge.mp3"),
                  {{dj::dbase::COLUMN_title, QStringLiteral("edge")}, {dj::dbase::COLUMN_last_played, at(2, 28, 0)}}));
    library()->m_allTracksInsert(
        QStringLiteral("/music/before.mp3"),
        trackWith(QStringLiteral("/music/before.mp3"),
                  {{dj::dbase::COLUMN_title, QStringLiteral("before")},
                   {dj::dbase::COLUMN_last_played,
                    dj::dbase::trackDateText(QDateTime(QDate(2025, 2, 27), QTime(23, 59, 59)))}}));
    model->filterHistory(QStringLiteral("This month"));
    EXPECT_TRUE(shownTitles().contains(QStringLiteral("edge")));
    EXPECT_FALSE(shownTitles().contains(QStringLiteral("before")));
    model->filterHistory(QStringLiteral("Older"));
    EXPECT_TRUE(shownTitles().contains(QStringLiteral("before")));
}

TEST_F(TrackTableQueries, AQueryChosenDuringABackgroundLoadKeepsItsRows)
{
    // All Songs starts a background job that pauses at its start.
    holdJobs = true;
    model->filterAllSongs();
    waitForHeldJob();
    // Top Rated fills the table at once, while the background job is still paused.
    model->filterTopRated();
    const QStringList topRated = shownTitles();
    ASSERT_EQ(topRated.size(), 3);
    // The late All Songs result must not replace the query's rows. No table update or clearing
    // notice follows the loading notice.
    runHeldJob();
    EXPECT_EQ(shownTitles(), topRated);
    EXPECT_EQ(tableUpdates, 0);
    EXPECT_EQ(notices, QStringList{kLoading});
}

TEST_F(TrackTableModel, RefreshedRowsAndTotals)
{
    const TrackPtr x = trackWith(QStringLiteral("/m/x.mp3"), {{dj::dbase::COLUMN_length, QStringLiteral("1.5")}});
    const TrackPtr y = trackWith(QStringLiteral("/m/y.mp3"), {{dj::dbase::COLUMN_length, QStringLiteral("1.5")}});
    const TrackPtr other = trackWith(QStringLiteral("/m/other.mp3"), {{dj::dbase::COLUMN_length, QStringLiteral("9")}});
    // The same track appears twice, so the table has three rows over two distinct tracks.
    library()->setTrackList(0, {x, y, x});
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->GetTotalSeconds(), 3);  // 1, 2, 3: truncated at every track

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // UpdateData refreshes the rows of tracks already shown and adds none. "other" is not in the
    // table, and the total stays at the value counted when the list was set.
    model->UpdateData(TrackList{x, other, x});
    ASSERT_EQ(changed.size(), 2);
    for (const QList<QVariant>& signal : changed) {
        EXPECT_EQ(signal[0].toModelIndex(), model->index(2, 0));
        EXPECT_EQ(signal[1].toModelIndex(), model->index(2, 27));
    }
    EXPECT_EQ(model->GetTotalSeconds(), 3);  // refreshed, not counted again
    x->setColumn(dj::dbase::COLUMN_length, QStringLiteral("10.5"));
    // After x grows, refreshing it recomputes the total over all three rows, with truncation at
    // each step.
    model->UpdateData(TrackList{x});
    EXPECT_EQ(model->GetTotalSeconds(), 21);  // 10, 11, 21

    struct Case {
        QStringList lengths;
        int total;
    };
    // Non-finite, out-of-range and non-numeric lengths add nothing. A sum past the int range stays
    // at INT_MAX or INT_MIN.
    const Case cases[] = {
        {{"1.5", "1.5"}, 2},
        {{"10.6", "10.6"}, 20},
        {{"60", "1e30", "nan", "inf", "-1e30", "abc", ""}, 60},
        {{"2000000000", "2000000000", "5"}, INT_MAX},
        {{"-2000000000", "-2000000000"}, INT_MIN},
        {{"2147483647", "-1"}, -1},  // 2^31 as a float: beyond the range
    };
    for (const Case& c : cases) {
        TrackList list;
        for (const QString& length : c.lengths)
            list.append(trackWith(QStringLiteral("/m/%1.mp3").arg(list.size()), {{dj::dbase::COLUMN_length, length}}));
        // Each new list resets the model, and its total is counted afresh.
        library()->setTrackList(0, list);
        EXPECT_EQ(model->GetTotalSeconds(), c.total) << c.lengths.join(QLatin1Char(' ')).toStdString();
    }
    // After clear, the row count and total are zero while the library is still loaded.
    model->clear();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->GetTotalSeconds(), 0);
}

// A cover answer names its row through the data value, not the path; the path is /m/0.mp3 in every
// case. Only a wide, non-empty size with an integer-convertible data value inside the ten rows
// refreshes that row's cover cell, column 12.
TEST_F(TrackTableModel, CoverAnswersRefreshTheCoverCellOfTheirRow)
{
    TrackList list;
    for (int i = 0; i < 10; ++i)
        list.append(trackWith(QStringLiteral("/m/%1.mp3").arg(i), {}));
    // Ten rows, so valid row values run from 0 to 9; 10 and -1 are out of range.
    library()->setTrackList(0, list);
    struct Case {
        QSize size;
        QVariant data;
        int row;  // -1: nothing
    };
    const Case cases[] = {
        {QSize(100, 20), QVariant(QStringLiteral("7")), 7},
        {QSize(100, 20), QVariant(0), 0},
        {QSize(20, 100), QVariant(7), -1},
        {QSize(0, 0), QVariant(7), -1},
        {QSize(100, 20), QVariant(QStringLiteral("x")), -1},
        {QSize(100, 20), QVariant(), -1},
        {QSize(100, 20), QVariant(10), -1},
        {QSize(100, 20), QVariant(-1), -1},
    };
    for (const Case& c : cases) {
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        emit library()->updateCoverForTrack(QStringLiteral("/m/0.mp3"), c.size, c.data);
        if (c.row < 0) {
            EXPECT_EQ(changed.size(), 0) << c.data.toString().toStdString();
        } else {
            ASSERT_EQ(changed.size(), 1);
            EXPECT_EQ(changed[0][0].toModelIndex(), model->index(c.row, 12));
            EXPECT_EQ(changed[0][1].toModelIndex(), model->index(c.row, 12));
        }
    }
}

TEST_F(TrackTableModel, AnotherWriterShrinksTheListUnderAScrolledTable)
{
    TrackList list;
    // Enough rows that scrolling to the bottom leaves the view far past the first ten.
    for (int i = 0; i < 3000; ++i)
        list.append(trackWith(QStringLiteral("/m/%1.mp3").arg(i), {{dj::dbase::COLUMN_title, QString::number(i)}}));
    library()->setTrackList(0, list);
    QTableView view;
    view.setModel(model.get());
    view.resize(800, 400);
    view.show();
    view.scrollToBottom();
    view.selectRow(2999);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 3000);

    // In the GUI thread: the model resets at once.
    library()->setTrackList(0, list.mid(0, 10));
    EXPECT_EQ(model->rowCount(), 10);
    // The repaint at the old scroll position must not touch removed rows; the model tester would
    // log it.
    view.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalHeader()->count(), 10);

    // From another thread: the model keeps its own copy until the queued
    // notice arrives, then resets.
    library()->setTrackList(0, list);
    view.scrollToBottom();
    view.repaint();
    // A write from another thread: the model keeps its own copy of the rows until the queued
    // notice is handled on this thread.
    std::thread writer([&] { library()->setTrackList(0, list.mid(0, 5)); });
    writer.join();
    EXPECT_EQ(model->rowCount(), 3000);
    // The last row is still readable before the notice arrives, because the model reads its own
    // copy.
    EXPECT_EQ(model->index(2999, 1).data().toString(), QStringLiteral("2999"));
    view.repaint();
    // The queued notice is handled only inside waitUntil's event processing.
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 5; }));
    view.repaint();
    EXPECT_EQ(view.verticalHeader()->count(), 5);

    // The key of another table changes nothing here.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // List key 1 belongs to another table; this model shows key 0 only.
    library()->setTrackList(1, list);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(TrackTableModel, DeletingTheModelDuringALongListingReturnsPromptly)
{
    const QString big = base + QStringLiteral("/big");
    QDir().mkpath(big);
    // Ten thousand files make the listing long enough that the model is deleted while it is still
    // running.
    for (int i = 0; i < 10000; ++i) {
        QFile f(big + QStringLiteral("/%1.mp3").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The worker pauses after its first entry, so deletion starts at a known point in the listing.
    holdEntry = true;
    QString path = big;
    model->filterDir(path);
    ASSERT_TRUE(entryHeld.tryAcquire(1, 30000));
    // The paused worker is released 200 ms after deletion has started. Deletion therefore has to
    // wait for a paused worker, then see it stop.
    std::thread release([&] {
        QThread::msleep(200);
        entryGo.release();
    });
    QElapsedTimer timer;
    timer.start();
    // Deletion must return well within five seconds instead of waiting for the rest of the
    // listing.
    deleteModel();
    release.join();
    EXPECT_LT(timer.elapsed(), 5000);
    // Only one entry was counted: after the release, the worker ended its listing without going on
    // to the next entries.
    EXPECT_EQ(entriesDone.load(), 1);
    QCoreApplication::processEvents();
    // No result from the dropped listing reaches the deleted model.
    EXPECT_EQ(tableUpdates, 0);
    // The worker's pool ends with all ten expected slots free, so no job is still running after
    // deletion.
    EXPECT_EQ(ScanTracksFolderWorker::m_threadPool.freeSlots(), 10);
}

}  // namespace search_table_model_test
