/*
 * Steps an automix walk over a list of track paths that the ListSource supplies for a table key.
 * The walk keeps a current, next and previous path rather than an index. SetNextTrack finds the
 * current path in the list and moves to the entry after it, wrapping when repeat is set.
 * ContinueAutoMix undoes the last step by restoring the previous path. Every member takes m_mutex,
 * so the engine thread and the GUI thread can call any of them.
 */
#include "library/db/automix_manager.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

namespace dj::dbase {

AutoMixManager::AutoMixManager(ListSource source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
}

AutoMixManager::AutoMixManager(int key, ListSource source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_key(key)
{
    // Only this constructor drops paths whose files do not exist; UpdateTracks keeps the list as
    // the source returns it.
    for (const QString& path : m_source(key)) {
        if (QFileInfo::exists(path))
            m_paths.append(path);
    }
    if (!m_paths.isEmpty()) {
        m_currentPath = m_paths.first();
        m_previousPath = m_currentPath;
    }
}

QString AutoMixManager::SetNextTrack()
{
    QMutexLocker lock(&m_mutex);
    // indexOf finds the first equal entry. With the list [a, b, a], a current a steps to b and b
    // steps to the second a, but that a is found at index 0 and steps to b again, so the walk
    // never reaches the end. A current path that is not in the list restarts the walk at the first
    // entry.
    const int i = m_paths.indexOf(m_currentPath) + 1;  // 0 when not found
    if (i < m_paths.size()) {
        m_nextPath = m_paths.at(i);
    } else if (m_repeat && !m_paths.isEmpty()) {
        qDebug() << "repeat";
        m_nextPath = m_paths.first();
    } else {
        m_nextPath.clear();
    }
    // The path before the step is kept so that ContinueAutoMix can go back to it.
    m_previousPath = m_currentPath;
    m_currentPath = m_nextPath;
    return m_currentPath;
}

void AutoMixManager::ContinueAutoMix()
{
    QMutexLocker lock(&m_mutex);
    m_currentPath = m_previousPath;
}

void AutoMixManager::UpdateTracks()
{
    QMutexLocker lock(&m_mutex);
    // A walker without a key, such as the embedded one, gets an empty list.
    m_paths = m_key ? m_source(*m_key) : QStringList();
}

void AutoMixManager::adoptWalk(const AutoMixManager& other)
{
    // Adopting itself returns early, because locking the same non-recursive mutex twice would
    // block the thread.
    if (&other == this)
        return;
    QMutexLocker theirs(&other.m_mutex);
    QMutexLocker mine(&m_mutex);
    m_key = other.m_key;
    m_paths = other.m_paths;
    m_currentPath = other.m_currentPath;
    m_nextPath = other.m_nextPath;
    m_previousPath = other.m_previousPath;
}

bool AutoMixManager::hasKey(int key) const
{
    QMutexLocker lock(&m_mutex);
    return m_key && *m_key == key;
}

std::optional<int> AutoMixManager::key() const
{
    QMutexLocker lock(&m_mutex);
    return m_key;
}

int AutoMixManager::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_paths.size());
}

int AutoMixManager::currentIndex() const
{
    QMutexLocker lock(&m_mutex);
    // -1 when the current path is not in the list, for example after a step past the end.
    return int(m_paths.indexOf(m_currentPath));
}

QString AutoMixManager::currentPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentPath;
}

QString AutoMixManager::nextPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_nextPath;
}

QString AutoMixManager::previousPath() const
{
    QMutexLocker lock(&m_mutex);
    return m_previousPath;
}

bool AutoMixManager::setCurrentPathFor(int key, const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // A walker without a key never accepts a path, whatever key is given.
    if (!m_key || *m_key != key)
        return false;
    m_currentPath = path;
    return true;
}

bool AutoMixManager::repeat() const
{
    QMutexLocker lock(&m_mutex);
    return m_repeat;
}

void AutoMixManager::setRepeat(bool repeat)
{
    QMutexLocker lock(&m_mutex);
    m_repeat = repeat;
}

int AutoMixManager::fadeDuration() const
{
    QMutexLocker lock(&m_mutex);
    return m_fadeDuration;
}

void AutoMixManager::setFadeDuration(int seconds)
{
    QMutexLocker lock(&m_mutex);
    m_fadeDuration = seconds;
}

int AutoMixManager::automixMode() const
{
    QMutexLocker lock(&m_mutex);
    return m_automixMode;
}

} // namespace dj::dbase

#include "moc_automix_manager.cpp"
