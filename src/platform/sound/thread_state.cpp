/*
 * Per-thread state of the sound layer: the last error, a small stack of held channels that tells
 * whether the thread is inside a callback, and the public queries and texts for errors.
 */
#include "platform/sound/thread_state.h"

namespace snd::detail {

ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

bool holds(const Channel* channel)
{
    const auto& s = threadState();
    for (int i = 0; i < s.heldCount; ++i)
        if (s.held[i] == channel)
            return true;
    return false;
}

bool pushHeld(const Channel* channel)
{
    auto& s = threadState();
    // A full stack refuses the push and stays unchanged; the caller gets false.
    if (s.heldCount == ThreadState::kMaxHeld)
        return false;
    s.held[s.heldCount++] = channel;
    return true;
}

void popHeld(const Channel* channel)
{
    auto& s = threadState();
    // Searches from the newest entry and shifts later ones down, so the rest keep their order; a
    // channel not held leaves the stack as it was.
    for (int i = s.heldCount - 1; i >= 0; --i) {
        if (s.held[i] == channel) {
            for (int j = i; j + 1 < s.heldCount; ++j)
                s.held[j] = s.held[j + 1];
            --s.heldCount;
            return;
        }
    }
}

// A render thread counts as inside even while it holds no channel.
bool insideCallback() { return threadState().heldCount > 0 || threadState().rendering; }

}  // namespace snd::detail

namespace snd {

Error lastError() { return detail::threadState().error; }
int lastErrorCode() { return int(detail::threadState().error); }

const char* errorText(Error error)
{
    switch (error) {
    case Error::None: return "no error";
    case Error::BadHandle: return "unknown or freed handle";
    case Error::BadArgument: return "invalid argument";
    case Error::NotInitialised: return "device not initialised";
    case Error::AlreadyInitialised: return "device already initialised";
    case Error::BadDevice: return "no such device";
    case Error::Ended: return "the stream has ended";
    case Error::NotAvailable: return "not available";
    case Error::NoMemory: return "out of memory";
    case Error::BadFormat: return "unsupported format";
    case Error::BadPosition: return "position not reachable";
    case Error::Busy: return "busy";
    case Error::Unknown: return "unknown error";
    }
    // Reached for a value outside the listed enumerators.
    return "unknown error";
}

}  // namespace snd
