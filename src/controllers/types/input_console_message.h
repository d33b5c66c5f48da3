#pragma once
// The input side of a controller control, with the values a new input starts
// from before a reader, an editor or learning fills it.
#include "controllers/types/console_message.h"

#include <QtCore/QtGlobal>

namespace dj {

struct InputConsoleMessage : ConsoleMessage {
    bool incremental = false;  // a relative encoder

    // The two code ranges of a relative encoder, each as its first and last
    // code; a mapping file writes each pair as "first-last" (read defaults:
    // 7f-40 for "min", 01-3f for "max").
    quint8 leftMin = 0;     // first decrement code: the "min" pair's first byte
    quint8 leftMax = 127;   // last decrement code: the "min" pair's second byte
    quint8 rightMin = 0;    // first increment code: the "max" pair's first byte
    quint8 rightMax = 127;  // last increment code: the "max" pair's second byte

    bool inverted = false;
    bool velocity = false;            // a pad's strength reaches the action
    int repeatInterval = 0;           // milliseconds between repeats of a held button; 0 none
    unsigned int stepsPerTurn = 128;  // relative steps for one full turn

    bool operator==(const InputConsoleMessage&) const = default;
};

}  // namespace dj
