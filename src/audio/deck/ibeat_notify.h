#pragma once
// Receiver of the beats of a deck's track: the track scratcher calls it from
// the mixing thread for every beat crossed by the audible position (and with
// beat -1 as an idle clock while the deck stands still). `time` is the
// program-clock time (Sys::GetSeconds) at which the beat plays.

namespace dj::audio {

class IBeatNotify {
public:
    virtual void receiveBeatFromTrack(long long beatId, double time) = 0;

protected:
    ~IBeatNotify() = default;
};

} // namespace dj::audio
