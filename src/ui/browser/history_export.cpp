#include "ui/browser/history_export.h"

#include "library/db/playlist_database.h"
#include "library/db/search_type.h"
#include "library/playlists/playlist_io.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace dj::view {

dbase::TrackList historyTracks()
{
    const QDateTime now = QDateTime::currentDateTime();
    dbase::TrackList tracks;
    int length = 0;
    dbase::HPlaylistDatabase::getInstance()->m_allTracksSelectAccordingToDate(tracks, length, now.addYears(-100), now,
                                                                              dbase::SEARCH_PLAYED, QString());
    return tracks;
}

QByteArray historyM3uBytes(const dbase::TrackList& tracks)
{
    QByteArray bytes = QByteArrayLiteral("#EXTM3U\n");
    bytes.reserve(bytes.size() + tracks.size() * 160);
    for (const dbase::TrackPtr& track : tracks) {
        if (!track)
            continue;
        // Title, artist, length and the absolute path in one look at the
        // track (the fields its accessors read).
        track->readLocked([&](const auto& columns, bool, bool) {
            bytes += '\n';
            const QString text =
                QStringLiteral(" %1 - %2").arg(columns[dbase::COLUMN_artist], columns[dbase::COLUMN_title]);
            bytes += dbase::extendedM3uEntry(dbase::wholeSeconds(columns[dbase::COLUMN_length]), text,
                                             columns[dbase::COLUMN_absolute_path]);
        });
    }
    return bytes;
}

QString writeHistoryFile(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
    QSaveFile file(path);
    // Unbuffered: a short write (a full disk) shows at write(); a buffered
    // one would fail only in the flush of commit(), which still renames.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

}  // namespace dj::view
