/*
 * Builds the table of effect cases that the cross-engine tests walk. Each EffectCase pairs a name
 * with a factory. Given the denormal-noise flag, the factory builds and configures one engine and
 * returns a StereoProcess closure that owns that engine through a shared_ptr, so the engine lives
 * exactly as long as the closure and its copies. The caller supplies the block counter, and
 * several closures change a setting when it equals 12 (and some at 18). The closures therefore
 * expect consecutive block numbers starting at 0 for the mid-run changes to land where the
 * recorded outputs expect them. Engines come from makeShared, from the reverb handle functions,
 * or, for the AGC, from direct construction.
 */
#pragma once
// The effect engines as a table of stereo in-place processors with fixed
// settings, for the tests that run every engine over the same signals (the
// output-equality and the silence tests). Each case makes a fresh engine.
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/agc/effect_dynamics.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"
#include "dsp/effects/delay/delay_if.h"
#include "dsp/effects/dynamics/dynamics_if.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"
#include "dsp/effects/phaser/phaser_if.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"
#include "dsp/effects/reverb/reverb_interface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

// Every engine is built at this one rate; the reverb cases pass it as an int, 44100.
constexpr float kEffectRate = 44100.f;

// Processes `frames` frames of the two channels in place; `block` counts the
// calls so a case can move a parameter between blocks.
using StereoProcess = std::function<void(float** channels, int frames, int block)>;

struct EffectCase {
    std::string name;
    // Called once per run. Where an engine has the switch, the flag goes to SetAddDenormalNoise;
    // factories of cases marked false ignore it.
    std::function<StereoProcess(bool denormalNoise)> make;
    bool hasNoiseSetting = true; // false: the engine has no denormal-noise switch
};

// Lets dspCreateInstance fill a DspInstance owner, then moves the pointer into a shared_ptr whose
// deleter is DspInstanceDeleter, so destruction stays with the library's own deleter. Any nonzero
// result yields nullptr instead of a half-built engine.
template <class T, class... Args>
std::shared_ptr<T> makeShared(Args&&... args)
{
    DspInstance<T> owned;
    const int result = dspCreateInstance(owned, std::forward<Args>(args)...);
    if (result != 0)
        return nullptr;
    return std::shared_ptr<T>(owned.release(), DspInstanceDeleter<T>());
}

// Shared by the five dynamics cases. The closure copies the shared_ptr, keeping the engine alive
// after this function returns. At block 12 the threshold moves to -30 dB: for the compressor that
// is 10 dB lower than its start of -20 dB.
inline StereoProcess dynamicsCase(CDynamicsIf::DynMode_t mode, float thresholdDb, float ratio, float lookAhead)
{
    auto e = makeShared<CDynamicsIf>(kEffectRate, 2);
    e->SetMode(mode);
    e->SetParam(CDynamicsIf::kThreshold, thresholdDb);
    e->SetParam(CDynamicsIf::kRatio, ratio);
    e->SetParam(CDynamicsIf::kLookAhead, lookAhead);
    return [e](float** ch, int frames, int block) {
        if (block == 12)
            e->SetParam(CDynamicsIf::kThreshold, -30.f);
        e->Process(ch, nullptr, ch, frames);
    };
}

// Builds a fresh vector, with fresh engines, on every call. Tests pick cases by their name
// strings, so a renamed case loses its recorded expectation.
inline std::vector<EffectCase> effectCases()
{
    std::vector<EffectCase> cases;
    // kFrequency keeps the engine's initial value until block 12 sets it to 150 Hz.
    cases.push_back({"parametric_eq_peak", [](bool noise) -> StereoProcess {
                         auto e = makeShared<CParametricEqIf>(kEffectRate, 2);
                         e->SetType(CParametricEqIf::kPeak2);
                         e->SetParam(CParametricEqIf::kGain, 9.f);
                         e->SetParam(CParametricEqIf::kQ, 4.f);
                         e->SetAddDenormalNoise(noise);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 e->SetParam(CParametricEqIf::kFrequency, 150.f);
                             e->Process(ch, ch, frames);
                         };
                     }});
    cases.push_back({"reverb_plate",
                     [](bool) -> StereoProcess {
                         // The handle starts null and is filled by Reverb_CreateInstance.
                         ReverbHandle handle = nullptr;
                         Reverb_CreateInstance(&handle, int(kEffectRate), 2, 0);
                         // The shared_ptr's deleter receives its own copy of the handle and passes
                         // that copy's address to Reverb_DestroyInstance. Reverb_DestroyInstance
                         // therefore runs only when the last closure copy goes away.
                         std::shared_ptr<fxreverb::CReverb> e(handle,
                                                              [](ReverbHandle h) { Reverb_DestroyInstance(&h); });
                         Reverb_SetWetness(handle, 0.6f);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 Reverb_SetReverbTime(e.get(), 0.5f);
                             Reverb_ProcessSplit(e.get(), ch, ch, frames);
                         };
                     },
                     false});
    // A room setting with scaled reflections, a fractional pre-delay, a bass
    // cut and a moved balance; the hold holds the tail from block 12 and lets
    // it go again at block 18.
    cases.push_back({"reverb_cathedral_hold",
                     [](bool) -> StereoProcess {
                         ReverbHandle handle = nullptr;
                         Reverb_CreateInstance(&handle, int(kEffectRate), 2, 0);
                         std::shared_ptr<fxreverb::CReverb> e(handle,
                                                              [](ReverbHandle h) { Reverb_DestroyInstance(&h); });
                         Reverb_SetPreset(handle, 3);
                         Reverb_SetPreDelay(handle, 0.0123f);
                         Reverb_SetBassBoost(handle, -6.f);
                         Reverb_SetHighCut(handle, 5000.f);
                         Reverb_SetERLRBalance(handle, 0.3f);
                         Reverb_SetWetness(handle, 0.7f);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 Reverb_SetHold(e.get(), 0);
                             if (block == 18)
                                 Reverb_SetHold(e.get(), 1);
                             Reverb_ProcessSplit(e.get(), ch, ch, frames);
                         };
                     },
                     false});
    // One reverberator at half the rate for both channels.
    cases.push_back({"reverb_half_rate",
                     [](bool) -> StereoProcess {
                         ReverbHandle handle = nullptr;
                         Reverb_CreateInstance(&handle, int(kEffectRate), 2, 2);
                         std::shared_ptr<fxreverb::CReverb> e(handle,
                                                              [](ReverbHandle h) { Reverb_DestroyInstance(&h); });
                         Reverb_SetWetness(handle, 0.5f);
                         // The block argument is unnamed: this case changes nothing mid-run.
                         return [e](float** ch, int frames, int) { Reverb_ProcessSplit(e.get(), ch, ch, frames); };
                     },
                     false});
    // The dynamics cases differ only in mode, threshold, ratio and look-ahead. Because of
    // dynamicsCase's move to -30 dB at block 12, the expander, already at -30 dB, sees no change,
    // while the noise gate's threshold rises from -40 dB.
    cases.push_back(
        {"compressor", [](bool) { return dynamicsCase(CDynamicsIf::kCompressor, -20.f, 4.f, 0.f); }, false});
    cases.push_back({"compressor_look_ahead",
                     [](bool) { return dynamicsCase(CDynamicsIf::kCompressor, -24.f, 8.f, 0.005f); }, false});
    cases.push_back({"limiter", [](bool) { return dynamicsCase(CDynamicsIf::kLimiter, -6.f, 1.f, 0.f); }, false});
    cases.push_back({"expander", [](bool) { return dynamicsCase(CDynamicsIf::kExpander, -30.f, 2.f, 0.f); }, false});
    cases.push_back({"noise_gate", [](bool) { return dynamicsCase(CDynamicsIf::kNoiseGate, -40.f, 1.f, 0.f); }, false});
    cases.push_back({"delay", [](bool noise) -> StereoProcess {
                         // The modulated delay. Its sine LFO sweeps the tap around kMeanDelay, and
                         // at block 12 the mean shifts from 0.03 to 0.021 while feedback of 0.6
                         // still recirculates the old echoes.
                         auto e = makeShared<CDelayIf>(kEffectRate, 2, 2.f, 0.5f);
                         e->SetParam(CDelayIf::kMeanDelay, 0.03f);
                         e->SetParam(CDelayIf::kFeedback, 0.6f);
                         e->SetParam(CDelayIf::kModulationRange, 0.2f);
                         e->SetParam(CDelayIf::kModulationFreq, 1.5f);
                         e->SetLfoType(kFxLfoSine);
                         e->SetAddDenormalNoise(noise);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 e->SetParam(CDelayIf::kMeanDelay, 0.021f);
                             e->Process(ch, ch, frames);
                         };
                     }});
    cases.push_back({"delay_plain", [](bool noise) -> StereoProcess {
                         // no modulation: the modulated tap is the plain one
                         auto e = makeShared<CDelayIf>(kEffectRate, 2, 2.f, 0.5f);
                         e->SetParam(CDelayIf::kMeanDelay, 0.025f);
                         e->SetParam(CDelayIf::kFeedback, 0.7f);
                         // Wet is raised here alone; at block 12 cross-feedback switches on at 0.8
                         // on top of the 0.7 feedback.
                         e->SetParam(CDelayIf::kWet, 0.9f);
                         e->SetAddDenormalNoise(noise);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 e->SetParam(CDelayIf::kCrossFeedback, 0.8f);
                             e->Process(ch, ch, frames);
                         };
                     }});
    for (auto preset : {CChorusFlangerIf::kDefaultChorus, CChorusFlangerIf::kWhiteChorus, CChorusFlangerIf::kFlanger,
                        CChorusFlangerIf::kFlangerFeedback}) {
        // names is indexed by the preset's enum value. This assumes the four presets are 0 to 3 in
        // this order, e.g. kFlanger must equal 2 to be named "flanger"; any other value would
        // mislabel the case or read past the array.
        const char* names[] = {"chorus", "chorus_white", "flanger", "flanger_feedback"};
        // The preset is captured by value, so each of the four factories keeps its own preset
        // after the loop variable moves on.
        cases.push_back({names[preset], [preset](bool noise) -> StereoProcess {
                             auto e = makeShared<CChorusFlangerIf>(kEffectRate, 2);
                             e->SetPreset(preset);
                             e->SetAddDenormalNoise(noise);
                             return [e](float** ch, int frames, int block) {
                                 if (block == 12)
                                     e->SetParam(CChorusFlangerIf::kModulationFreq, 3.f);
                                 e->Process(ch, ch, frames);
                             };
                         }});
    }
    cases.push_back({"phaser", [](bool noise) -> StereoProcess {
                         auto e = makeShared<CPhaserIf>(kEffectRate, 2);
                         // Six stages, with feedback and cross-channel mixing. At block 12 the
                         // sweep rate goes from 0.8 to 4, moving the notches five times faster.
                         e->SetNumOfStages(6);
                         e->SetParam(CPhaserIf::kModulationRange, 0.6f);
                         e->SetParam(CPhaserIf::kModulationFreq, 0.8f);
                         e->SetParam(CPhaserIf::kFeedback, 0.5f);
                         e->SetParam(CPhaserIf::kCrossChannel, 0.3f);
                         e->SetAddDenormalNoise(noise);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 e->SetParam(CPhaserIf::kModulationFreq, 4.f);
                             e->Process(ch, ch, frames);
                         };
                     }});
    // All ten stages (three base frequencies) on a triangle sweep with strong
    // smoothed feedback; bypassed from block 12, three stages from block 18.
    cases.push_back({"phaser_ten_stages_bypass", [](bool noise) -> StereoProcess {
                         auto e = makeShared<CPhaserIf>(kEffectRate, 2);
                         e->SetNumOfStages(10);
                         e->SetLfoType(kFxLfoTriangle);
                         e->SetParam(CPhaserIf::kModulationRange, 1.f);
                         e->SetParam(CPhaserIf::kModulationFreq, 2.5f);
                         e->SetParam(CPhaserIf::kFeedback, 0.9f);
                         e->SetParam(CPhaserIf::kLowPass, 0.7f);
                         e->SetParam(CPhaserIf::kBlend, 0.3f);
                         e->SetParam(CPhaserIf::kWetness, 0.8f);
                         e->SetAddDenormalNoise(noise);
                         return [e](float** ch, int frames, int block) {
                             if (block == 12)
                                 e->SetBypass(true);
                             // Both changes happen in the same block, before Process, so block 18
                             // is already processed unbypassed with three stages.
                             if (block == 18) {
                                 e->SetBypass(false);
                                 e->SetNumOfStages(3);
                             }
                             e->Process(ch, ch, frames);
                         };
                     }});
    cases.push_back({"resonance_lp", [](bool noise) -> StereoProcess {
                         auto e = makeShared<CResonanceLpIf>(kEffectRate, 2);
                         e->SetLfoType(kFxLfoSine);
                         e->SetParam(CResonanceLpIf::kCutOff, 400.f);
                         e->SetParam(CResonanceLpIf::kDepth, 4000.f);
                         e->SetParam(CResonanceLpIf::kModulationFreq, 2.f);
                         e->SetParam(CResonanceLpIf::kResonance, 3.f);
                         e->SetAddDenormalNoise(noise);
                         // The resonant low-pass sweeps its cutoff by the LFO around the 400
                         // setting with a depth of 4000 and has no mid-run change.
                         return [e](float** ch, int frames, int) { e->Process(ch, ch, frames); };
                     }});
    cases.push_back({"bit_crush",
                     [](bool) -> StereoProcess {
                         auto e = makeShared<CBitCrushIf>(kEffectRate, 2);
                         e->SetParam(CBitCrushIf::kBitDepth, 6.f);
                         e->SetParam(CBitCrushIf::kDownsample, 3.f);
                         // Bit-depth and downsample settings are fixed for the whole run; this
                         // engine offers no denormal-noise switch.
                         return [e](float** ch, int frames, int) { e->Process(ch, ch, frames); };
                     },
                     false});
    cases.push_back({"agc",
                     [](bool) -> StereoProcess {
                         // The AGC engine is constructed directly rather than through makeShared.
                         // Its preset is set and start() called once before the first process
                         // call.
                         auto e = std::make_shared<CEffectDynamics>(nullptr, kEffectRate);
                         e->setparam(CEffectDynamics::kPreset, CEffectDynamics::kCompressor);
                         e->start();
                         // The scratch buffer sits on the heap behind a shared_ptr, so every copy
                         // of the closure shares one buffer. It is resized on each call to two
                         // floats per frame.
                         auto frames2 = std::make_shared<std::vector<float>>();
                         return [e, frames2](float** ch, int frames, int) {
                             frames2->resize(std::size_t(frames) * 2); // before the first block: sized there
                             // process wants interleaved frames, so the buffer is viewed as an
                             // array of left/right pairs. A 441-frame block, for example, uses 882
                             // floats: left at [i][0] and right at [i][1].
                             auto* f = reinterpret_cast<float(*)[2]>(frames2->data());
                             for (int i = 0; i < frames; ++i) {
                                 f[i][0] = ch[0][i];
                                 f[i][1] = ch[1][i];
                             }
                             e->process(f, frames, 0.f);
                             // Copying the result back into the two channel arrays keeps the same
                             // in-place, split-channel contract as every other case.
                             for (int i = 0; i < frames; ++i) {
                                 ch[0][i] = f[i][0];
                                 ch[1][i] = f[i][1];
                             }
                         };
                     },
                     false});
    // Returned by value; the engines stay owned by the closures inside the cases.
    return cases;
}

} // namespace orvane::test
