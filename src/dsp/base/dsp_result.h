#pragma once
// Result codes shared by every signal-processing engine, and the kinds of the
// version queries that every engine interface answers.

enum DspResult : int {
    kDspOk = 0,
    kDspErrMemory = 1000001,          // memory or initialisation failure
    kDspErrTooFewOnsets = 5000001,    // too few onsets for beat tracking
    kDspErrNotApplicable = 5000002,   // operation does not apply in this state
    kDspErrInvalidArgument = 5000003, // null object or argument out of range
    kDspErrSampleRate = 5000004,      // unusable sample rate
    kDspErrChannels = 5000005,        // unusable channel count
};

// Kind argument of GetVersion(kind) and dspVecLibGetVersion(part).
enum DspVersionKind : int {
    kDspVersionMajor = 0,
    kDspVersionMinor = 1,
    kDspVersionPatch = 2,
    kDspVersionBuild = 3,
};
