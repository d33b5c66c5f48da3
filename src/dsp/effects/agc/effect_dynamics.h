#pragma once
// A stereo gain-riding engine on interleaved frames with three presets:
//  - AGC (0): a fast envelope of L + R, a gain that moves geometrically so
//    that the envelope reaches the target level (rising over the release
//    time, falling over the attack time), held through quiet passages and
//    returned to unity after four seconds at or below the threshold;
//  - compressor (1) and limiter (2, with a 12-frame look-ahead): a static
//    curve of threshold and ratio with a make-up gain.
// Times are counted at the rate given at construction (the filter passes the
// nominal 44100 Hz). Parameters are whole numbers (setparam ids below).
#include "dsp/effects/agc/effect.h"

class CEffectDynamics : public CEffect {
public:
    enum ParamId : int {
        kPreset = 0,      // 0 AGC, 1 compressor, 2 limiter; others change nothing
        kAttackMs = 1,
        kReleaseMs = 2,
        kInputGainDb = 3,
        kThresholdDb = 4, // outside AGC also recomputes the make-up gain
        kRatio = 5,       // outside AGC also recomputes the make-up gain
        kTargetDb = 6,
    };
    enum Preset : int { kAgc = 0, kCompressor = 1, kLimiter = 2 };

    // `owner` is kept only; the AGC preset is in force, processing stopped.
    CEffectDynamics(void* owner, float sampleRate);

    void start() override;
    void stop() override;
    void clear() override;
    void process(float (*frames)[2], int count, float unused) override;
    void setparam(int id, int value) override;

    // The level estimate (dB) of an envelope value: a two-term polynomial on
    // the float's exponent and mantissa instead of a library logarithm.
    static float levelDb(float envelope);

    void* owner() const { return m_pOwner; }
    bool running() const { return m_bRunning; }
    double gain() const { return m_dGain; }
    double targetGain() const { return m_dTarget; }
    float level() const { return m_fLevelDb; }

private:
    void applyPreset(int preset);
    void setInputGain(float db);
    void updateMakeUp();
    // The target gain that puts `envelope` at `db` (0 at -318.8 dB or less);
    // the current target for an envelope of 0.
    double gainTowards(float db, float envelope) const;
    // A new geometric step when the target changed, then one step of the
    // gain towards it. `left` is this frame's left sample for the zero-crossing
    // jump of short attacks; `stepOneRises` says whether a step of exactly 1
    // counts as rising.
    void rideGain(float left, bool stepOneRises);
    float lookAheadEnvelope(float (*frames)[2], int index, int count) const;
    void processAgc(float (*frames)[2], int count);
    void processCurve(float (*frames)[2], int count);

    void* m_pOwner;
    bool m_bRunning = false;
    float m_fInputGainDb = 6.f;
    float m_fInputGain = 1.9952624f;
    float m_fSampleRate;
    float m_fEnvelope = 0.f;
    float m_fLevelDb = 0.f;
    float m_fPrevLeft = 0.f;
    float m_fMakeUp = 1.f;
    float m_fThresholdDb = -42.f;
    float m_fRatio = 1.f;
    float m_fAttackMs = 5000.f;
    float m_fReleaseMs = 35000.f;
    double m_dTarget = 1.0;
    double m_dPrevTarget = 1.0;
    double m_dGain = 1.0;
    double m_dStep = 1.0;
    float m_fTargetDb = -12.f;
    int m_iQuietFrames = 0;
    bool m_bAgc = true;
    bool m_bLookAhead = false;
};
