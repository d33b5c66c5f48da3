#pragma once
// The plate reverberator: per processing channel a pre-delay, early
// reflections, a resonant low-pass and a bass shelf before four input
// diffusers and a figure-eight tank of two halves, two channels cross-mixed,
// a hold mode, seven room settings and a balance between early reflections
// and late reverberation that keeps the estimated total energy. Times are in
// seconds and scaled to the rate. No locks, no threads: the owner serialises
// every call on one engine. Owners outside the dsp layer use the flat
// functions of reverb_interface.h.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/all_pass.h"
#include "dsp/effects/reverb/bass_boost.h"
#include "dsp/effects/reverb/early_refl.h"
#include "dsp/effects/reverb/frac_delay.h"
#include "dsp/effects/reverb/low_pass.h"
#include "dsp/effects/reverb/tank.h"
#include "dsp/effects/reverb/tank_param.h"

namespace fxreverb {

// The room settings, 0 .. 6.
enum ReverbPresets_t_tag : int {
    kReverbMediumConcertHall = 0,
    kReverbLargeConcertHall = 1,
    kReverbRichPlate = 2,
    kReverbLargeCathedral = 3,
    kReverbSmallRoom = 4,
    kReverbAlternativeRoom1 = 5,
    kReverbAlternativeRoom2 = 6,
};
inline constexpr int kReverbPresetCount = 7;

// The part of the version number asked for.
enum ReverbVersion_t : int {
    kReverbVersionMajor = 0,
    kReverbVersionMinor = 1,
    kReverbVersionPatch = 2,
    kReverbVersionBuild = 3,
};

class CReverb : public dspAllocated {
public:
    // 0: the smaller of the input channels and 2 at the full rate; 1: one
    // channel at the full rate; 2 and 3: one channel at half and a quarter of
    // the rate.
    enum _Quality_ : int {
        kQualityStereo = 0,
        kQualityMono = 1,
        kQualityHalfRate = 2,
        kQualityQuarterRate = 3,
    };
    // Values as the flat interface passes them.
    enum _Hold_ : int {
        _HOLD_ON = 0,
        _HOLD_OFF = 1,
        _HOLD_ACCUMULATE = 2,
    };

    // Result codes beyond the shared ones.
    static constexpr int kBadPreset = 9999999;
    // The longest block one interleaved call takes.
    static constexpr int kMaxFrames = 8192;
    // The planar entry point's chunk.
    static constexpr int kSplitFrames = 1024;
    static constexpr int kNoiseLength = 1024;
    // The stereo path's block of stage-by-stage processing.
    static constexpr int kStageFrames = 128;

    // out set to null first; 0, or kDspErrMemory with nothing made.
    static int CreateInstance(CReverb*& out, int sampleRate, int channels, _Quality_ quality);
    // kDspErrInvalidArgument for null; else the engine is destroyed, the
    // pointer null, 0.
    static int DestroyInstance(CReverb*& instance);
    static int GetVersion(ReverbVersion_t part);
    static const char* GetBuildDate();

    virtual ~CReverb();
    CReverb(const CReverb&) = delete;
    CReverb& operator=(const CReverb&) = delete;

    // Interleaved, the input channel count as the input's stride; the output
    // is interleaved stereo. In place only with a two-channel input.
    // kDspErrInvalidArgument for more than kMaxFrames (nothing written).
    int Process(const float* in, float* out, int frames);
    // Planar, two channels, in chunks of kSplitFrames.
    int Process(float** in, float** out, int frames);

    // Clears every signal state (lines, tank, filters, feedback); keeps the
    // parameters, the hold mode and the noise position.
    void Reset();

    int SetPreset(ReverbPresets_t_tag preset);
    ReverbPresets_t_tag GetPreset() const { return m_ePreset; }
    int SetHold(_Hold_ hold);
    _Hold_ GetHold() const { return m_eHold; }

    // Each setter clamps to its range and returns kDspErrInvalidArgument when
    // it had to (the clamped value is applied), else 0.
    int SetWetness(float wetness);
    int SetPreDelay(float seconds);
    int SetBassBoost(float dB);
    int SetHighCut(float hz);
    int SetLPAmount(float amount);
    int SetReverbTime(float seconds);
    int SetERLRBalance(float balance);
    int SetERGain(float dB);
    int SetLRGain(float dB);
    int SetLiveness(float liveness);
    int SetDiffusion(float diffusion);
    int SetBuildUpSteepness(float steepness);

    float GetHighCut() const;
    float GetLPAmount() const;
    float GetReverbTime() const;
    float GetERGain() const;
    float GetLRGain() const;
    float GetLiveness() const;
    float GetDiffusion() const;

    // Read by the flat interface's own getters and by tests.
    float wetness() const { return m_fWetness; }
    float dryGain() const { return m_fDry; }
    float preDelay() const { return m_fPreDelay; }
    int preDelaySamples() const { return m_iPreDelaySamples; }
    float bassBoost() const { return m_apBass[0]->m_fGain; }
    float balance() const { return m_fBalance; }
    float buildUpSteepness() const { return m_fSteepness; }
    float earlyOutputGain() const { return m_fEarlyOut; }
    float lateOutputGain() const { return m_fLateOut; }
    float referenceEnergy() const { return m_fReference; }
    int processingChannels() const { return m_iProcChannels; }
    int internalRate() const { return m_iInternalRate; }
    const CEarlyRefl* earlyReflections(int channel) const { return m_apEarly[channel]; }
    const CTank* tankHalf(int channel, int half) const { return m_apTank[channel][half]; }
    const CLowPass* lowPass(int channel) const { return m_apLowPass[channel]; }
    const CAllPass* diffuser(int channel, int index) const { return m_apDiffuser[channel][index]; }

private:
    CReverb(int sampleRate, int channels, _Quality_ quality);
    int build();

    // One sample of processing channel c after its pre-delay: early
    // reflections into er[2], the tank's two outputs into t0, t1.
    void processChannel(int c, float v, float* er, float& t0, float& t1);
    void processStereo(const float* in, float* out, int frames);
    // Which stages may read a block ahead of its pushes (ReadsBeforeBlock),
    // for every block of at most the frames it was taken for: both tank
    // halves of both channels, and each diffuser.
    struct StageReads {
        bool tanks;
        bool diffusers[2][4];
    };
    StageReads stageReads(int frames) const;
    // The stereo path over at most kStageFrames frames, one block after the
    // other (pre-delay, reflections, low-pass, shelf, diffusers, tank), with
    // each sample's arithmetic as processChannel's.
    void processStereoStages(const float* in, float* out, int frames, const StageReads& reads);
    // The block's stages before the tank: the early reflections of v into
    // er[channel][output], and v through the ladder low-pass and the shelf (in
    // place). With sines, the tank's sines for the block too (stepTankSines),
    // beside the ladders, whose long chain of dependent steps leaves room.
    void processFront(float (*v)[kStageFrames], float (*er)[2][kStageFrames], int n, float (*sines)[kStageFrames]);
    // The figure-eight tank of channel c over u[0 .. n - 1] (n at most the
    // second delay of both halves).
    // sines: the block's values of the channel's four tank all-pass sines
    // ([half x 2 + all-pass], see stepTankSines), or null: the halves step
    // their own, sample after sample.
    void processTank(int c, const float* u, float* t0, float* t1, int n, const float (*sines)[kStageFrames]);
    // processTank for both channels when every half reads ahead, with the
    // block's sines from stepTankSines: the four halves' damping runs side by side.
    void processTanksAhead(float (*u)[kStageFrames], float (*t0)[kStageFrames], float (*t1)[kStageFrames], int n,
                           const float (*sines)[kStageFrames]);
    // The inputs of channel c's two halves over the block (returns of the
    // other half plus u), keeping the last returns as the feedback values.
    void tankInputs(int c, const float* u, float* x1, float* x2, int n);
    // The n next values of every tank all-pass sine, side by side: out[c x 4
    // + half x 2 + all-pass]. Unmodulated all-passes' sines are left as they were.
    void stepTankSines(float (*out)[kStageFrames], int n);
    static constexpr int kTankSines = 8;
    using TankSines = CSineLFO::Recursion[kTankSines];
    // stepTankSines in parts: the recursions of the eight sines, and whether
    // the second channel's run in step with the first's (then only the
    // first four need stepping); after the steps, the values of the second
    // channel's sines when they run in step, and the modulated sines' states
    // stored back.
    bool tankSines(TankSines& sine) const;
    void storeTankSines(TankSines& sine, bool same, float (*out)[kStageFrames], int n);
    CAllPass* tankAllPass(int index) const
    {
        const CTank* half = m_apTank[index / 4][(index / 2) & 1];
        return (index & 1) == 0 ? half->m_pAllPass1 : half->m_pAllPass2;
    }
    void processMono(const float* in, float* out, int frames);
    float nextNoise()
    {
        const float n = m_pfNoise[m_iNoiseIndex];
        m_iNoiseIndex = (m_iNoiseIndex + 1) & (kNoiseLength - 1);
        return n;
    }

    float linearEarlyGain() const { return 2.f * m_apEarly[0]->m_afGain[0]; }
    float linearLateGain() const { return m_apTank[0][0]->m_fTapGain / 0.7f; }
    void setPreDelayTime(float seconds);
    void setDecay(float decay);
    void updateEnergy();
    void updateBalance();

    static constexpr float kDiffuserSeconds[4] = {0.0047713448f, 0.0035953093f, 0.012734788f, 0.009307483f};
    // The tank all-passes' base excursions (s): [half][first, second all-pass].
    static constexpr float kTankExcursion[2][2] = {{0.00030880817f, 0.00024880815f},
                                                   {0.00022880816f, 0.00029880815f}};

    int m_iStageFrames = 0; // 0: the stereo path goes sample by sample
    int m_iChannels;
    int m_iPreDelaySamples = 0;
    int m_iShift;
    int m_iFactor;
    int m_iProcChannels;
    int m_iInternalRate;
    float m_fSampleRate;
    float m_fPreDelay = 0.f;
    float m_fDry = 1.f;
    float m_fWetness = 0.f;
    float m_fSavedDecay = 0.5f;
    float m_afFeedback[2][2] = {{0.f, 0.f}, {0.f, 0.f}}; // [channel][half]
    float m_fBalance = 0.f;
    float m_fReference = 0.f;
    float m_fEarlyOut = 1.f;
    float m_fLateOut = 1.f;
    float m_fChannelWeight = 0.75f;
    float m_fSteepness = 0.5f;
    _Hold_ m_eHold = _HOLD_OFF;
    _Quality_ m_eQuality;
    ReverbPresets_t_tag m_ePreset = kReverbMediumConcertHall;
    CFracDelay* m_apPreDelay[2] = {nullptr, nullptr};
    CFracDelay* m_apUpsample[2] = {nullptr, nullptr};
    float* m_pfNoise = nullptr;
    int m_iNoiseIndex = 0;
    CLowPass* m_apLowPass[2] = {nullptr, nullptr};
    CEarlyRefl* m_apEarly[2] = {nullptr, nullptr};
    CBassBoost* m_apBass[2] = {nullptr, nullptr};
    CAllPass* m_apDiffuser[2][4] = {{nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}};
    CTank* m_apTank[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    TankParam m_aTankParam[2];
    float* m_pfScratchIn = nullptr;  // 2 x kSplitFrames interleaved
    float* m_pfScratchOut = nullptr;
};

} // namespace fxreverb
