// orvane-waveform: scans the waveform of an audio file as a deck does when it
// loads a track, prints the point count and the time the scan took, and with a
// PNG name draws the overview.
#include "tool_input.h"
#include "waveform_picture.h"

#include "audio/engine/types/audio_length.h"
#include "dsp/analysis/peak_scanner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPictureHeight = 200;

void usage(FILE* to)
{
    std::fprintf(to,
                 "usage: orvane-waveform [--verbose] <audio file> [out.png]\n"
                 "  --verbose   debug lines on standard error\n");
}

} // namespace

int main(int argc, char** argv)
{
    bool verbose = false;
    std::vector<std::string> positional;
    // Options may come anywhere: a help option exits at once with success, and any other argument
    // starting with a dash is a usage error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (toolinput::isHelpOption(arg)) {
            usage(stdout);
            return 0;
        }
        if (arg == "--verbose") {
            verbose = true;
        } else if (!arg.empty() && arg[0] == '-') {
            toolinput::reportUnknownOption("orvane-waveform", arg);
            usage(stderr);
            return toolinput::kExitUsage;
        } else {
            positional.push_back(arg);
        }
    }
    // Takes one input and an optional PNG name.
    if (positional.empty() || positional.size() > 2) {
        usage(stderr);
        return toolinput::kExitUsage;
    }
    QCoreApplication app(argc, argv);
    // Without --verbose, debug output of every logging category is suppressed.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const std::string input = positional[0];
    // A nonzero code from the input check becomes the exit code.
    if (const int code = toolinput::checkAudioInput(input))
        return code;
    const double seconds = toolinput::lengthInSeconds(input);
    // A negative length marks a file that could not be read as audio.
    if (seconds < 0.0) {
        std::fprintf(stderr, "%s\n", toolinput::notAudioText(input).c_str());
        return toolinput::kExitFailed;
    }
    // The buffers are sized from the length: two peak values per point, read by drawWaveform as
    // top and bottom, and one average and one colour per point.
    const int points = dj::audio::BassDetectPeaksThread::pointCount(seconds);
    auto peaks = dj::makeSharedArray<float>(std::size_t(2 * points));
    auto averages = dj::makeSharedArray<float>(std::size_t(points));
    auto colours = dj::makeSharedArray<unsigned int>(std::size_t(points));
    dj::audio::BassDetectPeaksThread scanner(QString::fromStdString(input), 1, peaks, averages, colours);

    QElapsedTimer clock;
    clock.start();
    // start and then wait run the scan on its own thread but block here, so the measured time
    // includes thread start-up.
    scanner.start(QThread::LowestPriority);
    scanner.wait();
    const double taken = double(clock.nsecsElapsed()) / 1e9;
    std::printf("points: %d\n", points);
    // The ratio is audio seconds per second of scanning, or 0 when no time was measured.
    std::printf("time: %.3f s for %.3f s of audio (%.1f x real time)\n", taken, seconds,
                taken > 0.0 ? seconds / taken : 0.0);

    if (positional.size() == 2) {
        const char* outName = positional[1].c_str();
        const QString out = QString::fromLocal8Bit(outName);
        // The image is as wide as the point count and kPictureHeight tall.
        if (!waveformtool::drawWaveform(peaks.data(), colours.data(), points, kPictureHeight).save(out, "PNG")) {
            std::fprintf(stderr, "orvane-waveform: cannot write %s\n", outName);
            return toolinput::kExitFailed;
        }
        std::printf("picture: %s (%d x %d)\n", outName, points, kPictureHeight);
    }
    return 0;
}
