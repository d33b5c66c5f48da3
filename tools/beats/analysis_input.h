#pragma once
// Input of the analysis tools: decodes an audio file through the sound layer
// into 4096-frame float blocks, split into one buffer per channel and
// prepared as the analysis queue prepares them (see dsp/beat/block_preparation.h).
//
//   analysisinput::AnalysisInput in;
//   if (!in.open(path)) { use in.error(); }
//   while (int frames = in.next()) { engine->Process(in.channels(), frames); }
//   if (!in.error().empty()) { reading failed }
#include "dsp/beat/block_preparation.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"

#include <cstdint>
#include <string>
#include <vector>

namespace analysisinput {

class AnalysisInput {
public:
    AnalysisInput() = default;
    AnalysisInput(const AnalysisInput&) = delete;
    AnalysisInput& operator=(const AnalysisInput&) = delete;

    // Opens the file for decoding; false with error() set.
    bool open(const std::string& path);
    // Reads the next block: its frame count (at most 4096), 0 at the end or on
    // a read error (error() then says why).
    int next();
    float** channels() { return m_pointers.data(); }

    int rate() const { return m_rate; }
    int channelCount() const { return m_channels; }
    int64_t lengthFrames() const { return m_lengthFrames; }  // -1 when unknown
    const std::string& error() const { return m_error; }

private:
    snd::HandleOwner m_stream;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_lengthFrames = -1;
    bool m_ended = false;
    std::string m_error;
    std::vector<float> m_interleaved;
    std::vector<std::vector<float>> m_buffers;
    std::vector<float*> m_pointers;
};

} // namespace analysisinput
