// orvane-samplekit <folder>: writes the program's drum sounds into <folder>
// as 44.1 kHz stereo float WAV files (kick.wav, snare.wav, clap.wav,
// hihat_closed.wav, hihat_open.wav, ride.wav). The build runs it and turns
// the files into the default sample-slot files and the sequencer's pads.
#include "drum_kit.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    for (const orvane::samplekit::DrumSound& sound : orvane::samplekit::drumKit()) {
        const std::filesystem::path file = folder / sound.file;
        const auto samples = orvane::samplekit::synthesise(sound.drum, orvane::samplekit::framesOf(sound));
        if (!orvane::samplekit::writeFloatWav(file.string(), samples)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
