// The track analysis queue on the corpus' five-minute band piece
// ($ORVANE_BENCH_AUDIO, bench-5min.wav) and an MP3 made from it:
//   FullPass/<file>      one queued track from the file to the last signal,
//                        as a multiple of real time of the analysis thread
//                        (x_realtime, wall clock; x_realtime_cpu, CPU time);
//   Share/<part>         the parts of a pass on the same prepared blocks:
//                        decoding (WAV, MP3) and the three engines, each as
//                        a multiple of real time per core;
//   Peer/<file>          the whole analysis as a program beside a tempo-only
//                        peer on the same file, each timed as a whole process
//                        (start to exit, CPU of the process and its children):
//                        orvane-analyse (from this benchmark's folder) against
//                        `aubio tempo`; counters ours_cpu_s, peer_cpu_s and
//                        peer_over_ours (the peer's CPU time over ours: above 1
//                        means our whole pass takes less), each the median of
//                        three runs; skipped without aubio on the PATH;
//   Stop/<moment>        how long stop() blocks its caller on a 20-minute
//                        track (the piece four times), arriving while the
//                        track decodes or once decoding has ended (the beat
//                        tracker's finishing steps run to their end).
// The MP3 and the 20-minute WAV are made with the ffmpeg command in the
// temporary folder and kept there for later runs.
#include "dsp/beat/bench_audio.h"

#include "audio/engine/types/analyze_data.h"
#include "dsp/analysis/analysis_queue.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/beat/block_preparation.h"
#include "dsp/beat/tempo_track_if.h"
#include "dsp/key/key_scan_if.h"
#include "dsp/metering/loudness_if.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dj::audio::BassDetectBPMThread;

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// `name` in the temporary folder, made from the piece with the ffmpeg input
// and output options unless it is there already; empty without the piece.
std::string madeFromPiece(const std::string& name, const std::string& inputOptions, const std::string& outputOptions)
{
    const char* piece = std::getenv("ORVANE_BENCH_AUDIO");
    if (!piece)
        return {};
    const fs::path dir = fs::temp_directory_path() / "orvane-analysis-bench";
    fs::create_directories(dir);
    const fs::path path = dir / name;
    if (!fs::exists(path)) {
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + inputOptions + " -i '" +
                                    std::string(piece) + "' " + outputOptions + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
    }
    return path.string();
}

std::string pieceFile(const std::string& kind)
{
    if (kind == "wav") {
        const char* piece = std::getenv("ORVANE_BENCH_AUDIO");
        return piece ? piece : "";
    }
    return madeFromPiece("bench-5min.mp3", "", "-codec:a libmp3lame -b:a 192k");
}

std::string twentyMinutes()
{
    return madeFromPiece("bench-20min.wav", "-stream_loop 3", "-codec:a pcm_s16le");
}

double lengthInSeconds(const std::string& path)
{
    snd::HandleOwner stream(snd::streamCreateFile(path, snd::kDecode | snd::kFloat | snd::kPrescan));
    return snd::channelBytes2Seconds(stream.get(), snd::channelGetLength(stream.get()));
}

QSet<dj::stAnalyzeTracksPriority> oneTrack(const std::string& path)
{
    dj::stAnalyzeTracksPriority r;
    r.path = QString::fromStdString(path);
    r.priority = dj::ANALYZE_urgent;
    return {r};
}

// Skips the benchmark without its file.
bool missing(benchmark::State& state, const std::string& path)
{
    if (path.empty())
        state.SkipWithError("set ORVANE_BENCH_AUDIO to the corpus' bench-5min.wav (and have ffmpeg)");
    return path.empty();
}

void audioRates(benchmark::State& state, double audioSeconds, double cpuSeconds)
{
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime_cpu"] = audioSeconds * double(state.iterations()) / cpuSeconds;
}

void BM_FullPass(benchmark::State& state, const std::string& kind)
{
    const std::string path = pieceFile(kind);
    if (missing(state, path))
        return;
    const double seconds = lengthInSeconds(path);
    double cpu = 0.0;
    for (auto _ : state) {
        BassDetectBPMThread queue(oneTrack(path));
        const double before = processCpuSeconds();
        queue.start(QThread::LowestPriority);
        queue.wait();
        cpu += processCpuSeconds() - before;
    }
    audioRates(state, seconds, cpu);
}
BENCHMARK_CAPTURE(BM_FullPass, wav, std::string("wav"))->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_FullPass, mp3, std::string("mp3"))->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// ---------------------------------------------------------------- shares

// Decoding as the queue decodes: a 16-bit stream read as floats in
// 4096-frame blocks, prepared for the engines.
void BM_ShareDecode(benchmark::State& state, const std::string& kind)
{
    const std::string path = pieceFile(kind);
    if (missing(state, path))
        return;
    const double seconds = lengthInSeconds(path);
    const double before = processCpuSeconds();
    for (auto _ : state) {
        snd::HandleOwner stream(snd::streamCreateFile(path, snd::kDecode | snd::kPrescan));
        snd::ChannelInfo info;
        snd::channelGetInfo(stream.get(), info);
        const int block = dspbeat::kAnalysisBlockFrames;
        std::vector<float> interleaved(std::size_t(block * info.channels));
        std::vector<std::vector<float>> buffers(std::size_t(info.channels), std::vector<float>(std::size_t(block)));
        std::vector<float*> channels;
        for (auto& b : buffers)
            channels.push_back(b.data());
        for (;;) {
            const std::int64_t got = snd::channelGetData(stream.get(), interleaved.data(),
                                                         std::uint32_t(interleaved.size() * 4), snd::kDataFloat);
            if (got <= 0)
                break;
            const int frames = int(got / (4 * info.channels));
            dspbeat::prepareAnalysisBlock(interleaved.data(), frames, info.channels, channels.data());
            benchmark::DoNotOptimize(channels[0][0]);
            if (frames < block)
                break;
        }
    }
    audioRates(state, seconds, processCpuSeconds() - before);
}
BENCHMARK_CAPTURE(BM_ShareDecode, wav, std::string("wav"))->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShareDecode, mp3, std::string("mp3"))->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

enum class Engine { Beat, Key, Loudness };

void runEngine(Engine engine, const beatbench::DecodedAudio& a)
{
    std::vector<float*> channels;
    const auto feed = [&](auto&& process) {
        for (std::size_t b = 0; b < a.blocks.size(); ++b) {
            beatbench::blockChannels(a, b, channels);
            process(channels.data(), a.frames[b]);
        }
    };
    switch (engine) {
    case Engine::Beat: {
        DspInstance<CTempoTrack_If> t;
        dspCreateInstance(t, a.rate, a.channels, CTempoTrack_If::kTempoTrack3, 30.0f);
        t->SetBeatMusicOpt(true);
        feed([&](float** c, int n) { t->PreAnalysis(c, n); });
        t->FinishPreAnalysis(true);
        t->Process(0.0f, 0, false, false);
        benchmark::DoNotOptimize(t->GetOverallTempo(CTempoTrack_If::kTempoModeStraight));
        break;
    }
    case Engine::Key: {
        DspInstance<CKeyScan_If> k;
        dspCreateInstance(k, a.rate, a.channels, 0.0f, false);
        feed([&](float** c, int n) { k->Process(c, n); });
        CKeyScan_If::Results_t_tag r{};
        k->GetOverallResults(&r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.keyIndex);
        break;
    }
    case Engine::Loudness: {
        DspInstance<CLoudnessIf> m;
        dspCreateInstance(m, a.rate, a.channels, static_cast<unsigned long long>(a.seconds() * a.rate) + 1,
                          dspbeat::kAnalysisBlockFrames);
        feed([&](float** c, int n) { m->Process(c, n); });
        benchmark::DoNotOptimize(m->GetProgrammeLoudness());
        break;
    }
    }
}

void BM_ShareEngine(benchmark::State& state, Engine engine)
{
    const beatbench::DecodedAudio& a = beatbench::audio();
    if (!a.error.empty()) {
        state.SkipWithError(a.error.c_str());
        return;
    }
    const double before = processCpuSeconds();
    for (auto _ : state)
        runEngine(engine, a);
    audioRates(state, a.seconds(), processCpuSeconds() - before);
}
BENCHMARK_CAPTURE(BM_ShareEngine, beat_tracker, Engine::Beat)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShareEngine, key_detector, Engine::Key)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_ShareEngine, loudness_meter, Engine::Loudness)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// ------------------------------------------------------------------ peer

extern "C" char** environ;

struct ProcessTime {
    bool ok = false;
    double cpu = 0.0;   // user + system seconds of the process
    double wall = 0.0;  // seconds from start to exit
};

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs the program with its arguments (output discarded) and times it.
ProcessTime timeProcess(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ProcessTime t;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return t;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return t;
}

std::string besideThisProgram(const std::string& name)
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? name : (self.parent_path() / name).string();
}

bool onPath(const std::string& program)
{
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

double median(std::array<double, 3> v)
{
    std::sort(v.begin(), v.end());
    return v[1];
}

void BM_Peer(benchmark::State& state, const std::string& kind)
{
    const std::string path = pieceFile(kind);
    if (missing(state, path))
        return;
    if (!onPath("aubio")) {
        state.SkipWithError("aubio is not installed (aubio-tools): no peer to time");
        return;
    }
    const std::vector<std::string> ours = {besideThisProgram("orvane-analyse"), path};
    const std::vector<std::string> peer = {"aubio", "tempo", path};
    std::array<double, 3> ourCpu{}, peerCpu{}, ourWall{}, peerWall{};
    for (auto _ : state) {
        // Alternating, so that a change of the machine's load meets both.
        for (std::size_t run = 0; run < 3; ++run) {
            const ProcessTime a = timeProcess(ours);
            const ProcessTime b = timeProcess(peer);
            if (!a.ok || !b.ok) {
                state.SkipWithError(a.ok ? "aubio tempo failed" : "orvane-analyse failed (built beside this benchmark?)");
                return;
            }
            ourCpu[run] = a.cpu;
            peerCpu[run] = b.cpu;
            ourWall[run] = a.wall;
            peerWall[run] = b.wall;
        }
    }
    const double seconds = lengthInSeconds(path);
    state.counters["ours_cpu_s"] = median(ourCpu);
    state.counters["peer_cpu_s"] = median(peerCpu);
    state.counters["peer_over_ours"] = median(peerCpu) / median(ourCpu);
    state.counters["ours_x_realtime_cpu"] = seconds / median(ourCpu);
    state.counters["peer_x_realtime_cpu"] = seconds / median(peerCpu);
    state.counters["ours_wall_s"] = median(ourWall);
    state.counters["peer_wall_s"] = median(peerWall);
}
BENCHMARK_CAPTURE(BM_Peer, wav, std::string("wav"))->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, mp3, std::string("mp3"))->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// ------------------------------------------------------------------ stop

enum class StopMoment { Decoding, Finishing };

using Clock = std::chrono::steady_clock;

// One run of the 20-minute track, watched from the analysis thread: the time
// of its first progress message at or above `percent`, of its last progress
// message (sent when decoding has ended, right before the loudness reading
// and the beat tracker's finishing steps) and of its end.
struct WatchedRun {
    explicit WatchedRun(const std::string& path, float percent) : queue(oneTrack(path))
    {
        QObject::connect(&queue, &BassDetectBPMThread::analyze_message, &queue,
                         [this, percent](dj::AUDIOEnum, int, QVariant value) {
                             const auto m = value.value<dj::AudioAnalyzeData>();
                             if (m.state != 1)
                                 return;
                             lastProgress = Clock::now();
                             if (m.percent >= percent && !std::exchange(sent, true)) {
                                 firstAtPercent = lastProgress;
                                 reached.set_value();
                             }
                         },
                         Qt::DirectConnection);
        queue.start(QThread::LowestPriority);
    }

    BassDetectBPMThread queue;
    std::promise<void> reached;
    bool sent = false;
    Clock::time_point firstAtPercent;
    Clock::time_point lastProgress;
};

double secondsBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The iteration time is the time stop() takes, when it comes at 10 per cent
// of the decoding or halfway through the finishing steps. The finishing
// steps end with the beat tracking, which a stop does not cut short; a stop
// before them skips them. A first run without a stop measures them
// (counter finish_ms: from the last progress message to the end of the run)
// and how long after the first 99 per cent message they start.
void BM_Stop(benchmark::State& state, StopMoment moment)
{
    const std::string path = twentyMinutes();
    if (missing(state, path))
        return;
    double finish = 0.0;
    double lead = 0.0;
    if (moment == StopMoment::Finishing) {
        WatchedRun calibration(path, 99.0f);
        calibration.queue.wait();
        finish = secondsBetween(calibration.lastProgress, Clock::now());
        lead = secondsBetween(calibration.firstAtPercent, calibration.lastProgress);
        state.counters["finish_ms"] = 1000.0 * finish;
    }
    for (auto _ : state) {
        WatchedRun run(path, moment == StopMoment::Decoding ? 10.0f : 99.0f);
        run.reached.get_future().wait();
        if (moment == StopMoment::Finishing)
            std::this_thread::sleep_for(std::chrono::duration<double>(lead + 0.5 * finish));
        const auto start = Clock::now();
        run.queue.stop();
        state.SetIterationTime(secondsBetween(start, Clock::now()));
    }
}
BENCHMARK_CAPTURE(BM_Stop, decoding, StopMoment::Decoding)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK_CAPTURE(BM_Stop, finishing, StopMoment::Finishing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
