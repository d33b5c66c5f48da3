// The waveform peak scanner on a ten-minute stereo 44.1 kHz track, WAV and
// MP3: the time to a full waveform as a multiple of real time (with the
// scanner's pauses of 1 ms every tenth block, 6 s of a ten-minute scan), and
// the process CPU time per second of audio. The files are made once with the
// ffmpeg command in the temporary folder (kept there for later runs).
#include "audio/engine/types/audio_length.h"
#include "dsp/analysis/peak_scanner.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kSeconds = 600;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Left a tone that beeps four times a second, right pink noise.
std::string trackFile(const std::string& name, const std::string& codec)
{
    const fs::path dir = fs::temp_directory_path() / "orvane-waveform-bench";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    if (!fs::exists(path)) {
        const std::string d = std::to_string(kSeconds);
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y"
            " -f lavfi -i sine=frequency=220:beep_factor=4:sample_rate=44100:duration=" + d +
            " -f lavfi -i anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:duration=" + d +
            " -filter_complex '[0][1]amerge=inputs=2[a]' -map '[a]' " + codec + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    return path.string();
}

double lengthInSeconds(const std::string& path)
{
    const snd::Handle stream = snd::streamCreateFile(path, snd::kDecode | snd::kFloat | snd::kPrescan);
    const double seconds = snd::channelBytes2Seconds(stream, snd::channelGetLength(stream));
    snd::streamFree(stream);
    return seconds;
}

void fullWaveform(benchmark::State& state, const std::string& path)
{
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the track");
        return;
    }
    const double seconds = lengthInSeconds(path);
    const int points = dj::audio::BassDetectPeaksThread::pointCount(seconds);
    double cpu = 0.0;
    for (auto _ : state) {
        auto peaks = dj::makeSharedArray<float>(std::size_t(2 * points));
        auto averages = dj::makeSharedArray<float>(std::size_t(points));
        auto colours = dj::makeSharedArray<unsigned int>(std::size_t(points));
        dj::audio::BassDetectPeaksThread scanner(QString::fromStdString(path), 1, peaks, averages, colours);
        const double before = processCpuSeconds();
        scanner.start(QThread::LowestPriority);
        scanner.wait();
        cpu += processCpuSeconds() - before;
    }
    const double scans = double(state.iterations());
    state.counters["x_real_time"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_ms_per_audio_s"] = cpu / scans / seconds * 1000.0;
}

void BM_FullWaveformWav(benchmark::State& state) { fullWaveform(state, trackFile("track.wav", "-c:a pcm_s16le")); }
void BM_FullWaveformMp3(benchmark::State& state)
{
    fullWaveform(state, trackFile("track.mp3", "-c:a libmp3lame -b:a 192k"));
}

BENCHMARK(BM_FullWaveformWav)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_FullWaveformMp3)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);

} // namespace
