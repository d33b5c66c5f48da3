// orvane-beats: runs the beat tracker's stages on an audio file.
//   --onsets   prints every onset after finishing: time in seconds and energy.
#include "analysis_input.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/beat/onset_tracking.h"
#include "dsp/beat/onset_tracking_intern.h"

#include <cstdio>
#include <string>

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-beats --onsets [options] <audio file>\n"
                 "  --onsets            print the onsets: time in seconds and energy, one per line\n"
                 "  --magnitude-floor   set only values with |x| < 0.000001 to 0 (default: every value\n"
                 "                      below 0.000001, negative ones included, as the analysis does)\n"
                 "A summary line goes to the error stream.\n");
}

int printOnsets(const std::string& path, dspbeat::SampleFloor floor)
{
    analysisinput::AnalysisInput input;
    if (!input.open(path, floor)) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    DspInstance<COnsetTracking> tracker;
    const int created = dspCreateInstance(tracker, static_cast<float>(input.rate()), input.channelCount());
    if (created != 0) {
        std::fprintf(stderr, "orvane-beats: cannot track onsets at %d Hz with %d channel(s) (code %d)\n",
                     input.rate(), input.channelCount(), created);
        return 1;
    }
    int64_t frames = 0;
    while (const int n = input.next()) {
        tracker->Process(input.channels(), n);
        frames += n;
    }
    if (!input.error().empty()) {
        std::fprintf(stderr, "orvane-beats: %s\n", input.error().c_str());
        return 1;
    }
    tracker->FinishProcessing();
    const int count = tracker->GetNumOfOnsetMarks();
    for (int i = 0; i < count; ++i) {
        std::printf("%.6f\t%.6f\n", static_cast<double>(tracker->GetOnsetTime(i)) / input.rate(),
                    static_cast<double>(tracker->GetOnsetEnergy(i)));
    }
    std::fprintf(stderr, "%s: %d Hz, %d channel(s), %.3f s: %d onsets, %d untaken\n", path.c_str(), input.rate(),
                 input.channelCount(), static_cast<double>(frames) / input.rate(), count,
                 static_cast<COnsetTrackingIntern*>(tracker.get())->GetUntakenOnsetCount());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool onsets = false;
    dspbeat::SampleFloor floor = dspbeat::SampleFloor::Standard;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        }
        if (arg == "--onsets") {
            onsets = true;
        } else if (arg == "--magnitude-floor") {
            floor = dspbeat::SampleFloor::Magnitude;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "orvane-beats: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else if (path.empty()) {
            path = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (!onsets || path.empty()) {
        usage(stderr);
        return 2;
    }
    return printOnsets(path, floor);
}
