/*
 * Runs the beat tracker over one audio file and prints its tempos, time signature, kept beats and
 * downbeats on standard output, with a summary on standard error. printBeats decodes the file
 * block by block through AnalysisInput and feeds each block to PreAnalysis. It then finishes
 * pre-analysis, runs Process and pulls the result into CollectingSink. The sink's marks are
 * filtered by the beat_filter helpers into beats and downbeats. Every failure prints one line to
 * standard error and returns 1.
 */
#include "beat_report.h"

#include "dsp/analysis/input/analysis_input.h"

#include "dsp/base/dsp_result.h"
#include "dsp/beat/beat_filter.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace beatreport {

namespace {

// Collects what GetResult pushes.
class CollectingSink : public CTempoTrackResultIf {
public:
    struct Mark {
        float seconds = 0.0f;
        float tempo = 0.0f;
        float confidence = 0.0f;
    };

    void SetOverallTempo(float bpm) override { tempo = bpm; }
    void SetBeatsPerBar(int n) override { marksPerBar = n; }
    void SetFirstDownbeat(int index) override { firstDownbeat = index; }
    // Resets every mark; a negative count gives an empty list.
    void SetNumBeats(int count) override { marks.assign(static_cast<size_t>(count > 0 ? count : 0), Mark{}); }
    void SetBeat(int index, float seconds, float beatTempo, float confidence) override
    {
        // Indices outside the list are ignored, so a beat pushed before SetNumBeats is dropped.
        if (index >= 0 && index < static_cast<int>(marks.size())) {
            marks[static_cast<size_t>(index)] = {seconds, beatTempo, confidence};
        }
    }

    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = -1;
    std::vector<Mark> marks;
};

struct TrackerDeleter {
    // Hands the tracker to DestroyInstance, so the unique_ptr releases it on every return path.
    void operator()(CTempoTrack_If* p) const
    {
        CTempoTrack_If* doomed = p;
        CTempoTrack_If::DestroyInstance(doomed);
    }
};

const char* modeName(CTempoTrack_If::eTempoModes_t mode)
{
    return mode == CTempoTrack_If::kTempoModeStraight ? "straight" : "dynamic";
}

} // namespace

int printBeats(const std::string& path, const Options& options)
{
    analysisinput::AnalysisInput input;
    if (!input.open(path)) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    CTempoTrack_If* raw = nullptr;
    const int created =
        CTempoTrack_If::CreateInstance(raw, input.rate(), input.channelCount(), options.version, options.windowSeconds);
    // Takes ownership even when creation failed, so a partly created instance is still destroyed.
    std::unique_ptr<CTempoTrack_If, TrackerDeleter> tracker(raw);
    if (created != kDspOk || !tracker) {
        std::fprintf(stderr, "orvane-beats: cannot track beats at %d Hz with %d channel(s), window %g s (code %d)\n",
                     input.rate(), input.channelCount(), static_cast<double>(options.windowSeconds), created);
        return 1;
    }
    tracker->SetBeatMusicOpt(true);
    int64_t frames = 0;
    // next() returns 0 both at the end and on a read error, so the error is checked after the
    // loop.
    while (const int n = input.next()) {
        tracker->PreAnalysis(input.channels(), n);
        frames += n;
    }
    if (!input.error().empty()) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    // The finishing code is only printed on failure; the Process result alone decides success.
    const int finished = tracker->FinishPreAnalysis(true);
    const int processed = tracker->Process(0.0f, 0, false, false);
    if (processed != kDspOk) {
        std::fprintf(stderr, "orvane-beats: %s: no beats (finishing %d, tracking %d)\n", path.c_str(), finished,
                     processed);
        return 1;
    }
    const float dynamicTempo = tracker->GetOverallTempo(CTempoTrack_If::kTempoModeDynamic);
    const float straightTempo = tracker->GetOverallTempo(CTempoTrack_If::kTempoModeStraight);
    CollectingSink result;
    tracker->GetResult(&result, options.mode);

    const int count = static_cast<int>(result.marks.size());
    std::printf("tempo dynamic\t%.3f\ntempo straight\t%.3f\nmode\t%s\n", static_cast<double>(dynamicTempo),
                static_cast<double>(straightTempo), modeName(options.mode));
    // The beat count is half the mark count; for example, 8 marks per bar print as 4 beats.
    std::printf("time signature\t%d marks\t%g beats\nfirst downbeat\t%d\n", result.marksPerBar,
                result.marksPerBar / 2.0, result.firstDownbeat);
    const std::vector<int> kept = dspbeat::KeptBeatMarks(count, result.firstDownbeat);
    const std::vector<int> downbeats = dspbeat::DownbeatMarks(count, result.firstDownbeat, result.marksPerBar);
    if (!downbeats.empty()) {
        // The first downbeat time is printed only when at least one downbeat was found.
        std::printf("first downbeat time\t%.6f\n", static_cast<double>(result.marks[static_cast<size_t>(downbeats[0])].seconds));
    }
    for (int i : kept) {
        std::printf("beat\t%.6f\n", static_cast<double>(result.marks[static_cast<size_t>(i)].seconds));
    }
    for (int i : downbeats) {
        std::printf("downbeat\t%.6f\n", static_cast<double>(result.marks[static_cast<size_t>(i)].seconds));
    }
    // With the marks option, every raw mark is printed with its tempo and confidence, including
    // marks the filters dropped.
    if (options.marks) {
        for (const CollectingSink::Mark& m : result.marks) {
            std::printf("mark\t%.6f\t%.3f\t%.4f\n", static_cast<double>(m.seconds), static_cast<double>(m.tempo),
                        static_cast<double>(m.confidence));
        }
    }
    // The duration is frames divided by rate; for example, 441000 frames at 44100 Hz give 10.000
    // s.
    std::fprintf(stderr, "%s: %d Hz, %d channel(s), %.3f s: version %d, %d marks, %zu beats, %zu downbeats\n",
                 path.c_str(), input.rate(), input.channelCount(), static_cast<double>(frames) / input.rate(),
                 static_cast<int>(options.version), count, kept.size(), downbeats.size());
    return 0;
}

} // namespace beatreport
