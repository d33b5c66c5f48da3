// The cover finder over real MP3 files (with and without tag pictures), real
// JPEG files and a real library: the serving order of its queue, the jobs
// (cache, tags, album picture file, covers folder, no cover), hostile
// pictures, a request that comes as the thread ends, and the shut-down during
// a run. The thread is held by its test hook where a test needs it; nothing
// sleeps.
#include "library/db/cover_provider_thread.h"
#include "library/db/covers/cover_image_fetcher.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/library_db_test_support.h"
#include "library/models/tags/tag_writers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cover_provider_test {

using namespace library_db_test;
using dj::CoverImageManager;
using dj::dbase::CoverProviderThread;
using dj::dbase::TrackPtr;

// Answers true to every call, with its arguments unused. It is passed to Cleanup before the saved
// row is read.
bool keepSaving(int, void*) { return true; }

// Encodes the image into bytes through an in-memory QBuffer, for tag pictures and picture files.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The reflected CRC-32 with polynomial 0xedb88320, which PNG uses over each chunk's type and data.
// `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is
// XORed in only on a set bit.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first: 60000 = 0xEA60 gives the bytes 00 00 EA 60.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// A PNG signature and header chunk that claim 60,000 x 60,000 pixels, with a
// few bytes of image data.
QByteArray hugePngHeader()
{
    // The 13-byte header body is width, height and five single-byte fields. With correct CRCs a
    // decoder reads the claimed size before it finds the data too short.
    QByteArray header = QByteArray("IHDR") + bigEndian32(60000) + bigEndian32(60000) + QByteArray("\x08\x06\0\0\0", 5);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += bigEndian32(13) + header + bigEndian32(crc32(header));
    const QByteArray data = QByteArray("IDAT") + QByteArray("\x78\x9c\x01\x02", 4);
    png += bigEndian32(4) + data + bigEndian32(crc32(data));
    return png;
}

// A JPEG start and frame header that claim 60,000 x 60,000 pixels.
QByteArray hugeJpegHeader()
{
    // Only a start and a frame header, followed by 64 bytes of 0x55, with no scan data and no end
    // marker.
    QByteArray jpeg("\xff\xd8\xff\xc0\x00\x11\x08", 7);
    jpeg += QByteArray("\xea\x60\xea\x60\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 14);
    return jpeg + QByteArray(64, '\x55');
}

// Records the files the thread reads, optionally holding it before the
// read that follows `allowed` reads, and the answers it gives.
class CoverGate {
public:
    // Records the read and then blocks while more reads have been recorded than are allowed. With
    // allow(0), the first read records its name and waits until a later allow() raises the limit.
    void beforeRead(const QString& path)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reads.append(QFileInfo(path).completeBaseName());
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_reads.size() <= m_allowed; });
    }
    // Counts held reads too, because a read is recorded before it blocks.
    void waitForReads(qsizetype count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_reads.size() >= count; });
    }
    void allow(qsizetype reads)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_allowed = reads;
        m_changed.notify_all();
    }
    // Formats each answer as "name WxH data". data is "null" for a null variant, "sizeWxH" for a
    // QSize, and otherwise its text, for example "none 0x0 size0x0".
    void answer(const QString& path, QSize size, const QVariant& data)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.append(
            QStringLiteral("%1 %2x%3 %4")
                .arg(QFileInfo(path).completeBaseName())
                .arg(size.width())
                .arg(size.height())
                .arg(data.isNull() ? QStringLiteral("null")
                     : data.typeId() == QMetaType::QSize
                         ? QStringLiteral("size%1x%2").arg(data.toSize().width()).arg(data.toSize().height())
                         : data.toString()));
    }
    QString reads()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_reads.join(QLatin1Char(' '));
    }
    QStringList answers()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // With no limit, no read is held.
    qsizetype m_allowed = LLONG_MAX;
    QStringList m_reads;
    QStringList m_answers;
};

class CoverFiles {
public:
    // An MP3 "<name>.mp3" with the given album and, when not null, a tag
    // picture of these bytes.
    QString mp3(const QString& name, const QByteArray& picture = QByteArray(), const QString& album = QString())
    {
        const QString path = m_folder.filePath(name + QStringLiteral(".mp3"));
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A plain copy is tagged only when a picture or an album is given. The no-cover tracks get
        // an album but no picture.
        if (!picture.isNull() || !album.isEmpty()) {
            tags_test::tagMp3(path, 4, [&](TagLib::ID3v2::Tag* tag) {
                tag->setAlbum(tags_test::utf8(album));
                if (!picture.isNull())
                    tags_test::addPicture(tag, picture);
            });
        }
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// The album column is set only when an album is given.
TrackPtr trackOf(const QString& path, const QString& album = QString())
{
    auto track = TrackPtr::create(QFileInfo(path), false, false);
    if (!album.isEmpty())
        track->setColumn(dj::dbase::COLUMN_album, album);
    return track;
}

// The hook is static and holds the gate by reference, so each test must clear it before the gate
// is destroyed. Only file-read points go to the gate.
void installGate(CoverGate& gate)
{
    CoverProviderThread::setHook(
        [&gate](CoverProviderThread*, CoverProviderThread::HookPoint point, const QString& path) {
            if (point == CoverProviderThread::HookPoint::FileRead)
                gate.beforeRead(path);
        });
}

struct Request {
    const char* name;
    int side = 40;
    int data = 1;
};

struct QueueCase {
    const char* name;
    QList<Request> initial;  // queued before the thread starts
    // The existing case comment does not cover what makes these requests possible: they are queued
    // only while the first read is held by the gate.
    QList<Request> during;   // queued while the thread reads its first track
    const char* reads;
    QStringList answers;
};

TEST(CoverQueue, ServesNewestFirstAndATrackAskedForAgainNext)
{
    const QueueCase cases[] = {
        {"three new tracks, newest first", {{"a"}, {"b"}, {"c"}}, {}, "c b a", {"c 40x40 1", "b 40x40 1", "a 40x40 1"}},
        {"asked for again before the start: next, then the queue resumes",
         {{"a"}, {"b"}, {"c"}, {"a"}},
         {},
         "a c b",
         {"a 40x40 1", "c 40x40 1", "b 40x40 1"}},
        {"asked for again while running: next, then the queue resumes",
         {{"a"}, {"b"}, {"c"}, {"d"}},
         {{"b"}},
         "d b c a",
         {"d 40x40 1", "b 40x40 1", "c 40x40 1", "a 40x40 1"}},
        {"a new track while running comes next",
         {{"a"}, {"b"}},
         {{"c"}},
         "b c a",
         {"b 40x40 1", "c 40x40 1", "a 40x40 1"}},
        {"an identical request adds nothing, another size or value joins the job",
         {{"a"}, {"a"}, {"a", 20, 1}, {"a", 40, 2}, {"a", 20, 1}},
         {},
         "a",
         {"a 40x40 1", "a 20x20 1", "a 40x40 2"}},
    };
    CoverFiles files;
    const QByteArray picture = encoded(filled(64, 64, Qt::red), "PNG");
    QHash<QString, TrackPtr> tracks;
    for (const char* name : {"a", "b", "c", "d"})
        tracks.insert(QString::fromLatin1(name), trackOf(files.mp3(QString::fromLatin1(name), picture)));
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty cache, so every track is read again.
        CoverImageManager::getInstance()->resetForTests();
        CoverGate gate;
        installGate(gate);
        CoverProviderThread thread;
        // DirectConnection records each answer in the serving thread as it is emitted. No event
        // loop is needed.
        QObject::connect(
            &thread, &CoverProviderThread::updateCoverForTrack, &thread,
            [&gate](const QString& path, QSize size, const QVariant& data) { gate.answer(path, size, data); },
            Qt::DirectConnection);
        // Before the start AddTrackToProcess returns false, and while the thread runs it returns
        // true.
        for (const Request& r : c.initial)
            EXPECT_FALSE(
                thread.AddTrackToProcess(tracks.value(QString::fromLatin1(r.name)), QSize(r.side, r.side), r.data));
        // Holds the first read only for cases that queue requests during the run.
        if (!c.during.isEmpty())
            gate.allow(0);
        thread.startServing();
        if (!c.during.isEmpty()) {
            gate.waitForReads(1);  // held in its first job
            for (const Request& r : c.during)
                EXPECT_TRUE(
                    thread.AddTrackToProcess(tracks.value(QString::fromLatin1(r.name)), QSize(r.side, r.side), r.data));
            gate.allow(LLONG_MAX);
        }
        // The thread ends once its queue is empty, so waiting for it means every answer has been
        // recorded.
        thread.wait();
        EXPECT_EQ(gate.reads(), QString::fromLatin1(c.reads));
        EXPECT_EQ(gate.answers(), c.answers);
        // Cleared before this case's gate goes out of scope.
        CoverProviderThread::setHook({});
    }
    CoverImageManager::getInstance()->resetForTests();
}

class CoverJobs : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        CoverImageManager::getInstance()->resetForTests();
        // Here answers come through the library's signal and are delivered only when serve()
        // processes events.
        library()->LoadDatabase(mainFile());  // starts the save worker
        installGate(gate);
        QObject::connect(
            library(), &HPlaylistDatabase::updateCoverForTrack, library(),
            [this](const QString& path, QSize size, const QVariant& data) { gate.answer(path, size, data); });
    }
    void TearDown() override
    {
        // A held read is released first, so the cover thread can end during the base teardown. The
        // hook is cleared only after that, because it refers to this fixture's gate.
        gate.allow(LLONG_MAX);
        LibraryDatabase::TearDown();
        CoverProviderThread::setHook({});
        CoverImageManager::getInstance()->resetForTests();
    }
    // The track of the file, known to the library.
    TrackPtr knownTrack(const QString& path, const QString& album = QString())
    {
        TrackPtr track = trackOf(path, album);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // Lets the cover thread end and delivers its answers.
    void serve()
    {
        // No thread means nothing is running. Otherwise waiting for it means every request has
        // been served before the queued answers are delivered.
        if (CoverProviderThread* thread = library()->coverThread())
            thread->wait();
        QCoreApplication::processEvents();
    }
    // The coverimage column of the saved row, read after the shut-down.
    QString savedCover(const QString& path)
    {
        // The library is shut down, with keepSaving as the callback, before the row is read, so
        // the value read is the one that was saved.
        HPlaylistDatabase::Cleanup(keepSaving, nullptr);
        return value(library()->MainDatabasePtr(),
                     QStringLiteral("SELECT coverimage FROM tracks WHERE absolutepath = '%1'").arg(path))
            .toString();
    }

    CoverGate gate;
    CoverFiles files;
    CoverImageManager& cache = *CoverImageManager::getInstance();
};

TEST_F(CoverJobs, ATagPictureIsCachedUnderTheTrackAndFurtherSizesNeedNoRead)
{
    const QString path = files.mp3(QStringLiteral("tagged"), encoded(filled(200, 100, Qt::red), "JPEG"));
    TrackPtr track = knownTrack(path);
    // The two requests share one job, so the picture is read once and both are answered.
    library()->ProcessTracksCover(track, QSize(40, 40), QVariant(7));
    library()->ProcessTracksCover(track, QSize(40, 40), QVariant());
    serve();
    EXPECT_EQ(gate.reads(), QStringLiteral("tagged"));
    EXPECT_EQ(gate.answers(), QStringList({QStringLiteral("tagged 40x40 7"), QStringLiteral("tagged 40x40 null")}));
    // The first request (a row value) filled the size; it is the one cached.
    EXPECT_EQ(cache.getImage(QString(), path, QSize(40, 40)).size(), QSize(80, 40));
    // A cover taken from the tag pictures is not written to the coverimage column.
    EXPECT_TRUE(track->column(dj::dbase::COLUMN_coverimage).isEmpty());

    library()->ProcessTracksCover(track, QSize(40, 40), QVariant(8));  // cached: no read
    // No read is needed for either request. The first is answered from the cached 40x40 entry, the
    // second from the stored picture.
    library()->ProcessTracksCover(track, QSize(100, 20), QVariant());  // from the unscaled store
    serve();
    EXPECT_EQ(gate.reads(), QStringLiteral("tagged"));
    EXPECT_EQ(gate.answers().mid(2),
              QStringList({QStringLiteral("tagged 40x40 8"), QStringLiteral("tagged 100x20 null")}));
    // From 200x100, fitting inside 100x20 keeps 2:1 at a height of 20, which gives 40x20.
    EXPECT_EQ(cache.getImage(QString(), path, QSize(100, 20)).size(), QSize(40, 20));
    EXPECT_TRUE(savedCover(path).isEmpty());
}

TEST_F(CoverJobs, TheAlbumsPictureBesideTheTrackBecomesItsCoverAndIsSaved)
{
    const QString path = files.mp3(QStringLiteral("plain"), QByteArray(), QStringLiteral("Blue Album"));
    const QString jpeg = files.file(QStringLiteral("Blue Album.jpg"), encoded(filled(50, 50, Qt::blue), "JPEG"));
    TrackPtr track = knownTrack(path, QStringLiteral("Blue Album"));
    library()->ProcessTracksCover(track, QSize(30, 30), QVariant());
    serve();
    // The track is read first, then "Blue Album.jpg", named after the album, beside it.
    EXPECT_EQ(gate.reads(), QStringLiteral("plain Blue Album"));
    EXPECT_EQ(gate.answers(), QStringList(QStringLiteral("plain 30x30 null")));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_coverimage), jpeg);
    const QImage scaled = cache.getImage(jpeg, path, QSize(30, 30));
    ASSERT_EQ(scaled.size(), QSize(30, 30));
    // A blue component above 200 shows that the cached image is the blue album picture.
    EXPECT_GT(qBlue(scaled.pixel(15, 15)), 200);
    // Unlike a tag picture, the found file is saved in the row.
    EXPECT_EQ(savedCover(path), jpeg);
}

TEST_F(CoverJobs, TheCoversFolderPictureIsFoundByItsNameWhenTheAlbumNamesNoFileHere)
{
    // An album text with a separator names no file beside the track.
    const QString album = QStringLiteral("AC/DC live");
    const QString path = files.mp3(QStringLiteral("live"), QByteArray(), album);
    TrackPtr track = knownTrack(path, album);
    track->setColumn(dj::dbase::COLUMN_artist, QStringLiteral("Band"));
    // The covers folder lies under the user root, and its file name comes from getCoverFilename of
    // album and artist.
    QDir().mkpath(userRoot() + QStringLiteral("Covers"));
    const QString jpeg = userRoot() + QStringLiteral("Covers/") +
                         dj::CoverImageFetcher::getCoverFilename(album, QStringLiteral("Band")) +
                         QStringLiteral(".jpg");
    writeFileBytes(jpeg, encoded(filled(50, 50, Qt::green), "JPEG"));
    library()->ProcessTracksCover(track, QSize(30, 30), QVariant());
    serve();
    EXPECT_EQ(gate.answers(), QStringList(QStringLiteral("live 30x30 null")));
    // Compared by canonical path, so different spellings of the same file match.
    EXPECT_EQ(QFileInfo(track->column(dj::dbase::COLUMN_coverimage)).canonicalFilePath(),
              QFileInfo(jpeg).canonicalFilePath());
    QFile::remove(jpeg);
}

TEST_F(CoverJobs, NoCoverIsAnsweredOnceAndAnEmptySizeNotAtAll)
{
    const QString none = files.mp3(QStringLiteral("none"), QByteArray(), QStringLiteral("Missing Album"));
    TrackPtr bare = knownTrack(none, QStringLiteral("Missing Album"));
    // The thread is held on another track while the three requests queue.
    gate.allow(0);
    library()->ProcessTracksCover(knownTrack(files.mp3(QStringLiteral("blocker"))), QSize(20, 20), QVariant());
    gate.waitForReads(1);
    for (int side : {20, 40, 60})
        library()->ProcessTracksCover(bare, QSize(side, side), QVariant(side));
    gate.allow(LLONG_MAX);
    serve();
    EXPECT_EQ(gate.reads(), QStringLiteral("blocker none"));
    // A missing cover is answered once, with a 0x0 size and a 0x0 QSize as data, even though it
    // was asked for three sizes. The plain blocker has no cover either.
    EXPECT_EQ(gate.answers(), QStringList({QStringLiteral("blocker 0x0 size0x0"), QStringLiteral("none 0x0 size0x0")}));
    EXPECT_TRUE(bare->column(dj::dbase::COLUMN_coverimage).isEmpty());

    const QString tagged = files.mp3(QStringLiteral("tagged"), encoded(filled(20, 20, Qt::red), "PNG"));
    // A width of 0 makes the size empty, and such a request gets no answer.
    library()->ProcessTracksCover(knownTrack(tagged), QSize(0, 40), QVariant());
    serve();
    EXPECT_EQ(gate.answers().size(), 2);
}

TEST_F(CoverJobs, DamagedAndHugePicturesAreAnsweredAsNoCover)
{
    const QByteArray jpeg = encoded(filled(50, 50, Qt::blue), "JPEG");
    const QByteArray png = encoded(filled(50, 50, Qt::blue), "PNG");
    const QString fifo = files.folder() + QStringLiteral("/pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Hostile {
        const char* name;
        // A pipe, a folder and a missing file are given as covers along with broken and oversized
        // images. Each case must be answered as no cover.
        QString coverPath;   // the Coverimage column
        QByteArray picture;  // the tag picture
    };
    const Hostile cases[] = {
        {"cut jpeg", files.file(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 3)), {}},
        {"jpeg garbage", files.file(QStringLiteral("garbage.jpg"), jpeg.left(20) + QByteArray(500, '\x33')), {}},
        {"cut png", files.file(QStringLiteral("cut.png"), png.left(png.size() / 2)), {}},
        {"png of 60000 x 60000", files.file(QStringLiteral("huge.png"), hugePngHeader()), {}},
        {"jpeg of 60000 x 60000", files.file(QStringLiteral("huge.jpg"), hugeJpegHeader()), {}},
        {"a folder", files.folder(), {}},
        {"a named pipe", fifo, {}},
        {"a missing file", files.folder() + QStringLiteral("/gone.jpg"), {}},
        {"tag picture of 60000 x 60000", {}, hugePngHeader()},
        {"damaged tag picture", {}, png.left(40)},
    };
    int n = 0;
    // Each case uses a new track name and is served before the next, so answer n − 1 belongs to
    // this case.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("hostile%1").arg(n++);
        TrackPtr track = knownTrack(files.mp3(name, c.picture));
        track->setColumn(dj::dbase::COLUMN_coverimage, c.coverPath);
        library()->ProcessTracksCover(track, QSize(40, 40), QVariant(1));
        serve();
        EXPECT_EQ(gate.answers().value(n - 1), name + QStringLiteral(" 0x0 size0x0"));
    }
    EXPECT_EQ(gate.answers().size(), n);
}

TEST_F(CoverJobs, ARequestMadeAsTheThreadEndsIsServedWithoutAnother)
{
    const QString first = files.mp3(QStringLiteral("first"), encoded(filled(20, 20, Qt::red), "PNG"));
    const QString late = files.mp3(QStringLiteral("late"), encoded(filled(20, 20, Qt::red), "PNG"));
    TrackPtr lateTrack = knownTrack(late);
    std::thread requester;
    std::atomic<bool> slipped{false};
    std::atomic<bool> queued{false};
    CoverProviderThread::setHook(
        [&](CoverProviderThread* thread, CoverProviderThread::HookPoint point, const QString& path) {
            if (point == CoverProviderThread::HookPoint::FileRead) {
                gate.beforeRead(path);
                return;
            }
            // Reacts only to the first point that is not a file read. The loop reaches such a
            // point when it decides to end.
            if (slipped.exchange(true))
                return;
            // The loop has decided to end: a request comes now, and the thread
            // returns only once it is queued.
            requester = std::thread([&] { library()->ProcessTracksCover(lateTrack, QSize(20, 20), QVariant()); });
            // The thread is kept inside the hook until the late request is in its queue, so the
            // request arrives after the decision to end and before the thread returns.
            while (thread->pendingCount() == 0)
                std::this_thread::yield();
            queued = true;
        });
    library()->ProcessTracksCover(knownTrack(first), QSize(20, 20), QVariant());
    while (!queued.load())
        std::this_thread::yield();
    // The requester thread is joined before serve() waits for the cover thread.
    requester.join();
    serve();
    // The late track is read by the same run, so no second thread was needed.
    EXPECT_EQ(gate.reads(), QStringLiteral("first late"));
    EXPECT_EQ(gate.answers(), QStringList({QStringLiteral("first 20x20 null"), QStringLiteral("late 20x20 null")}));
}

TEST_F(CoverJobs, CleanupDuringARunStopsTheThreadAndDropsTheQueue)
{
    QList<TrackPtr> tracks;
    for (int i = 0; i < 4; ++i)
        tracks.append(knownTrack(files.mp3(QStringLiteral("run%1").arg(i), encoded(filled(20, 20, Qt::red), "PNG"))));
    // The first read passes and the second is held, so Cleanup comes while a job is running and
    // two jobs are still queued.
    gate.allow(1);
    for (const TrackPtr& track : tracks)
        library()->ProcessTracksCover(track, QSize(20, 20), QVariant());
    gate.waitForReads(2);
    CoverProviderThread* thread = library()->coverThread();
    // Cleanup waits for the cover thread, but that thread is held at the gate. The gate is lifted
    // only once the thread reports it is stopped, so the queued jobs have already been dropped.
    std::thread releaser([&] {
        while (!thread->stopped())
            std::this_thread::yield();
        gate.allow(LLONG_MAX);
    });
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
    releaser.join();
    QCoreApplication::processEvents();
    // Only the two reads begun before the stop happened. The other two requests were dropped.
    EXPECT_EQ(gate.reads().split(QLatin1Char(' ')).size(), 2);
    EXPECT_EQ(library()->coverThread(), nullptr);
}

}  // namespace cover_provider_test
