#pragma once
// The removable-volume test of the library.
#include <QtCore/QString>

namespace dj::dbase {

// -1 when `path` does not exist, 1 when it lies on a removable disk, else 0.
int GetDriveType(QString path);

// Answers whether an existing path lies on a removable disk.
using RemovableProbe = bool (*)(const QString& path);

// Replaces the probe behind GetDriveType (null restores the system's) and
// returns the previous one. For tests; not thread-safe against running tests.
RemovableProbe setRemovableProbe(RemovableProbe probe);

// The system's probe: the disk under the path's file system reports itself
// removable, or sits on a USB or MMC bus.
bool isOnRemovableDisk(const QString& path);

} // namespace dj::dbase
