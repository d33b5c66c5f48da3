// The genre colours and the samples and recordings lists of the library
// object, kept beside the loading that fills them.
#include "library/db/playlist_database.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

namespace {

// The string hash of Qt 4 (Qt 6's qHash differs and is seeded): stable from
// run to run, so a genre keeps its colour.
quint32 qt4StringHash(const QString& text)
{
    quint32 h = 0;
    for (const QChar c : text) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xF0000000u) >> 23;
        h &= 0x0FFFFFFFu;
    }
    return h;
}

} // namespace

QColor HPlaylistDatabase::genreColorFor(const QString& genre)
{
    const quint32 h = qt4StringHash(genre);
    return QColor(int(h & 0xFF), int((h >> 8) & 0xFF), int((h >> 16) & 0xFF), 255);
}

void HPlaylistDatabase::SetGenreColor(QString genre)
{
    if (genre.isEmpty())
        return;
    const QMutexLocker lock(&m_libraryMutex);
    if (!m_genreColors.contains(genre))
        m_genreColors.insert(genre, genreColorFor(genre));
}

QMap<QString, QColor> HPlaylistDatabase::genreColors() const
{
    const QMutexLocker lock(&m_libraryMutex);
    return m_genreColors;
}

void HPlaylistDatabase::setGenreColors(const QMap<QString, QColor>& colors)
{
    const QMutexLocker lock(&m_libraryMutex);
    m_genreColors = colors;
}

void HPlaylistDatabase::recolorGenresFromTracks()
{
    // The genres are collected first: the table's walk never runs under the
    // library's lock.
    QSet<QString> genres;
    m_allTrackGetGenres(genres);
    QMap<QString, QColor> colors;
    for (const QString& genre : std::as_const(genres)) {
        if (!genre.isEmpty())
            colors.insert(genre, genreColorFor(genre));
    }
    setGenreColors(colors);
}

bool HPlaylistDatabase::CheckAndAddSample(QString path)
{
    {
        const QMutexLocker lock(&m_libraryMutex);
        if (!m_samples.contains(path))
            m_samples.append(path);
    }
    return !m_allTracksContains(path);
}

bool HPlaylistDatabase::CheckAndAddRecord(QString path)
{
    const bool hasTrack = m_allTracksContains(path);
    const QMutexLocker lock(&m_libraryMutex);
    if (hasTrack && m_recordings.contains(path))
        return false;
    m_recordings.append(path);
    return true;
}

QStringList HPlaylistDatabase::getSamples()
{
    // The canonical folder keeps its case: on a case-sensitive file system a lowered
    // folder would name a file that does not exist, and the sample could not be loaded.
    QStringList texts;
    for (const QString& path : samplesList()) {
        const QFileInfo file(path);
        if (file.exists())
            texts.append(file.canonicalPath() + QLatin1Char('/') + file.fileName());
    }
    texts.removeDuplicates();
    return texts;
}

QStringList HPlaylistDatabase::samplesList() const
{
    const QMutexLocker lock(&m_libraryMutex);
    return m_samples;
}

QStringList HPlaylistDatabase::recordingsList() const
{
    const QMutexLocker lock(&m_libraryMutex);
    return m_recordings;
}

} // namespace dj::dbase
