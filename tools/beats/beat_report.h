#pragma once
// The beat tracker run of orvane-beats: the analysis queue's calling order on
// prepared blocks, the results collected through the tracker's result sink.
#include "dsp/beat/block_preparation.h"
#include "dsp/beat/tempo_track_if.h"

#include <string>

namespace beatreport {

struct Options {
    CTempoTrack_If::eTempoTrackVersion_t version = CTempoTrack_If::kTempoTrack3;
    CTempoTrack_If::eTempoModes_t mode = CTempoTrack_If::kTempoModeDynamic;
    float windowSeconds = 30.0f;
    bool marks = false;
};

// Prints the results of the file; the exit code of the program.
int printBeats(const std::string& path, const Options& options);

} // namespace beatreport
