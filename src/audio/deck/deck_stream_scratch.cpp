// Jog scratching. The scratch time-out exists from construction; scratching
// itself joins later.
#include "audio/deck/deck_stream.h"

namespace dj::audio {

void BassStream::receive_scratch_timed_out()
{
}

} // namespace dj::audio
