// Beat grid queries. A deck without a loaded track has no beats.
#include "audio/deck/deck_stream.h"

namespace dj::audio {

double BassStream::getPreviousBeat(double)
{
    return -1.0;
}

double BassStream::getNextBeat(double)
{
    return -1.0;
}

} // namespace dj::audio
