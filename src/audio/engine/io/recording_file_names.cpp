/*
 * Builds the paths of recording files and creates them with group read and write permissions. A
 * master recording's path puts the date, time and part counter before the name, and a sampler
 * recording's path takes the first name not yet on disk.
 */
#include "audio/engine/io/recording_file_names.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dj::audio {

QString recordingFileNameForFormat(const QString& fileName, int format)
{
    QString extension;
    if (format == 0)
        extension = QStringLiteral("wav");
    else if (format == 1)
        extension = QStringLiteral("mp3");
    else
        return fileName;
    // Only the text after the last dot is replaced, so "set.live.mp3" with format 0 becomes
    // "set.live.wav".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return fileName + QLatin1Char('.') + extension;
    return fileName.left(dot + 1) + extension;
}

QString masterRecordingPath(const QString& folder, const QString& fileName, int counter, const QDateTime& at)
{
    const QFileInfo info(folder + QLatin1Char('/') + fileName);
    QString dir = info.absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // baseName stops at the first dot and suffix starts after the last, so "mix.a.wav" yields
    // "...mix.wav" and drops the middle part.
    return dir + at.toString(QStringLiteral("yyyy-MM-dd_hh'h'mm'm'ss's'_")) + QString::number(counter) +
           info.baseName() + QLatin1Char('.') + info.suffix();
}

QString sampleRecordingPath(const QString& folder, qint64 secondsSinceEpoch)
{
    const QString stem = folder + QStringLiteral("/rec_") + QString::number(secondsSinceEpoch);
    QString path = stem + QStringLiteral(".wav");
    // With rec_100.wav and rec_100_1.wav present, this returns rec_100_2.wav.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".wav");
    return path;
}

bool createRecordingFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The umask can narrow the mode given at creation, and that mode does not apply to a file that
    // already exists, so the chmod that follows sets 0660 in both cases.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
    if (fd < 0)
        return false;
    ::close(fd);
    return setRecordingPermissions(path);
}

bool setRecordingPermissions(const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 0660) == 0; }

}  // namespace dj::audio
