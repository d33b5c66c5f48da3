#pragma once
// Runs the key detector over an audio file as the analysis queue does: the
// file is decoded through the sound layer into 4096-frame float blocks, each
// block split into channel buffers with the sample floor applied, and fed to
// a detector created with concert pitch 0 (440 Hz) and the sinc resampler.
// The whole answer is collected through the detector's result sink.
#include <cstdint>
#include <string>
#include <vector>

namespace keytool {

struct ScanRequest {
    std::string path;
};

struct TimelineEntry {
    float timeSeconds = 0.f;
    int keyIndex = -1;
    float strength = 0.f;
};

struct ScanResult {
    bool ok = false;
    std::string error;  // what went wrong, for the user
    int rate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    int keyIndex = -1;
    float strength = 0.f;
    int secondKeyIndex = -1;
    float secondStrength = 0.f;
    float tuningHz = 0.f;
    float chroma[12] = {};          // A .. G#
    float probabilities[24] = {};   // majors A .. G#, then minors
    std::vector<TimelineEntry> timeline;
};

ScanResult scan(const ScanRequest& request);

} // namespace keytool
