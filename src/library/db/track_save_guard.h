#pragma once
// Keeps the saves of one track from overlapping: a save holds its track's
// guard from the moment it copies the track until it has written the result
// back into it, and a second save of the same track, on any thread, waits
// for it. Saves of different tracks never wait for each other, and nothing
// that only reads a track takes a guard.
namespace dj::dbase {

class Track;

class TrackSaveGuard {
public:
    // Waits until no other save holds `track`, then holds it.
    explicit TrackSaveGuard(const Track* track);
    ~TrackSaveGuard();

    TrackSaveGuard(const TrackSaveGuard&) = delete;
    TrackSaveGuard& operator=(const TrackSaveGuard&) = delete;

private:
    const Track* m_track;
};

}  // namespace dj::dbase
