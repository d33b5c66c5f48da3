/*
 * Holds the layer's global integer settings as process-wide atomics with fixed defaults and
 * ranges, read and written without locks. configSet and configGet report through the thread's
 * error state, while the detail accessors read values directly.
 */
#include "platform/sound/config.h"

#include "platform/sound/thread_state.h"

#include <atomic>

namespace snd {

namespace {

struct Option {
    std::atomic<int> value;
    int min;
    int max;
};

// The function-local statics are built once on first use, thread-safely, and live for the whole
// process. A value outside the listed enumerators gives nullptr.
Option* option(Config c)
{
    static Option updatePeriod{{10}, 5, 100};
    static Option buffer{{500}, 10, 5000};
    static Option streamVolume{{10000}, 0, 10000};
    static Option sampleVolume{{10000}, 0, 10000};
    static Option nullChannels{{2}, 1, 32};
    static Option splitBuffer{{2000}, 100, 10000};
    switch (c) {
    case Config::UpdatePeriodMs: return &updatePeriod;
    case Config::BufferMs: return &buffer;
    case Config::GlobalStreamVolume: return &streamVolume;
    case Config::GlobalSampleVolume: return &sampleVolume;
    case Config::NullOutputChannels: return &nullChannels;
    case Config::SplitBufferMs: return &splitBuffer;
    }
    return nullptr;
}

}  // namespace

bool configSet(Config c, int value)
{
    Option* o = option(c);
    // An out-of-range value is refused and leaves the old one in place: a BufferMs of 5 fails, 10
    // is accepted.
    if (!o || value < o->min || value > o->max)
        return detail::fail(Error::BadArgument);
    o->value.store(value, std::memory_order_relaxed);
    detail::succeed();
    return true;
}

int configGet(Config c)
{
    Option* o = option(c);
    if (!o)
        return detail::failWith(Error::BadArgument, -1);
    detail::succeed();
    return o->value.load(std::memory_order_relaxed);
}

}  // namespace snd

namespace snd::detail {

int updatePeriodMs() { return option(Config::UpdatePeriodMs)->value.load(std::memory_order_relaxed); }

float globalStreamGain()
{
    // Volume 0..10000 maps to gain 0..1, so 7500 gives 0.75.
    return float(option(Config::GlobalStreamVolume)->value.load(std::memory_order_relaxed)) / 10000.0f;
}

int nullOutputChannels() { return option(Config::NullOutputChannels)->value.load(std::memory_order_relaxed); }

int splitBufferMs() { return option(Config::SplitBufferMs)->value.load(std::memory_order_relaxed); }

}  // namespace snd::detail
