#pragma once
// The command families of the engine's command entry: which handler an
// action value goes to.
#include "app/vocabulary/vocabulary.h"

namespace dj::audio {

enum class CommandFamily {
    none,       // action 0 and values outside the table: nothing happens
    ignored,    // actions that other subsystems act on; the engine ignores them
    transport,  // transport, cues and scratching
    loops,
    tempo,      // tempo, pitch, key and beat grid
    mixer,      // mixer, EQ and monitoring
    effects,
    samples,    // sample slots and sequencer
    tracks,     // track loading, library and automix
    panels,     // panels, views, recording and application
};

// The family of an action value.
CommandFamily commandFamilyOf(int action);

} // namespace dj::audio
