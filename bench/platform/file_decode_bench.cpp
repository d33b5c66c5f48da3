// Sound layer file streams: decoding speed as a multiple of real time, the
// time from opening a file to its first block, and a seek to 80 % of a
// five-minute file. The files are made once with the ffmpeg command in the
// temporary folder (kept there for later runs).
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr double kSeconds = 300.0;

// Five minutes of stereo "music": three drifting tones and some noise.
void writeSource(const fs::path& path)
{
    const auto frames = std::uint32_t(kSeconds * kRate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 4);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(frames * 4);
    std::uint32_t noise = 1;
    std::vector<std::int16_t> block;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double t = double(f) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double n = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.05;
        const double l = 0.3 * std::sin(2 * M_PI * (220 + 30 * std::sin(t * 0.3)) * t) +
                         0.2 * std::sin(2 * M_PI * 1320 * t) * std::sin(t * 2.0) + n;
        const double r = 0.3 * std::sin(2 * M_PI * (330 + 20 * std::sin(t * 0.2)) * t) +
                         0.15 * std::sin(2 * M_PI * 5000 * t) * std::cos(t * 3.0) + n;
        block.push_back(std::int16_t(std::lrint(l * 32767)));
        block.push_back(std::int16_t(std::lrint(r * 32767)));
        if (block.size() >= 65536 || f + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 2));
            block.clear();
        }
    }
}

struct Encoding {
    const char* file;
    const char* options;
};

const Encoding kEncodings[] = {
    {"music.mp3", "-c:a libmp3lame -b:a 192k"},
    {"music.m4a", "-c:a aac -b:a 192k"},
    {"music.flac", "-c:a flac"},
    {"music.ogg", "-c:a libvorbis -q:a 5"},
    {"music.wma", "-c:a wmav2 -b:a 192k"},
};

// The path of the file for the benchmark's argument; made when missing.
std::string fileFor(int index)
{
    const fs::path dir = fs::temp_directory_path() / "orvane-file-bench";
    fs::create_directories(dir);
    const fs::path source = dir / "music.wav";
    if (!fs::exists(source))
        writeSource(source);
    const fs::path p = dir / kEncodings[index].file;
    if (!fs::exists(p)) {
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + source.string() +
                                    "' " + kEncodings[index].options + " '" + p.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    return p.string();
}

constexpr std::uint32_t kFlags = snd::kDecode | snd::kFloat | snd::kPrescan;

// Opens, pre-scans and decodes the whole file in 8192-frame reads.
void BM_DecodeWholeFile(benchmark::State& state)
{
    const std::string path = fileFor(int(state.range(0)));
    state.SetLabel(kEncodings[state.range(0)].file);
    std::vector<float> buf(8192 * 2);
    for (auto _ : state) {
        const snd::Handle h = snd::streamCreateFile(path, kFlags);
        if (!h) {
            state.SkipWithError("cannot open");
            break;
        }
        while (snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)) > 0) {
        }
        snd::streamFree(h);
    }
    // Seconds of audio per second of work: the multiple of real time.
    state.counters["x_realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeWholeFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the call that opens the file (pre-scan included) to the first block.
void BM_OpenToFirstBlock(benchmark::State& state)
{
    const std::string path = fileFor(int(state.range(0)));
    state.SetLabel(kEncodings[state.range(0)].file);
    std::vector<float> buf(1024 * 2);
    for (auto _ : state) {
        const snd::Handle h = snd::streamCreateFile(path, kFlags);
        benchmark::DoNotOptimize(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)));
        state.PauseTiming();
        snd::streamFree(h);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstBlock)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A seek to 80 % and the first block there, alternating with a seek to 10 %
// so that every seek moves far.
void BM_SeekTo80Percent(benchmark::State& state)
{
    const std::string path = fileFor(int(state.range(0)));
    state.SetLabel(kEncodings[state.range(0)].file);
    const snd::Handle h = snd::streamCreateFile(path, kFlags);
    std::vector<float> buf(1024 * 2);
    const auto at80 = std::uint64_t(snd::channelSeconds2Bytes(h, kSeconds * 0.8));
    const auto at10 = std::uint64_t(snd::channelSeconds2Bytes(h, kSeconds * 0.1));
    for (auto _ : state) {
        snd::channelSetPosition(h, at80);
        benchmark::DoNotOptimize(snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4)));
        state.PauseTiming();
        snd::channelSetPosition(h, at10);
        snd::channelGetData(h, buf.data(), std::uint32_t(buf.size() * 4));
        state.ResumeTiming();
    }
    snd::streamFree(h);
}
BENCHMARK(BM_SeekTo80Percent)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
