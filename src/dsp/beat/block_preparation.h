#pragma once
// Preparation of decoded audio for the analysis engines: interleaved float
// frames are split into one buffer per channel, and tiny values are set to 0
// on the way: a sample whose magnitude is below 0.000001 becomes 0, every
// other sample keeps its value and sign. Non-finite values become 0.
namespace dspbeat {

inline constexpr int kAnalysisBlockFrames = 4096;
inline constexpr float kAnalysisSampleFloor = 0.000001f;

// interleaved: frames x channels floats; channelBuffers: channels arrays of at
// least `frames` floats.
void prepareAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers);

// The split alone, without the floor: only non-finite values become 0.
void splitAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers);

// The value as prepared.
float prepareAnalysisSample(float x);

} // namespace dspbeat
