/*
 * Serves cover requests on its own thread: AddTrackToProcess files each request under the track's
 * path and queues the track, startServing runs ProcessCovers, and the loop takes one track at a
 * time under m_mutex, then looks up, loads and scales its cover outside the mutex, answering
 * through updateCoverForTrack. The cover cache is read first both for scaled sizes and for the
 * unscaled picture, so disk reads happen only on a miss. The loop ends by itself once nothing is
 * waiting, and the next request then reports that startServing must be called again.
 */
#include "library/db/cover_provider_thread.h"

#include "library/db/covers/cover_image_fetcher.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/types/worker_priority.h"
#include "library/models/tags/tags_management.h"

#include "app/base/block.h"
#include "app/base/folders.h"
#include "app/base/outside_input.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtGui/QImageReader>

namespace dj::dbase {

namespace {

// One hook shared by every instance, guarded by its own mutex rather than any thread's m_mutex.
QMutex s_coverHookMutex;
CoverProviderThread::Hook s_coverHook;

// The answer that tells a requester the track has no cover.
constexpr QSize kNoCover(0, 0);

}  // namespace

CoverProviderThread::CoverProviderThread() : QThread(nullptr) {}

CoverProviderThread::~CoverProviderThread()
{
    m_finished = true;
    wait();
}

void CoverProviderThread::setHook(Hook hook)
{
    const QMutexLocker locker(&s_coverHookMutex);
    s_coverHook = std::move(hook);
}

void CoverProviderThread::callHook(HookPoint point, const QString& path)
{
    // The hook is copied under the mutex and called outside it, so it may call setHook itself and
    // a concurrent setHook never swaps the function while it runs.
    Hook hook;
    {
        const QMutexLocker locker(&s_coverHookMutex);
        hook = s_coverHook;
    }
    if (hook)
        hook(this, point, path);
}

bool CoverProviderThread::AddTrackToProcess(TrackPtr track, QSize size, QVariant data)
{
    // A null track asks for nothing, and true keeps the caller from restarting the thread.
    if (!track)
        return true;
    const QString key = track->column(COLUMN_absolute_path);
    const QMutexLocker locker(&m_mutex);
    auto waiting = m_requests.find(key);
    if (waiting == m_requests.end()) {
        m_requests.insert(key, {SizeDataInfo{size, data}});
        m_queue.prepend(track);
        m_nextIndex = 0;
        return !m_ending;
    }
    // A repeated path is served next, and then serving resumes where it was: with queue [A, B, C]
    // and m_nextIndex 0, asking again for C gives m_nextIndex 2 and m_savedIndex 0, so C is taken,
    // then A.
    m_savedIndex = m_nextIndex;
    // indexOf matches the track object, so another object with the same path gives -1, which
    // takeNextJob turns into 0.
    m_nextIndex = int(m_queue.indexOf(track));
    bool known = false;
    for (const SizeDataInfo& request : std::as_const(*waiting))
        known = known || (request.size == size && request.data == data);
    if (!known)
        waiting->append(SizeDataInfo{size, data});
    return !m_ending;
}

void CoverProviderThread::startServing()
{
    // Waits for a run that has already decided to end, so start() is not called while the old run
    // is still returning.
    wait();
    {
        const QMutexLocker locker(&m_mutex);
        // Cleared before start() so that a request added from here on gets true and is picked up
        // by the new run.
        m_ending = false;
    }
    start(QThread::LowestPriority);
}

void CoverProviderThread::run()
{
    Block block("virtual void dj::dbase::CoverProviderThread::run()");
    lowerOwnPriority();
    ProcessCovers();
}

void CoverProviderThread::ProcessCovers()
{
    // A stop() that comes before this line is lost, because the flag is lowered again here.
    m_finished = false;
    while (!m_finished) {
        TrackPtr track;
        QList<SizeDataInfo> requests;
        if (!takeNextJob(track, requests)) {
            callHook(HookPoint::StoreEmpty, QString());
            return;
        }
        Job_Process_Cover(track, requests);
    }
    // After a stop the queue is kept, but m_ending makes later requests report a restart.
    const QMutexLocker locker(&m_mutex);
    m_ending = true;
}

bool CoverProviderThread::takeNextJob(TrackPtr& track, QList<SizeDataInfo>& requests)
{
    const QMutexLocker locker(&m_mutex);
    if (m_requests.isEmpty() || m_queue.isEmpty()) {
        // The two only part when another track object of a waiting path was
        // queued: nothing waiting can be reached any more.
        m_requests.clear();
        m_queue.clear();
        m_finished = true;
        m_ending = true;
        return false;
    }
    // An index left out of range by a removal, or -1 from indexOf, falls back to the front.
    if (m_nextIndex < 0 || m_nextIndex >= m_queue.size())
        m_nextIndex = 0;
    track = m_queue.takeAt(m_nextIndex);
    requests = m_requests.take(track->column(COLUMN_absolute_path));
    if (m_savedIndex != -1) {
        m_nextIndex = m_savedIndex;
        m_savedIndex = -1;
    }
    return true;
}

void CoverProviderThread::Job_Process_Cover(const TrackPtr& track, QList<SizeDataInfo> requests)
{
    const QString path = track->column(COLUMN_absolute_path);
    QString coverPath = track->column(COLUMN_coverimage);
    CoverImageManager* cache = CoverImageManager::getInstance();

    // Sizes already cached are answered without touching the disk.
    QList<SizeDataInfo> remaining;
    for (const SizeDataInfo& request : std::as_const(requests)) {
        // The cached scaled cover is looked up by the cover path and the track path, so a hit
        // needs no disk access.
        if (cache->getImage(coverPath, path, request.size).isNull())
            remaining.append(request);
        else
            emit updateCoverForTrack(path, request.size, request.data);
    }
    if (remaining.isEmpty())
        return;

    // An unscaled cover in hand is kept under the track's path; a picture
    // file's under the file's path.
    QString key = path;
    QImage cover = cache->getOrigImage(path);
    // The unscaled picture of a cover file found for another track is reused and also stored under
    // this track's path.
    if (cover.isNull() && !coverPath.isEmpty())
        cover = cache->getOrigImage(coverPath);
    // The tags are read only when no cover file is named, and this step may fill coverPath with an
    // album picture file.
    if (cover.isNull() && coverPath.isEmpty())
        cover = findCover(track, path, coverPath);
    if (!cover.isNull()) {
        cache->addOrigImage(path, cover);
    } else if (!coverPath.isEmpty()) {
        key = coverPath;
        cover = cache->getOrigImage(coverPath);
        if (cover.isNull()) {
            cover = loadPictureFile(coverPath);
            cache->addOrigImage(coverPath, cover);
        }
    }

    if (cover.isNull()) {
        // A size of 0 x 0 in both the size and the value tells every requester of this track that
        // there is no cover.
        emit updateCoverForTrack(path, kNoCover, QVariant(kNoCover));
        return;
    }
    for (const SizeDataInfo& request : std::as_const(remaining)) {
        QImage scaled = cache->getImage(key, QString(), request.size);
        if (scaled.isNull()) {
            // The table's cells (a row value) get a cover that fills the
            // cell, the other views (null value) one that fits inside.
            cache->addImage(key, request.size, cover, !request.data.isNull());
            // Looked up again because addImage may store nothing, and only sizes that are now in
            // the cache are answered.
            scaled = cache->getImage(key, QString(), request.size);
        }
        if (!scaled.isNull())
            emit updateCoverForTrack(path, request.size, request.data);
    }
}

QImage CoverProviderThread::findCover(const TrackPtr& track, const QString& path, QString& coverPath)
{
    callHook(HookPoint::FileRead, path);
    AudioMediaInfo info;
    audio::TagsManagement().readTags(path, &info, true);
    if (!info.cover.isNull())
        return info.cover;
    if (!track->column(COLUMN_album).isEmpty())
        findAlbumFile(track, path, coverPath);
    return QImage();
}

void CoverProviderThread::findAlbumFile(const TrackPtr& track, const QString& path, QString& coverPath)
{
    const QString album = track->column(COLUMN_album);
    QStringList candidates;
    // An album text with a separator would name a file in another folder.
    if (!album.contains(QLatin1Char('/')) && !album.contains(QLatin1Char('\\')))
        candidates.append(QFileInfo(path).absolutePath() + QLatin1Char('/') + album + QStringLiteral(".jpg"));
    // The Covers folder is created on first use, even when no file is found in it.
    const QString coversFolder = get_user_directory() + QStringLiteral("/Covers/");
    QDir().mkpath(coversFolder);
    candidates.append(coversFolder + CoverImageFetcher::getCoverFilename(album, track->column(COLUMN_artist), path) +
                      QStringLiteral(".jpg"));
    for (const QString& candidate : std::as_const(candidates)) {
        if (!QFileInfo(candidate).isFile())
            continue;
        // The first file that exists wins and is written back to the track, and to the library
        // when one exists, so later requests skip the tag read.
        coverPath = toUniversalSeparators(candidate);
        track->setColumn(COLUMN_coverimage, coverPath);
        if (HPlaylistDatabase* library = HPlaylistDatabase::existingInstance())
            library->UpdateTracksToSave({track});
        return;
    }
}

QImage CoverProviderThread::loadPictureFile(const QString& file)
{
    callHook(HookPoint::FileRead, file);
    QFile picture;
    QString error;
    // A file that cannot be opened as a regular file gives a null image, and the caller answers
    // with the no-cover size.
    if (openRegularFile(file, picture, error) != OutsideOpen::Opened)
        return QImage();
    // The format from the contents, under Qt's allocation limit: a damaged
    // or huge picture gives a null image.
    QImageReader reader(&picture);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

int CoverProviderThread::pendingCount()
{
    const QMutexLocker locker(&m_mutex);
    // Counts waiting paths, not requests, because one path can carry several sizes.
    return int(m_requests.size());
}

void CoverProviderThread::stop()
{
    m_finished = true;
    wait();
}

// Unlike stop(), only raises the flag and does not wait, so it can run as a queued slot without
// blocking.
void CoverProviderThread::stop_thread_recieved() { m_finished = true; }

}  // namespace dj::dbase

#include "moc_cover_provider_thread.cpp"
