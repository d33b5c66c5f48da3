// orvane-testpieces: writes the reproducible test corpus into a folder: per
// piece a MIDI file, a label file (JSON) and, unless --no-render, a WAV file
// rendered by FluidSynth; plus corpus.tsv listing the pieces.
#include "corpus.h"
#include "render.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-testpieces [options] <folder>\n"
                 "  --seed N          corpus seed (default 56)\n"
                 "  --only NAME       write only the piece of that name (e.g. bench-5min)\n"
                 "  --seconds S       shorten or lengthen every piece to about S seconds (whole bars)\n"
                 "  --no-render       write MIDI and labels only\n"
                 "  --keep            do not render a WAV file that exists already\n"
                 "  --soundfont FILE  default %s\n"
                 "  --rate HZ         sample rate of the WAV files (default 44100)\n",
                 testpieces::kDefaultSoundFont);
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults used when the matching option is not given.
    uint32_t seed = 56;
    std::string only;
    std::string folder;
    std::string soundFont = testpieces::kDefaultSoundFont;
    bool render = true;
    bool keep = false;
    int rate = 44100;
    double seconds = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else if (arg == "--no-render") {
            render = false;
        } else if (arg == "--keep") {
            keep = true;
        } else if ((arg == "--seed" || arg == "--only" || arg == "--soundfont" || arg == "--rate" ||
                                 arg == "--seconds") && hasValue) {
            const std::string value = argv[++i];
            if (arg == "--seed") {
                seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
            } else if (arg == "--only") {
                only = value;
            } else if (arg == "--seconds") {
                seconds = std::strtod(value.c_str(), nullptr);
            } else if (arg == "--soundfont") {
                soundFont = value;
            } else {
                // A rate that atoi cannot read comes out as 0, which the check below refuses.
                rate = std::atoi(value.c_str());
            }
        } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
            folder = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // A seconds value of 0 means each piece keeps its planned length.
    if (folder.empty() || rate < 8000 || seconds < 0.0) {
        usage(stderr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "orvane-testpieces: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // The sound font is only needed, and so only checked, when WAV files will be rendered.
    if (render && !std::filesystem::exists(soundFont)) {
        std::fprintf(stderr, "orvane-testpieces: no sound font at %s\n", soundFont.c_str());
        return 1;
    }
    // The index is rewritten on every run, and with --only it lists just the matching piece.
    std::ofstream index(folder + "/corpus.tsv");
    index << "name\tstyle\ttempo\ttempoEnd\tmeter\tkey\ttuningHz\tseconds\tintroBars\n";
    int written = 0;
    // Each plan is taken by value so that the --seconds override can change it.
    for (testpieces::PiecePlan plan : testpieces::corpus(seed)) {
        if (!only.empty() && plan.name != only) {
            continue;
        }
        if (seconds > 0.0) {
            plan.seconds = seconds;
        }
        // 480 ticks per quarter note is the division written into the MIDI header.
        testpieces::MidiWriter midi(480);
        testpieces::PieceLabels labels;
        testpieces::compose(plan, midi, labels);
        const std::string base = folder + "/" + plan.name;
        if (!midi.save(base + ".mid")) {
            std::fprintf(stderr, "orvane-testpieces: cannot write %s.mid\n", base.c_str());
            return 1;
        }
        std::ofstream(base + ".json") << testpieces::labelsJson(plan, labels);
        // The tempoEnd column is the ramp target, or the tempo itself for pieces without a ramp.
        // The seconds column is the composed length from the labels, not the planned one.
        index << plan.name << '\t' << testpieces::styleName(plan.style) << '\t' << plan.bpm << '\t'
              << (plan.rampTo > 0.0 ? plan.rampTo : plan.bpm) << '\t' << testpieces::meterName(plan.meter) << '\t'
              << plan.key << '\t' << plan.tuningHz << '\t' << labels.seconds << '\t' << plan.introBars << '\n';
        // With --keep, an existing WAV file is left as it is, but the MIDI and label files are
        // still rewritten.
        if (render && !(keep && std::filesystem::exists(base + ".wav"))) {
            const std::string error = testpieces::renderWav(base + ".mid", base + ".wav", soundFont, rate);
            if (!error.empty()) {
                std::fprintf(stderr, "orvane-testpieces: %s\n", error.c_str());
                return 1;
            }
        }
        ++written;
        std::fprintf(stderr, "%s (%.1f s)\n", plan.name.c_str(), labels.seconds);
    }
    // The corpus always has 49 plans, so nothing is written only when --only names no piece.
    if (written == 0) {
        std::fprintf(stderr, "orvane-testpieces: no piece named %s\n", only.c_str());
        return 1;
    }
    return 0;
}
