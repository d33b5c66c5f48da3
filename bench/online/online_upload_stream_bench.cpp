// The track upload of a 300 MB recording to a loopback HTTPS server that
// reads and hashes the body without keeping it. Counters: mb_per_s, the
// upload's throughput; rss_growth_mb, how much the process's peak resident
// size grew during the first upload (the file is streamed, so this stays far
// below its size); curl_ratio, our time over that of `curl -F` sending the
// same file to the same server (the server runs in this process either way).
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/track_uploader.h"
#include "online/soundcloud/upload_fields.h"
#include "support/loopback_http_server.h"
#include "support/test_certificates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

namespace {

using orvane::test::LoopbackHttpServer;
using orvane::test::TestCertificates;

// Counted in decimal megabytes, so mb_per_s is 300 divided by the mean seconds per upload: an
// upload taking 2.5 s reports 120.
constexpr qint64 kFileBytes = 300LL * 1000 * 1000;

// Creates a QCoreApplication only when none exists, so the event loops below have an application.
// The argument count and vector are static because the application object keeps referring to them
// for as long as it lives.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "online_upload_stream";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

bool writeRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One 1 MiB block is filled once by a linear congruential generator, taking the top byte of
    // each state, and then written over and over.
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : block) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    // 300,000,000 bytes is 286 full 1,048,576-byte blocks plus 107,264 bytes, so the min trims
    // only the last write.
    for (qint64 written = 0; written < kFileBytes; written += block.size()) {
        block[0] = char(written >> 20);  // no two blocks alike
        if (file.write(block.constData(), std::min<qint64>(block.size(), kFileBytes - written)) < 0)
            return false;
    }
    return true;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is a high-water mark
    // that never falls, which is why growth is measured against a reading taken before the first
    // upload.
    return double(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Uploads and waits for the result; false when it failed.
bool upload(CommandLineInfo& bag)
{
    TrackUploader uploader(nullptr, &bag);
    QEventLoop loop;
    bool ok = false;
    // The loop runs until uploadFinished quits it, and ok keeps the result that signal carried.
    QObject::connect(&uploader, &TrackUploader::uploadFinished, &loop, [&](bool result) {
        ok = result;
        loop.quit();
    });
    uploader.UploadTrack();
    loop.exec();
    return ok;
}

// The same file through curl -F; its seconds, or a negative number.
double curlSeconds(const LoopbackHttpServer& server, const QString& authority, const QString& file)
{
    QProcess curl;
    QEventLoop loop;
    // Both finished and errorOccurred quit the loop, so a curl that fails to start does not leave
    // exec waiting.
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    // The -F fields build a multipart form, and "@file" makes curl read the recording from disk.
    // --cacert trusts the test authority. --noproxy "*" keeps the request on loopback, and the
    // response is thrown away.
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--noproxy"),
                QStringLiteral("*"), QStringLiteral("--cacert"), authority, QStringLiteral("-F"),
                QStringLiteral("oauth_token=bench"), QStringLiteral("-F"),
                QStringLiteral("track[asset_data]=@") + file,
                server.url(QStringLiteral("/tracks.json?client_id=bench")).toString()});
    loop.exec();
    const double seconds = secondsSince(start);
    // A crash or a nonzero exit code gives -1, and then curl_ratio is left unset.
    return curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0 ? seconds : -1.0;
}

void BM_OnlineUploadStream(benchmark::State& state)
{
    ensureApplication();
    const TestCertificates& certificates = TestCertificates::trusted();
    if (!certificates.isValid()) {
        state.SkipWithError("no test certificates (openssl)");
        return;
    }
    certificates.trustInThisProcess();
    QTemporaryDir folder;
    const QString recording = QDir(folder.path()).filePath(QStringLiteral("recording.ogg"));
    const QString authority = QDir(folder.path()).filePath(QStringLiteral("authority.pem"));
    QFile authorityFile(authority);
    if (!writeRecording(recording) || !authorityFile.open(QIODevice::WriteOnly)
        || authorityFile.write(certificates.authority().toPem()) < 0) {
        state.SkipWithError("the files could not be written");
        return;
    }
    authorityFile.close();
    LoopbackHttpServer server(certificates.serverConfiguration());
    // A kept-body limit of 0 means the server holds none of the 300 MB, so its memory does not
    // count in rss_growth_mb.
    server.setKeptBodyLimit(0);
    server.answer(QStringLiteral("/tracks.json"), {201, "application/json", R"({"permalink_url":"https://127.0.0.1/b"})"});
    qputenv("ORVANE_SOUNDCLOUD_API_URL", server.url().toEncoded());

    CommandLineInfo bag;
    bag.setProperty(OAUTH_TOKEN, QStringLiteral("bench"));
    bag.setProperty(ASSET_DATA, recording);
    // rssGrowth starts negative so that it is set only after the first upload. Later uploads
    // cannot change it.
    const double rssBefore = peakRssMb();
    double rssGrowth = -1.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!upload(bag)) {
            state.SkipWithError("the upload failed");
            return;
        }
        seconds += secondsSince(start);
        if (rssGrowth < 0.0)
            rssGrowth = peakRssMb() - rssBefore;
    }
    // For example, 2 uploads totalling 5 s give 2.5 s each. If curl then takes 2 s, curl_ratio is
    // 1.25.
    const double ours = seconds / double(state.iterations());
    state.counters["mb_per_s"] = double(kFileBytes) / 1e6 / ours;
    state.counters["rss_growth_mb"] = rssGrowth;
    // curl runs once, after the timed loop, against the same server and file.
    const double theirs = curlSeconds(server, authority, recording);
    if (theirs > 0.0)
        state.counters["curl_ratio"] = ours / theirs;
    qunsetenv("ORVANE_SOUNDCLOUD_API_URL");
}

// Real time is used because the upload mostly waits inside event loops, where CPU time would
// undercount it.
BENCHMARK(BM_OnlineUploadStream)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
