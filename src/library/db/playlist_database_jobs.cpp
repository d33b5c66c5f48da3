// The library's maintenance jobs, run by the job thread: count the files,
// analyse the not analysed ones, remove the missing ones, find moved files
// in a folder, and re-analyse the whole library. The six job flags live
// under m_jobMutex; m_jobMutex is never taken under m_analyzeMutex, and the
// table's lock is held only while the table is copied or a key changes.
#include "library/db/media_info_columns.h"
#include "library/db/playlist_database.h"
#include "library/db/sql_query_debug_on_error.h"

#include "app/base/universal_separators.h"
#include "library/models/tags/tags_management.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

QMutex s_passHookMutex;  // guards the two test hooks
HPlaylistDatabase::AnalyzePassHook s_passHook;
HPlaylistDatabase::CountJobHook s_countHook;

const QString kNotFound = QStringLiteral("NOT FOUND");

// The hook is copied under the lock and called after it is released, so a hook that sets a hook
// does not block on the lock the caller would still hold, and a replacement made meanwhile does
// not touch the copy being run.
void callPassHook(int requests)
{
    HPlaylistDatabase::AnalyzePassHook hook;
    {
        const QMutexLocker lock(&s_passHookMutex);
        hook = s_passHook;
    }
    if (hook)
        hook(requests);
}

// Works the same way as callPassHook, for the count job's hook.
void callCountHook()
{
    HPlaylistDatabase::CountJobHook hook;
    {
        const QMutexLocker lock(&s_passHookMutex);
        hook = s_countHook;
    }
    if (hook)
        hook();
}

// Everything after the last '/', or the whole text when there is none: "/music/set/a.mp3" gives
// "a.mp3". It is the key RelocateJob matches file names by.
QString lastElement(const QString& path) { return path.section(QLatin1Char('/'), -1); }

}  // namespace

void HPlaylistDatabase::setAnalyzePassHook(AnalyzePassHook hook)
{
    const QMutexLocker lock(&s_passHookMutex);
    s_passHook = std::move(hook);
}

void HPlaylistDatabase::setCountJobHook(CountJobHook hook)
{
    const QMutexLocker lock(&s_passHookMutex);
    s_countHook = std::move(hook);
}

// `last` keeps the last percent sent and is updated in place, so one caller's counter throttles
// its own reports. With n = 400, i = 8 gives 2.0, which is above 1, so 2 is sent. Then i = 12
// gives 3.0, which is not above 3, so nothing is sent. At i = 13, 3.25 sends 3.
void HPlaylistDatabase::reportJobProgress(int& last, int i, int n, const QString& text)
{
    const float p = float(i) * 100.0f / float(n);
    if (p > float(last + 1)) {
        last = int(p);
        emit update_analize_progresbar(text, last);
    }
}

// Polled between the items of each job, so a stop takes effect at the next item and not in the
// middle of one.
bool HPlaylistDatabase::stopJobRequested()
{
    const QMutexLocker lock(&m_jobMutex);
    return m_stopJobRequested;
}

// The roots and drive types are copied under the connections lock, so the jobs connect and query
// without holding it. A connection with no recorded drive type gives 0, and 1 marks a volume
// database.
QList<std::pair<QString, unsigned int>> HPlaylistDatabase::jobDatabaseRoots() const
{
    QList<std::pair<QString, unsigned int>> roots;
    const QMutexLocker lock(&m_connectionsMutex);
    for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it)
        roots.append({it.key(), m_databaseDriveTypes.value(it.value())});
    return roots;
}

// Databases that fail to open, and counts that fail, add nothing to the total.
int HPlaylistDatabase::GetDBTrackCount()
{
    int total = 0;
    for (const auto& [root, type] : jobDatabaseRoots()) {
        QSqlDatabase* db = connectDB(root, true);
        if (!db || !db->isOpen())
            continue;
        QSqlQueryDebugOnError query(*db);
        if (query.exec(QStringLiteral("SELECT count(*) FROM tracks")) && query.next())
            total += query.value(0).toInt();
    }
    return total;
}

// Each stored row goes into exactly one list, or into neither. A missing file goes to `missing`
// whatever its analysis state. An existing file goes to `notAnalysed` when its tags were never
// read, or when it has neither BPM nor key.
void HPlaylistDatabase::CountFilesJob(QStringList* missing, QStringList* notAnalysed, int* total)
{
    // Runs before the count and before the running flag is set, so JobStarted does not yet report
    // this job.
    callCountHook();
    const int n = GetDBTrackCount();
    {
        const QMutexLocker lock(&m_jobMutex);
        m_countJobRunning = true;
    }
    int i = 0;
    int last = 0;
    for (const auto& [root, type] : jobDatabaseRoots()) {
        QSqlDatabase* db = connectDB(root, true);
        if (!db || !db->isOpen())
            continue;
        QSqlQueryDebugOnError query(*db);
        query.setForwardOnly(true);
        // The column positions used below: 1 is the path, 2 the BPM, 3 the key and 4 the tags-read
        // mark.
        query.exec(QStringLiteral("SELECT id,absolutepath,bpm,key,tags_read  FROM tracks"));
        if (!query.isActive())
            continue;
        while (query.next()) {
            QString path = query.value(1).toString();
            // A volume row stores its path relative to the root. With root "/media/usb/", the
            // stored "#Music/a.mp3" becomes "/media/usb/Music/a.mp3".
            if (type == 1)
                path = root + path.mid(1);
            path = toUniversalSeparators(path);
            if (!QFileInfo::exists(path))
                missing->append(path);
            else if (query.value(4).toInt() == 0 ||
                     (query.value(2).toDouble() == 0.0 && query.value(3).toString().isEmpty()))
                notAnalysed->append(path);
            reportJobProgress(last, i, n, path);
            ++i;
        }
    }
    *total = n;
    const QMutexLocker lock(&m_jobMutex);
    m_countJobRunning = false;
}

// The job lock is released before the analysis lock is taken. Clearing the pass-stopped mark lets
// requests through again after a previous StopJob.
void HPlaylistDatabase::startAnalyzeJob()
{
    {
        const QMutexLocker lock(&m_jobMutex);
        m_analyzeJobRunning = true;
        m_stopJobRequested = false;
    }
    const QMutexLocker analyze(&m_analyzeMutex);
    m_analyzePassStopped = false;
}

// The check and the queuing happen under one hold of the analysis lock, so a StopJob either comes
// before this request, which is then refused, or after it has been queued.
bool HPlaylistDatabase::requestJobAnalysis(const QString& path, float bpm)
{
    const QMutexLocker analyze(&m_analyzeMutex);
    if (m_analyzePassStopped)
        return false;
    AnalyzeTrack(path, bpm, 0, ANALYZE_urgent);
    return true;
}

// There are two passes: the tags of every path are read first, then the analyses are requested. A
// stop during the first pass ends the job and clears its flag here. A stop during the second pass
// leaves the flag to the runs already queued.
void HPlaylistDatabase::AnalizeJob(QStringList* paths)
{
    startAnalyzeJob();
    emit update_status(QStringLiteral("Reading Tags..."));
    const int n = int(paths->size());
    int k = 0;
    int last = 0;
    for (const QString& path : std::as_const(*paths)) {
        if (stopJobRequested()) {
            setAnalyzeJobRunning(false);
            return;
        }
        AudioMediaInfo info;
        audio::TagsManagement().readTags(path, &info, false);
        // The cover image is dropped before the columns are built from the tags.
        info.cover = QImage();
        const TrackPtr track = m_allTracksValue(path);
        if (!track)
            continue;
        if (info.title.isEmpty())
            info.title = QFileInfo(path).completeBaseName();
        track->setColumns(mediaInfoColumns(info));
        ++k;
        // Only paths found in the table are counted, so the text reads, for example, "/m/a.mp3
        // (3/10)".
        reportJobProgress(last, k - 1, n,
                          path + QStringLiteral(" (") + QString::number(k) + QLatin1Char('/') + QString::number(n) +
                              QLatin1Char(')'));
    }
    emit update_status(QStringLiteral("Full BPM Analyze:"));
    int requests = 0;
    for (const QString& path : std::as_const(*paths)) {
        if (stopJobRequested())
            break;
        const TrackPtr track = m_allTracksValue(path);
        if (!track)
            continue;
        if (!requestJobAnalysis(path, float(track->getBPM())))
            break;
        callPassHook(++requests);
    }
    // Nothing queued: no analysis run will end and clear the flag.
    if (requests == 0)
        setAnalyzeJobRunning(false);
}

// The snapshot is taken before the job starts. Its walk holds no table lock, and tracks added
// later are not part of this pass.
void HPlaylistDatabase::ReanalyzeLibJob()
{
    const QHash<QString, TrackPtr> tracks = m_allTracksSnapshot();
    startAnalyzeJob();
    emit update_status(QStringLiteral("Full BPM Analyze:"));
    int requests = 0;
    for (const TrackPtr& track : tracks) {
        if (stopJobRequested())
            break;
        if (!requestJobAnalysis(track->column(COLUMN_absolute_path), float(track->getBPM())))
            break;
        callPassHook(++requests);
    }
    if (requests == 0)
        setAnalyzeJobRunning(false);
}

// `stop` is read only when a waiter wakes, so whoever sets it must then call wakeJobWaiters.
void HPlaylistDatabase::waitForAnalyzeJobEnd(const std::atomic<bool>& stop)
{
    const QMutexLocker lock(&m_jobMutex);
    while (!stop && m_analyzeJobRunning)
        m_jobCondition.wait(m_jobMutex);
}

void HPlaylistDatabase::wakeJobWaiters()
{
    const QMutexLocker lock(&m_jobMutex);
    // The notify happens under the job lock. A waiter holds that lock from its check until wait
    // releases it, so the wake-up cannot fall between the two and be lost.
    m_jobCondition.notify_all();
}

// A second call while one is running returns at once and removes nothing. The stop mark is tested
// after each deletion, so the current path is always finished first.
void HPlaylistDatabase::RemoveJob(QStringList* paths)
{
    {
        const QMutexLocker lock(&m_jobMutex);
        if (m_removeJobRunning)
            return;
        m_removeJobRunning = true;
        m_stopJobRequested = false;
    }
    const int n = int(paths->size());
    int last = 0;
    for (int i = 0; i < n; ++i) {
        const QString& path = paths->at(i);
        if (const TrackPtr track = m_allTracksValue(path))
            deleteTrackRows(path, track->absolutepath_2_db());
        reportJobProgress(last, i, n, path);
        if (stopJobRequested())
            break;
    }
    const QMutexLocker lock(&m_jobMutex);
    m_removeJobRunning = false;
}

void HPlaylistDatabase::deleteTrackRows(const QString& path, const QString& stored)
{
    QSqlDatabase found;
    // The database that holds the path, found by GetDBforPath, otherwise the main database.
    QSqlDatabase* db = GetDBforPath(path, found) ? &found : connectDB(m_mainDatabaseRoot, true);
    if (db) {
        // The three kinds of rows go together or not at all.
        const bool began = QSqlQueryDebugOnError(*db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const char* statement : {"DELETE FROM tracks WHERE absolutepath=:absolutepath",
                                      "DELETE FROM trackCues WHERE trackId=:absolutepath",
                                      "DELETE FROM trackBeats WHERE trackId=:absolutepath"}) {
            QSqlQueryDebugOnError query(*db);
            query.prepare(QString::fromLatin1(statement));
            query.bindValue(QStringLiteral(":absolutepath"), stored);
            query.exec();
        }
        if (began && !QSqlQueryDebugOnError(*db).exec(QStringLiteral("COMMIT")))
            QSqlQueryDebugOnError(*db).exec(QStringLiteral("ROLLBACK"));
    }
    // The table entry is removed even when no database connection was found.
    m_allTracksRemove(path);
}

// Returns -1 when a relocation is already running, otherwise the number of paths still missing,
// which are also left in `missing`.
int HPlaylistDatabase::RelocateJob(QStringList* missing, QString folder)
{
    {
        const QMutexLocker lock(&m_jobMutex);
        if (m_relocateJobRunning)
            return -1;
        m_relocateJobRunning = true;
        m_stopJobRequested = false;
    }
    QMap<QString, QString> found;
    // Every name starts as not found. Missing paths that share a file name share one entry.
    for (const QString& path : std::as_const(*missing))
        found.insert(lastElement(path), kNotFound);
    int remaining = int(missing->size());
    recursive_folder_search(folder, &found, &remaining);
    QStringList stillMissing;
    for (const QString& path : std::as_const(*missing)) {
        const QString name = lastElement(path);
        const QString candidate = found.value(name);
        // A name that was found but whose track is no longer in the table stays missing.
        const TrackPtr track = candidate == kNotFound ? TrackPtr() : m_allTracksValue(path);
        if (!track) {
            stillMissing.append(path);
            continue;
        }
        // Sizes are compared as text: a file_size column of "4096" matches a 4096-byte file.
        if (track->column(COLUMN_file_size) == QStringLiteral("%1").arg(QFileInfo(candidate).size())) {
            // The key changes from the old path to the found one. The entry is taken out under the
            // old key before RelocateTrack and put back under the new one after it.
            m_allTracksRemove(path);
            RelocateTrack(track, candidate);
            m_allTracksInsert(candidate, track);
            emit update_analize_progresbar(QStringLiteral("Found file : ") + name + QStringLiteral(" relocating to..."),
                                           100);
        } else {
            stillMissing.append(path);
            // The name is reset, so any later missing path with the same name also stays missing.
            found.insert(name, kNotFound);
            emit update_analize_progresbar(
                QStringLiteral("Found file : ") + name + QStringLiteral("with wrong file size!"), 100);
        }
    }
    *missing = stillMissing;
    const QMutexLocker lock(&m_jobMutex);
    m_relocateJobRunning = false;
    return int(missing->size());
}

void HPlaylistDatabase::recursive_folder_search(QString folder, QMap<QString, QString>* found, int* remaining)
{
    // A new set of walked folders for each search, so folders walked by an earlier search are
    // walked again.
    QSet<QString> walked;
    searchFolder(folder, found, remaining, walked);
}

void HPlaylistDatabase::searchFolder(const QString& folder, QMap<QString, QString>* found, int* remaining,
                                     QSet<QString>& walked)
{
    // A folder reached again through a link is walked once.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // An empty canonical path means the folder does not exist, which ends this branch.
    if (real.isEmpty() || walked.contains(real))
        return;
    walked.insert(real);
    const QDir dir(folder);
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QFileInfoList files = dir.entryInfoList(
        musicFileTypes(), QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::Writable, QDir::Unsorted);
    emit update_analize_progresbar(folder, 100);
    // The folder is reported before the stop check. Once nothing remains, no more files are
    // matched.
    if (stopJobRequested() || *remaining == 0)
        return;
    for (const QFileInfo& file : files) {
        // The match is by exact file name. Each match counts `remaining` down, and the later
        // folder's path wins.
        auto it = found->find(file.fileName());
        if (it == found->end())
            continue;
        *it = toUniversalSeparators(file.absoluteFilePath());
        --*remaining;
    }
    // Checked again before descending, so the walk ends as soon as the count reaches zero.
    if (*remaining <= 0)
        return;
    for (const QFileInfo& sub : folders)
        searchFolder(sub.filePath(), found, remaining, walked);
}

// For an analysis job the pass is marked stopped even when no job runs. The stop mark is set only
// when the named job is running. Any other job value sets the mark unconditionally.
void HPlaylistDatabase::StopJob(AnalizeDBJobs job)
{
    switch (job) {
    case JOB_ANALYZE:
    case JOB_REANALYZE: {
        // The analysis pass queues nothing from here on, so the stopped
        // analysis is not started again (the next analysis job clears it).
        {
            // The analysis lock is released before the job lock is taken.
            const QMutexLocker analyze(&m_analyzeMutex);
            m_analyzePassStopped = true;
        }
        {
            const QMutexLocker lock(&m_jobMutex);
            if (!m_analyzeJobRunning)
                return;
        }
        // Called with neither lock held.
        StopAnalyze();
        break;
    }
    case JOB_RELOCATE: {
        const QMutexLocker lock(&m_jobMutex);
        if (!m_relocateJobRunning)
            return;
        break;
    }
    case JOB_MERGE: {
        const QMutexLocker lock(&m_jobMutex);
        if (!m_mergeJobRunning)
            return;
        break;
    }
    default: break;
    }
    const QMutexLocker lock(&m_jobMutex);
    m_stopJobRequested = true;
}

// True while any of the five running flags is set. The stop mark is not counted.
bool HPlaylistDatabase::JobStarted()
{
    const QMutexLocker lock(&m_jobMutex);
    return m_countJobRunning || m_analyzeJobRunning || m_removeJobRunning || m_relocateJobRunning || m_mergeJobRunning;
}

}  // namespace dj::dbase
