#pragma once
// The tempo decoder of the sound layer: a stretch of a decoding channel read
// in the calling thread and measured by the beat tracker (dsp/beat), the way
// the track analysis measures whole tracks. docs/sound-layer.md describes it.
#include "platform/sound/sound.h"

#include <cstdint>

namespace snd {

// decodeTempo flags (our own bit values).
enum TempoFlag : std::uint32_t {
    kTempoFreeSource = 1u << 0,  // the channel is freed when the call returns, whatever its outcome
};

// The tempo in BPM of the decoding `channel` from `startSeconds` to
// `endSeconds` (or its end, when that comes first); the channel is read from
// there and left where the reading stopped. 0 when it read less than 8
// seconds or too few beats for a tempo (silence); -1 on failure, with
// lastError(): BadHandle; NotAvailable for a channel that is not decoding;
// the layer's own code when the channel cannot be put at the start (a start
// past its end) or a read fails; BadArgument for a start below 0, an end
// before the start, or an unknown flag; BadFormat for a rate the tracker
// cannot take (8000 Hz, for one); NoMemory. The reading and the tracking
// take their time: call it where a thread may wait.
float decodeTempo(Handle channel, double startSeconds, double endSeconds, std::uint32_t flags = 0);

}  // namespace snd
