#pragma once
// What every new stream kind needs before and after it is made: the checks
// of rate, channels and flags, the device it belongs to, and publishing it
// in the handle table.

#include "platform/sound/sample_format.h"
#include "platform/sound/sound.h"

#include <memory>

namespace snd::detail {

class Channel;

// Checks rate, channel count and flags (within `knownFlags`); gives the
// calling thread's current device and the sample format. Sets the error.
bool prepareStream(int rate, int channels, std::uint32_t flags, std::uint32_t knownFlags, int& deviceIndex,
                   SampleFormat& format);

// Adds the channel to the handle table and answers its handle.
Handle publishStream(std::shared_ptr<Channel> channel);

}  // namespace snd::detail
