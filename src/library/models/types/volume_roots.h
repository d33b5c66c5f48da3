#pragma once
// The process-wide list of removable-volume roots that hold their own library
// database. A track's Drive is the longest listed root its path begins with
// (the stored "#" form replaces it). Every call is safe from any thread.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dj::dbase {

// Adds a root ("/" separators, absolute). A "/" is appended when missing;
// an empty text or a root already listed changes nothing.
void registerVolumeRoot(const QString& root);
// Takes a root out of the list (written with or without the final "/").
void unregisterVolumeRoot(const QString& root);
void clearVolumeRoots();
// The listed roots, each ending with "/".
QStringList volumeRoots();

// The longest listed root that `absolutePath` begins with (case-sensitive),
// or an empty text when it lies under none.
QString volumeRootOf(const QString& absolutePath);

} // namespace dj::dbase
