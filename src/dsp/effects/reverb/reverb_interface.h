#pragma once
// The flat function interface of the reverb engine, the only way owners
// outside the dsp layer reach it. A handle is the engine itself. Functions
// taking a handle answer kDspErrNotApplicable (getters: that value as a
// float) for a null one, except Reverb_DestroyInstance (kDspErrInvalidArgument)
// and Reverb_Reset (nothing). Setters answer the engine setter's code: 0, or
// kDspErrInvalidArgument when the value was clamped.

namespace fxreverb {
class CReverb;
}

using ReverbHandle = fxreverb::CReverb*;

int Reverb_CreateInstance(ReverbHandle* out, int sampleRate, int channels, int quality);
int Reverb_DestroyInstance(ReverbHandle* handle);
int Reverb_GetVersion(int part);
const char* Reverb_GetBuildDate();
void Reverb_Reset(ReverbHandle handle);
// Interleaved input (the engine's channel count as stride), interleaved stereo output.
int Reverb_Process(ReverbHandle handle, float* in, float* out, int frames);
// Planar, two channels.
int Reverb_ProcessSplit(ReverbHandle handle, float** in, float** out, int frames);
int Reverb_SetPreset(ReverbHandle handle, int preset);
int Reverb_GetPreset(ReverbHandle handle);
int Reverb_SetHold(ReverbHandle handle, int hold);
int Reverb_GetHold(ReverbHandle handle);

int Reverb_SetWetness(ReverbHandle handle, float value);
int Reverb_SetPreDelay(ReverbHandle handle, float value);
int Reverb_SetBassBoost(ReverbHandle handle, float value);
int Reverb_SetHighCut(ReverbHandle handle, float value);
int Reverb_SetLPAmount(ReverbHandle handle, float value);
int Reverb_SetReverbTime(ReverbHandle handle, float value);
int Reverb_SetERLRBalance(ReverbHandle handle, float value);
int Reverb_SetERGain(ReverbHandle handle, float value);
int Reverb_SetLRGain(ReverbHandle handle, float value);
int Reverb_SetLiveness(ReverbHandle handle, float value);
int Reverb_SetDiffusion(ReverbHandle handle, float value);
int Reverb_SetBuildUpSteepness(ReverbHandle handle, float value);

float Reverb_GetWetness(ReverbHandle handle);
float Reverb_GetPreDelay(ReverbHandle handle);
float Reverb_GetBassBoost(ReverbHandle handle);
float Reverb_GetHighCut(ReverbHandle handle);
float Reverb_GetLPAmount(ReverbHandle handle);
float Reverb_GetReverbTime(ReverbHandle handle);
float Reverb_GetERLRBalance(ReverbHandle handle);
float Reverb_GetERGain(ReverbHandle handle);
float Reverb_GetLRGain(ReverbHandle handle);
float Reverb_GetLiveness(ReverbHandle handle);
float Reverb_GetDiffusion(ReverbHandle handle);
float Reverb_GetBuildUpSteepness(ReverbHandle handle);
