// orvane-key: prints the musical key, its strength and the tuning of an
// audio file, with the second (histogram) answer, the chroma and the key
// probabilities; --timeline adds the answer of every 0.5 s block.
#include "key_scan.h"
#include "tool_input.h"

#include "dsp/key/key_names.h"

#include <cstdio>
#include <string>

namespace {

// Goes to standard output for the help option (exit 0) and to standard error on every argument
// error.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-key [options] <audio file>\n"
                 "  --timeline         also print every block's time, key and strength\n"
                 "  --magnitude-floor  set only samples with |x| < 0.000001 to 0 (default: every\n"
                 "                     sample below 0.000001, negative ones included, as the\n"
                 "                     analysis queue does)\n"
                 "Key indices count from A: 0 = A major .. 11 = G# major, 12 = A minor .. 23 = G# minor.\n");
}

// Prints n values with four decimals on one line after the label, e.g. the 12 chroma values.
void printValues(const char* label, const float* v, int n)
{
    std::printf("%s", label);
    for (int i = 0; i < n; ++i) {
        std::printf(" %.4f", static_cast<double>(v[i]));
    }
    std::printf("\n");
}

void printKey(const char* label, int index, float strength)
{
    std::printf("%s %d \"%s\" strength %.4f\n", label, index, dspKeyScan::GetKeyName(index),
                static_cast<double>(strength));
}

} // namespace

int main(int argc, char** argv)
{
    keytool::ScanRequest request;
    bool timeline = false;
    std::string path;
    // A help option returns at once wherever it appears; options may come before or after the
    // path, and a second path counts as a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--timeline") {
            timeline = true;
        } else if (arg == "--magnitude-floor") {
            request.magnitudeFloor = true;
        } else if (!arg.empty() && arg[0] == '-') {
            toolinput::reportUnknownOption("orvane-key", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else if (path.empty()) {
            path = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (path.empty()) {
        usage(stderr);
        return 2;
    }
    // A non-zero code from the input check becomes the exit code; 0 lets the scan go ahead.
    if (const int code = toolinput::checkAudioInput(path))
        return code;
    request.path = path;
    const keytool::ScanResult r = keytool::scan(request);
    // Scan failures exit with 1, apart from the argument errors above.
    if (!r.ok) {
        std::fprintf(stderr, "orvane-key: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("file: %s (%d Hz, %d channel(s), %lld frames)\n", path.c_str(), r.rate, r.channels,
                static_cast<long long>(r.frames));
    printKey("key:", r.keyIndex, r.strength);
    std::printf("tuning: %.2f Hz\n", static_cast<double>(r.tuningHz));
    printKey("second key:", r.secondKeyIndex, r.secondStrength);
    printValues("chroma (A .. G#):", r.chroma, 12);
    printValues("probabilities major (A .. G#):", r.probabilities, 12);
    // The minor keys take slots 12 to 23 of the 24 probabilities, matching key indices 12 = A
    // minor to 23 = G# minor.
    printValues("probabilities minor (a .. g#):", r.probabilities + 12, 12);
    if (timeline) {
        std::printf("timeline (time s, key, name, strength):\n");
        // Prints nothing under the heading when the detector sent no entries.
        for (const keytool::TimelineEntry& e : r.timeline) {
            std::printf("%8.2f %3d \"%s\" %.4f\n", static_cast<double>(e.timeSeconds), e.keyIndex,
                        dspKeyScan::GetKeyName(e.keyIndex), static_cast<double>(e.strength));
        }
    }
    return 0;
}
