// Key detector throughput, as a multiple of real time per core
// (counter x_realtime), on a whole piece decoded into memory:
//   Whole         the detector as the analysis queue drives it (4096-frame
//                 planar blocks, then the final answer);
//   PreProcess    downmix, sinc resampling to 8192 Hz and high-pass;
//   Resonators    the 72-resonator bank with the tuning tracker;
//   Chroma        the 8192-point spectrum, bands and chroma average;
//   Recognition   the key templates per block and the final vote.
// The input is $ORVANE_BENCH_AUDIO (the corpus' bench-5min.wav), decoded and
// prepared as the analysis queue does; without it, five minutes of
// synthesized chords at 44.1 kHz stereo.
#include "dsp/analysis/input/analysis_input.h"
#include "dsp/base/ring_buffer.h"
#include "dsp/key/key_analysis_if.h"
#include "dsp/key/key_analysis_v2.h"
#include "dsp/key/key_pre_process.h"
#include "dsp/key/key_recognition.h"
#include "dsp/key/key_scan_if.h"
#include "dsp/key/key_signals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Frames per call into the detector and the pre-processor, and also the block length of the 8192
// Hz analysis signal, where 4096 samples are half a second.
constexpr int kBlock = 4096;
// The rate the pre-processor converts down to, and the rate the block analysis is created with, so
// both sides agree.
constexpr int kRate = 8192;

// The defaults of 44100 Hz and two channels match the synthesized fallback, which rebuilds a
// default Piece before filling it.
struct Piece {
    int rate = 44100;
    int channels = 2;
    std::vector<std::vector<float>> planar;
    // Length comes from channel 0 alone: 13,230,000 frames at 44100 Hz give 300 s. An empty piece
    // gives 0.
    double seconds() const { return planar.empty() ? 0.0 : double(planar[0].size()) / rate; }
};

// The file decoded and prepared as the analysis queue prepares its blocks.
bool decode(const std::string& path, Piece& piece)
{
    analysisinput::AnalysisInput input;
    if (!input.open(path)) {
        std::fprintf(stderr, "%s\n", input.error().c_str());
        return false;
    }
    piece.rate = input.rate();
    piece.channels = input.channelCount();
    piece.planar.assign(piece.channels, {});
    // next() returns the frames in the current block, and 0 ends the loop. Each channel's n frames
    // are appended, so planar holds the whole file.
    while (const int n = input.next()) {
        for (int c = 0; c < piece.channels; ++c) {
            piece.planar[c].insert(piece.planar[c].end(), input.channels()[c], input.channels()[c] + n);
        }
    }
    // A file that opens but yields no frames counts as a failure, so the caller falls back to
    // synthesis.
    return !piece.planar[0].empty();
}

const Piece& piece()
{
    // Built on the first call, which every benchmark makes before its timed loop, so decoding or
    // synthesis never enters a measurement.
    static const Piece p = [] {
        Piece made;
        const char* path = std::getenv("ORVANE_BENCH_AUDIO");
        if (path && decode(path, made)) {
            return made;
        }
        if (path) {
            std::fprintf(stderr, "cannot decode %s; using synthesized chords\n", path);
        }
        // A failed decode may have left partial channels or another rate in made, so it is reset
        // to the defaults before synthesizing.
        made = Piece();
        const auto audio = key_test::render(key_test::majorCadence(62), 300.0, made.rate, 1);
        // The same rendered signal goes into both channels, which matches the default of two
        // channels.
        made.planar.assign(2, audio);
        return made;
    }();
    return p;
}

// The pre-processed piece at 8192 Hz, whole blocks only.
const std::vector<float>& analysisSignal()
{
    static const std::vector<float> s = [] {
        const Piece& p = piece();
        dspKeyScan::CKeyPreProcess* pre = nullptr;
        CRingBuffer<float>* queue = nullptr;
        // Created once for the whole piece, so the filter and resampler state carries across
        // blocks as in the real queue.
        dspKeyScan::CKeyPreProcess::CreateInstance(pre, p.rate, kRate, p.channels, kBlock, 0);
        CRingBuffer<float>::CreateInstance(queue, 65536);
        std::vector<float> out;
        std::vector<float> chunk(65536);
        std::vector<const float*> ch(p.channels);
        const auto frames = static_cast<int>(p.planar[0].size());
        for (int pos = 0; pos < frames; pos += kBlock) {
            for (int c = 0; c < p.channels; ++c) {
                ch[c] = p.planar[c].data() + pos;
            }
            // The last block may be shorter than kBlock. For example, 10,000 frames are fed as
            // 4096, 4096 and 1808.
            int n = std::min(kBlock, frames - pos);
            pre->Process(ch.data(), queue, &n);
            // The queue is drained completely after every block, so 65536 samples only has to hold
            // one block's output.
            const int fill = queue->GetFill();
            queue->Get(chunk.data(), fill);
            out.insert(out.end(), chunk.begin(), chunk.begin() + fill);
        }
        // Keeps whole 4096-sample blocks only, so the stage loops never read past the end. For
        // example, 10,000 samples become 8192.
        out.resize(out.size() / kBlock * kBlock);
        dspKeyScan::CKeyPreProcess::DestroyInstance(pre);
        CRingBuffer<float>::DestroyInstance(queue);
        return out;
    }();
    return s;
}

void setRealTime(benchmark::State& state, double audioSeconds)
{
    // This is a rate of audio seconds per iteration. A 300 s piece that takes 0.5 s per iteration
    // reads 600.
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Whole(benchmark::State& state)
{
    const Piece& p = piece();
    const auto frames = static_cast<int>(p.planar[0].size());
    std::vector<const float*> ch(p.channels);
    for (auto _ : state) {
        // Creation, the final answer and destruction are inside the timed loop, so they count as
        // part of handling the piece.
        CKeyScan_If* d = nullptr;
        CKeyScan_If::CreateInstance(d, p.rate, p.channels, 0.f, false);
        for (int pos = 0; pos < frames; pos += kBlock) {
            for (int c = 0; c < p.channels; ++c) {
                ch[c] = p.planar[c].data() + pos;
            }
            d->Process(ch.data(), std::min(kBlock, frames - pos));
        }
        CKeyScan_If::Results_t_tag r;
        d->GetOverallResults(&r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.keyIndex);
        CKeyScan_If::DestroyInstance(d);
    }
    setRealTime(state, p.seconds());
}

void BM_PreProcess(benchmark::State& state)
{
    const Piece& p = piece();
    const auto frames = static_cast<int>(p.planar[0].size());
    std::vector<const float*> ch(p.channels);
    CRingBuffer<float>* queue = nullptr;
    // The queue is made once outside the loop. Emptying it after each block keeps 16384 samples of
    // capacity enough.
    CRingBuffer<float>::CreateInstance(queue, 16384);
    for (auto _ : state) {
        dspKeyScan::CKeyPreProcess* pre = nullptr;
        dspKeyScan::CKeyPreProcess::CreateInstance(pre, p.rate, kRate, p.channels, kBlock, 0);
        for (int pos = 0; pos < frames; pos += kBlock) {
            for (int c = 0; c < p.channels; ++c) {
                ch[c] = p.planar[c].data() + pos;
            }
            int n = std::min(kBlock, frames - pos);
            pre->Process(ch.data(), queue, &n);
            queue->Get(nullptr, queue->GetFill());
        }
        dspKeyScan::CKeyPreProcess::DestroyInstance(pre);
    }
    CRingBuffer<float>::DestroyInstance(queue);
    setRealTime(state, p.seconds());
}

// Runs one stage of the block analysis over every block of the piece.
template <typename Stage>
void analysisStage(benchmark::State& state, Stage stage)
{
    const std::vector<float>& s = analysisSignal();
    float chroma[12] = {};
    for (auto _ : state) {
        dspKeyScan::CKeyAnalysisIf* a = nullptr;
        // A fresh instance for each pass, so tracker and averaging state from one pass does not
        // carry into the next.
        dspKeyScan::CKeyAnalysisIf::CreateInstance(a, kRate, kBlock, 4, 440.f);
        // The stage methods belong to CKeyAnalysisV2, so the created instance is reached through
        // this cast.
        auto* v2 = static_cast<dspKeyScan::CKeyAnalysisV2*>(a);
        for (size_t pos = 0; pos < s.size(); pos += kBlock) {
            stage(*v2, s.data() + pos, chroma);
        }
        // Only the chroma stage writes into chroma, which is zero-initialised. For the resonator
        // stage, the stage call itself must carry the work.
        benchmark::DoNotOptimize(chroma[0]);
        dspKeyScan::CKeyAnalysisIf::DestroyInstance(a);
    }
    // Timed against the truncated analysis signal at 8192 Hz, not the decoded piece, so the
    // dropped tail is not counted.
    setRealTime(state, double(s.size()) / kRate);
}

void BM_Resonators(benchmark::State& state)
{
    analysisStage(state, [](dspKeyScan::CKeyAnalysisV2& a, const float* b, float*) { a.TrackTuning(b, kBlock); });
}

void BM_Chroma(benchmark::State& state)
{
    analysisStage(state,
                  [](dspKeyScan::CKeyAnalysisV2& a, const float* b, float* c) { a.ChromaOfBlock(b, kBlock, c); });
}

void BM_Recognition(benchmark::State& state)
{
    // The chroma sequence of the piece, made once.
    const std::vector<float>& s = analysisSignal();
    // Twelve values per block, made outside the timed loop with the full per-block analysis.
    std::vector<float> chromas;
    {
        dspKeyScan::CKeyAnalysisIf* a = nullptr;
        dspKeyScan::CKeyAnalysisIf::CreateInstance(a, kRate, kBlock, 4, 440.f);
        float chroma[12];
        for (size_t pos = 0; pos < s.size(); pos += kBlock) {
            a->Process(s.data() + pos, kBlock, chroma);
            chromas.insert(chromas.end(), chroma, chroma + 12);
        }
        dspKeyScan::CKeyAnalysisIf::DestroyInstance(a);
    }
    for (auto _ : state) {
        dspKeyScan::CKeyRecognition* r = nullptr;
        dspKeyScan::CKeyRecognition::CreateInstance(r);
        // Process takes a non-const pointer, so each iteration works on its own copy of the chroma
        // sequence.
        std::vector<float> work = chromas;
        for (size_t pos = 0; pos < work.size(); pos += 12) {
            r->Process(work.data() + pos, dspKeyScan::CKeyRecognition::kModeBlock);
        }
        int keys[8];
        float confidences[8];
        float probabilities[24];
        r->GetResult(keys, confidences, probabilities);
        benchmark::DoNotOptimize(keys[0]);
        dspKeyScan::CKeyRecognition::DestroyInstance(r);
    }
    setRealTime(state, double(s.size()) / kRate);
}

// Each iteration covers the whole piece, so times are reported in milliseconds.
BENCHMARK(BM_Whole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resonators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chroma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recognition)->Unit(benchmark::kMillisecond);

} // namespace
