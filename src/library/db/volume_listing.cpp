/*
 * Gathers candidate volume folders from a lister that tests can swap in, or from the system when
 * none is set. The result has "/" separators and no final "/", holds no repeats, and is sorted by
 * its last path component. g_lister is atomic, so swapping it and loading it happen as whole
 * steps.
 */
#include "library/db/volume_listing.h"

#include "app/base/universal_separators.h"

#include <QtCore/QCollator>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>

#include <algorithm>
#include <atomic>

namespace dj::dbase {

namespace {

std::atomic<VolumeLister> g_lister{nullptr};

QString withoutFinalSlash(QString path)
{
    // Stops at one character, so "/" stays "/" while "/a//" becomes "/a".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

QStringList systemVolumeFolders()
{
    QStringList folders;
    // A disk file system names its device under /dev; proc, sysfs, tmpfs,
    // overlay and the like do not.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = toUniversalSeparators(volume.rootPath());
        if (root == QLatin1String("/") || !volume.device().startsWith("/dev/"))
            continue;
        folders.append(root);
    }
    // Entries of /Volumes are added whether or not they are mount points.
    const QDir volumes(QStringLiteral("/Volumes/"));
    if (volumes.exists()) {
        const QFileInfoList entries = volumes.entryInfoList(
            QDir::Dirs | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo& entry : entries)
            folders.append(toUniversalSeparators(entry.absoluteFilePath()));
    }
    return folders;
}

VolumeLister setVolumeLister(VolumeLister lister)
{
    return g_lister.exchange(lister);
}

QStringList listVolumeFolders()
{
    const VolumeLister lister = g_lister.load();
    QStringList folders;
    // Normalizes every entry before removing duplicates, so "/media/a/" and "/media/a" count once.
    for (const QString& folder : lister ? lister() : systemVolumeFolders())
        folders.append(withoutFinalSlash(toUniversalSeparators(folder)));
    folders.removeDuplicates();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Compares only the last path component, ignoring case; the stable sort keeps "/media/x/Disk"
    // and "/Volumes/Disk" in their listed order.
    std::stable_sort(folders.begin(), folders.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return folders;
}

} // namespace dj::dbase
