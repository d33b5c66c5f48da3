// orvane-stretch: stretches an audio file by a duration factor and shifts its
// pitch by a frequency factor through the deck's stretch engine, writing a WAV
// file.
#include "stretch/stretch_render.h"
#include "tool_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints the usage text to the given stream: stdout when help is asked for, stderr before a usage
// error exit.
void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-stretch [options] <input file> <output.wav>\n"
                 "  --stretch S     duration factor (2 = twice as long; a deck's tempo is 1/S), default 1\n"
                 "  --tempo T       the same as --stretch 1/T\n"
                 "  --pitch P       frequency factor (2 = one octave up), default 1\n"
                 "  --semitones N   the same as --pitch 2^(N/12)\n"
                 "  --pcm16         write 16-bit PCM instead of 32-bit float samples\n"
                 "Allowed: pitch within 0.25 .. 4 and stretch x pitch within 0.1 .. 10.\n");
}

// Accepts only text that strtod reads to its very end, so "1.5x" and "" are refused; on refusal
// `out` keeps its old value. "inf" and "nan" parse here but are refused later by checkFactors.
bool parseNumber(const char* text, float& out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0') {
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    stretchtool::RenderRequest request;
    std::string positional[2];
    int positionals = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last has no value after it, and is then reported as needing a number.
        const bool hasValue = i + 1 < argc;
        float value = 0.0f;
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--pcm16") {
            request.pcm16 = true;
        } else if (arg == "--stretch" || arg == "--tempo" || arg == "--pitch" || arg == "--semitones") {
            if (!hasValue || !parseNumber(argv[i + 1], value)) {
                std::fprintf(stderr, "orvane-stretch: %s needs a number\n", arg.c_str());
                return 2;
            }
            ++i;
            if (arg == "--stretch") {
                request.stretch = value;
            } else if (arg == "--tempo") {
                // For example, --tempo 1.25 gives stretch 0.8; --tempo 0 gives infinity, which
                // checkFactors refuses.
                request.stretch = 1.0f / value;
            } else if (arg == "--pitch") {
                request.pitch = value;
            } else {
                // For example, --semitones 12 gives 2, -12 gives 0.5 and 7 gives about 1.498.
                request.pitch = std::pow(2.0f, value / 12.0f);
            }
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            toolinput::reportUnknownOption("orvane-stretch", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else if (positionals < 2) {
            positional[positionals++] = arg;
        } else {
            // A third positional argument is a usage error.
            usage(stderr);
            return 2;
        }
    }
    if (positionals != 2) {
        usage(stderr);
        return 2;
    }
    // The factors are checked before the input file is examined, so refused factors exit with 2
    // without touching any file; render repeats the check.
    const std::string refusal = stretchtool::checkFactors(request.stretch, request.pitch);
    if (!refusal.empty()) {
        std::fprintf(stderr, "orvane-stretch: factors refused (stretch %g, pitch %g): %s\n",
                     static_cast<double>(request.stretch), static_cast<double>(request.pitch), refusal.c_str());
        return 2;
    }
    request.inputPath = positional[0];
    request.outputPath = positional[1];
    // A nonzero result from the input check becomes the exit status.
    if (const int code = toolinput::checkAudioInput(request.inputPath))
        return code;

    const stretchtool::RenderResult r = stretchtool::render(request);
    if (!r.ok) {
        std::fprintf(stderr, "orvane-stretch: %s\n", r.error.c_str());
        // Exit 1 marks a failed render, and exit 2 marks bad arguments or refused factors.
        return 1;
    }
    // Reports the factors from the result, which holds the pitch as the engine left it after
    // setting, rather than the request.
    std::printf("%s: %d Hz, %d channel(s), %lld frames -> %s: %lld frames (stretch %.6g, pitch %.6g)\n",
                request.inputPath.c_str(), r.rate, r.channels, static_cast<long long>(r.inputFrames),
                request.outputPath.c_str(), static_cast<long long>(r.outputFrames), static_cast<double>(r.stretchUsed),
                static_cast<double>(r.pitchUsed));
    return 0;
}
