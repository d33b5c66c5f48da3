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

    // How a chroma is compared with a key's profile.
    enum DistanceModes_t : int {
        kDistance = 0,     // (1 - d)^2, d the Euclidean distance
        kCorrelation = 1,  // the sum of the products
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
    // The steps: the observation weight (when on), the similarity to every
    // key, the tonic-chord boost and the related-key smoothing (each when
    // on), the normalisation to sum 1, the confidence scaling and the
    // observation weight (each when on).
    void GetKeyProbability(float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate);
    // The similarity step alone: out24[key] = GetVectorSimilarity of the
    // chroma rotated to the key's tonic and the key's profile.
    void GetKeySimilarity(const float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate) const;
    // The similarity of chroma[(tonic + k) mod 12] and profile12[k] (k = 0 ..
    // 11) in the distance mode: (1 - d)^2 with d their Euclidean distance, or
    // the sum of their products.
    float GetVectorSimilarity(const float* chroma, const float* profile12, int tonic) const;
    // The tonic chord's tones raise each key: + 0.75 x the tonic + 0.5 x the
    // fifth + 0.5 x the third (major or minor).
    static void IncreaseTonicChordProbability(const float* chroma, float* probabilities24);
    // Related keys share some of each other's weight: 0.8 of the key itself,
    // 0.08 of the keys a fourth and a fifth up, 0.04 of the relative key.
    static void SmoothOutRelatedKeys(float* probabilities24);
    // probabilities24 x weight.
    static void ScaleWithObservationWeight(float* probabilities24, float weight);
    // The key of a vector (the first index of its largest value) and the
    // confidence min(1, 50 x sqrt(largest - second largest)). 0.
    static int GetKeyFromProbability(const float* probabilities24, int* key, float* confidence);

    // The eight sources' keys and confidences (0 .. 3 the instantaneous
    // vectors of the templates, 4 .. 7 the long-term means of their per-block
    // vectors) and the combined probabilities of sources 1, 2, 5 and 6.
    // 0, or 5000002 before the first block (nothing written).
    int GetResult(int* keys8, float* confidences8, float* probabilities24) const;
    // The answer of the sources' vote (see Vote) with the combined
    // probabilities (may be null). 0, or 5000002 before the first block
    // (nothing written).
    int GetV2Result(int* key, float* strength, float* probabilities24) const;
    // The answer of a windowed chroma (normalised in place) by template 1:
    // the key of its probabilities and that probability; key -1 and strength
    // 0 when no value of the chroma is above 0 (a window too quiet to
    // analyse). 0.
    int GetTempResult(float* chroma, int* key, float* strength);

    // The built profile of a template: 24 values, major then minor, each
    // normalised to sum 1, position 0 = tonic.
    const float* GetProfile(CKeyRecognition::KeyTemplates_t keyTemplate) const { return m_aafProfile[keyTemplate]; }

    // The key of the vote of sources 1, 2, 5 and 6 and its strength:
    // the key with most votes (lowest index on a tie), strength = the sum of
    // the confidences of sources 0 .. 3 x votes / 16.
    static int Vote(const int* keys8, const float* confidences8, float* strength);

    // Options. Changes of the window length or of the harmonics take effect
    // at the next block, which rebuilds the profiles and restarts the
    // per-block averages.
    // The per-block averages' length in blocks: 0; 5000003 below 1; 1000001
    // when memory could not be had (the old length stays).
    int SetTimeWindowLength(int blocks);
    int GetTimeWindowLength() const { return m_iWindowLength; }
    void SetDistanceMode(CKeyRecognition::DistanceModes_t mode) { m_eDistanceMode = mode; }
    CKeyRecognition::DistanceModes_t GetDistanceMode() const { return m_eDistanceMode; }
    // Whether the profiles are widened by the tones' harmonics.
    void SetHarmonics(bool on);
    bool GetHarmonics() const { return m_bHarmonics; }
    void SetTonicChordBoost(bool on) { m_bTonicChordBoost = on; }
    bool GetTonicChordBoost() const { return m_bTonicChordBoost; }
    void SetRelatedKeySmoothing(bool on) { m_bRelatedKeySmoothing = on; }
    bool GetRelatedKeySmoothing() const { return m_bRelatedKeySmoothing; }
    // Scaling of the probabilities by the gap between the two largest.
    void SetConfidenceScaling(bool on) { m_bConfidenceScaling = on; }
    bool GetConfidenceScaling() const { return m_bConfidenceScaling; }
    // Scaling of the probabilities by 1 + the sum of the chroma as given.
    void SetObservationWeighting(bool on) { m_bObservationWeighting = on; }
    bool GetObservationWeighting() const { return m_bObservationWeighting; }
    bool GetParametersChanged() const { return m_bParametersChanged; }

    // Makes the averages and builds the profiles: 0 or 1000001.
    int Init();

private:
    CKeyRecognition();
    void UpdateParameters();
    // Makes the four per-block averages of `length` blocks: 0 or 1000001
    // (the ones made stay in `averages`).
    static int makeAverages(int length, CMovingAverage* (&averages)[kTemplates]);

    float m_aafInstant[kTemplates][kNumKeys] = {};
    float m_afHarmonic[kNumPitchClasses] = {};
    CMovingAverage* m_apAverage[kTemplates] = {};
    DistanceModes_t m_eDistanceMode = kDistance;
    bool m_bParametersChanged = true;
    bool m_bHarmonics = true;
    bool m_bTonicChordBoost = true;
    bool m_bRelatedKeySmoothing = true;
    bool m_bConfidenceScaling = false;
    bool m_bObservationWeighting = false;
    float m_aafProfile[kTemplates][kNumKeys] = {};
    int m_iWindowLength = kWindowLength;
    int m_iBlocks = 0;
};

} // namespace dspKeyScan
