/*
 * Keeps a process-wide list of volume roots behind one mutex. Registration makes each root end in
 * "/", and lookup returns the longest listed root that starts a path. The list is a function-local
 * static, so it is built on first use.
 */
#include "library/models/types/volume_roots.h"

#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

namespace dj::dbase {

namespace {

struct RootList {
    QMutex mutex;
    QStringList roots;
};

RootList& rootList()
{
    static RootList list;
    return list;
}

QString withFinalSlash(const QString& root)
{
    // The final "/" keeps the root "/media/usb" from matching "/media/usb2/x".
    return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
}

} // namespace

void registerVolumeRoot(const QString& root)
{
    if (root.isEmpty())
        return;
    const QString normalised = withFinalSlash(root);
    RootList& list = rootList();
    QMutexLocker lock(&list.mutex);
    if (!list.roots.contains(normalised))
        list.roots.append(normalised);
}

void unregisterVolumeRoot(const QString& root)
{
    if (root.isEmpty())
        return;
    const QString normalised = withFinalSlash(root);
    RootList& list = rootList();
    QMutexLocker lock(&list.mutex);
    list.roots.removeAll(normalised);
}

void clearVolumeRoots()
{
    RootList& list = rootList();
    QMutexLocker lock(&list.mutex);
    list.roots.clear();
}

QStringList volumeRoots()
{
    RootList& list = rootList();
    QMutexLocker lock(&list.mutex);
    return list.roots;
}

QString volumeRootOf(const QString& absolutePath)
{
    RootList& list = rootList();
    QMutexLocker lock(&list.mutex);
    QString best;
    for (const QString& root : std::as_const(list.roots)) {
        // The longest match wins: with "/media/" and "/media/usb/" listed, "/media/usb/a.mp3"
        // gives "/media/usb/".
        if (root.size() > best.size() && absolutePath.startsWith(root))
            best = root;
    }
    return best;
}

} // namespace dj::dbase
