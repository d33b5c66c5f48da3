// The deck's decoding ring buffer on five-minute MP3 and FLAC files (made
// once with the ffmpeg command in the temporary folder):
//   - OpenToFirstBlock: construction until the first frames can be read (ms);
//   - FarSeek: a seek far from the window until its first frames (ms);
//   - PacedReader: a reader in real time (10 ms blocks) with a random seek
//     every 2 s and a jump back to a loop start every 4 s, while two threads
//     decode other files at full speed. Counters: blocks that got 0 frames,
//     the longest blocking wait (ms) and the share of loop jumps served from
//     the fast buffer. ORVANE_BENCH_SECONDS shortens the 60 s run.
// The argument "flac" is 0 for the MP3 file, 1 for the FLAC file.
#include "audio/deck/decoding_ring_buffer.h"

#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::BassCircularBuffer;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr qint64 kBlock = kRate / 100;  // 10 ms

// Five minutes of two detuned tones with pink noise, generated and encoded by ffmpeg.
fs::path benchFile(const std::string& suffix, const std::string& codec, int variant = 0)
{
    const fs::path path = fs::temp_directory_path() /
                          ("orvane-deck-bench-" + std::to_string(variant) + "." + suffix);
    if (!fs::exists(path)) {
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "\"sine=frequency=" + std::to_string(220 + variant * 55) + ":duration=300\" "
            "-f lavfi -i \"anoisesrc=color=pink:amplitude=0.05:duration=300\" "
            "-filter_complex \"[0][1]amix=inputs=2,aformat=channel_layouts=stereo\" -ar 44100 " +
            codec + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    return path;
}

fs::path fileFor(const benchmark::State& state, int variant = 0)
{
    return state.range(0) == 0 ? benchFile("mp3", "-c:a libmp3lame -b:a 256k", variant)
                               : benchFile("flac", "-c:a flac", variant);
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Blocking reads until frames come; false when none came within 5 s.
bool firstFrames(BassCircularBuffer& ring, float (*dst)[2])
{
    const auto start = Clock::now();
    while (ring.getBuffer(dst, 1, true) == 0) {
        if (msSince(start) > 5000)
            return false;
    }
    return true;
}

void OpenToFirstBlock(benchmark::State& state)
{
    const fs::path path = fileFor(state);
    float frame[1][2];
    for (auto _ : state) {
        const auto start = Clock::now();
        BassCircularBuffer ring(QString::fromStdString(path.string()));
        if (!firstFrames(ring, frame)) {
            state.SkipWithError("no frames");
            return;
        }
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}

void FarSeek(benchmark::State& state)
{
    BassCircularBuffer ring(QString::fromStdString(fileFor(state).string()));
    const qint64 length = qint64(ring.getFileLength());
    std::mt19937 random(34);
    std::uniform_int_distribution<qint64> position(0, length - kRate);
    float frame[1][2];
    for (auto _ : state) {
        const qint64 to = position(random);
        const auto start = Clock::now();
        ring.setPosition(to);
        if (!firstFrames(ring, frame)) {
            state.SkipWithError("no frames");
            return;
        }
        state.SetIterationTime(msSince(start) / 1000.0);
    }
}

// Decodes a file from start to end, again and again, until told to stop.
void decodeAtFullSpeed(const fs::path& path, const std::atomic<bool>& stop)
{
    std::vector<float> buffer(2 * 65536);
    while (!stop.load()) {
        const snd::Handle h = snd::streamCreateFile(path.string(), snd::kDecode | snd::kFloat);
        while (!stop.load() &&
               snd::channelGetData(h, buffer.data(), std::uint32_t(buffer.size() * 4), snd::kDataFloat) > 0) {
        }
        snd::streamFree(h);
    }
}

void PacedReader(benchmark::State& state)
{
    const char* seconds = std::getenv("ORVANE_BENCH_SECONDS");
    const double runSeconds = seconds != nullptr ? std::atof(seconds) : 60.0;
    const fs::path path = fileFor(state);
    std::atomic<bool> stop{false};
    std::thread other1(decodeAtFullSpeed, fileFor(state, 1), std::cref(stop));
    std::thread other2(decodeAtFullSpeed, fileFor(state, 2), std::cref(stop));

    std::vector<float> out(2 * kBlock);
    auto* dst = reinterpret_cast<float(*)[2]>(out.data());
    std::mt19937 random(34);
    for (auto _ : state) {
        BassCircularBuffer ring(QString::fromStdString(path.string()));
        ring.setFastBufferSize(16384);
        const qint64 length = qint64(ring.getFileLength());
        std::uniform_int_distribution<qint64> position(0, length - 10 * kRate);
        qint64 pos = 0;
        qint64 loopStart = 0;
        qint64 zeroBlocks = 0;
        qint64 jumps = 0;
        qint64 jumpsFromFast = 0;
        double longestWaitMs = 0;
        const qint64 steps = qint64(runSeconds * 100);
        auto next = Clock::now();
        for (qint64 step = 1; step <= steps; ++step) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            bool blocking = false;
            if (step % 400 == 0) {  // loop jump
                pos = loopStart;
                ring.setPosition(pos);
                blocking = true;
                ++jumps;
            } else if (step % 200 == 0) {  // random seek
                pos = position(random);
                ring.setPosition(pos);
            } else if (step % 400 == 100) {  // a loop starts here
                loopStart = pos;
                ring.setFastBufferStart(quint64(loopStart));
            }
            const qint64 hitsBefore = ring.counters().fastHits;
            const auto start = Clock::now();
            const qint64 got = ring.getBuffer(dst, kBlock, blocking);
            if (blocking) {
                longestWaitMs = std::max(longestWaitMs, msSince(start));
                jumpsFromFast += ring.counters().fastHits > hitsBefore ? 1 : 0;
            }
            zeroBlocks += got == 0 ? 1 : 0;
            pos += got;
        }
        state.counters["blocks"] = double(steps);
        state.counters["zero_blocks"] = double(zeroBlocks);
        state.counters["longest_wait_ms"] = longestWaitMs;
        state.counters["fast_hit_rate"] = jumps > 0 ? double(jumpsFromFast) / double(jumps) : 0.0;
    }
    stop.store(true);
    other1.join();
    other2.join();
}

}  // namespace

BENCHMARK(OpenToFirstBlock)->Arg(0)->Arg(1)->ArgName("flac")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FarSeek)->Arg(0)->Arg(1)->ArgName("flac")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PacedReader)->Arg(0)->Arg(1)->ArgName("flac")->Unit(benchmark::kSecond)->Iterations(1);
