/*
 * One process-wide set of held track pointers under a mutex carries every guard: a constructor
 * waits on the condition variable until its pointer leaves the set, then inserts it, and the
 * destructor erases it and wakes all waiters.
 */
#include "library/db/track_save_guard.h"

#include <condition_variable>
#include <mutex>
#include <unordered_set>

namespace dj::dbase {

namespace {

// Standard types: the thread sanitizer sees the wait's unlock.
struct HeldTracks {
    std::mutex mutex;
    std::condition_variable released;
    std::unordered_set<const Track*> held;
};

HeldTracks& heldTracks()
{
    static HeldTracks tracks;
    return tracks;
}

}  // namespace

TrackSaveGuard::TrackSaveGuard(const Track* track) : m_track(track)
{
    HeldTracks& tracks = heldTracks();
    std::unique_lock lock(tracks.mutex);
    tracks.released.wait(lock, [&] { return !tracks.held.count(m_track); });
    tracks.held.insert(m_track);
}

TrackSaveGuard::~TrackSaveGuard()
{
    HeldTracks& tracks = heldTracks();
    {
        const std::lock_guard lock(tracks.mutex);
        tracks.held.erase(m_track);
    }
    // Notified after the unlock, and to all: waiters of other tracks recheck their own pointer and
    // wait again.
    tracks.released.notify_all();
}

}  // namespace dj::dbase
