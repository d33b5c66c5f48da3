#pragma once
// The folders that may be removable volumes with a library database of their
// own: the mount points of the mounted disk file systems (not "/") and the
// entries of "/Volumes/" when that folder exists.
#include <QtCore/QStringList>

namespace dj::dbase {

// The candidate folders ("/" separators, no final "/"), without repeats,
// sorted by folder name, ignoring case, in the order of the user's locale.
QStringList listVolumeFolders();

// Lists the candidate folders in any order; listVolumeFolders() sorts them.
using VolumeLister = QStringList (*)();

// Replaces the lister (null restores the system's) and returns the previous
// one. For tests; not thread-safe against a running load.
VolumeLister setVolumeLister(VolumeLister lister);

// The system's lister.
QStringList systemVolumeFolders();

} // namespace dj::dbase
