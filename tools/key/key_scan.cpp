#include "key_scan.h"

#include "dsp/base/dsp_result.h"
#include "dsp/key/key_scan_if.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace keytool {
namespace {

constexpr int kBlock = 4096;
constexpr float kSampleFloor = 0.000001f;

std::string soundError(const std::string& what)
{
    return what + " (sound layer error " + std::to_string(snd::lastErrorCode()) + ")";
}

struct DetectorDeleter {
    void operator()(CKeyScan_If* p) const { CKeyScan_If::DestroyInstance(p); }
};

// Splits interleaved frames into channel buffers with the analysis queue's
// sample floor: every value below 0.000001 becomes 0 (negative ones too), or
// with the magnitude floor only |x| < 0.000001; non-finite values become 0.
void prepareBlock(const float* interleaved, int frames, int channels, bool magnitudeFloor,
                  std::vector<std::vector<float>>& planar)
{
    for (int c = 0; c < channels; ++c) {
        float* out = planar[c].data();
        for (int i = 0; i < frames; ++i) {
            const float x = interleaved[static_cast<size_t>(i) * channels + c];
            const bool floored = magnitudeFloor ? std::fabs(x) < kSampleFloor : x < kSampleFloor;
            out[i] = (!std::isfinite(x) || floored) ? 0.f : x;
        }
    }
}

// Collects the detector's whole answer.
class ResultSink : public CKeyScanResultIf {
public:
    explicit ResultSink(ScanResult& r) : m_r(r) {}
    void SetKey(int result, int keyIndex, float strength) override
    {
        (result == 0 ? m_r.keyIndex : m_r.secondKeyIndex) = keyIndex;
        (result == 0 ? m_r.strength : m_r.secondStrength) = strength;
    }
    void SetChroma(const float* chroma12) override { std::copy(chroma12, chroma12 + 12, m_r.chroma); }
    void SetKeyProbabilities(const float* p24) override { std::copy(p24, p24 + 24, m_r.probabilities); }
    void SetFrequency(float hz) override { m_r.tuningHz = hz; }
    void SetNumEntries(int count) override { m_r.timeline.reserve(static_cast<size_t>(std::max(count, 0))); }
    void SetEntry(int, float timeSeconds, int keyIndex, float strength) override
    {
        m_r.timeline.push_back({timeSeconds, keyIndex, strength});
    }

private:
    ScanResult& m_r;
};

// Feeds the decoded stream to a detector and collects its answer.
ScanResult scanStream(snd::Handle input, const ScanRequest& request)
{
    ScanResult result;
    snd::ChannelInfo info;
    if (!snd::channelGetInfo(input, info) || info.channels < 1) {
        result.error = soundError("cannot read the stream format");
        return result;
    }
    result.rate = info.rate;
    result.channels = info.channels;

    CKeyScan_If* raw = nullptr;
    const int created = CKeyScan_If::CreateInstance(raw, info.rate, info.channels, 0.f, false);
    if (created != kDspOk) {
        result.error = "cannot create the key detector for " + std::to_string(info.rate) + " Hz, " +
                       std::to_string(info.channels) + " channel(s) (code " + std::to_string(created) + ")";
        return result;
    }
    std::unique_ptr<CKeyScan_If, DetectorDeleter> detector(raw);

    std::vector<float> interleaved(static_cast<size_t>(kBlock) * info.channels);
    std::vector<std::vector<float>> planar(info.channels, std::vector<float>(kBlock));
    std::vector<const float*> channels(info.channels);
    for (int c = 0; c < info.channels; ++c) {
        channels[c] = planar[c].data();
    }
    const auto frameBytes = static_cast<std::int64_t>(sizeof(float)) * info.channels;
    for (;;) {
        const std::int64_t n = snd::channelGetData(input, interleaved.data(),
                                                   static_cast<std::uint32_t>(interleaved.size() * sizeof(float)),
                                                   snd::kDataFloat);
        if (n == snd::kReadEnded || n == 0) {
            break;
        }
        if (n < 0) {
            result.error = soundError("cannot read \"" + request.path + "\"");
            return result;
        }
        const int frames = static_cast<int>(n / frameBytes);
        if (frames == 0) {
            continue;
        }
        result.frames += frames;
        prepareBlock(interleaved.data(), frames, info.channels, request.magnitudeFloor, planar);
        const int code = detector->Process(channels.data(), frames);
        if (code != kDspOk) {
            result.error = "the key detector refused a block (code " + std::to_string(code) + ")";
            return result;
        }
    }
    ResultSink sink(result);
    detector->GetResult(&sink);
    result.ok = true;
    return result;
}

} // namespace

ScanResult scan(const ScanRequest& request)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle input = snd::streamCreateFile(request.path, snd::kDecode | snd::kFloat | snd::kPrescan);
    if (!input) {
        ScanResult failed;
        failed.error = soundError("cannot decode \"" + request.path + "\"");
        return failed;
    }
    ScanResult result = scanStream(input, request);
    snd::streamFree(input);
    return result;
}

} // namespace keytool
