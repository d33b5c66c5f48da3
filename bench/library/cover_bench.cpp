// The covers of 50 track table rows: 50 MP3 files with a 500 x 500 JPEG
// picture in their tags, each asked for at 40 x 40 with a row value, timed
// from the 50 requests to the 50th answer delivered in this (the GUI) thread;
// with the cover cache empty (cold) and with its unscaled store holding the
// 50 pictures (warm). Beside them the bare loop that reads each picture with
// TagLib and scales it with QImage::scaled, and the GUI thread's cost of one
// answer: the cache lookup under its lock.
#include "tagged_mp3_files.h"

#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <benchmark/benchmark.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace {

using dj::CoverImageManager;
using dj::dbase::HPlaylistDatabase;
using dj::dbase::TrackPtr;

constexpr int kRows = 50;
const QSize kCell(40, 40);

QStringList noVolumes() { return {}; }

QByteArray coverJpeg()
{
    QImage image(500, 500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The application object, a home folder and the library with the 50 tracks.
struct Rows {
    QStringList files;
    QList<TrackPtr> tracks;
    int answers = 0;
};

Rows* rows()
{
    static int argc = 1;
    static char name[] = "cover_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static std::unique_ptr<QTemporaryDir> home;
    static std::unique_ptr<QTemporaryDir> folder;
    static Rows made;
    if (home)
        return made.files.size() == kRows ? &made : nullptr;
    home = std::make_unique<QTemporaryDir>();
    dj::dbase::setVolumeLister(noVolumes);
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + QStringLiteral("/.config")));
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cover-bench-XXXXXX"));
    const QString source = folder->filePath(QStringLiteral("source.mp3"));
    const QString command = QStringLiteral("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi "
                                           "-i sine=frequency=440:duration=2:sample_rate=44100 -ac 2 "
                                           "-c:a libmp3lame -b:a 128k -id3v2_version 0 '%1'")
                                .arg(source);
    if (std::system(command.toUtf8().constData()) != 0)
        return nullptr;
    const QByteArray cover = coverJpeg();
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    library->LoadDatabase(dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
    for (int n = 0; n < kRows; ++n) {
        const QString path = folder->filePath(QStringLiteral("row %1.mp3").arg(n, 2, 10, QLatin1Char('0')));
        QFile::copy(source, path);
        orvane::bench::tagBenchFile(path, n, cover);
        made.files.append(path);
        made.tracks.append(TrackPtr::create(QFileInfo(path), false, false));
        library->m_allTracksInsert(path, made.tracks.last());
    }
    QObject::connect(library, &HPlaylistDatabase::updateCoverForTrack, library,
                     [](const QString&, QSize, const QVariant&) { ++made.answers; });
    return &made;
}

// Asks for the 50 rows' covers and waits for the 50 answers.
void askForRows(Rows& r)
{
    r.answers = 0;
    for (int row = 0; row < kRows; ++row)
        HPlaylistDatabase::getInstance()->ProcessTracksCover(r.tracks.at(row), kCell, QVariant(row));
    while (r.answers < kRows)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void coversOfRows(benchmark::State& state, bool warm)
{
    Rows* r = rows();
    if (!r) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    CoverImageManager* cache = CoverImageManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        cache->resetForTests();
        if (warm) {
            askForRows(*r);  // fills the unscaled store
            cache->clearScaledForTests();
        }
        state.ResumeTiming();
        askForRows(*r);
    }
}

void BM_CoversOfFiftyRowsCold(benchmark::State& state) { coversOfRows(state, false); }
BENCHMARK(BM_CoversOfFiftyRowsCold)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_CoversOfFiftyRowsWarm(benchmark::State& state) { coversOfRows(state, true); }
BENCHMARK(BM_CoversOfFiftyRowsWarm)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The baseline: TagLib's picture frame of each file, decoded and scaled.
void BM_BareTagLibReadAndScale(benchmark::State& state)
{
    Rows* r = rows();
    if (!r) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    for (auto _ : state) {
        for (const QString& path : std::as_const(r->files)) {
            TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
            const TagLib::ID3v2::FrameList frames =
                file.ID3v2Tag() ? file.ID3v2Tag()->frameList("APIC") : TagLib::ID3v2::FrameList();
            if (frames.isEmpty()) {
                state.SkipWithError("a file has no picture");
                return;
            }
            const TagLib::ByteVector data =
                static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture();
            const QImage picture =
                QImage::fromData(QByteArrayView(reinterpret_cast<const uchar*>(data.data()), qsizetype(data.size())));
            const QImage scaled = picture.scaled(kCell, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(scaled.constBits());
        }
    }
}
BENCHMARK(BM_BareTagLibReadAndScale)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// What the GUI thread pays per answer: the three-path lookup of a cached cover.
void BM_LookupPerAnswer(benchmark::State& state)
{
    Rows* r = rows();
    if (!r) {
        state.SkipWithError("the files could not be made (ffmpeg)");
        return;
    }
    CoverImageManager* cache = CoverImageManager::getInstance();
    cache->resetForTests();
    askForRows(*r);
    int row = 0;
    for (auto _ : state) {
        const QImage image = cache->getImage(QString(), r->files.at(row), kCell);
        benchmark::DoNotOptimize(image.constBits());
        row = (row + 1) % kRows;
    }
}
BENCHMARK(BM_LookupPerAnswer)->Unit(benchmark::kNanosecond);

}  // namespace
