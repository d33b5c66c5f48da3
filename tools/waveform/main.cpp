// orvane-waveform: scans the waveform of an audio file as a deck does when it
// loads a track, prints the point count and the time the scan took, and with a
// PNG name draws the overview.
#include "waveform_picture.h"

#include "audio/engine/types/audio_length.h"
#include "dsp/analysis/peak_scanner.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QString>

#include <cstdio>
#include <string>

namespace {

constexpr int kPictureHeight = 200;

void usage(FILE* to) { std::fprintf(to, "usage: orvane-waveform <audio file> [out.png]\n"); }

// The file's length in seconds as the decks read it, or -1 when it cannot be opened.
double lengthInSeconds(const std::string& path)
{
    const snd::Handle stream = snd::streamCreateFile(path, snd::kDecode | snd::kFloat | snd::kPrescan);
    if (!stream)
        return -1.0;
    const double seconds = snd::channelBytes2Seconds(stream, snd::channelGetLength(stream));
    snd::streamFree(stream);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        usage(stdout);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        usage(stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const std::string input = argv[1];
    const double seconds = lengthInSeconds(input);
    if (seconds < 0.0) {
        std::fprintf(stderr, "orvane-waveform: cannot decode %s (sound layer error %d)\n", input.c_str(),
                     snd::lastErrorCode());
        return 1;
    }
    const int points = dj::audio::BassDetectPeaksThread::pointCount(seconds);
    auto peaks = dj::makeSharedArray<float>(std::size_t(2 * points));
    auto averages = dj::makeSharedArray<float>(std::size_t(points));
    auto colours = dj::makeSharedArray<unsigned int>(std::size_t(points));
    dj::audio::BassDetectPeaksThread scanner(QString::fromStdString(input), 1, peaks, averages, colours);

    QElapsedTimer clock;
    clock.start();
    scanner.start(QThread::LowestPriority);
    scanner.wait();
    const double taken = double(clock.nsecsElapsed()) / 1e9;
    std::printf("points: %d\n", points);
    std::printf("time: %.3f s for %.3f s of audio (%.1f x real time)\n", taken, seconds,
                taken > 0.0 ? seconds / taken : 0.0);

    if (argc == 3) {
        const QString out = QString::fromLocal8Bit(argv[2]);
        if (!waveformtool::drawWaveform(peaks.data(), colours.data(), points, kPictureHeight).save(out, "PNG")) {
            std::fprintf(stderr, "orvane-waveform: cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("picture: %s (%d x %d)\n", argv[2], points, kPictureHeight);
    }
    return 0;
}
