/*
 * Opens the file through the analysis input, creates a key detector at the file's own rate and
 * channel count, feeds it every decoded block and then pulls the whole answer through a sink that
 * writes straight into the ScanResult. Opening, creating the detector, a refused block or a decode
 * error ends the scan early with ok false and a message in error, keeping the fields filled before
 * that point.
 */
#include "key_scan.h"

#include "dsp/analysis/input/analysis_input.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/key/key_scan_if.h"

#include <algorithm>
#include <memory>

namespace keytool {
namespace {

// Collects the detector's whole answer.
class ResultSink : public CKeyScanResultIf {
public:
    explicit ResultSink(ScanResult& r) : m_r(r) {}
    // Result 0 fills the main key and strength, any other number the second ones: SetKey(1, 14,
    // 0.6f) writes secondKeyIndex 14 and secondStrength 0.6.
    void SetKey(int result, int keyIndex, float strength) override
    {
        (result == 0 ? m_r.keyIndex : m_r.secondKeyIndex) = keyIndex;
        (result == 0 ? m_r.strength : m_r.secondStrength) = strength;
    }
    // Reads exactly 12 floats, so the detector's pointer must hold that many.
    void SetChroma(const float* chroma12) override { std::copy(chroma12, chroma12 + 12, m_r.chroma); }
    void SetKeyProbabilities(const float* p24) override { std::copy(p24, p24 + 24, m_r.probabilities); }
    void SetFrequency(float hz) override { m_r.tuningHz = hz; }
    // A negative count becomes 0, so reserve never receives a huge size_t; the entries themselves
    // arrive through SetEntry.
    void SetNumEntries(int count) override { m_r.timeline.reserve(static_cast<size_t>(std::max(count, 0))); }
    // The entry number is ignored; entries keep the order of the calls.
    void SetEntry(int, float timeSeconds, int keyIndex, float strength) override
    {
        m_r.timeline.push_back({timeSeconds, keyIndex, strength});
    }

private:
    // Held by reference, so the sink must not outlive the ScanResult it fills.
    ScanResult& m_r;
};

} // namespace

ScanResult scan(const ScanRequest& request)
{
    ScanResult result;
    analysisinput::AnalysisInput input;
    if (!input.open(request.path)) {
        result.error = input.error();
        return result;
    }
    result.rate = input.rate();
    result.channels = input.channelCount();
    DspInstance<CKeyScan_If> detector;
    const int created = dspCreateInstance(detector, result.rate, result.channels, 0.f, false);
    if (created != kDspOk) {
        result.error = "cannot create the key detector for " + std::to_string(result.rate) + " Hz, " +
                       std::to_string(result.channels) + " channel(s) (code " + std::to_string(created) + ")";
        return result;
    }
    // next() returning 0 ends the loop both at the end of the file and on a decode failure; the
    // error check below tells them apart.
    while (const int frames = input.next()) {
        result.frames += frames;
        const int code = detector->Process(input.channels(), frames);
        if (code != kDspOk) {
            result.error = "the key detector refused a block (code " + std::to_string(code) + ")";
            return result;
        }
    }
    if (!input.error().empty()) {
        result.error = input.error();
        return result;
    }
    // Asked only after every block has been processed, so the answer covers the whole file.
    ResultSink sink(result);
    detector->GetResult(&sink);
    result.ok = true;
    return result;
}

} // namespace keytool
