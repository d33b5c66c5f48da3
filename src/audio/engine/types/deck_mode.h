#pragma once
// What a deck plays; travels as an int with AUDIO_deck_mode.

namespace dj {

enum UIPanelDeckMode : int {
    DECKMODE_track_player = 0,
    DECKMODE_sampler = 1,
    DECKMODE_sequencer = 2,
    DECKMODE_external_source = 3,  // the deck plays its live input
};

} // namespace dj
