#pragma once
// Per-thread state of the sound layer: last error, current device and the
// channels whose processing lock this thread holds (callbacks, channelLock).

#include "platform/sound/sound.h"
#include "rt/retired_list.h"

namespace snd::detail {

class Channel;
class Device;

struct ThreadState {
    Error error = Error::None;
    int device = kNoSoundDevice;
    static constexpr int kMaxHeld = 32;
    const Channel* held[kMaxHeld] = {};
    int heldCount = 0;
    const Device* rendering = nullptr;  // the device whose render thread this is
};

ThreadState& threadState();

inline bool fail(Error e)
{
    threadState().error = e;
    return false;
}

template <class T>
T failWith(Error e, T value)
{
    threadState().error = e;
    return value;
}

inline void succeed() { threadState().error = Error::None; }

bool holds(const Channel* channel);
bool pushHeld(const Channel* channel);
void popHeld(const Channel* channel);
bool insideCallback();  // the thread holds any channel

// Destroys what `list` holds last, unless this thread is inside a callback
// or renders (the next control call does it then).
template <class T>
void reapOutsideCallbacks(rt::RetiredList<T>& list)
{
    if (!insideCallback())
        list.reap();
}

}  // namespace snd::detail
