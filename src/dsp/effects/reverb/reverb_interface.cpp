/*
 * Maps each flat function onto the matching CReverb call, with no state of its own. Plain ints
 * become the engine's preset, hold, quality and version enums by static_cast, and the values are
 * passed on as given. The twelve float setters and twelve float getters share two helpers that
 * call through a pointer to member. Create and destroy take the caller's handle slot, so the
 * engine can write the new pointer into it or null it.
 */
#include "dsp/effects/reverb/reverb_interface.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/reverb.h"

using fxreverb::CReverb;

namespace {

// The integer code converted to float, so a getter's null answer still equals kDspErrNotApplicable
// after the caller converts it back.
constexpr float kNoEngine = static_cast<float>(kDspErrNotApplicable);

// The engine setter's own result, either 0 or the clamp code, goes back unchanged.
int set(ReverbHandle handle, int (CReverb::*setter)(float), float value)
{
    return handle ? (handle->*setter)(value) : kDspErrNotApplicable;
}

// Getters have no result code, so a null handle yields the error value where the parameter value
// would be.
float get(ReverbHandle handle, float (CReverb::*getter)() const)
{
    return handle ? (handle->*getter)() : kNoEngine;
}

} // namespace

int Reverb_CreateInstance(ReverbHandle* out, int sampleRate, int channels, int quality)
{
    // CreateInstance takes the slot by reference and sets it to null before anything else, so a
    // real slot is needed first.
    if (!out) {
        return kDspErrInvalidArgument;
    }
    // On kDspErrMemory the slot stays null, because CreateInstance cleared it first.
    return CReverb::CreateInstance(*out, sampleRate, channels, static_cast<CReverb::_Quality_>(quality));
}

int Reverb_DestroyInstance(ReverbHandle* handle)
{
    if (!handle) {
        return kDspErrInvalidArgument;
    }
    // DestroyInstance nulls *handle, so the caller's own handle variable reads null afterwards.
    return CReverb::DestroyInstance(*handle);
}

int Reverb_GetVersion(int part) { return CReverb::GetVersion(static_cast<fxreverb::ReverbVersion_t>(part)); }

const char* Reverb_GetBuildDate() { return CReverb::GetBuildDate(); }

void Reverb_Reset(ReverbHandle handle)
{
    // Reset has no result code, so a null handle is simply ignored.
    if (handle) {
        handle->Reset();
    }
}

int Reverb_Process(ReverbHandle handle, float* in, float* out, int frames)
{
    // Casting to const float* selects the interleaved overload rather than the planar float** one.
    return handle ? handle->Process(static_cast<const float*>(in), out, frames) : kDspErrNotApplicable;
}

int Reverb_ProcessSplit(ReverbHandle handle, float** in, float** out, int frames)
{
    return handle ? handle->Process(in, out, frames) : kDspErrNotApplicable;
}

int Reverb_SetPreset(ReverbHandle handle, int preset)
{
    return handle ? handle->SetPreset(static_cast<fxreverb::ReverbPresets_t_tag>(preset)) : kDspErrNotApplicable;
}

int Reverb_GetPreset(ReverbHandle handle) { return handle ? static_cast<int>(handle->GetPreset()) : static_cast<int>(kDspErrNotApplicable); }

int Reverb_SetHold(ReverbHandle handle, int hold)
{
    return handle ? handle->SetHold(static_cast<CReverb::_Hold_>(hold)) : kDspErrNotApplicable;
}

int Reverb_GetHold(ReverbHandle handle) { return handle ? static_cast<int>(handle->GetHold()) : static_cast<int>(kDspErrNotApplicable); }

int Reverb_SetWetness(ReverbHandle handle, float value) { return set(handle, &CReverb::SetWetness, value); }
int Reverb_SetPreDelay(ReverbHandle handle, float value) { return set(handle, &CReverb::SetPreDelay, value); }
int Reverb_SetBassBoost(ReverbHandle handle, float value) { return set(handle, &CReverb::SetBassBoost, value); }
int Reverb_SetHighCut(ReverbHandle handle, float value) { return set(handle, &CReverb::SetHighCut, value); }
int Reverb_SetLPAmount(ReverbHandle handle, float value) { return set(handle, &CReverb::SetLPAmount, value); }
int Reverb_SetReverbTime(ReverbHandle handle, float value) { return set(handle, &CReverb::SetReverbTime, value); }
int Reverb_SetERLRBalance(ReverbHandle handle, float value) { return set(handle, &CReverb::SetERLRBalance, value); }
int Reverb_SetERGain(ReverbHandle handle, float value) { return set(handle, &CReverb::SetERGain, value); }
int Reverb_SetLRGain(ReverbHandle handle, float value) { return set(handle, &CReverb::SetLRGain, value); }
int Reverb_SetLiveness(ReverbHandle handle, float value) { return set(handle, &CReverb::SetLiveness, value); }
int Reverb_SetDiffusion(ReverbHandle handle, float value) { return set(handle, &CReverb::SetDiffusion, value); }
int Reverb_SetBuildUpSteepness(ReverbHandle handle, float value)
{
    return set(handle, &CReverb::SetBuildUpSteepness, value);
}

// Some getters go through plain accessors (wetness, preDelay, bassBoost, balance,
// buildUpSteepness), which return the stored value rather than reading it back from the processing
// blocks.
float Reverb_GetWetness(ReverbHandle handle) { return get(handle, &CReverb::wetness); }
float Reverb_GetPreDelay(ReverbHandle handle) { return get(handle, &CReverb::preDelay); }
float Reverb_GetBassBoost(ReverbHandle handle) { return get(handle, &CReverb::bassBoost); }
float Reverb_GetHighCut(ReverbHandle handle) { return get(handle, &CReverb::GetHighCut); }
float Reverb_GetLPAmount(ReverbHandle handle) { return get(handle, &CReverb::GetLPAmount); }
float Reverb_GetReverbTime(ReverbHandle handle) { return get(handle, &CReverb::GetReverbTime); }
float Reverb_GetERLRBalance(ReverbHandle handle) { return get(handle, &CReverb::balance); }
float Reverb_GetERGain(ReverbHandle handle) { return get(handle, &CReverb::GetERGain); }
float Reverb_GetLRGain(ReverbHandle handle) { return get(handle, &CReverb::GetLRGain); }
float Reverb_GetLiveness(ReverbHandle handle) { return get(handle, &CReverb::GetLiveness); }
float Reverb_GetDiffusion(ReverbHandle handle) { return get(handle, &CReverb::GetDiffusion); }
float Reverb_GetBuildUpSteepness(ReverbHandle handle) { return get(handle, &CReverb::buildUpSteepness); }
