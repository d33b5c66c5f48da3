#pragma once
// A master console serves MIDI channels 10 to 12 (9 to 11 counted from 0)
// through the bindings of a pseudo console whose only port name is "Master",
// and its outputs on those channels are written every time.
#include "controllers/types/console_id.h"

namespace dj::midi {

inline dj::console_id masterConsole()
{
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Master")};
    return id;
}

inline bool isMasterChannel(int channel) { return channel >= 9 && channel <= 11; }

}  // namespace dj::midi
