/*
 * Runs one worker thread that builds the index of the list asked for last; the first prepare
 * starts it. m_mutex guards m_asked and the m_waiting, m_building and m_ready states, and
 * m_changed wakes both sides. prepare records the list and raises m_stopBuild to cut short a build
 * under way. The worker builds without the lock and keeps the result only when no newer request
 * came meanwhile.
 */
#include "library/db/track_search_preparer.h"

#include <utility>

namespace dj::dbase {

TrackSearchPreparer::~TrackSearchPreparer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        // Also cuts short a build under way, so the join below does not wait for it to finish.
        m_stopBuild.store(true, std::memory_order_relaxed);
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TrackSearchPreparer::asked(const TrackList& tracks) const { return sameTracks(m_asked, tracks); }

void TrackSearchPreparer::prepare(const TrackList& tracks)
{
    // Declared before the lock, so a dropped index is destroyed only after the mutex is released.
    std::optional<TrackSearchIndex> dropped;
    {
        const std::lock_guard lock(m_mutex);
        // A repeat request keeps a build that is queued, running or finished; with none of those
        // it builds again.
        if (asked(tracks) && (m_waiting || m_building || m_ready))
            return;
        m_asked = tracks;
        dropped = std::exchange(m_ready, std::nullopt);
        m_waiting = true;
        m_stopBuild.store(true, std::memory_order_relaxed);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
}

std::optional<TrackSearchIndex> TrackSearchPreparer::take(const TrackList& tracks)
{
    std::unique_lock lock(m_mutex);
    // Returns once another list is asked for, or once the asked list's build has ended, finished
    // or stopped.
    m_changed.wait(lock, [&] { return !asked(tracks) || (!m_waiting && !m_building); });
    if (!asked(tracks))
        return std::nullopt;
    return std::exchange(m_ready, std::nullopt);
}

void TrackSearchPreparer::drop()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;  // never asked for a list
    }
    // Asking for an empty list stops any build and drops the ready index; take then waits until
    // the worker lets go of its copy of the old list.
    prepare(TrackList());
    take(TrackList());
}

void TrackSearchPreparer::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_quit || m_waiting; });
        if (m_quit)
            return;
        const TrackList tracks = m_asked;
        m_waiting = false;
        m_building = true;
        m_stopBuild.store(false, std::memory_order_relaxed);
        lock.unlock();
        TrackSearchIndex index;
        const bool built = index.build(tracks, &m_stopBuild);
        lock.lock();
        m_building = false;
        // A build that was stopped or overtaken by a newer request is discarded here.
        if (built && !m_waiting && asked(tracks))
            m_ready = std::move(index);
        m_changed.notify_all();
    }
}

}  // namespace dj::dbase
