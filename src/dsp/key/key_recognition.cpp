#include "dsp/key/key_recognition.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/engine_factory.h"
#include "dsp/key/moving_average.h"

#include <algorithm>
#include <cmath>

namespace dspKeyScan {
namespace {

constexpr int P = kNumPitchClasses;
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

// The sources whose keys vote and whose vectors form the combined probabilities.
constexpr int kVoters[4] = {1, 2, 5, 6};

// Scales the n values to sum 1; all zeros when the sum is 1e-36 or less.
void normaliseOrClear(float* v, int n)
{
    float sum = 0.f;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
    }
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
    float second = -1e37f;
    for (int i = 0; i < kNumKeys; ++i) {
        if (i != best) {
            second = std::max(second, v[i]);
        }
    }
    *gap = v[best] - second;
    return best;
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
    m_afHarmonic[0] = 1.75f;
    m_afHarmonic[4] = 0.2f;
    m_afHarmonic[7] = 0.5f;
}

CKeyRecognition::~CKeyRecognition()
{
    for (CMovingAverage*& a : m_apAverage) {
        delete a;
    }
}

int CKeyRecognition::Init()
{
    // The averages are made here so that no block allocates; the first
    // block's parameter update clears them.
    for (CMovingAverage*& a : m_apAverage) {
        a = new CMovingAverage(kWindowLength, kNumKeys, CMovingAverage::kWindowTriangular);
        if (!a || a->Init() != kDspOk) {
            return kDspErrMemory;
        }
    }
    UpdateParameters();
    m_bParametersChanged = true;
    return kDspOk;
}

void CKeyRecognition::UpdateParameters()
{
    for (int t = 0; t < kTemplates; ++t) {
        for (int mode = 0; mode < 2; ++mode) {
            const float* in = kTemplate[t] + mode * P;
            float* out = m_aafProfile[t] + mode * P;
            for (int k = 0; k < P; ++k) {
                float v = in[k];
                for (int j = 0; j < P; ++j) {
                    v += in[j] * m_afHarmonic[(k - j + P) % P];
                }
                out[k] = v;
            }
            normaliseOrClear(out, P);
        }
        m_apAverage[t]->Reset();
    }
    m_bParametersChanged = false;
}

void CKeyRecognition::GetKeySimilarity(const float* chroma, float* out24,
                                       CKeyRecognition::KeyTemplates_t keyTemplate) const
{
    for (int mode = 0; mode < 2; ++mode) {
        const float* profile = m_aafProfile[keyTemplate] + mode * P;
        for (int t = 0; t < P; ++t) {
            float d2 = 0.f;
            for (int k = 0; k < P; ++k) {
                const float e = chroma[(t + k) % P] - profile[k];
                d2 += e * e;
            }
            const float s = 1.f - std::sqrt(d2);
            out24[mode * P + t] = s * s;
        }
    }
}

void CKeyRecognition::GetKeyProbability(float* chroma, float* out24, CKeyRecognition::KeyTemplates_t keyTemplate)
{
    normaliseOrClear(chroma, P);
    GetKeySimilarity(chroma, out24, keyTemplate);
    // The tonic chord's tones raise the key.
    for (int t = 0; t < P; ++t) {
        const float root = 0.75f * chroma[t] + 0.5f * chroma[(t + 7) % P];
        out24[t] += root + 0.5f * chroma[(t + 4) % P];
        out24[P + t] += root + 0.5f * chroma[(t + 3) % P];
    }
    // Related keys share some of each other's weight.
    float old[kNumKeys];
    std::copy(out24, out24 + kNumKeys, old);
    const float* major = old;
    const float* minor = old + P;
    for (int t = 0; t < P; ++t) {
        out24[t] = 0.8f * major[t] + 0.08f * major[(t + 5) % P] + 0.08f * major[(t + 7) % P] +
                   0.04f * minor[(t + 9) % P];
        out24[P + t] = 0.8f * minor[t] + 0.08f * minor[(t + 5) % P] + 0.08f * minor[(t + 7) % P] +
                       0.04f * major[(t + 3) % P];
    }
    normaliseOrClear(out24, kNumKeys);
}

void CKeyRecognition::Process(float* chroma, CKeyRecognition::ProcessModes_t mode)
{
    if (mode == kModeBlock) {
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
    for (int t = 0; t < kTemplates; ++t) {
        GetKeyProbability(chroma, m_aafInstant[t], static_cast<KeyTemplates_t>(t));
    }
}

int CKeyRecognition::GetResult(int* keys8, float* confidences8, float* probabilities24) const
{
    if (m_iBlocks == 0) {
        return kDspErrNotApplicable;
    }
    float sources[kSources][kNumKeys];
    for (int t = 0; t < kTemplates; ++t) {
        std::copy(m_aafInstant[t], m_aafInstant[t] + kNumKeys, sources[t]);
        m_apAverage[t]->GetMean(sources[kTemplates + t]);
    }
    for (int s = 0; s < kSources; ++s) {
        float gap = 0.f;
        keys8[s] = bestKey(sources[s], &gap);
        confidences8[s] = std::min(1.f, 50.f * std::sqrt(std::max(0.f, gap)));
    }
    if (probabilities24) {
        std::fill(probabilities24, probabilities24 + kNumKeys, 0.f);
        for (int s : kVoters) {
            dspfRealAdd_I(probabilities24, sources[s], kNumKeys);
        }
        normaliseOrClear(probabilities24, kNumKeys);
    }
    return kDspOk;
}

int CKeyRecognition::Vote(const int* keys8, const float* confidences8, float* strength)
{
    int votes[kNumKeys] = {};
    for (int s : kVoters) {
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
