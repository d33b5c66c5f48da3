#pragma once
// The process-wide memory cache of cover pictures: the scaled covers, ready
// to paint, per path and requested size, and the unscaled covers per path
// from which the scaled ones are made. A path is a track file's absolute path
// or the path of a cover picture file.
//
// The cover provider thread is the only writer. The scaled store is locked
// for every lookup and update (scaling happens before the lock); the unscaled
// store takes no lock and belongs to the cover provider thread alone.
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <atomic>

class QThread;

namespace dj {

// An entry of both stores.
struct CacheItem_struct {
    QImage image;
    QDateTime lastUse;  // when written, and again at every hit
};

class CoverImageManager : public QObject {
    Q_OBJECT
public:
    // Bytes of picture data (QImage::sizeInBytes) each store holds at most.
    static constexpr qint64 kScaledLimit = 419430400;    // 400 MiB
    static constexpr qint64 kUnscaledLimit = 209715200;  // 200 MiB

    // The one cache, made by the first call (concurrent first calls get the
    // same object); it is never deleted.
    static CoverImageManager* getInstance();

    CoverImageManager(const CoverImageManager&) = delete;
    CoverImageManager& operator=(const CoverImageManager&) = delete;

    // Scales the picture to `size` keeping its aspect ratio (covering the
    // size when `expand`, fitting inside it otherwise) and stores it under
    // (path, size). A sum beyond the scaled limit empties the scaled store
    // first. A null picture is ignored; an empty size stores a null picture.
    void addImage(const QString& path, QSize size, const QImage& image, bool expand);
    // The scaled picture stored under exactly (path, size); null when none.
    QImage getImage(const QString& path, QSize size);
    // The cover path's picture when the cover path is not empty, else (or
    // when that misses) the file path's; null when both miss.
    QImage getImage(const QString& coverPath, const QString& filePath, QSize size);
    // The scaled store holds some size under one of the two paths.
    bool ContainsCover(const QString& coverPath, const QString& filePath);

    // The unscaled store (the cover provider thread only). Adding evicts the
    // least recently used entries until the new picture fits; a picture
    // larger than the whole limit empties the store and is kept anyway.
    void addOrigImage(const QString& path, const QImage& image);
    QImage getOrigImage(const QString& path);

    // Tests: empties both stores, sets the two limits and forgets which
    // thread owns the unscaled store.
    void resetForTests(qint64 scaledLimit = kScaledLimit, qint64 unscaledLimit = kUnscaledLimit);
    // Benchmarks: empties the scaled store only.
    void clearScaledForTests();
    // Tests: the clock of the last-use stamps; null restores the wall clock.
    using Clock = QDateTime (*)();
    static void setClockForTests(Clock clock);
    qint64 scaledBytes();
    qint64 unscaledBytes() const { return m_unscaledBytes; }

private:
    CoverImageManager() = default;
    static QDateTime now();
    // Debug builds: the unscaled store is used by one thread only.
    void checkUnscaledOwner();
    // The scaled lookup; the caller holds m_mutex.
    QImage findScaled(const QString& path, QSize size, const QDateTime& stamp);

    QHash<QString, QHash<QSize, CacheItem_struct>> m_scaled;
    QMutex m_mutex;  // guards m_scaled, m_scaledBytes and m_scaledLimit
    qint64 m_scaledBytes = 0;
    QHash<QString, CacheItem_struct> m_unscaled;
    qint64 m_unscaledBytes = 0;
    qint64 m_scaledLimit = kScaledLimit;
    qint64 m_unscaledLimit = kUnscaledLimit;
    std::atomic<QThread*> m_unscaledOwner{nullptr};
};

}  // namespace dj
