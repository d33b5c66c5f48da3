// The master recorder. BM_EncodingDspBlock: the recorder's DSP on a
// 1024-frame block of the stereo master mix at 44.1 kHz, with the recording
// volume at 1 and at 0.8 (the scaled copy); 10 recordings of 400 blocks each
// (a recording's ring holds 10 s), the recorder thread draining between them.
// worst_pct and p999_pct: the worst and the 99.9th percentile call time as a
// percentage of the block's duration (CPU time of the calling thread);
// allocations: operator new calls inside the timed calls (expected 0).
//
// BM_RecordOffline: ten minutes of a generated two-tone mix rendered on the
// no-sound output as fast as the recorder keeps up, recorded to WAV (format
// 0) or MP3 through /usr/bin/lame at 128 kbit/s (format 1). realtime_factor:
// seconds of audio per second of wall time, from the start of the recording
// to the end of the stop (the file complete). For MP3, lame_cpu_s is the CPU
// time of the lame child; lame_file_cpu_s that of lame encoding the same
// float WAV from disk with the same bitrate, and lame_cpu_ratio the first
// over the second.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/io/recorder_thread.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/sound_mixer.h"
#include "support/allocation_watch.h"
#include "support/block_timing.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using dj::audio::AudioMixer;
using dj::audio::BassRecordStream;

constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;

// An endless two-tone stereo mix, generated in the read.
struct BenchMix {
    double phase = 0.0;
    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* m = static_cast<BenchMix*>(user);
        auto* out = static_cast<float*>(buffer);
        for (std::uint32_t f = 0; f < bytes / 8; ++f) {
            out[2 * f] = float(0.3 * std::sin(m->phase * 440.0) + 0.1 * std::sin(m->phase * 3100.0));
            out[2 * f + 1] = float(0.3 * std::sin(m->phase * 660.0) + 0.1 * std::sin(m->phase * 5300.0));
            m->phase += 2.0 * M_PI / kRate;
        }
        return {bytes, false};
    }
};

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The no-sound output on a manual clock with a Master mixer on it, and the
// recording settings pointing at a temporary folder.
class RecorderBench {
public:
    RecorderBench()
    {
        dj::settings_manager::set_read_only(true);
        snd::configSet(snd::Config::NullOutputChannels, 2);
        snd::deviceSetClock(snd::kNullOutputDevice, clock);
        const auto card = QSharedPointer<dj::audio::AudioDevice>::create(
            QStringLiteral("No sound output"), QStringLiteral("No sound output"), QStringLiteral("nosound-output"),
            QString(), dj::audio::AudioDeviceTypeEnum::Default, -1, false);
        master =
            std::make_unique<AudioMixer>(dj::audio::AudioElement(dj::audio::AudioElement_Master, false, 0, card, 0));
        ok = master->init(kRate, 0, &volume);
        recorder.SetMixer(master.get());
    }
    ~RecorderBench()
    {
        recorder.close();
        if (source)
            snd::streamFree(source);
        master.reset();
        snd::deviceFree(snd::kNullOutputDevice);
        snd::deviceSetClock(snd::kNullOutputDevice, nullptr);
    }
    void settings(int format)
    {
        dj::global_settings.record.update([&](dj::cfg_record& r) {
            r.directory = folder.path();
            r.filename = QStringLiteral("bench");
            r.format = format;
            r.file_size = 4194303.0;
        });
        dj::settings_manager::instance()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"),
                                                       QStringLiteral("/usr/bin/lame"));
        dj::settings_manager::instance()->set_property(dj::SETTINGS_audio, QStringLiteral("record-bitrate"),
                                                       QStringLiteral("128"));
    }
    void playMix()
    {
        snd::deviceSet(snd::kNoSoundDevice);
        source = snd::streamCreate(kRate, 2, snd::kFloat | snd::kDecode, &BenchMix::proc, &mix);
        snd::mixerAddChannel(master->stream(), source, 0);
    }

    // Records ten minutes of the mix, rendered as fast as the recorder keeps up.
    void recordTenMinutes()
    {
        constexpr std::uint64_t kTotalFrames = 600ull * kRate;
        constexpr std::uint64_t kStep = 4410;
        recorder.encodeStart();
        for (std::uint64_t done = 0; done < kTotalFrames; done += kStep) {
            clock->advance(kStep);
            clock->waitRendered();
            // Ahead of the recorder by at most a second.
            while (recorder.recorderThread().bufferedBytes() > std::size_t(kRate) * 8)
                QThread::usleep(200);
        }
        recorder.encodeStop();
    }

    std::shared_ptr<snd::ManualClock> clock = std::make_shared<snd::ManualClock>();
    std::atomic<float> volume{1.0f};
    std::unique_ptr<AudioMixer> master;
    BassRecordStream recorder;
    QTemporaryDir folder;
    BenchMix mix;
    snd::Handle source = 0;
    bool ok = false;
};

void BM_EncodingDspBlock(benchmark::State& state)
{
    RecorderBench bench;
    if (!bench.ok) {
        state.SkipWithError("the output did not open");
        return;
    }
    bench.settings(0);
    bench.recorder.setRecordingVolume(float(state.range(0)) / 100.0f);
    constexpr int kRecordings = 10;
    constexpr int kBlocksEach = 400;
    std::vector<float> block(std::size_t(kBlockFrames) * 2);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = float(0.3 * std::sin(0.01 * double(i)));
    const auto bytes = std::uint32_t(block.size() * sizeof(float));
    std::vector<double> times;
    orvane::test::AllocationCounts allocations;
    for (auto _ : state) {
        for (int r = 0; r < kRecordings; ++r) {
            bench.recorder.encodeStart();
            for (int b = 0; b < kBlocksEach; ++b) {
                double took = 0.0;
                {
                    orvane::test::AllocationWatch watch;
                    const double start = orvane::bench::threadSeconds();
                    dj::audio::EncodingDSP(0, bench.master->stream(), block.data(), bytes, &bench.recorder);
                    took = orvane::bench::threadSeconds() - start;
                    allocations.allocations += watch.allocations();
                    allocations.releases += watch.releases();
                }
                times.push_back(took);
            }
            bench.recorder.encodeStop();
        }
    }
    orvane::bench::reportBlockShares(state, times, double(kBlockFrames) / kRate);
    state.counters["allocations"] = double(allocations.allocations + allocations.releases);
}
BENCHMARK(BM_EncodingDspBlock)->ArgName("volume_pct")->Arg(100)->Arg(80)->Iterations(1);

void BM_RecordOffline(benchmark::State& state)
{
    const int format = int(state.range(0));
    if (format == 1 && !QFile::exists(QStringLiteral("/usr/bin/lame"))) {
        state.SkipWithError("no /usr/bin/lame");
        return;
    }
    RecorderBench bench;
    if (!bench.ok) {
        state.SkipWithError("the output did not open");
        return;
    }
    bench.settings(format);
    bench.playMix();
    double seconds = 0.0;
    double lameCpu = 0.0;
    for (auto _ : state) {
        const double childrenBefore = childCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        bench.recordTenMinutes();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lameCpu = childCpuSeconds() - childrenBefore;
    }
    const QStringList files = bench.recorder.recordedFiles();
    if (files.size() != 1 || !QFile::exists(files[0]) || bench.recorder.recorderThread().isRunning()) {
        state.SkipWithError("the recording did not complete");
        return;
    }
    state.counters["realtime_factor"] = 600.0 / seconds;
    state.counters["file_mb"] = double(QFileInfo(files[0]).size()) / 1e6;
    if (format != 1)
        return;
    // The same mix as a float WAV, encoded by lame from disk.
    bench.settings(0);
    bench.recordTenMinutes();
    const QString wav = bench.recorder.recordedFiles().value(0);
    const double before = childCpuSeconds();
    QProcess lame;
    lame.start(QStringLiteral("/usr/bin/lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                                                 wav, bench.folder.filePath(QStringLiteral("from-disk.mp3"))});
    lame.waitForFinished(-1);
    const double fileCpu = childCpuSeconds() - before;
    state.counters["lame_cpu_s"] = lameCpu;
    state.counters["lame_file_cpu_s"] = fileCpu;
    state.counters["lame_cpu_ratio"] = fileCpu > 0.0 ? lameCpu / fileCpu : 0.0;
}
BENCHMARK(BM_RecordOffline)->ArgName("format")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
