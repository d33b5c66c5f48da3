// Tag reading over 1,000 tagged MP3 files (10 s each, 128 kbit/s, an ID3v2.4
// tag with seven texts, a BPM and a 64 x 64 PNG cover) made by the benchmark
// in a temporary folder, in files per second: the tag reader with the cover
// flag clear (stream properties through the file probe included) and set, and
// beside them a bare TagLib::FileRef pass that reads only title and artist.
#include "tagged_mp3_files.h"

#include "library/models/tags/tags_management.h"

#include <QtCore/QFile>

#include <benchmark/benchmark.h>

#include <taglib/fileref.h>

namespace {

using orvane::bench::benchFiles;
using orvane::bench::kFiles;

// Runs `readOne` on every file per iteration and reports files per second.
template <typename ReadOne>
void overAllFiles(benchmark::State& state, ReadOne readOne)
{
    const QStringList& files = benchFiles();
    if (files.size() != kFiles) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    qint64 read = 0;
    for (auto _ : state) {
        for (const QString& path : files) {
            if (!readOne(path))
                state.SkipWithError("a file was not read");
            ++read;
        }
    }
    state.counters["files_per_s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
}

void readTags(benchmark::State& state, bool readCover)
{
    overAllFiles(state, [readCover](const QString& path) {
        dj::AudioMediaInfo info;
        dj::audio::TagsManagement().readTags(path, &info, readCover);
        benchmark::DoNotOptimize(info.title.size());
        return !info.title.isEmpty() && (readCover ? !info.cover.isNull() : info.length > 0.0);
    });
}

void BM_ReadTagsWithStreamProperties(benchmark::State& state) { readTags(state, false); }
BENCHMARK(BM_ReadTagsWithStreamProperties)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTagsWithCover(benchmark::State& state) { readTags(state, true); }
BENCHMARK(BM_ReadTagsWithCover)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareFileRefTitleArtist(benchmark::State& state)
{
    overAllFiles(state, [](const QString& path) {
        const TagLib::FileRef file(QFile::encodeName(path).constData());
        const unsigned int letters = file.tag()->title().size() + file.tag()->artist().size();
        benchmark::DoNotOptimize(letters);
        return letters > 0;
    });
}
BENCHMARK(BM_BareFileRefTitleArtist)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
