#include "library/db/clean_close_mark.h"

#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sys/stat.h>

namespace dj::dbase {

namespace {

struct FileState {
    bool exists = false;
    qint64 size = 0;
    qint64 changedNs = 0;  // the time of the last change of the contents
    quint64 device = 0;
    quint64 inode = 0;
};

FileState stateOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            quint64(info.st_dev), quint64(info.st_ino)};
}

QByteArray markText(const FileState& state)
{
    return QByteArray::number(state.size) + ' ' + QByteArray::number(state.changedNs) + ' ' +
           QByteArray::number(state.device) + ' ' + QByteArray::number(state.inode) + '\n';
}

// A log left beside the file holds pages not yet in it.
bool logLeft(const QString& databaseFile)
{
    const FileState log = stateOf(databaseFile + QStringLiteral("-wal"));
    return log.exists && log.size > 0;
}

constexpr int kMarkTries = 50;

}  // namespace

QString cleanCloseMarkName(const QString& databaseFile) { return databaseFile + QStringLiteral("-closed"); }

void writeCleanCloseMark(const QString& databaseFile)
{
    const QString mark = cleanCloseMarkName(databaseFile);
    const FileState file = stateOf(databaseFile);
    if (!file.exists || logLeft(databaseFile)) {
        QFile::remove(mark);
        return;
    }
    // The file's clock ticks coarsely: a change made within the same tick as
    // the mark would keep the recorded time. The mark is therefore written
    // (again) until its own time is past the file's, so that any later change
    // of the file gets a time past the recorded one.
    for (int i = 0; i < kMarkTries; ++i) {
        QFile out(mark);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(markText(file)) < 0) {
            out.remove();
            return;
        }
        out.close();
        if (stateOf(mark).changedNs > file.changedNs)
            return;
        QThread::msleep(2);
    }
    QFile::remove(mark);
}

bool takeCleanCloseMark(const QString& databaseFile)
{
    const QString mark = cleanCloseMarkName(databaseFile);
    const FileState markState = stateOf(mark);
    if (!markState.exists)
        return false;
    QByteArray text;
    {
        QFile in(mark);
        if (in.open(QIODevice::ReadOnly))
            text = in.read(200);
    }
    const bool removed = QFile::remove(mark);
    const FileState file = stateOf(databaseFile);
    // A mark that cannot be removed would vouch for a later run that ends
    // badly: the check runs.
    return removed && file.exists && markState.changedNs > file.changedNs && text == markText(file) &&
           !logLeft(databaseFile);
}

}  // namespace dj::dbase
