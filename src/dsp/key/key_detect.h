#pragma once
// The key detector behind CKeyScan_If (see key_scan_if.h).
#include "dsp/base/ring_buffer.h"
#include "dsp/key/key_array.h"
#include "dsp/key/key_histogram.h"
#include "dsp/key/key_scan_if.h"
#include "dsp/key/scoped_ptr.h"

namespace dspKeyScan {

class CKeyPreProcess;
class CKeyAnalysisIf;
class CKeyRecognition;

class CKeyDetect : public CKeyScan_If {
public:
    static constexpr int kAnalysisRate = 8192;
    static constexpr int kBlockSize = 4096;
    static constexpr int kQueueLength = 16384;
    static constexpr int kOctaves = 4;
    static constexpr float kDefaultConcertPitch = 440.f;
    static constexpr int kInitialEntries = 20;
    // Below this energy of the overall chroma (the share of the blocks loud
    // enough to analyse) the track has no tonal content: its key is -1.
    static constexpr float kMinimumChromaEnergy = 0.02f;

    CKeyDetect(int sampleRate, int channels, float concertPitch, bool fastResampler);
    ~CKeyDetect() override;

    int Init();
    // Sets the block size to 4096 and makes its buffer (the block being
    // analysed), as creation does: 0 or 1000001.
    int InitBlockSize();
    int Process(const float* interleaved, int frames) override;
    int Process(const float* const* planar, int frames) override;
    int GetTempResults(CKeyScan_If::Results_t_tag* r, float* chroma) override;
    int GetOverallResults(CKeyScan_If::Results_t_tag* r, float* chroma, float* keyProbabilities) override;
    int GetResult(CKeyScanResultIf* sink) override;

    int GetNumBlocks() const { return m_iBlocks; }
    const CKeyScanResult::KeyArray* GetKeyArray() const { return m_keys.get(); }

private:
    // Input frames that the queue surely has room for once resampled.
    int framesThatFit() const;
    // Analyses every complete block in the queue.
    void analyseBlocks();
    void histogramStep();

    CKeyPreProcess* m_pPre = nullptr;
    CKeyAnalysisIf* m_pAnalysis = nullptr;
    CKeyRecognition* m_pRecognition = nullptr;
    CRingBuffer<float>* m_pQueue = nullptr;
    float m_fConcertPitch;
    float* m_pfBlock = nullptr;
    int m_iBlockSize = kBlockSize;
    CKeyHistogram m_histogram;
    CScopedPtr<CKeyScanResult::KeyArray> m_keys;
    const float** m_ppfPiece = nullptr;  // channel pointers into the caller's arrays
    int m_iSampleRate;
    int m_iChannels;
    bool m_bFastResampler;
    int m_iBlocks = 0;
};

} // namespace dspKeyScan
