#pragma once
// Two rules of the on-screen mapping editor that need no widget: how a
// channel is re-expressed for an action that numbers sample slots or
// sequencer rows, and how one received value tells a button from a fader or
// a relative encoder.
#include "controllers/types/input_console_message.h"

namespace dj {

// `channel` re-expressed for an action whose channel multiplier is
// `multiplier` (1000 for sample slots, 10000 for sequencer rows): the deck of
// the channel (decks below 1 count as deck 1 for a multiplier of 1000 or
// more) times the multiplier, plus the slot or row the channel already holds
// when it is kept by that multiplier.
int getChannelWithMultipler(int channel, int multiplier);

// Classifies `input` from one received value (the message's second data
// byte): a toggle that sends anything but 0 and 127 becomes a relative
// encoder (1, 63 or 64: decrement codes 7Fh..40h, increment codes 01h..3Fh,
// 128 steps per turn) or a fader 0..127; an encoder that sends 0 becomes a
// fader. True when the input changed.
bool detectMIDICoontrolType(int value, InputConsoleMessage& input);

}  // namespace dj
