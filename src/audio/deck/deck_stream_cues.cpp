// Hot cues: the cue map, reported in ascending cue number. Setting, moving
// and removing cues join with track loading.
#include "audio/deck/deck_stream.h"

namespace dj::audio {

bool BassStream::isCueSet(int number) const
{
    return m_cues.contains(number);
}

} // namespace dj::audio
