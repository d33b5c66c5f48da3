#pragma once
// Flush-to-zero and denormals-are-zero for the calling thread: subnormal
// results become zero and subnormal inputs read as zero, so a filter or
// feedback line decaying towards silence keeps its normal cost. Every thread
// that runs signal processing calls flushDenormals() once at its start (the
// render threads of the sound layer, the decoders, the analysers, the
// benchmarks). Idempotent and cheap enough to call from a callback whose
// thread we do not start.

namespace rt {

// The calling thread's floating-point control bits that flushDenormals()
// changes, as they were; restoreFloatMode() puts them back.
struct FloatMode {
    unsigned bits = 0;
};

// Sets flush-to-zero and denormals-are-zero (x86: MXCSR FTZ and DAZ; ARM:
// FPCR/FPSCR FZ) for the calling thread and answers the previous state. On
// processors without such a control it does nothing.
FloatMode flushDenormals();

// Puts back the state flushDenormals() answered.
void restoreFloatMode(FloatMode mode);

// True when the calling thread flushes subnormal results to zero.
bool denormalsFlushed();

}  // namespace rt
