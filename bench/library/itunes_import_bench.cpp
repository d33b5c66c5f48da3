// The iTunes library import on a generated library of 20,000 tracks and 200
// playlists, in tracks per second, beside a bare pass of the XML stream
// reader over the same bytes that only reads the tokens.
#include "itunes_library_xml.h"

#include "library/playlists/itunes_importer_worker.h"

#include <QtCore/QBuffer>
#include <QtCore/QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {

constexpr int kBenchTracks = 20000;
constexpr int kBenchPlaylists = 200;

// The XML is generated on the first call and kept for the process, so both benchmarks parse the
// same bytes.
const QByteArray& benchLibrary()
{
    static const QByteArray bytes = itunes_test::generatedLibrary(kBenchTracks, kBenchPlaylists, QStringLiteral("/Music/Bench"));
    return bytes;
}

void BM_ItunesImportRead(benchmark::State& state)
{
    // This is taken before the timed loop, so the one-time generation is never timed.
    QByteArray bytes = benchLibrary();
    qint64 tracks = 0;
    for (auto _ : state) {
        // Each pass uses a fresh buffer opened at the start of the bytes.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // Each pass also uses a new worker, so nothing read in an earlier pass is carried into the
        // next.
        dj::dbase::ITunesImporterWorker worker;
        QObject::connect(&worker, &dj::dbase::ITunesImporterWorker::trackAdded,
                         [&](int, const dj::dbase::TrackPtr&) { ++tracks; });
        worker.readLibrary(&buffer);
    }
    // The count covers all iterations; for example, 3 iterations must give 60,000 tracks.
    if (tracks != qint64(kBenchTracks) * state.iterations())
        state.SkipWithError("not every track was read");
    // kIsRate divides the count by the elapsed time, which gives tracks per second.
    state.counters["tracks_per_s"] = benchmark::Counter(double(tracks), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(qint64(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ItunesImportRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareXmlTokenPass(benchmark::State& state)
{
    QByteArray bytes = benchLibrary();
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);
        qint64 tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    // No tracks are parsed here, so the rate assumes 20,000 per pass to stay comparable with the
    // import.
    state.counters["tracks_per_s"] = benchmark::Counter(double(kBenchTracks) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    state.SetBytesProcessed(qint64(bytes.size()) * state.iterations());
}
BENCHMARK(BM_BareXmlTokenPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
