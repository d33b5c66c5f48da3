/*
 * Keeps scaled covers per path and size behind a mutex, and unscaled covers per path for one
 * owning thread without a lock. Each entry carries a last-use stamp from now(), which every hit
 * refreshes. The unscaled store evicts entries by that stamp, while the scaled store is emptied as
 * a whole when full. Tests can swap the clock and reset both limits.
 */
#include "library/db/covers/cover_image_manager.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

namespace dj {

namespace {

// Atomic so that a test's clock swap is seen by any thread calling now(); null means the wall
// clock in UTC.
std::atomic<CoverImageManager::Clock> s_clock{nullptr};

}  // namespace

CoverImageManager* CoverImageManager::getInstance()
{
    // Made once under the language's guard for local statics, never deleted.
    static CoverImageManager* const _coverImageManagerInstance = new CoverImageManager;
    return _coverImageManagerInstance;
}

QDateTime CoverImageManager::now()
{
    const Clock clock = s_clock.load();
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

void CoverImageManager::setClockForTests(Clock clock) { s_clock = clock; }

void CoverImageManager::addImage(const QString& path, QSize size, const QImage& image, bool expand)
{
    if (image.isNull())
        return;
    // Scaling runs before the lock is taken, so other threads' lookups don't wait on it.
    const QImage scaled =
        image.scaled(size, expand ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const qint64 bytes = scaled.sizeInBytes();
    const QDateTime stamp = now();
    const QMutexLocker locker(&m_mutex);
    // There is no eviction here. With a 400 MiB limit, 399 MiB held and a 2 MiB picture added, the
    // whole store is dropped and then holds just the 2 MiB.
    if (m_scaledBytes + bytes > m_scaledLimit) {
        m_scaled.clear();
        m_scaledBytes = 0;
    }
    m_scaledBytes += bytes;
    m_scaled[path].insert(size, CacheItem_struct{scaled, stamp});
}

QImage CoverImageManager::findScaled(const QString& path, QSize size, const QDateTime& stamp)
{
    const auto sizes = m_scaled.find(path);
    if (sizes == m_scaled.end())
        return QImage();
    const auto item = sizes->find(size);
    if (item == sizes->end())
        return QImage();
    // A hit refreshes the stamp, so the lookup writes to the store and needs the caller's lock.
    item->lastUse = stamp;
    return item->image;
}

QImage CoverImageManager::getImage(const QString& path, QSize size)
{
    const QDateTime stamp = now();
    const QMutexLocker locker(&m_mutex);
    return findScaled(path, size, stamp);
}

QImage CoverImageManager::getImage(const QString& coverPath, const QString& filePath, QSize size)
{
    QImage image;
    if (!coverPath.isEmpty())
        image = getImage(coverPath, size);
    if (image.isNull() && !filePath.isEmpty())
        image = getImage(filePath, size);
    return image;
}

bool CoverImageManager::ContainsCover(const QString& coverPath, const QString& filePath)
{
    const QMutexLocker locker(&m_mutex);
    // Any stored size under either path counts.
    return m_scaled.contains(coverPath) || m_scaled.contains(filePath);
}

void CoverImageManager::checkUnscaledOwner()
{
#ifndef QT_NO_DEBUG
    QThread* expected = nullptr;
    QThread* const current = QThread::currentThread();
    // The first caller claims the store. On a failed exchange, expected holds the owner, and any
    // other thread trips the assertion.
    if (!m_unscaledOwner.compare_exchange_strong(expected, current))
        Q_ASSERT_X(expected == current, "CoverImageManager", "the unscaled store is used by a second thread");
#endif
}

void CoverImageManager::addOrigImage(const QString& path, const QImage& image)
{
    checkUnscaledOwner();
    if (image.isNull())
        return;
    const qint64 bytes = image.sizeInBytes();
    // Evicts the entry with the oldest stamp, one linear scan per eviction. With a 200 MiB limit
    // holding a 50 MiB entry (older) and a 100 MiB one, adding 80 MiB evicts the 50 MiB entry and
    // then fits at 180 MiB.
    while (m_unscaledBytes + bytes > m_unscaledLimit && !m_unscaled.isEmpty()) {
        auto oldest = m_unscaled.begin();
        for (auto it = m_unscaled.begin(); it != m_unscaled.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_unscaledBytes -= oldest->image.sizeInBytes();
        m_unscaled.erase(oldest);
    }
    m_unscaledBytes += bytes;
    m_unscaled.insert(path, CacheItem_struct{image, now()});
}

QImage CoverImageManager::getOrigImage(const QString& path)
{
    checkUnscaledOwner();
    const auto item = m_unscaled.find(path);
    if (item == m_unscaled.end())
        return QImage();
    item->lastUse = now();
    return item->image;
}

void CoverImageManager::resetForTests(qint64 scaledLimit, qint64 unscaledLimit)
{
    const QMutexLocker locker(&m_mutex);
    m_scaled.clear();
    m_scaledBytes = 0;
    m_scaledLimit = scaledLimit;
    m_unscaled.clear();
    m_unscaledBytes = 0;
    m_unscaledLimit = unscaledLimit;
    // The next thread that touches the unscaled store claims it.
    m_unscaledOwner = nullptr;
}

void CoverImageManager::clearScaledForTests()
{
    const QMutexLocker locker(&m_mutex);
    m_scaled.clear();
    m_scaledBytes = 0;
}

qint64 CoverImageManager::scaledBytes()
{
    const QMutexLocker locker(&m_mutex);
    return m_scaledBytes;
}

}  // namespace dj

#include "moc_cover_image_manager.cpp"
