#pragma once
// A track opened for analysis: the file decoded through the sound layer in
// 32-bit floats (never 16-bit, which would round and clip the loudest
// tracks), handed over in blocks of 4096 frames, split into one buffer per
// channel and prepared for the engines (see dsp/beat/block_preparation.h).
// Every block but the last is whole, whatever sizes the decoder delivers.
// The library's analysis queue and the analysis tools all read files
// through this class, so each engine gets the same samples of a file.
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
    // Off: the blocks keep their tiny values (the floor of
    // dspbeat::prepareAnalysisBlock is skipped); non-finite values still
    // become 0. On by default.
    void setSampleFloor(bool on) { m_floor = on; }
    // Reads the next block: its frame count (at most 4096), 0 at the end or on
    // a read error (error() then says why).
    int next();
    float** channels() { return m_pointers.data(); }

    int rate() const { return m_rate; }
    int channelCount() const { return m_channels; }
    int64_t lengthFrames() const { return m_lengthFrames; }  // -1 when unknown
    // The whole track's length in seconds (0 when unknown).
    double seconds() const { return m_lengthFrames > 0 ? double(m_lengthFrames) / m_rate : 0.0; }
    // Frames handed over so far.
    int64_t framesRead() const { return m_framesRead; }
    const std::string& error() const { return m_error; }

private:
    snd::HandleOwner m_stream;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_lengthFrames = -1;
    int64_t m_framesRead = 0;
    bool m_ended = false;
    bool m_floor = true;
    std::string m_error;
    std::vector<float> m_interleaved;
    std::vector<std::vector<float>> m_buffers;
    std::vector<float*> m_pointers;
};

} // namespace analysisinput
