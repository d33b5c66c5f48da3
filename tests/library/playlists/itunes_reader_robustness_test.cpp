// The iTunes library reader on cut, hostile and large files, and ending an
// import early: the reading always ends, keeps what it handed over before,
// and hands over nothing after a stop.
#include "itunes_import_test_support.h"

#include "library/playlists/itunes_importer_worker.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>

#include <functional>
#include <memory>

namespace {

using dj::dbase::ITunesImporter;
using dj::dbase::ITunesImporterWorker;
using dj::dbase::TrackIdListPtr;
using dj::dbase::TrackPtr;
using namespace itunes_test;

// What a worker handed over, read in the calling thread from bytes.
struct ItunesHanded {
    QList<QPair<int, QVector<QString>>> tracks;
    QList<QPair<QString, QVector<int>>> playlists;
};

ItunesHanded readItunesInPlace(const QByteArray& bytes, const std::function<void(ITunesImporterWorker&, int)>& afterTrack = {})
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    ItunesHanded handed;
    ITunesImporterWorker worker;
    QObject::connect(&worker, &ITunesImporterWorker::trackAdded, [&](int id, TrackPtr track) {
        handed.tracks.append({id, track->columns()});
        if (afterTrack)
            afterTrack(worker, int(handed.tracks.size()));
    });
    QObject::connect(&worker, &ITunesImporterWorker::playlistadded, [&](QString name, TrackIdListPtr playlist) {
        handed.playlists.append({name, playlist->trackIds});
    });
    worker.readLibrary(&buffer);
    return handed;
}

TEST(ItunesReaderStop, AStopDuringATrackHandsOverNothingMore)
{
    const QByteArray library = generatedLibrary(50, 3, QStringLiteral("/Music"));
    const ItunesHanded handed = readItunesInPlace(library, [](ITunesImporterWorker& worker, int count) {
        if (count == 10)
            worker.stopImport();
    });
    EXPECT_EQ(handed.tracks.size(), 10);
    EXPECT_TRUE(handed.playlists.isEmpty());
}

// The tracks and playlists read from a cut library are those of the whole
// library that ended before the cut: the same fields, more as the cut moves on.
// The playlist the cut falls in comes last with the tracks read before the
// cut, and its name when that was read whole.
void expectItunesPrefixOf(const ItunesHanded& cut, const ItunesHanded& whole, qsizetype length)
{
    ASSERT_LE(cut.tracks.size(), whole.tracks.size()) << "cut at " << length;
    ASSERT_LE(cut.playlists.size(), whole.playlists.size()) << "cut at " << length;
    EXPECT_EQ(cut.tracks, whole.tracks.mid(0, cut.tracks.size())) << "cut at " << length;
    if (cut.playlists.isEmpty())
        return;
    const qsizetype last = cut.playlists.size() - 1;
    EXPECT_EQ(cut.playlists.mid(0, last), whole.playlists.mid(0, last)) << "cut at " << length;
    const auto& [name, ids] = cut.playlists[last];
    const auto& [wholeName, wholeIds] = whole.playlists[last];
    EXPECT_TRUE(name == wholeName || name.isEmpty()) << "cut at " << length;
    EXPECT_EQ(ids, wholeIds.mid(0, ids.size())) << "cut at " << length;
}

// A playlist cut by the end of a damaged file: handed over with the tracks
// read whole before the cut, never with a cut name or a cut id.
TEST(ItunesReaderCut, APlaylistCutShortKeepsTheTracksReadWhole)
{
    LibraryXml xml;
    xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Warm-up"))},
                    {{integerEntry(QStringLiteral("Track ID"), 11)},
                     {integerEntry(QStringLiteral("Track ID"), 12)},
                     {integerEntry(QStringLiteral("Track ID"), 1234)}});
    const QByteArray whole = xml.bytes();
    struct Case {
        const char* cutAfter;  // the file ends after the first of these texts
        const char* within;    // and this many of its characters
        QString name;
        QVector<int> ids;
    };
    const Case cases[] = {
        {"<integer>12</integer>", "<integer>12</integer>", QStringLiteral("Warm-up"), {11, 12}},
        {"<integer>1234", "<integer>12", QStringLiteral("Warm-up"), {11, 12}},
        {"<string>Warm-up", "<string>Warm", QString(), {}},
        {"<key>Playlist Items</key>", "<key>Playlist Items</key>", QStringLiteral("Warm-up"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.within);
        const qsizetype at = whole.indexOf(c.cutAfter);
        ASSERT_GE(at, 0);
        const ItunesHanded handed = readItunesInPlace(whole.left(at + qsizetype(qstrlen(c.within))));
        ASSERT_EQ(handed.playlists.size(), 1);
        EXPECT_EQ(handed.playlists[0].first, c.name);
        EXPECT_EQ(handed.playlists[0].second, c.ids);
    }
}

// An element where a key belongs is passed over alone: the key after it
// still counts.
TEST(ItunesReaderCut, AStrayElementInAPlaylistLosesNoKey)
{
    LibraryXml xml;
    xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Warm-up"))},
                    {{integerEntry(QStringLiteral("Track ID"), 11)}});
    QByteArray bytes = xml.bytes();
    bytes.replace("<key>Name</key>", "<string>stray</string><key>Name</key>");
    bytes.replace("<key>Playlist Items</key>", "<date>2024-05-01T08:00:00Z</date><key>Playlist Items</key>");
    const ItunesHanded handed = readItunesInPlace(bytes);
    ASSERT_EQ(handed.playlists.size(), 1);
    EXPECT_EQ(handed.playlists[0].first, QStringLiteral("Warm-up"));
    EXPECT_EQ(handed.playlists[0].second, QVector<int>{11});
}

TEST_F(ItunesMusicFolder, ACutLibraryEndsWithSuccessAndKeepsWhatCameBefore)
{
    const QByteArray whole = generatedLibrary(16, 4, QStringLiteral("/Music/Cut"));
    const ItunesHanded reference = readItunesInPlace(whole);
    ASSERT_EQ(reference.tracks.size(), 16);
    ASSERT_EQ(reference.playlists.size(), 4);

    const int cuts = 200;
    qsizetype previousTracks = 0;
    for (int n = 0; n < cuts; ++n) {
        const qsizetype length = whole.size() * n / cuts;
        const ItunesHanded cut = readItunesInPlace(whole.left(length));
        expectItunesPrefixOf(cut, reference, length);
        ASSERT_GE(cut.tracks.size(), previousTracks) << "cut at " << length;
        previousTracks = cut.tracks.size();
        if (n % 10 != 0)
            continue;
        // Every tenth cut also through the importer and its thread.
        writeLibrary(QStringLiteral("iTunes Library.xml"), whole.left(length));
        ITunesImporter importer(nullptr);
        ASSERT_EQ(runImport(importer).succeeded, 1) << "cut at " << length;
        EXPECT_EQ(importer.tracks.size(), cut.tracks.size()) << "cut at " << length;
        EXPECT_EQ(importer.playlistNames.size(), cut.playlists.size()) << "cut at " << length;
    }
    EXPECT_EQ(previousTracks, 16);
}

// Hostile documents: each import ends, with success, and hands over nothing
// unreasonable.
TEST_F(ItunesMusicFolder, HostileDocumentsEndTheImport)
{
    const QByteArray head = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n";
    QByteArray deep = head + "<dict><key>1</key>";
    for (int n = 0; n < 200000; ++n)
        deep += "<dict>";
    deep += "<key>Location</key><string>/deep.mp3</string>";

    const QByteArray bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n"
        "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n]>\n"
        "<plist version=\"1.0\"><dict><key>Tracks</key><dict><key>1</key><dict>"
        "<key>Track ID</key><integer>1</integer><key>Name</key><string>&f;</string>"
        "<key>Location</key><string>/bomb.mp3</string></dict></dict></dict></plist>\n";

    for (const QByteArray& hostile : {deep, bomb}) {
        writeLibrary(QStringLiteral("iTunes Library.xml"), hostile);
        ITunesImporter importer(nullptr);
        EXPECT_EQ(runImport(importer).succeeded, 1);
        EXPECT_TRUE(importer.tracks.isEmpty());  // neither dictionary ever ends
    }
}

TEST_F(ItunesMusicFolder, AHugeTextValueIsReadWhole)
{
    LibraryXml xml;
    xml.addTrack({integerEntry(QStringLiteral("Track ID"), 1), stringEntry(QStringLiteral("Comments"), QString()),
                  stringEntry(QStringLiteral("Location"), QStringLiteral("/huge.aiff"))});
    QByteArray bytes = xml.bytes();
    const qsizetype huge = 50 * 1024 * 1024;
    bytes.replace("<string></string>", "<string>" + QByteArray(huge, 'x') + "</string>");
    writeLibrary(QStringLiteral("iTunes Library.xml"), bytes);
    bytes.clear();
    ITunesImporter importer(nullptr);
    EXPECT_EQ(runImport(importer).succeeded, 1);
    ASSERT_TRUE(importer.tracks.contains(1));
    EXPECT_EQ(importer.tracks.value(1)->getComment().size(), huge);
}

TEST_F(ItunesMusicFolder, DestroyingTheImporterDuringTheReadEndsIt)
{
    writeLibrary(QStringLiteral("iTunes Library.xml"), generatedLibrary(10000, 0, QStringLiteral("/Music/Big")));
    auto importer = std::make_unique<ITunesImporter>(nullptr);
    QSignalSpy succeeded(importer.get(), &ITunesImporter::importSucceeded);
    QSignalSpy failed(importer.get(), &ITunesImporter::importFailed);
    importer->startImporting();
    // Until the first track has arrived: the worker is in the middle of
    // the file (its end comes tens of thousands of tracks later).
    while (importer->tracks.isEmpty() && succeeded.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(succeeded.isEmpty()) << "the whole file was read before the first track arrived";
    const qsizetype arrived = importer->tracks.size();
    EXPECT_LT(arrived, 10000);
    importer.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(succeeded.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
}

} // namespace
