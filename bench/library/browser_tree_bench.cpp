// The browser tree's nodes in the GUI thread.
// - The Artist node's fill-in over 100,000 library tracks with 20,000
//   distinct artists (the nodes made, sorted and the artist set swapped in),
//   with the heap bytes per artist node as a counter; baseline: GetArtists
//   and std::sort of the same texts alone.
// - DirReady of a folder node for a listing of 10,000 sub-folders (the child
//   nodes made); baseline: the listing thread's entryInfoList of the same
//   folder.
#include "artist_library.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_tree_item.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {

using namespace dj::dbase;

constexpr int kTracks = 100000;
constexpr int kArtists = 20000;
constexpr int kFolders = 10000;
constexpr QDir::Filters kTreeFilters = QDir::Dirs | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot;
constexpr QDir::SortFlags kTreeSort = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;

// A home of its own with the library holding the generated tracks (once).
HPlaylistDatabase* library()
{
    static int argc = 1;
    static char name[] = "browser_tree_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir home;
    static HPlaylistDatabase* made = orvane::bench::libraryWithArtists(home.path(), kTracks, kArtists);
    return made;
}

// A folder of kFolders empty sub-folders (once).
const QString& bigFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir folder(dir.path());
        for (int i = 0; i < kFolders; ++i)
            folder.mkdir(QStringLiteral("Folder %1").arg(i));
        return dir.path();
    }();
    return path;
}

std::unique_ptr<BrowserTreeItem> artistNode()
{
    auto node = std::make_unique<BrowserTreeItem>(nullptr);
    node->fileInfo = QFileInfo(QStringLiteral("Artist"));
    node->category = CATEGORY_artist;
    node->expandable = true;
    return node;
}

void BM_ArtistNodePopulate(benchmark::State& state)
{
    library();
    double bytesPerNode = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto node = artistNode();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        node->populate(true);
        state.PauseTiming();
        bytesPerNode = double(mallinfo2().uordblks - before) / node->ChildrenCount();
        if (node->ChildrenCount() != kArtists)
            state.SkipWithError("wrong artist count");
        node.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_node"] = bytesPerNode;
}
BENCHMARK(BM_ArtistNodePopulate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ArtistsSortBaseline(benchmark::State& state)
{
    HPlaylistDatabase* db = library();
    for (auto _ : state) {
        QStringList artists = db->GetArtists();
        std::sort(artists.begin(), artists.end());
        benchmark::DoNotOptimize(artists.data());
    }
}
BENCHMARK(BM_ArtistsSortBaseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DirReadyBigFolder(benchmark::State& state)
{
    auto info = BrowserTreeInfoPtr::create();
    info->path = bigFolder();
    info->entries = QDir(bigFolder()).entryInfoList({}, kTreeFilters, kTreeSort);
    info->lastModified = QFileInfo(bigFolder()).lastModified();
    for (auto _ : state) {
        state.PauseTiming();
        auto node = std::make_unique<BrowserTreeItem>(nullptr);
        node->fileInfo = QFileInfo(bigFolder());
        node->category = CATEGORY_folder;
        node->path = bigFolder();
        state.ResumeTiming();
        node->DirReady(info);
        state.PauseTiming();
        if (node->ChildrenCount() != kFolders)
            state.SkipWithError("wrong folder count");
        node.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirReadyBigFolder)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_EntryInfoListBaseline(benchmark::State& state)
{
    const QString& folder = bigFolder();
    for (auto _ : state) {
        const QFileInfoList entries = QDir(folder).entryInfoList({}, kTreeFilters, kTreeSort);
        if (entries.size() != kFolders)
            state.SkipWithError("wrong folder count");
    }
}
BENCHMARK(BM_EntryInfoListBaseline)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
