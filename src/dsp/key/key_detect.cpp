/*
 * Drives the whole key detection. Input frames go in pieces through the pre-processor, which
 * resamples them to 8192 Hz into the queue. Every complete 4096-sample block goes to the analysis,
 * which yields a chroma and the concert pitch. That chroma feeds the recognition in block mode,
 * and the resulting temporary key goes both into the histogram and into the timed key array.
 * Overall results run the recognition on the mean chroma and take the histogram's key as the
 * second key. Init must succeed before anything else is called.
 */
#include "dsp/key/key_detect.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/key/key_analysis_if.h"
#include "dsp/key/key_names.h"
#include "dsp/key/key_pre_process.h"
#include "dsp/key/key_recognition.h"

#include <algorithm>

namespace dspKeyScan {

CKeyDetect::CKeyDetect(int sampleRate, int channels, float concertPitch, bool fastResampler)
    : m_fConcertPitch(concertPitch), m_iSampleRate(sampleRate), m_iChannels(channels),
      m_bFastResampler(fastResampler)
{
    dspVecLibDispatcher(-1);
}

CKeyDetect::~CKeyDetect()
{
    // Only members that Init actually made are destroyed, so a partly failed Init is cleaned up
    // here.
    if (m_pPre) {
        CKeyPreProcess::DestroyInstance(m_pPre);
    }
    if (m_pAnalysis) {
        CKeyAnalysisIf::DestroyInstance(m_pAnalysis);
    }
    if (m_pRecognition) {
        CKeyRecognition::DestroyInstance(m_pRecognition);
    }
    if (m_pQueue) {
        CRingBuffer<float>::DestroyInstance(m_pQueue);
    }
    dspfFree(m_pfBlock);
    dspAllocator::free(m_ppfPiece);
}

int CKeyDetect::Init()
{
    if (CRingBuffer<float>::CreateInstance(m_pQueue, kQueueLength) != kDspOk) {
        return kDspErrMemory;
    }
    m_keys = CKeyScanResult::KeyArray::Create(kInitialEntries);
    m_ppfPiece = static_cast<const float**>(
        dspAllocator::malloc(static_cast<int>(sizeof(float*)) * m_iChannels, dspAlloc::kAlign16));
    // The block buffer is made before the analysis, which receives m_iBlockSize.
    if (!m_keys || !m_ppfPiece || InitBlockSize() != kDspOk) {
        return kDspErrMemory;
    }
    // The chain stops at the first failing stage and returns its code; stages already made are
    // freed by the destructor.
    int result = CKeyPreProcess::CreateInstance(m_pPre, m_iSampleRate, kAnalysisRate, m_iChannels,
                                                kMaxFramesPerCall, m_bFastResampler ? 1 : 0);
    if (result == kDspOk) {
        result = CKeyAnalysisIf::CreateInstance(m_pAnalysis, kAnalysisRate, m_iBlockSize, kOctaves, m_fConcertPitch);
    }
    if (result == kDspOk) {
        result = CKeyRecognition::CreateInstance(m_pRecognition);
    }
    return result;
}

int CKeyDetect::InitBlockSize()
{
    dspfFree(m_pfBlock);
    m_iBlockSize = kBlockSize;
    m_pfBlock = dspfMalloc(m_iBlockSize);
    return m_pfBlock ? kDspOk : kDspErrMemory;
}

int CKeyDetect::framesThatFit() const
{
    // The queue holds capacity - 1 samples. The pre-processor's GetMaxOutputFrames(0) is kept back
    // as a margin, and the rest is converted from the analysis rate to input frames.
    const int room = m_pQueue->m_iCapacity - 1 - m_pQueue->GetFill();
    const int slack = m_pPre->GetMaxOutputFrames(0);
    // After the blocks are analysed the room is at least 12288 samples, so
    // every piece holds thousands of frames.
    return std::max(1, static_cast<int>(static_cast<double>(room - slack) * m_iSampleRate / kAnalysisRate));
}

// The queue holds capacity - 1 samples. At low input rates one call can
// resample to more than the room left, so the frames go to the pre-processor
// in pieces that fit, with the complete blocks analysed between the pieces.
int CKeyDetect::Process(const float* interleaved, int frames)
{
    if (!interleaved || frames < 1 || frames > kMaxFramesPerCall) {
        return kDspErrInvalidArgument;
    }
    for (int done = 0; done < frames;) {
        // Process may rewrite n, but done advances by the frames that were requested.
        int n = std::min(frames - done, framesThatFit());
        const int taken = n;
        m_pPre->Process(interleaved + static_cast<std::ptrdiff_t>(done) * m_iChannels, m_pQueue, &n);
        done += taken;
        // Analysing between the pieces empties the queue down to fewer than 4096 samples, which
        // makes room for the next piece.
        analyseBlocks();
    }
    return kDspOk;
}

int CKeyDetect::Process(const float* const* planar, int frames)
{
    if (!planar || frames < 1 || frames > kMaxFramesPerCall) {
        return kDspErrInvalidArgument;
    }
    for (int c = 0; c < m_iChannels; ++c) {
        if (!planar[c]) {
            return kDspErrInvalidArgument;
        }
    }
    for (int done = 0; done < frames;) {
        int n = std::min(frames - done, framesThatFit());
        const int taken = n;
        for (int c = 0; c < m_iChannels; ++c) {
            // Each channel pointer is advanced by the frames already fed.
            m_ppfPiece[c] = planar[c] + done;
        }
        m_pPre->Process(m_ppfPiece, m_pQueue, &n);
        done += taken;
        analyseBlocks();
    }
    return kDspOk;
}

void CKeyDetect::analyseBlocks()
{
    // A remainder shorter than a block waits in the queue for the next call.
    while (m_pQueue->GetFill() >= m_iBlockSize) {
        m_pQueue->Get(m_pfBlock, m_iBlockSize);
        float chroma[kNumPitchClasses];
        // The returned pitch is kept so that results can report the tracked concert pitch.
        m_fConcertPitch = m_pAnalysis->Process(m_pfBlock, m_iBlockSize, chroma);
        m_pRecognition->Process(chroma, CKeyRecognition::kModeBlock);
        ++m_iBlocks;
        histogramStep();
    }
}

void CKeyDetect::histogramStep()
{
    CKeyScan_If::Results_t_tag r;
    // The block's temporary key comes from the windowed chroma, after the recognition has seen
    // this block.
    GetTempResults(&r, nullptr);
    m_histogram.Add(r.keyIndex, r.strength);
    // Append can move the array, so the raw pointer is taken out and stored back whether or not
    // the append succeeded; on failure the entry is simply dropped.
    CKeyScanResult::KeyArray* keys = m_keys.release();
    const float seconds = static_cast<float>(m_iBlockSize) / kAnalysisRate;
    // Each block adds 0.5 s, and the pitch latency (4 s by default) is subtracted. Entry 10 gets 5
    // - 4 = 1 s, while entries 0 to 7 get negative times.
    const float time = static_cast<float>(keys->count) * seconds - m_pAnalysis->GetPitchLatency();
    CKeyScanResult::KeyArray::Append(keys, {r.keyIndex, r.strength, time});
    m_keys = keys;
}

int CKeyDetect::GetTempResults(CKeyScan_If::Results_t_tag* r, float* chroma)
{
    float windowed[kNumPitchClasses];
    m_pAnalysis->GetRtResult(windowed);
    if (chroma) {
        std::copy(windowed, windowed + kNumPitchClasses, chroma);
    }
    if (!r) {
        return kDspOk;
    }
    // -1 with strength 0 is reported when the recognition does not set them.
    int key = -1;
    float strength = 0.f;
    m_pRecognition->GetTempResult(windowed, &key, &strength);
    r->keyIndex = key;
    r->strength = strength;
    r->frequency = m_fConcertPitch;
    CopyKeyName(r->keyName, sizeof(r->keyName), key);
    r->secondKeyIndex = -1;
    r->secondStrength = 0.f;
    // Temporary results have no second key.
    CopyKeyName(r->secondKeyName, sizeof(r->secondKeyName), -1);
    return kDspOk;
}

int CKeyDetect::GetOverallResults(CKeyScan_If::Results_t_tag* r, float* chroma, float* keyProbabilities)
{
    float overall[kNumPitchClasses] = {};
    float combined[kNumKeys] = {};
    int key = -1;
    float strength = 0.f;
    int secondKey = -1;
    float secondStrength = 0.f;
    // With no blocks yet, the chroma and the probabilities stay all zero.
    if (m_iBlocks > 0) {
        m_pAnalysis->GetOverallResult(overall);
    }
    // The overall chroma energy is the share of blocks with sound: with 100 blocks, fewer than 2
    // sounding blocks leave the key at -1.
    if (m_iBlocks > 0 && m_pAnalysis->GetOverallEnergy() >= kMinimumChromaEnergy) {
        float scratch[kNumPitchClasses];
        // The recognition works on a copy, so the chroma returned to the caller stays the
        // normalised overall profile.
        std::copy(overall, overall + kNumPitchClasses, scratch);
        m_pRecognition->Process(scratch, CKeyRecognition::kModeOverall);
        m_pRecognition->GetV2Result(&key, &strength, combined);
        // The second key is the histogram's answer built from the per-block results.
        secondKey = m_histogram.GetKey(&secondStrength);
    }
    if (r) {
        r->keyIndex = key;
        r->strength = strength;
        r->frequency = m_fConcertPitch;
        CopyKeyName(r->keyName, sizeof(r->keyName), key);
        r->secondKeyIndex = secondKey;
        r->secondStrength = secondStrength;
        CopyKeyName(r->secondKeyName, sizeof(r->secondKeyName), secondKey);
    }
    if (chroma) {
        std::copy(overall, overall + kNumPitchClasses, chroma);
    }
    if (keyProbabilities) {
        std::copy(combined, combined + kNumKeys, keyProbabilities);
    }
    return kDspOk;
}

int CKeyDetect::GetResult(CKeyScanResultIf* sink)
{
    if (!sink) {
        return kDspErrInvalidArgument;
    }
    CKeyScan_If::Results_t_tag r;
    float chroma[kNumPitchClasses];
    float probabilities[kNumKeys];
    GetOverallResults(&r, chroma, probabilities);
    // Slot 0 gets the overall key and slot 1 the histogram key.
    sink->SetKey(0, r.keyIndex, r.strength);
    sink->SetKey(1, r.secondKeyIndex, r.secondStrength);
    sink->SetChroma(chroma);
    sink->SetKeyProbabilities(probabilities);
    sink->SetFrequency(r.frequency);
    const CKeyScanResult::KeyArray* keys = m_keys.get();
    // The entries are passed on in arrival order, with the times computed in histogramStep.
    sink->SetNumEntries(keys->count);
    for (int i = 0; i < keys->count; ++i) {
        const CKeyScanResult::KeyEntry& e = keys->entries()[i];
        sink->SetEntry(i, e.timeSeconds, e.keyIndex, e.strength);
    }
    return kDspOk;
}

} // namespace dspKeyScan
