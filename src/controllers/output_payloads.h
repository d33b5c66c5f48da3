#pragma once
// Reading the engine's property payloads on the output side: a payload of the
// expected type gives its record, one of another type (or none) the record's
// start values, zeros for most (a loop: start -1, length 0, beats 1).
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_enum.h"

#include <QtCore/QVariant>

#include <optional>

namespace dj::midi {

// Property codes run from 0 to the largest code of AUDIOEnum.
inline constexpr int audioPropertyCodes = dj::AUDIO_load_best_song + 1;

template <class Record>
Record payloadRecord(const QVariant& payload)
{
    return qvariant_cast<Record>(payload);
}

// The effect of a bank that a binding with number `n` (truncated) follows:
// n >= 1 the effect at entry n of the order list, n = 0 the bank's current
// effect; as a position in the effect list. Nothing for a negative n, and for
// an entry or a position outside its list.
std::optional<qsizetype> chosenEffect(double n, const dj::AUDIOEffects& bank);

}  // namespace dj::midi
