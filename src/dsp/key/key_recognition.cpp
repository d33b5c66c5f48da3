/*
 * Scores 12-value chroma vectors against four key templates and turns the scores into a key
 * answer. UpdateParameters builds each template's normalised profiles, widened by harmonics when
 * on. GetKeyProbability compares a chroma with every key of one template and reshapes the 24
 * scores by the enabled options. Process feeds each template's block vector into its moving
 * average and keeps the latest vectors. GetResult reads those eight sources, and Vote or
 * GetV2Result reduce them to one key. Init must run first, and option changes set
 * m_bParametersChanged, which the next block applies.
 */
#include "dsp/key/key_recognition.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/engine_factory.h"
#include "dsp/key/moving_average.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace dspKeyScan {
namespace {

constexpr int P = kNumPitchClasses;
// Sums at or below this count as silence, so a zero chroma is cleared instead of divided by zero.
constexpr float kSilentSum = 1e-36f;

// Major profile then minor profile, position 0 = tonic.
constexpr float kTemplate[CKeyRecognition::kTemplates][kNumKeys] = {
    {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, /**/ 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0.8f, 0.5f},
    {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f,
     /**/ 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f},
    {6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f,
     /**/ 6.35f, 2.59f, 3.52f, 5.38f, 2.51f, 3.53f, 2.45f, 5.19f, 3.98f, 2.60f, 3.34f, 3.17f},
    {5.0f, 2.0f, 3.5f, 2.0f, 4.5f, 4.0f, 2.0f, 4.5f, 2.0f, 3.5f, 1.5f, 4.0f,
     /**/ 5.0f, 2.0f, 3.5f, 4.5f, 2.0f, 4.0f, 2.0f, 4.5f, 3.5f, 2.0f, 1.5f, 4.0f},
};

// The template of the recent window's answer.
constexpr CKeyRecognition::KeyTemplates_t kTempTemplate = CKeyRecognition::kTemplate1;

// The sources whose keys vote and whose vectors form the combined probabilities.
constexpr int kVoters[4] = {1, 2, 5, 6};

// Scales the n values to sum 1; all zeros when the sum is 1e-36 or less.
void normaliseOrClear(float* v, int n)
{
    float sum = 0.f;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
    }
    // For example {1, 3} scales to {0.25, 0.75}, while a sum of 0 or below yields all zeros.
    if (sum <= kSilentSum) {
        std::fill(v, v + n, 0.f);
        return;
    }
    dspfRealMulC_I(v, 1.f / sum, n);
}

// The first index of the largest value, and the gap to the second largest.
int bestKey(const float* v, float* gap)
{
    int best = 0;
    for (int i = 1; i < kNumKeys; ++i) {
        if (v[i] > v[best]) {
            best = i;
        }
    }
    // Starting below any probability lets the first other value set the second largest. Equal
    // maxima give a gap of 0, e.g. {0.3, 0.3, 0.1} keeps index 0 with gap 0.
    float second = -1e37f;
    for (int i = 0; i < kNumKeys; ++i) {
        if (i != best) {
            second = std::max(second, v[i]);
        }
    }
    *gap = v[best] - second;
    return best;
}

// (1 - d)^2, d the distance of chroma[(tonic + k) mod 12] and profile[k].
inline float distanceSimilarity(const float* chroma, const float* profile, int tonic)
{
    float d2 = 0.f;
    for (int k = 0; k < P; ++k) {
        // Index tonic + k aligns the chroma with the profile read from its tonic; for key 2 (B)
        // the profile's position 0 meets chroma[2].
        const float e = chroma[(tonic + k) % P] - profile[k];
        d2 += e * e;
    }
    // Squaring keeps the result at or above 0; a distance of 0 gives 1 and a distance of 0.5 gives
    // 0.25.
    const float s = 1.f - std::sqrt(d2);
    return s * s;
}

// The sum of chroma[(tonic + k) mod 12] x profile[k].
inline float correlation(const float* chroma, const float* profile, int tonic)
{
    float sum = 0.f;
    for (int k = 0; k < P; ++k) {
        sum += chroma[(tonic + k) % P] * profile[k];
    }
    return sum;
}

// out24[key] = the similarity of the chroma rotated to the key's tonic and
// the key's profile (profiles24: major then minor).
template <float (*Similarity)(const float*, const float*, int)>
void similarityOfEveryKey(const float* chroma, const float* profiles24, float* out24)
{
    // Major tonics fill out24[0..11] and minor tonics out24[12..23], each from the matching half
    // of the profile.
    for (int mode = 0; mode < 2; ++mode) {
        const float* profile = profiles24 + mode * P;
        for (int t = 0; t < P; ++t) {
            out24[mode * P + t] = Similarity(chroma, profile, t);
        }
    }
}

} // namespace

int CKeyRecognition::CreateInstance(CKeyRecognition*& out)
{
    return AdoptInitialised(out, new CKeyRecognition());
}

int CKeyRecognition::DestroyInstance(CKeyRecognition*& p)
{
    return dspDestroyObject(p);
}

CKeyRecognition::CKeyRecognition()
{
    dspVecLibDispatcher(-1);
    // Offsets in semitones above a tone: the tone itself 1.75, +4 gets 0.2 and +7 gets 0.5, as
    // UpdateParameters spreads each profile value.
    m_afHarmonic[0] = 1.75f;
    m_afHarmonic[4] = 0.2f;
    m_afHarmonic[7] = 0.5f;
}

CKeyRecognition::~CKeyRecognition()
{
    // Slots hold averages made by Init or SetTimeWindowLength, including one whose Init failed.
    for (CMovingAverage*& a : m_apAverage) {
        delete a;
    }
}

int CKeyRecognition::Init()
{
    // The averages are made here so that no block allocates; the first
    // block's parameter update clears them.
    if (makeAverages(m_iWindowLength, m_apAverage) != kDspOk) {
        return kDspErrMemory;
    }
    // The profiles are built now so GetProfile has values before the first block.
    UpdateParameters();
    m_bParametersChanged = true;
    return kDspOk;
}

int CKeyRecognition::makeAverages(int length, CMovingAverage* (&averages)[kTemplates])
{
    for (CMovingAverage*& a : averages) {
        a = new CMovingAverage(length, kNumKeys, CMovingAverage::kWindowTriangular);
        // A slot stays filled even when its Init fails, and later slots keep their old values; the
        // caller frees them.
        if (!a || a->Init() != kDspOk) {
            return kDspErrMemory;
        }
    }
    return kDspOk;
}

int CKeyRecognition::SetTimeWindowLength(int blocks)
{
    if (blocks < 1) {
        return kDspErrInvalidArgument;
    }
    if (blocks != m_iWindowLength) {
        // The averages of the new length are made now, so that no block allocates.
        CMovingAverage* made[kTemplates] = {};
        const int result = makeAverages(blocks, made);
        if (result == kDspOk) {
            // After the swap, made holds the old averages, which are freed below; on failure it
            // holds the partly made new ones instead.
            std::swap(made, m_apAverage);
        }
        for (CMovingAverage* a : made) {
            delete a;
        }
        if (result != kDspOk) {
            return result;
        }
        m_iWindowLength = blocks;
    }
    // Set even for an unchanged length, so the next block still restarts the averages.
    m_bParametersChanged = true;
    return kDspOk;
}

void CKeyRecognition::SetHarmonics(bool on)
{
    m_bHarmonics = on;
    m_bParametersChanged = true;
}

void CKeyRecognition::UpdateParameters()
{
    for (int t = 0; t < kTemplates; ++t) {
        for (int mode = 0; mode < 2; ++mode) {
            const float* in = kTemplate[t] + mode * P;
            float* out = m_aafProfile[t] + mode * P;
            for (int k = 0; k < P; ++k) {
                float v = in[k];
                if (m_bHarmonics) {
                    for (int j = 0; j < P; ++j) {
                        // Circular spread: each profile tone j adds to positions j, j + 4 and j +
                        // 7. A profile with only 1 at position 0 becomes 2.75, 0.2 at 4 and 0.5 at
                        // 7, which sum to 3.45 before normalising.
                        v += in[j] * m_afHarmonic[(k - j + P) % P];
                    }
                }
                out[k] = v;
            }
            // Each half is normalised on its own, so the major and minor profiles each sum to 1.
            normaliseOrClear(out, P);
        }
        // Averages built on the old profiles are discarded.
        m_apAverage[t]->Reset();
    }
    m_bParametersChanged = false;
}

float CKeyRecognition::GetVectorSimilarity(const float* chroma, const float* profile12, int tonic) const
{
    return m_eDistanceMode == kCorrelation ? correlation(chroma, profile12, tonic)
                                           : distanceSimilarity(chroma, profile12, tonic);
}

void CKeyRecognition::GetKeySimilarity(const float* chroma, float* out24,
                                       CKeyRecognition::KeyTemplates_t keyTemplate) const
{
    // The mode is chosen once for all 24 keys.
    if (m_eDistanceMode == kCorrelation) {
        similarityOfEveryKey<correlation>(chroma, m_aafProfile[keyTemplate], out24);
    } else {
        similarityOfEveryKey<distanceSimilarity>(chroma, m_aafProfile[keyTemplate], out24);
    }
}

void CKeyRecognition::IncreaseTonicChordProbability(const float* chroma, float* probabilities24)
{
    for (int t = 0; t < P; ++t) {
        // The same tonic and fifth terms raise both the major and minor key of tonic t; a chroma
        // of 1 at t alone raises both by 0.75.
        const float root = 0.75f * chroma[t] + 0.5f * chroma[(t + 7) % P];
        probabilities24[t] += root + 0.5f * chroma[(t + 4) % P];
        probabilities24[P + t] += root + 0.5f * chroma[(t + 3) % P];
    }
}

void CKeyRecognition::SmoothOutRelatedKeys(float* probabilities24)
{
    float old[kNumKeys];
    // A copy is read because each output mixes several inputs that the loop overwrites.
    std::copy(probabilities24, probabilities24 + kNumKeys, old);
    const float* major = old;
    const float* minor = old + P;
    for (int t = 0; t < P; ++t) {
        probabilities24[t] = 0.8f * major[t] + 0.08f * major[(t + 5) % P] + 0.08f * major[(t + 7) % P] +
                             0.04f * minor[(t + 9) % P];
        probabilities24[P + t] = 0.8f * minor[t] + 0.08f * minor[(t + 5) % P] + 0.08f * minor[(t + 7) % P] +
                                 0.04f * major[(t + 3) % P];
    }
}

void CKeyRecognition::ScaleWithObservationWeight(float* probabilities24, float weight)
{
    dspfRealMulC_I(probabilities24, weight, kNumKeys);
}

int CKeyRecognition::GetKeyFromProbability(const float* probabilities24, int* key, float* confidence)
{
    float gap = 0.f;
    *key = bestKey(probabilities24, &gap);
    *confidence = std::min(1.f, 50.f * std::sqrt(std::max(0.f, gap)));
    return kDspOk;
}

void CKeyRecognition::GetKeyProbability(float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate)
{
    float weight = 1.f;
    if (m_bObservationWeighting) {
        // Taken before the chroma is normalised: a chroma summing to 3 gives weight 4.
        weight += std::accumulate(chroma, chroma + P, 0.f);
    }
    normaliseOrClear(chroma, P);
    GetKeySimilarity(chroma, out24, keyTemplate);
    if (m_bTonicChordBoost) {
        IncreaseTonicChordProbability(chroma, out24);
    }
    if (m_bRelatedKeySmoothing) {
        SmoothOutRelatedKeys(out24);
    }
    normaliseOrClear(out24, kNumKeys);
    if (m_bConfidenceScaling) {
        float gap = 0.f;
        bestKey(out24, &gap);
        // Only the gap is used; largest 0.3 and second 0.1 scale every value by 0.2.
        dspfRealMulC_I(out24, gap, kNumKeys);
    }
    if (m_bObservationWeighting) {
        ScaleWithObservationWeight(out24, weight);
    }
}

void CKeyRecognition::Process(float* chroma, CKeyRecognition::ProcessModes_t mode)
{
    if (mode == kModeBlock) {
        // The rebuild happens before the block vectors, so every average restarts from this block.
        if (m_bParametersChanged) {
            UpdateParameters();
        }
        for (int t = 0; t < kTemplates; ++t) {
            float p[kNumKeys];
            GetKeyProbability(chroma, p, static_cast<KeyTemplates_t>(t));
            m_apAverage[t]->Update(p);
        }
        ++m_iBlocks;
    }
    // Runs in both modes, so the instantaneous sources always follow the latest chroma; only block
    // mode advances m_iBlocks.
    for (int t = 0; t < kTemplates; ++t) {
        GetKeyProbability(chroma, m_aafInstant[t], static_cast<KeyTemplates_t>(t));
    }
}

int CKeyRecognition::GetResult(int* keys8, float* confidences8, float* probabilities24) const
{
    if (m_iBlocks == 0) {
        // Until a block-mode Process, the outputs are left untouched.
        return kDspErrNotApplicable;
    }
    float sources[kSources][kNumKeys];
    for (int t = 0; t < kTemplates; ++t) {
        std::copy(m_aafInstant[t], m_aafInstant[t] + kNumKeys, sources[t]);
        m_apAverage[t]->GetMean(sources[kTemplates + t]);
    }
    for (int s = 0; s < kSources; ++s) {
        GetKeyFromProbability(sources[s], &keys8[s], &confidences8[s]);
    }
    if (probabilities24) {
        std::fill(probabilities24, probabilities24 + kNumKeys, 0.f);
        // Instantaneous templates 1 and 2 and their long-term means are summed, then rescaled to
        // sum 1.
        for (int s : kVoters) {
            dspfRealAdd_I(probabilities24, sources[s], kNumKeys);
        }
        normaliseOrClear(probabilities24, kNumKeys);
    }
    return kDspOk;
}

int CKeyRecognition::GetV2Result(int* key, float* strength, float* probabilities24) const
{
    int keys[kSources];
    float confidences[kSources];
    // The caller's probabilities24 passes straight through; GetResult skips it when null.
    const int result = GetResult(keys, confidences, probabilities24);
    if (result != kDspOk) {
        return result;
    }
    *key = Vote(keys, confidences, strength);
    return kDspOk;
}

int CKeyRecognition::GetTempResult(float* chroma, int* key, float* strength)
{
    *key = -1;
    *strength = 0.f;
    // key and strength are set first, so a chroma with nothing above 0 returns -1 and 0 and stays
    // unnormalised.
    if (std::none_of(chroma, chroma + P, [](float v) { return v > 0.f; })) {
        return kDspOk;
    }
    float p[kNumKeys];
    GetKeyProbability(chroma, p, kTempTemplate);
    float confidence = 0.f;
    GetKeyFromProbability(p, key, &confidence);
    *strength = p[*key];
    return kDspOk;
}

int CKeyRecognition::Vote(const int* keys8, const float* confidences8, float* strength)
{
    int votes[kNumKeys] = {};
    for (int s : kVoters) {
        // Keys outside 0..23 cast no vote; with no valid vote, key 0 wins with strength 0.
        if (keys8[s] >= 0 && keys8[s] < kNumKeys) {
            ++votes[keys8[s]];
        }
    }
    int key = 0;
    for (int k = 1; k < kNumKeys; ++k) {
        if (votes[k] > votes[key]) {
            key = k;
        }
    }
    const float confidence = confidences8[0] + confidences8[1] + confidences8[2] + confidences8[3];
    *strength = confidence * static_cast<float>(votes[key]) / 16.f;
    return key;
}

} // namespace dspKeyScan
