#pragma once
// The record a tank half is built from: the plate's delay and all-pass times
// in seconds and its seven output taps, with the values the engine uses for
// the first and for the second half of every processing channel.

namespace fxreverb {

struct TankParam {
    int sampleRate;
    float dampingA; // damping low-pass input coefficient (b = 1 - a)
    float ap1Delay; // first all-pass: delay (s), coefficient, excursion (s), oscillator (Hz)
    float ap1Coeff;
    float ap1Excursion;
    float ap1LfoHz;
    float ap2Delay; // second all-pass, likewise
    float ap2Coeff;
    float ap2Excursion;
    float ap2LfoHz;
    float delay1; // first delay (s)
    float delay2; // second delay (s)
    float decay;
    float taps[7]; // output taps (s)

    static TankParam FirstHalf(int sampleRate);
    static TankParam SecondHalf(int sampleRate);
};

} // namespace fxreverb
