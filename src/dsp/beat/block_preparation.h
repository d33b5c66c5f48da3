#pragma once
// Preparation of decoded audio for the analysis engines: interleaved float
// frames are split into one buffer per channel, and small values are set to
// 0 on the way. Non-finite values always become 0.
//
// The standard floor sets every value below 0.000001 to 0, negative values
// included (the engines then see a half-wave rectified signal, as the
// analysis queue feeds them). The magnitude floor sets only values with
// |x| < 0.000001 to 0.
namespace dspbeat {

inline constexpr int kAnalysisBlockFrames = 4096;
inline constexpr float kAnalysisSampleFloor = 0.000001f;

enum class SampleFloor { Standard, Magnitude };

// interleaved: frames x channels floats; channelBuffers: channels arrays of at
// least `frames` floats.
void prepareAnalysisBlock(const float* interleaved, int frames, int channels, float* const* channelBuffers,
                          SampleFloor floor = SampleFloor::Standard);

// The value as prepared.
float prepareAnalysisSample(float x, SampleFloor floor);

} // namespace dspbeat
