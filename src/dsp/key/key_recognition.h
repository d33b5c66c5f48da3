#pragma once
// Key probabilities of a chroma against four key templates (each a major and
// a minor profile widened by the tones' harmonics), their per-block moving
// and long-term averages, and the eight-source answer of the detector.
//
// Probability vectors hold 24 values: [0..11] the major keys with tonics A,
// A#, .., G#, [12..23] the minor keys.
#include "dsp/base/dsp_allocator.h"
#include "dsp/key/key_names.h"

namespace dspKeyScan {

class CMovingAverage;

class CKeyRecognition : public dspAllocated {
public:
    static constexpr int kTemplates = 4;
    static constexpr int kSources = 2 * kTemplates;
    static constexpr int kWindowLength = 20;

    enum ProcessModes_t : int {
        kModeBlock = 0,    // a new block: update the averages, then the instantaneous vectors
        kModeOverall = 1,  // only the instantaneous vectors (of the overall chroma)
    };
    enum KeyTemplates_t : int {
        kTemplate0 = 0,  // scale membership
        kTemplate1 = 1,  // probe-tone ratings
        kTemplate2 = 2,  // probe-tone ratings, second minor profile
        kTemplate3 = 3,  // simplified ratings
    };

    // out is null unless the result is 0: 0 or 1000001.
    static int CreateInstance(CKeyRecognition*& out);
    // 5000003 for null; else destroys it, p becomes null, 0.
    static int DestroyInstance(CKeyRecognition*& p);

    virtual ~CKeyRecognition();
    CKeyRecognition(const CKeyRecognition&) = delete;
    CKeyRecognition& operator=(const CKeyRecognition&) = delete;

    // chroma (12 values) is normalised in place.
    void Process(float* chroma, CKeyRecognition::ProcessModes_t mode);
    // The key probabilities of one template; chroma is normalised in place.
    void GetKeyProbability(float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate);
    // The similarity step alone: out24[key] = (1 - d)^2 with d the distance
    // between the chroma (rotated to the key's tonic) and the key's profile.
    void GetKeySimilarity(const float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate) const;
    // The eight sources' keys and confidences (0 .. 3 the instantaneous
    // vectors of the templates, 4 .. 7 the long-term means of their per-block
    // vectors) and the combined probabilities of sources 1, 2, 5 and 6.
    // 0, or 5000002 before the first block (nothing written).
    int GetResult(int* keys8, float* confidences8, float* probabilities24) const;

    // The built profile of a template: 24 values, major then minor, each
    // normalised to sum 1, position 0 = tonic.
    const float* GetProfile(CKeyRecognition::KeyTemplates_t keyTemplate) const { return m_aafProfile[keyTemplate]; }

    // The key of the vote of sources 1, 2, 5 and 6 and its strength:
    // the key with most votes (lowest index on a tie), strength = the sum of
    // the confidences of sources 0 .. 3 x votes / 16.
    static int Vote(const int* keys8, const float* confidences8, float* strength);

    // Makes the averages and builds the profiles: 0 or 1000001.
    int Init();

private:
    CKeyRecognition();
    void UpdateParameters();

    float m_aafInstant[kTemplates][kNumKeys] = {};
    float m_afHarmonic[kNumPitchClasses] = {};
    CMovingAverage* m_apAverage[kTemplates] = {};
    bool m_bParametersChanged = true;
    float m_aafProfile[kTemplates][kNumKeys] = {};
    int m_iBlocks = 0;
};

} // namespace dspKeyScan
