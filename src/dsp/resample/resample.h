#pragma once
// Plain-function interface of the windowed-sinc rate converter (see
// resample_base.h). The handle is an opaque pointer to the converter.
// Samples are interleaved; sampleType 0 is 32-bit float, 1 is 16-bit integer.

extern "C" {

// Creates a converter with 1 .. 120 zero crossings per filter wing, blocks of
// at most maxBlockFrames frames and `channels` channels; the last argument is
// stored without effect. 0 with *out set; 5000003 (nothing written) for zero
// crossings outside 1 .. 120, a null out, a block size below 1 or an unknown
// sample type; 5000005 for a channel count below 1; 1000001 when memory could
// not be had.
int ResampleCreateInstance(void** out, int zeroCrossings, int maxBlockFrames, int channels, int sampleType,
                           int userArg);

// Converts `frames` frames from the input rate to the output rate; returns the
// output frames written per channel. out may be the same array as in (it
// must hold the larger of the two). A null handle returns 0.
int Resample(void* handle, const void* in, void* out, float inputRate, float outputRate, int channels, int frames);

// Like Resample, but writes exactly outFrames frames whenever that many are
// available (keeping the surplus for the next call) and otherwise all it has;
// returns the frames written.
int ResampleFixedOutput(void* handle, const void* in, void* out, float inputRate, float outputRate, int channels,
                        int frames, int outFrames);

// Input frames still to pass for outFrames more output frames (plain and
// fixed-output use).
int ResampleGetSamplesNeeded(void* handle, int outFrames, float inputRate, float outputRate);
int GetNumFramesNeededFixedOutput(void* handle, int outFrames, float inputRate, float outputRate);

// Restarts the stream; 0, or 5000003 for a null handle.
int ResampleReset(void* handle);

// Destroys *p when not null and sets it to null; 0.
int ResampleDestroyInstance(void** p);

// Version 3.1.4, build 565: kind 1 gives 1, kind 2 gives 4, kind 3 gives 565,
// any other kind 3.
int ResampleGetVersion(int kind);
// "Mar 15 2014".
const char* ResampleGetBuildDate();

} // extern "C"
