// orvane-beats: runs the beat tracker (or one of its stages) on an audio file.
//   (default)  the whole tracker in the analysis queue's calling order: tempi,
//              time signature, first downbeat, the kept beats and the downbeats.
//   --onsets   prints every onset after finishing: time in seconds and energy.
//   --meter    analyses the bar length, beats per bar and downbeat of one window.
#include "dsp/analysis/input/analysis_input.h"
#include "beat_report.h"
#include "tool_input.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/beat/downbeat.h"
#include "dsp/beat/onset_tracking.h"
#include "dsp/beat/onset_tracking_intern.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Goes to standard output for -h or --help and to standard error before a usage exit. --window is
// described twice because main reads its text one way with --meter and another way without it.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-beats [--onsets|--meter] [options] <audio file>\n"
                 "  (no stage option)   run the beat tracker as the analysis queue does and print both\n"
                 "                      overall tempi, the time signature (marks and beats), the first\n"
                 "                      downbeat, the kept beats (every second mark) and the downbeats\n"
                 "  --version 0|1       tracker version (default 1)\n"
                 "  --mode dynamic|straight  the grid whose results are printed (default dynamic)\n"
                 "  --marks             also print every mark with its tempo and confidence\n"
                 "  --window S          the tracker's window in seconds (default 30)\n"
                 "  --onsets            print the onsets: time in seconds and energy, one per line\n"
                 "  --meter             analyse one window (the raw onsets of the whole file): bar\n"
                 "                      length, beats per bar, downbeat time, bar and meter score\n"
                 "  --window START,LENGTH  the window of --meter in seconds (default 0,30)\n"
                 "A summary line goes to the error stream.\n");
}

// Streams the whole file block by block through the onset tracker, then prints each onset's frame
// position divided by the rate and its energy. For example, frame 66150 at 44100 Hz prints
// 1.500000. Returns 1 on an open, creation or decode error, and 0 otherwise.
int printOnsets(const std::string& path)
{
    analysisinput::AnalysisInput input;
    if (!input.open(path)) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    DspInstance<COnsetTracking> tracker;
    // A nonzero code means the tracker refused this rate or channel count, and that code goes into
    // the message.
    const int created = dspCreateInstance(tracker, static_cast<float>(input.rate()), input.channelCount());
    if (created != 0) {
        std::fprintf(stderr, "orvane-beats: cannot track onsets at %d Hz with %d channel(s) (code %d)\n",
                     input.rate(), input.channelCount(), created);
        return 1;
    }
    int64_t frames = 0;
    // A zero from next() ends the loop both at the end of the file and on a failure. The two cases
    // are told apart only afterwards, through error().
    while (const int n = input.next()) {
        tracker->Process(input.channels(), n);
        frames += n;
    }
    if (!input.error().empty()) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    // The onset marks are read only after FinishProcessing, so the count and positions below
    // include what it finishes.
    tracker->FinishProcessing();
    const int count = tracker->GetNumOfOnsetMarks();
    for (int i = 0; i < count; ++i) {
        std::printf("%.6f\t%.6f\n", static_cast<double>(tracker->GetOnsetTime(i)) / input.rate(),
                    static_cast<double>(tracker->GetOnsetEnergy(i)));
    }
    // The summary goes to standard error so that standard output holds nothing but onset lines.
    // The untaken count is read through the internal class's interface.
    std::fprintf(stderr, "%s: %d Hz, %d channel(s), %.3f s: %d onsets, %d untaken\n", path.c_str(), input.rate(),
                 input.channelCount(), static_cast<double>(frames) / input.rate(), count,
                 static_cast<COnsetTrackingIntern*>(tracker.get())->GetUntakenOnsetCount());
    return 0;
}

// The window of --meter in seconds. Without --window it stays at 0,30.
struct MeterWindow {
    double start = 0.0;
    double length = 30.0;
};

// Tracks the onsets of the whole file and keeps the window's samples.
int printMeter(const std::string& path, MeterWindow window)
{
    analysisinput::AnalysisInput input;
    if (!input.open(path)) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    const int rate = input.rate();
    const int channels = input.channelCount();
    DspInstance<COnsetTracking> tracker;
    DspInstance<CDownbeat> downbeat;
    // The downbeat analyser is created only when the onset tracker was, so one code and one
    // message cover either failure.
    int created = dspCreateInstance(tracker, static_cast<float>(rate), channels);
    if (created == 0) {
        created = dspCreateInstance(downbeat, rate, channels, 0);
    }
    if (created != 0) {
        std::fprintf(stderr, "orvane-beats: cannot analyse at %d Hz with %d channel(s) (code %d)\n", rate,
                     channels, created);
        return 1;
    }
    // Seconds become frames rounded to the nearest one. At 44100 Hz, a start of 1.25 s gives
    // 55125, and a 30 s length adds 1323000 for the end.
    const int64_t start = static_cast<int64_t>(window.start * rate + 0.5);
    const int64_t end = start + static_cast<int64_t>(window.length * rate + 0.5);
    std::vector<std::vector<float>> kept(static_cast<size_t>(channels));
    int64_t frames = 0;
    while (const int n = input.next()) {
        tracker->Process(input.channels(), n);
        // from and to clip the window to this block in absolute frames. For a block covering
        // frames 40960 to 45056 with start 44100, the block's frames 3140 to 4096 are copied. A
        // block outside the window gives from >= to, and nothing is copied.
        const int64_t from = std::max(frames, start);
        const int64_t to = std::min(frames + n, end);
        for (int c = 0; c < channels && from < to; ++c) {
            const float* src = input.channels()[c];
            kept[static_cast<size_t>(c)].insert(kept[static_cast<size_t>(c)].end(), src + (from - frames),
                                                src + (to - frames));
        }
        frames += n;
    }
    if (!input.error().empty()) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    tracker->FinishProcessing();
    // The onsets of the whole file, not only the window's, go to the analyser, each position
    // narrowed to 32 bits.
    std::vector<stBeatInfoEntry> onsets(static_cast<size_t>(tracker->GetNumOfOnsetMarks()));
    for (size_t i = 0; i < onsets.size(); ++i) {
        onsets[i].position = static_cast<int32_t>(tracker->GetOnsetTime(static_cast<int>(i)));
        onsets[i].energy = tracker->GetOnsetEnergy(static_cast<int>(i));
    }
    // The length is what was actually kept, so a window reaching past the file's end is shortened.
    // Channel 0 stands for all channels because every channel got the same range.
    const int length = static_cast<int>(kept[0].size());
    int result = downbeat->SetOnsetMarks(onsets.data(), static_cast<int>(onsets.size()));
    if (result == 0) {
        // The bounds start at the window's absolute frame, the same frame numbering the onset
        // positions use.
        result = downbeat->SetAnalysisBounds(static_cast<int>(start), length);
    }
    std::vector<float*> pointers(static_cast<size_t>(channels));
    // Feeds the kept samples in steps of kMaxBlock frames, the last step taking the remainder.
    // Were kMaxBlock 4096, a length of 10000 would go in as 4096, 4096 and 1808. The loop stops
    // early on an error or once the analyser reports its window complete.
    for (int at = 0; result == 0 && at < length && !downbeat->IsWindowComplete(); at += CDownbeat::kMaxBlock) {
        for (int c = 0; c < channels; ++c) {
            pointers[static_cast<size_t>(c)] = kept[static_cast<size_t>(c)].data() + at;
        }
        result = downbeat->Analyse(pointers.data(), std::min(CDownbeat::kMaxBlock, length - at));
    }
    CDownbeat::stDownbeatResult r;
    if (result == 0) {
        // Process runs only after every block went in. If GetResults then fails, the code printed
        // is the last one, which can be 0.
        result = downbeat->Process();
    }
    if (result != 0 || downbeat->GetResults(&r) != 0) {
        std::fprintf(stderr, "orvane-beats: no meter result for the window %.3f s + %.3f s (code %d)\n",
                     window.start, window.length, result);
        return 1;
    }
    // The bar length is printed both in frames and as frames over the rate. The downbeat position
    // is a frame turned into seconds the same way.
    std::printf("bar length\t%d frames\t%.6f s\nbeats per bar\t%d\ndownbeat\t%.6f s\nbar score\t%.6f\n"
                "meter score\t%.6f\n",
                r.barLength, static_cast<double>(r.barLength) / rate, r.beatsPerBar,
                static_cast<double>(r.downbeatPosition) / rate, static_cast<double>(r.barScore),
                static_cast<double>(r.meterScore));
    std::fprintf(stderr, "%s: %d Hz, %d channel(s), %.3f s: %zu onsets, grid step %.3f frames\n", path.c_str(),
                 rate, channels, static_cast<double>(frames) / rate, onsets.size(),
                 static_cast<double>(downbeat->GetGridStep()));
    return 0;
}

} // namespace

// Parses the options in one pass, then checks their combination, reads --window according to the
// chosen stage, checks the file and runs one stage. Bad options end with 2 and help with 0.
int main(int argc, char** argv)
{
    bool onsets = false;
    bool meter = false;
    MeterWindow window;
    std::string windowText;
    beatreport::Options tracking;
    std::string path;
    // A value-taking option given last fails its i + 1 < argc test and falls through to the
    // unknown-option branch.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--onsets") {
            onsets = true;
        } else if (arg == "--meter") {
            meter = true;
        } else if (arg == "--window" && i + 1 < argc) {
            // Kept as text because its format depends on --meter, which may come later on the
            // command line.
            windowText = argv[++i];
        } else if (arg == "--version" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v != "0" && v != "1") {
                std::fprintf(stderr, "orvane-beats: --version wants 0 or 1\n");
                return 2;
            }
            tracking.version = v == "0" ? CTempoTrack_If::kTempoTrack : CTempoTrack_If::kTempoTrack3;
        } else if (arg == "--mode" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m != "dynamic" && m != "straight") {
                std::fprintf(stderr, "orvane-beats: --mode wants dynamic or straight\n");
                return 2;
            }
            tracking.mode = m == "straight" ? CTempoTrack_If::kTempoModeStraight : CTempoTrack_If::kTempoModeDynamic;
        } else if (arg == "--marks") {
            tracking.marks = true;
        } else if (!arg.empty() && arg[0] == '-') {
            toolinput::reportUnknownOption("orvane-beats", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else if (path.empty()) {
            path = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // --onsets and --meter exclude each other; with neither of them the whole tracker runs.
    if ((onsets && meter) || path.empty()) {
        usage(stderr);
        return 2;
    }
    // With --meter the text must be START,LENGTH: "1.5,20" gives start 1.5 and length 20. A
    // negative start or a length of zero or less is refused.
    if (!windowText.empty() && meter) {
        if (std::sscanf(windowText.c_str(), "%lf,%lf", &window.start, &window.length) != 2 || window.start < 0.0
            || window.length <= 0.0) {
            std::fprintf(stderr, "orvane-beats: --window wants START,LENGTH in seconds with --meter\n");
            return 2;
        }
    } else if (!windowText.empty()) {
        // Without --meter the whole text must be one number: "30s" is refused because end stops at
        // the 's'.
        char* end = nullptr;
        tracking.windowSeconds = std::strtof(windowText.c_str(), &end);
        if (end == windowText.c_str() || *end != '\0') {
            std::fprintf(stderr, "orvane-beats: --window wants the window in seconds\n");
            return 2;
        }
    }
    // Each stage runs only on a file that opened and decoded here. A nonzero code from the check
    // becomes the exit code unchanged.
    if (const int code = toolinput::checkAudioInput(path)) {
        return code;
    }
    if (meter) {
        return printMeter(path, window);
    }
    if (onsets) {
        return printOnsets(path);
    }
    return beatreport::printBeats(path, tracking);
}
