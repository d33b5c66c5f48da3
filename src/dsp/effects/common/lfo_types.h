#pragma once
// The oscillator settings that the modulating effect engines take from their
// filters and pass through unchanged to their oscillators.

// Oscillator shape (fxpack::CLFO::LFOType has the same values).
enum fxLfoType_t : int {
    kFxLfoSine = 0,
    kFxLfoSaw = 1,
    kFxLfoTriangle = 2,
    kFxLfoNone = 3,
    kFxLfoNoise = 4,
};

// Phase step between neighbouring channels: 0, 90, 180 or 270 degrees.
enum fxPhaseOffsetBetweenChannels_t : int {
    kFxPhase0 = 0,
    kFxPhase90 = 1,
    kFxPhase180 = 2,
    kFxPhase270 = 3,
};
