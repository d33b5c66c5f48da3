// The Ogg re-encoder of finished recordings. BM_VorbisEncodeTenMinutes: a
// generated ten-minute stereo float WAV file at 44.1 kHz (two tones per
// channel) re-encoded at quality 5 by the re-encoder's thread, from its start
// to its end (the Ogg file complete and renamed). realtime_factor: seconds of
// audio per second of wall time; rss_growth_mb: how much the process's peak
// resident size grew during the first run (0 when an earlier peak was
// higher); ffmpeg_ratio: our wall time over that of
// `ffmpeg -i in.wav -c:a libvorbis -q:a 5` on the same file (the same library
// underneath); ffmpeg_peak_rss_mb: the peak resident size of that process.
#include "audio/engine/io/vorbis_encode_thread.h"
#include "platform/sound/wav_file_output.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 600;

// Writes the ten-minute file in one-second pieces; false on failure.
bool writeTenMinutes(const QString& path)
{
    snd::detail::WavFileOutput out(snd::SampleFormat{kRate, 2, true});
    if (!out.open(QFile::encodeName(path).toStdString()))
        return false;
    std::vector<float> second(std::size_t(kRate) * 2);
    std::uint64_t frame = 0;
    for (int s = 0; s < kSeconds; ++s) {
        for (int f = 0; f < kRate; ++f, ++frame) {
            const double t = double(frame) / kRate;
            second[std::size_t(f) * 2] = float(0.3 * std::sin(2 * M_PI * 440.0 * t) + 0.1 * std::sin(2 * M_PI * 3100.0 * t));
            second[std::size_t(f) * 2 + 1] = float(0.3 * std::sin(2 * M_PI * 660.0 * t) + 0.1 * std::sin(2 * M_PI * 5300.0 * t));
        }
        const auto* bytes = reinterpret_cast<const char*>(second.data());
        std::size_t done = 0;
        while (done < second.size() * 4) {
            const ssize_t n = out.writeSome(bytes + done, second.size() * 4 - done);
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
    }
    return out.finish(std::uint64_t(kSeconds) * kRate * 8, true);
}

double peakRssMb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_VorbisEncodeTenMinutes(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString wav = QDir(folder.path()).filePath(QStringLiteral("mix.wav"));
    if (!writeTenMinutes(wav)) {
        state.SkipWithError("the WAV file could not be written");
        return;
    }
    const double rssBefore = peakRssMb(RUSAGE_SELF);
    double rssGrowth = -1.0;
    double seconds = 0.0;
    for (auto _ : state) {
        dj::audio::VorbisEncodeThread thread;
        thread.init(wav, 5, kRate, 2);
        const auto start = std::chrono::steady_clock::now();
        thread.start(QThread::LowestPriority);
        thread.wait();
        seconds += secondsSince(start);
        if (rssGrowth < 0.0)
            rssGrowth = peakRssMb(RUSAGE_SELF) - rssBefore;
        if (thread.getEncPath().isEmpty()) {
            state.SkipWithError("the re-encoding failed");
            return;
        }
        QFile::remove(thread.getEncPath());
    }
    const double ours = seconds / double(state.iterations());

    const auto start = std::chrono::steady_clock::now();
    const int code = QProcess::execute(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-y"), QStringLiteral("-i"), wav, QStringLiteral("-c:a"),
                                        QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("5"),
                                        QDir(folder.path()).filePath(QStringLiteral("ffmpeg.ogg"))});
    const double theirs = secondsSince(start);
    state.counters["realtime_factor"] = double(kSeconds) / ours;
    state.counters["rss_growth_mb"] = rssGrowth;
    if (code == 0) {
        state.counters["ffmpeg_ratio"] = ours / theirs;
        state.counters["ffmpeg_peak_rss_mb"] = peakRssMb(RUSAGE_CHILDREN);
    }
}

BENCHMARK(BM_VorbisEncodeTenMinutes)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
