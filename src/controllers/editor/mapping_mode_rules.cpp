/*
 * Re-expresses channels for actions with a channel multiplier, and classifies a MIDI input from
 * one received value, both working only on their arguments.
 */
#include "controllers/editor/mapping_mode_rules.h"

namespace dj {

int getChannelWithMultipler(int channel, int multiplier)
{
    int deck = channel;
    int keep = 0;
    // Example: channel 20003 with multiplier 10000 gives deck 2 and keeps 3, returning 20003; with
    // multiplier 1000 it keeps nothing and returns 2000.
    if (channel >= 10000) {
        deck = channel / 10000;
        if (multiplier >= 10000)
            keep = channel % 10000;
    } else if (channel >= 1000) {
        deck = channel / 1000;
        // Example: channel 2005 with multiplier 10000 gives deck 2 and keeps 5, returning 20005.
        if (multiplier >= 1000 && multiplier <= 10000)
            keep = channel % 1000;
    }
    // Example: channel 0 with multiplier 1000 counts as deck 1 and returns 1000; with multiplier 1
    // it stays 0.
    if (multiplier >= 1000 && deck <= 0)
        deck = 1;
    return keep + multiplier * deck;
}

namespace {

void makeFader(InputConsoleMessage& input)
{
    input.type = CONSOLE_MESSAGE_interval;
    input.incremental = false;
    input.min = 0;
    input.max = 127;
}

}  // namespace

bool detectMIDICoontrolType(int value, InputConsoleMessage& input)
{
    // The copy lets the return value report any change, whichever branch made it.
    const InputConsoleMessage before = input;
    if (value != 0 && value != 127 && input.type == CONSOLE_MESSAGE_toggle) {
        input.type = CONSOLE_MESSAGE_interval;
        if (value == 1 || value == 63 || value == 64) {
            input.incremental = true;
            input.leftMin = 0x7F;
            input.leftMax = 0x40;
            input.rightMin = 0x01;
            input.rightMax = 0x3F;
            input.stepsPerTurn = 128;
        } else {
            input.min = 0;
            input.max = 127;
        }
    }
    // An encoder is recognised by its flag alone, so this also turns an encoder mapped earlier
    // into a 0..127 fader when it sends 0.
    if (input.incremental && value == 0)
        makeFader(input);
    return !(input == before);
}

}  // namespace dj
