#pragma once
// Builds a TrackSearchIndex of a track list on a thread of its own, so that
// the first search of a newly shown list finds its folded fields ready
// instead of building them on the GUI thread. The newest list asked for
// wins: asking for another list stops the build under way. The owner takes
// the finished index for the list it searches; when that build is still
// running, take() waits for it, which is never longer than building it
// there.
#include "library/db/track/track.h"
#include "library/db/track_search_index.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace dj::dbase {

class TrackSearchPreparer {
public:
    TrackSearchPreparer() = default;
    // Stops a build under way and waits for the thread.
    ~TrackSearchPreparer();

    TrackSearchPreparer(const TrackSearchPreparer&) = delete;
    TrackSearchPreparer& operator=(const TrackSearchPreparer&) = delete;

    // Builds the index of `tracks` unless it is built or being built already;
    // drops an earlier list's index that was not taken.
    void prepare(const TrackList& tracks);
    // The finished index of exactly `tracks` (the same records in the same
    // order), after waiting for its build when it is under way; nothing when
    // the preparer was last asked for another list.
    std::optional<TrackSearchIndex> take(const TrackList& tracks);
    // Stops a build under way and lets go of every list and index; returns
    // when the preparer holds no track any more.
    void drop();

private:
    void run();
    // Whether the list asked for last is `tracks`; with m_mutex held.
    bool asked(const TrackList& tracks) const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    // The list asked for last, whether it waits for the thread, and its
    // index once built.
    TrackList m_asked;
    bool m_waiting = false;
    bool m_building = false;
    std::optional<TrackSearchIndex> m_ready;
    std::atomic<bool> m_stopBuild{false};
    bool m_quit = false;
};

}  // namespace dj::dbase
