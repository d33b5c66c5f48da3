// The library's side of the analysis queue: the pending requests, the one
// analysis thread, and the results written into the tracks of the table.
//
// Locks: m_analyzeMutex comes before m_libraryMutex, the thread's own lock
// and the track table's lock. Nothing waits for the thread to stop while
// holding m_analyzeMutex or m_libraryMutex, except for a thread that has run
// dry and is only returning. m_jobMutex is never taken under m_analyzeMutex.
// Whatever stops or replaces the thread takes m_analysisControlMutex first.
#include "library/db/playlist_database.h"

#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/bpm_results.h"
#include "audio/engine/types/key_results.h"
#include "dsp/analysis/analysis_queue.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

using audio::BassDetectBPMThread;

namespace {

// Guards s_analysisThreadHook, a single hook in static storage that every HPlaylistDatabase
// shares, so setting it and copying it out from different threads never see a half-assigned
// std::function.
QMutex s_analysisHookMutex;
HPlaylistDatabase::AnalysisThreadHook s_analysisThreadHook;

} // namespace

// An empty hook turns the call off. createAnalysisThread calls the hook on each thread it makes,
// after the signals are connected and before the thread is started.
void HPlaylistDatabase::setAnalysisThreadHook(AnalysisThreadHook hook)
{
    const QMutexLocker lock(&s_analysisHookMutex);
    s_analysisThreadHook = std::move(hook);
}

// Waiters on m_jobCondition are woken only when the flag drops to false. Setting it to true wakes
// no one.
void HPlaylistDatabase::setAnalyzeJobRunning(bool running)
{
    const QMutexLocker lock(&m_jobMutex);
    m_analyzeJobRunning = running;
    if (!running)
        m_jobCondition.notify_all();
}

// Returns a copy taken under m_analyzeMutex, so the caller can read it after the lock is released
// while the queue goes on changing.
QList<stAnalyzeTracksPriority> HPlaylistDatabase::pendingAnalysis()
{
    const QMutexLocker analyze(&m_analyzeMutex);
    return m_analyzeList;
}

bool HPlaylistDatabase::analysisRunning()
{
    const QMutexLocker lock(&m_libraryMutex);
    return m_bpmThread && m_bpmThread->isRunning();
}

// m_analysisEndAwaited is set at each start and cleared only by analysisThreadEnded or
// stopAnalysisThread. Between a run returning and its finished signal being handled, isRunning is
// already false, yet this still answers false.
bool HPlaylistDatabase::analysisSettled()
{
    const QMutexLocker lock(&m_libraryMutex);
    return !m_analysisEndAwaited && !(m_bpmThread && m_bpmThread->isRunning());
}

void HPlaylistDatabase::queueAnalysis(const stAnalyzeTracksPriority& request)
{
    stAnalyzeTracksPriority item = request;
    // Urgent requests are appended even when an equal one is already recorded, so the list can
    // hold it twice. Requests of other priorities are not recorded but still reach the thread
    // unchanged.
    if (item.priority == ANALYZE_urgent) {
        item.force = false;
        m_analyzeSet.insert(item);
        m_analyzeList.append(item);
    } else if (item.priority == ANALYZE_background) {
        // A background request equal to a recorded one, by the set's equality, is dropped before
        // it reaches the thread.
        if (m_analyzeSet.contains(item))
            return;
        item.force = true;
        m_analyzeList.append(item);
        m_analyzeSet.insert(item);
    }
    const QMutexLocker lock(&m_libraryMutex);
    // After stopAnalysisThread the request stays recorded, but no thread is made or started.
    if (m_analysisClosed)
        return;
    // A new thread is built from m_analyzeSet, which already holds an urgent or background request
    // recorded above. That is why only an existing thread is handed the item.
    if (!m_bpmThread) {
        createAnalysisThread();
    } else {
        m_bpmThread->UpdateTracksToAnalyze(item);
        // A run that has left its loop will not look at its queue again: let
        // it return and start it once more, so the request is not stranded.
        if (m_bpmThread->hasRunDry())
            m_bpmThread->wait();
    }
    // This covers both a new thread and one that has returned. The stop request is cleared before
    // start, and the end is marked as awaited before start, so analysisSettled cannot report
    // settled before this run's end is handled.
    if (!m_bpmThread->isRunning()) {
        m_bpmThread->clearStopRequest();
        m_analysisEndAwaited = true;
        m_bpmThread->start(QThread::LowestPriority);
    }
}

// Callers hold m_libraryMutex, which guards m_bpmThread. The previous thread is neither stopped
// nor deleted here; restartAnalysis deletes the one it replaces.
void HPlaylistDatabase::createAnalysisThread()
{
    auto* thread = new BassDetectBPMThread(m_analyzeSet);
    connect(thread, &QThread::finished, this, &HPlaylistDatabase::scan_bpm_thread_finished);
    connect(thread, &BassDetectBPMThread::analyze_message, this, &HPlaylistDatabase::analyze_track_finished);
    connect(thread, &BassDetectBPMThread::bpm_results, this, &HPlaylistDatabase::bpm_results_received);
    connect(thread, &BassDetectBPMThread::beats_results, this, &HPlaylistDatabase::beats_results_received);
    connect(thread, &BassDetectBPMThread::key_results, this, &HPlaylistDatabase::key_results_received);
    qDebug() << "Scan BPM and Key Thread start: " << thread;
    m_bpmThread = thread;
    AnalysisThreadHook hook;
    {
        const QMutexLocker lock(&s_analysisHookMutex);
        hook = s_analysisThreadHook;
    }
    // The callers still hold m_libraryMutex here, so the hook must not call anything that locks
    // it.
    if (hook)
        hook(thread);
}

// This acts only when the running thread is working on `channel`. It removes that channel's
// requests and, if `restart`, replaces the thread with one built from what remains.
void HPlaylistDatabase::restartAnalysis(int channel, bool restart)
{
    const QMutexLocker control(&m_analysisControlMutex);
    BassDetectBPMThread* thread = nullptr;
    QSet<stAnalyzeTracksPriority> set;
    QList<stAnalyzeTracksPriority> list;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const QMutexLocker lock(&m_libraryMutex);
        if (!m_bpmThread || !m_bpmThread->isRunning() || m_bpmThread->GetCurrentChannel() != channel)
            return;
        thread = m_bpmThread;
        set = m_analyzeSet;
        list = m_analyzeList;
    }
    // Only m_analysisControlMutex is held here, as the lock rule above requires of anything that
    // may wait for the thread. The run's end handling takes m_analyzeMutex and m_libraryMutex.
    thread->stop();
    BassDetectBPMThread* replaced = nullptr;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        // The copies, thinned, are stored back (the stopped run's end may
        // have emptied the record meanwhile); requests that came in while
        // it stopped are kept after them.
        QList<stAnalyzeTracksPriority> arrived;
        // Worked example: the copy holds A on channel 1 and B on channel 2, and C on channel 2
        // arrives during the stop. For channel 1, arrived is [C]. The walk drops A, leaving [B],
        // and then [B, C] is stored.
        for (const stAnalyzeTracksPriority& request : std::as_const(m_analyzeList))
            if (!set.contains(request))
                arrived.append(request);
        const QSet<stAnalyzeTracksPriority> walked = set;
        for (const stAnalyzeTracksPriority& request : walked) {
            if (request.channel != channel)
                continue;
            set.remove(request);
            list.removeOne(request);
        }
        for (const stAnalyzeTracksPriority& request : std::as_const(arrived)) {
            set.insert(request);
            list.append(request);
        }
        m_analyzeSet = set;
        m_analyzeList = list;
        if (!restart)
            return;
        const QMutexLocker lock(&m_libraryMutex);
        // No new thread is made once the analysis is closed, or if m_bpmThread is no longer the
        // thread stopped above.
        if (m_analysisClosed || m_bpmThread != thread)
            return;
        replaced = m_bpmThread;
        createAnalysisThread();
        m_bpmThread->clearStopRequest();
        m_analysisEndAwaited = true;
        m_bpmThread->start(QThread::LowestPriority);
    }
    // The old thread is deleted only after m_analyzeMutex is released at the end of the block
    // above.
    delete replaced;
}

// This stops the running thread and drops every pending request. The thread object is kept, so a
// later queueAnalysis starts it again.
void HPlaylistDatabase::StopAnalyze()
{
    const QMutexLocker control(&m_analysisControlMutex);
    BassDetectBPMThread* thread = nullptr;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const QMutexLocker lock(&m_libraryMutex);
        if (!m_bpmThread || !m_bpmThread->isRunning())
            return;
        thread = m_bpmThread;
    }
    thread->stop();
    const QMutexLocker analyze(&m_analyzeMutex);
    m_analyzeList.clear();
    m_analyzeSet.clear();
}

// m_analysisClosed is set under both locks before the thread is stopped, so queueAnalysis and
// restartAnalysis start nothing after this. The stop and delete run outside those locks.
void HPlaylistDatabase::stopAnalysisThread()
{
    const QMutexLocker control(&m_analysisControlMutex);
    BassDetectBPMThread* thread = nullptr;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const QMutexLocker lock(&m_libraryMutex);
        m_analysisClosed = true;
        m_analysisEndAwaited = false;  // the thread is deleted: its end may never arrive
        thread = std::exchange(m_bpmThread, nullptr);
    }
    if (!thread)
        return;
    thread->stop();
    delete thread;
}

void HPlaylistDatabase::bpm_results_received(AUDIOEnum, int, QVariant value)
{
    const auto results = value.value<AUDIOBPMResults>();
    // A zero BPM is stored only when force is set. Example: 127.9999 is written with 'g' and 6
    // digits, so it becomes "128".
    if (results.path.isEmpty() || (results.bpm == 0.0 && !results.force))
        return;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const TrackPtr track = m_allTracksValue(results.path);
        if (!track)
            return;
        track->setColumn(COLUMN_bpm, QString::number(results.bpm, 'g', 6));
    }
    // The table signal is emitted after m_analyzeMutex is released. Paths not in the table were
    // dropped above.
    emit updateTracksTable(results.path, false);
}

void HPlaylistDatabase::beats_results_received(AUDIOEnum, int, QVariant value)
{
    const auto results = value.value<AUDIOBPMResults>();
    // Empty beats are ignored unless forced. Only each beat's time reaches the grid, and no table
    // update is emitted.
    if (results.path.isEmpty() || (results.beats.isEmpty() && !results.force))
        return;
    QVector<double> times;
    times.reserve(results.beats.size());
    for (const BeatInfo& beat : results.beats)
        times.append(beat.time);
    const QMutexLocker analyze(&m_analyzeMutex);
    if (const TrackPtr track = m_allTracksValue(results.path))
        track->setBeatGrid(times, results.timeSignature, results.gridOffset);
}

void HPlaylistDatabase::key_results_received(AUDIOEnum, int, QVariant value)
{
    const auto results = value.value<AUDIOKeyResults>();
    if (results.path.isEmpty())
        return;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const TrackPtr track = m_allTracksValue(results.path);
        // A key already in the column is kept unless the result is forced. The key is stored as
        // integer text.
        if (!track || (!track->column(COLUMN_key).isEmpty() && !results.force))
            return;
        track->setColumn(COLUMN_key, QString::number(results.key));
    }
    emit updateTracksTable(results.path, false);
}

void HPlaylistDatabase::analyze_track_finished(AUDIOEnum property, int channel, QVariant value)
{
    if (property != AUDIO_analyze_status)
        return;
    const auto data = value.value<AudioAnalyzeData>();
    control_value status;
    status.kind = VALUE_auto;
    status.value = 0;
    status.temporary = data.force;
    status.text = data.path;
    status.extra = QVariant::fromValue(data);
    bool job = false;
    {
        // The job flag is read in its own block, because m_jobMutex is never taken under
        // m_analyzeMutex.
        const QMutexLocker lock(&m_jobMutex);
        job = m_analyzeJobRunning;
    }
    if (job) {
        // Example: path "/a.mp3", track 3 of 10 at 42.7 percent gives "/a.mp3 (3/10)" and a value
        // of 42.
        emit update_analize_progresbar(data.path + QStringLiteral(" (") + QString::number(data.trackNumber) +
                                           QLatin1Char('/') + QString::number(data.trackCount) + QLatin1Char(')'),
                                       int(data.percent));
    } else {
        emit send_ui_action(ACTION_database, channel, status);
    }
    // Only state 2 with a path goes on to store loudness and length.
    if (data.state != 2 || data.path.isEmpty())
        return;
    TrackPtr track;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        track = m_allTracksValue(data.path);
        if (track)
            track->setMaxValGain(data.loudness);
    }
    if (!track)
        return;
    // These run after m_analyzeMutex is released. SetExactLength looks the track up again by its
    // path.
    UpdateTracksToSave(TrackList{track});
    SetExactLength(data.path, data.length);
}

void HPlaylistDatabase::analysisThreadEnded(const char* text)
{
    bool runsAgain = false;
    {
        const QMutexLocker analyze(&m_analyzeMutex);
        const QMutexLocker lock(&m_libraryMutex);
        qDebug() << text << static_cast<void*>(m_bpmThread);
        // A late end of a run that a new request has already restarted (or
        // of a thread that was replaced) leaves the new run's requests alone.
        runsAgain = m_bpmThread && m_bpmThread->isRunning();
        if (!runsAgain) {
            m_analyzeList.clear();
            m_analyzeSet.clear();
            m_analysisEndAwaited = false;
        }
    }
    // hide_stop_analyze is emitted even when a run continues. The job flag is cleared only when
    // none does.
    emit hide_stop_analyze();
    if (runsAgain)
        return;
    const QMutexLocker lock(&m_jobMutex);
    m_analyzeJobRunning = false;
    m_jobCondition.notify_all();
}

void HPlaylistDatabase::scan_bpm_thread_finished()
{
    analysisThreadEnded("Scan BPM Thread finished normally: ");
}

void HPlaylistDatabase::scan_bpm_thread_stopped()
{
    analysisThreadEnded("Scan BPM Thread stopped: ");
}

} // namespace dj::dbase
