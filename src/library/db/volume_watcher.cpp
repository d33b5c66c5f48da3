/*
 * Turns two sources of change into one delayed signal. A QSocketNotifier on the open mount table
 * fires on the kernel's priority event, and a QFileSystemWatcher fires when the volumes folder
 * changes. Both call noteChange, which starts a single-shot timer only when none is running. When
 * the timer runs out, burstOver emits the path of the burst's first change.
 */
#include "library/db/volume_watcher.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace dj::dbase {

VolumeWatcher::VolumeWatcher(QObject* parent)
    : VolumeWatcher(QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/Volumes"), parent)
{
}

VolumeWatcher::VolumeWatcher(const QString& mountTable, const QString& volumesFolder, QObject* parent)
    : QObject(parent)
{
    m_burst.setSingleShot(true);
    m_burst.setInterval(kBurstMs);
    connect(&m_burst, &QTimer::timeout, this, &VolumeWatcher::burstOver);
    // An empty path leaves m_mountTable at -1, so watchesMountTable answers false.
    if (!mountTable.isEmpty())
        openMountTable(mountTable);
    // A missing folder creates no watcher, so watchesVolumesFolder answers false.
    if (!volumesFolder.isEmpty() && QFileInfo(volumesFolder).isDir()) {
        m_folderWatcher = new QFileSystemWatcher(this);
        m_folderWatcher->addPath(volumesFolder);
        connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, this, &VolumeWatcher::noteChange);
    }
}

VolumeWatcher::~VolumeWatcher()
{
    // The notifier has no QObject parent and watches the descriptor, so it is deleted before the
    // descriptor is closed.
    delete m_mountNotifier;
    if (m_mountTable >= 0)
        ::close(m_mountTable);
}

void VolumeWatcher::openMountTable(const QString& path)
{
    // O_CLOEXEC keeps the descriptor out of child processes.
    m_mountTable = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_mountTable < 0) {
        qWarning() << "Volume changes are not watched: cannot open" << path << std::strerror(errno);
        return;
    }
    m_mountTablePath = path;
    // The kernel raises a priority event on an open mount table whenever a
    // mount or an unmount changes it; polling takes the event.
    m_mountNotifier = new QSocketNotifier(qintptr(m_mountTable), QSocketNotifier::Exception);
    connect(m_mountNotifier, &QSocketNotifier::activated, this, [this] { noteChange(m_mountTablePath); });
}

bool VolumeWatcher::watchesVolumesFolder() const
{
    return m_folderWatcher && !m_folderWatcher->directories().isEmpty();
}

void VolumeWatcher::noteChange(const QString& path)
{
    // Later changes neither restart the timer nor replace the stored path, so the signal comes
    // kBurstMs after the first change, not the last.
    if (m_burst.isActive())
        return;
    m_firstChange = path;
    m_burst.start();
}

void VolumeWatcher::burstOver()
{
    emit volumesChanged(m_firstChange);
}

} // namespace dj::dbase

#include "moc_volume_watcher.cpp"
