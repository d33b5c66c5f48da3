// The visual view on the views' test bench: meters, gauges, progress and
// recording-buffer bars as pixel checks on grab(), the repaint rule by
// counted paint events, positions, the engine's state through the window,
// the step markers and the album art over a real library and cover cache.
// Sample pictures: blue "normal", green "selected", a red frame, an orange
// no-cover picture and a yellow step marker (tests/ui/pictures).
#include "ui/support/views_bench.h"

#include "audio/engine/engine_controller.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_samples.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/visuals_source.h"
#include "library/db/cover_provider_thread.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"
#include "ui/elements/visual_view.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace visual_view_test {

using dj::view::visual_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

// Pixel checks compare grabbed colours with these exactly. The exception is the album art tests,
// whose near() allows a small difference per channel.
const QColor kBlue(0x1f, 0x3a, 0x8c);
const QColor kGreen(0x32, 0xc8, 0x32);
const QColor kRed(0xc8, 0x32, 0x32);
const QColor kOrange(0xff, 0x80, 0x00);

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // The filter is installed when the counter is built, so it counts only paint events from then
    // on. A test builds it after the state it wants as its baseline.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // The filter returns false, so every event, paint included, still reaches the widget. Counting
    // never changes what is drawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

class VisualView : public ::testing::Test {
protected:
    // The engine is connected before the window is shown. The test stops at once if the window is
    // never exposed, since the pixel checks need grab() on a shown widget.
    void SetUp() override
    {
        engine.connect(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Each view is parented to the window, which owns and deletes it. The descriptor is a
    // semicolon-separated list of words that visual_view reads.
    visual_view* make(const char* descriptor)
    {
        auto* view = new visual_view(&window, QString::fromLatin1(descriptor));
        view->show();
        return view;
    }
    // Packs the CPU load, the battery and two level slots per side into one VisualsSource. It
    // emits that as AUDIO_visuals on channel 0, then processes events so the views have it before
    // the caller checks levels. The right side defaults to zeros.
    void meters(float cpu, float battery, std::array<float, 2> left, std::array<float, 2> right = {})
    {
        dj::VisualsSource source;
        source.cpuLoad = cpu;
        source.battery = battery;
        source.leftLevels[0] = left[0];
        source.leftLevels[1] = left[1];
        source.rightLevels[0] = right[0];
        source.rightLevels[1] = right[1];
        emit engine.engine()->send_audio_visuals_changed(dj::AUDIO_visuals, 0, QVariant::fromValue(source));
        QCoreApplication::processEvents();
    }
    // Both deck positions and all eight sample slots go in one report on channel 1. The slots
    // default to -1, as for slots that are not playing.
    void deckPositions(double deck1, double deck2, std::array<double, 8> samples = {-1, -1, -1, -1, -1, -1, -1, -1})
    {
        dj::AudioSongPos positions;
        positions.decks[0] = deck1;
        positions.decks[1] = deck2;
        std::copy(samples.begin(), samples.end(), positions.samples);
        engine.position(dj::AUDIO_song_position, 1, QVariant::fromValue(positions));
    }
    // Reports the track length for one deck channel. Position-based views read position against
    // this length.
    void trackLength(int channel, double seconds)
    {
        dj::AUDIOLength length;
        length.length = seconds;
        engine.report(dj::AUDIO_length, channel, QVariant::fromValue(length));
    }

    BenchEngine engine;
    TestWindow window;
};

// Rows (or columns) of a grab in the given colour.
int linesOf(const QImage& shot, QColor colour, bool rows)
{
    // Counting rows samples only column 0, and counting columns samples only row 0. A bar counted
    // this way must reach the edge it is sampled on.
    int lines = 0;
    for (int i = 0; i < (rows ? shot.height() : shot.width()); ++i)
        lines += shot.pixelColor(rows ? 0 : i, rows ? i : 0) == colour ? 1 : 0;
    return lines;
}

TEST_F(VisualView, TheLevelMeterFillsFromTheBottomAndRepaintsOnlyForANewRow)
{
    // A deck 1 level_left meter reads leftLevels[0]. The 0.9 in index 1 is the value that a deck 2
    // meter reads, as the next test shows.
    visual_view* meter = make("test/meter;up;1;linear;level_left;0;vertical;;");
    ASSERT_EQ(meter->size(), QSize(8, 82));
    PaintCounter paints(meter);
    meters(0.0f, 0.0f, {0.5f, 0.9f});
    QImage shot = meter->grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, 40), kBlue);
    EXPECT_EQ(shot.pixelColor(4, 41), kGreen);
    EXPECT_EQ(linesOf(shot, kGreen, true), 41);
    meters(0.0f, 0.0f, {0.49f, 0.9f});
    shot = meter->grab().toImage();
    EXPECT_EQ(shot.pixelColor(4, 41), kBlue);
    EXPECT_EQ(linesOf(shot, kGreen, true), 40);
    // The count is compared with a snapshot, not with zero, because the earlier reports and grabs
    // have already painted.
    const int before = paints.count;
    meters(0.0f, 0.0f, {0.495f, 0.9f});
    EXPECT_DOUBLE_EQ(meter->level(), double(0.495f));
    EXPECT_EQ(paints.count, before);
    meters(0.0f, 0.0f, {0.6f, 0.9f});
    EXPECT_GT(paints.count, before);
}

TEST_F(VisualView, EachSourceReadsItsOwnMeter)
{
    visual_view* cpu = make("test/gauge;up;2;linear;cpu;0;horizontal;;");
    visual_view* battery = make("test/gauge;up;default;linear;battery;0;horizontal;;");
    visual_view* left2 = make("test/meter;up;2;linear;level_left;0;vertical;;");
    visual_view* level1 = make("test/meter;up;1;linear;level;0;vertical;;");
    visual_view* right2 = make("test/meter;up;2;linear;level_right;0;vertical;;");
    visual_view* master = make("test/meter;up;default;linear;level_left;0;vertical;;");
    meters(0.3f, 0.75f, {0.1f, 0.8f}, {0.5f, 0.25f});
    // The deck 2 gauge reads the CPU load and the other gauge reads the battery, so each source
    // keeps its own value from one report.
    EXPECT_DOUBLE_EQ(cpu->level(), double(0.3f));
    EXPECT_DOUBLE_EQ(battery->level(), 0.75);
    EXPECT_DOUBLE_EQ(left2->level(), double(0.8f));
    // With deck 1, the "level" source averages leftLevels[0] and rightLevels[0]: (0.1 + 0.5) / 2 =
    // 0.3.
    EXPECT_DOUBLE_EQ(level1->level(), double((0.1f + 0.5f) / 2.0f));
    EXPECT_DOUBLE_EQ(right2->level(), 0.25);
    // A meter whose deck word is "default" stays at 0 for level_left here.
    EXPECT_DOUBLE_EQ(master->level(), 0.0);
    // The 50-pixel gauge at 0.3: columns 0 to 14 from the selected picture.
    const QImage shot = cpu->grab().toImage();
    EXPECT_EQ(linesOf(shot, kGreen, false), 15);
    EXPECT_EQ(shot.pixelColor(14, 4), kGreen);
    EXPECT_EQ(shot.pixelColor(15, 4), kBlue);
}

TEST_F(VisualView, TheProgressBarFollowsAnalysisAndEmptiesAtItsEnd)
{
    // The descriptor has no picture and two hex colours: the first is the background and the
    // second is the fill. The resize asks for 40 rows, but the bar keeps a height of 15.
    visual_view* bar = make(";up;default;linear;progress;1;horizontal;#121212;#3B3C38");
    bar->resize(200, 40);
    EXPECT_EQ(bar->height(), 15);
    dj::AudioAnalyzeData data;
    data.state = 1;
    data.percent = 25.0f;
    // Analysis reports on channels 2, 0 and 1 all move this bar, so its "default" deck word
    // follows analysis on any channel. 25% of 200 columns fills columns 0 to 49.
    engine.report(dj::AUDIO_analyze_status, 2, QVariant::fromValue(data));
    EXPECT_DOUBLE_EQ(bar->level(), 0.25);
    QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(49, 7), QColor(0x3b, 0x3c, 0x38));
    EXPECT_EQ(shot.pixelColor(50, 7), QColor(0x12, 0x12, 0x12));
    EXPECT_EQ(linesOf(shot, QColor(0x3b, 0x3c, 0x38), false), 50);
    data.percent = 37.5f;
    engine.report(dj::AUDIO_analyze_status, 0, QVariant::fromValue(data));
    EXPECT_DOUBLE_EQ(bar->level(), 0.375);
    PaintCounter paints(bar);
    // State 3 empties the bar to level 0. It is painted once during the report itself, with no
    // event processing in between.
    data.state = 3;
    engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(data));
    EXPECT_DOUBLE_EQ(bar->level(), 0.0);
    EXPECT_EQ(paints.count, 1);  // at once
    shot = bar->grab().toImage();
    EXPECT_EQ(linesOf(shot, QColor(0x12, 0x12, 0x12), false), 200);
}

TEST_F(VisualView, TheRecordingBufferBarDrawsRedOnBlack)
{
    visual_view* bar = make(";up;1;linear;recording_buffer;0;horizontal;;");
    bar->resize(100, 15);
    // Row 7 is red at every fill and row 3 is black where the buffer is empty. At 0.5 of 100
    // pixels, row 3 turns red for x 0 to 49, while row 7 stays red everywhere.
    engine.report(dj::AUDIO_record_buffer_status, 1, QVariant::fromValue(dj::AUDIOCircularBufferStatus{0.0}));
    QImage shot = bar->grab().toImage();
    for (int x : {0, 50, 99}) {
        EXPECT_EQ(shot.pixelColor(x, 7), QColor(Qt::red)) << x;
        EXPECT_EQ(shot.pixelColor(x, 3), QColor(Qt::black)) << x;
    }
    engine.report(dj::AUDIO_record_buffer_status, 1, QVariant::fromValue(dj::AUDIOCircularBufferStatus{0.5}));
    shot = bar->grab().toImage();
    EXPECT_EQ(shot.pixelColor(49, 3), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(50, 3), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(70, 7), QColor(Qt::red));
}

TEST_F(VisualView, ACustomVisualOfOneFrameAndTheOnoffText)
{
    // A custom view of one frame shows that frame, red at its centre, whatever the CPU load.
    visual_view* custom = make("test/frame;;default;custom;cpu;0;;;");
    EXPECT_EQ(custom->size(), QSize(30, 30));
    for (float cpu : {0.0f, 0.5f, 1.0f}) {
        meters(cpu, 0.0f, {0.0f, 0.0f});
        EXPECT_EQ(custom->grab().toImage().pixelColor(15, 15), kRed) << cpu;
    }
    // An unknown type word falls back to kOnoff. Both descriptors must draw a black background
    // with some strongly green and weakly red pixel, found by scanning until the first match.
    for (const char* descriptor : {"test/frame;;1;onoff;cpu;0;;;", "test/frame;;1;no_such_type;cpu;0;;;"}) {
        SCOPED_TRACE(descriptor);
        visual_view* onoff = make(descriptor);
        onoff->resize(300, 60);
        EXPECT_EQ(onoff->type(), visual_view::kOnoff);
        const QImage shot = onoff->grab().toImage();
        EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::black));
        bool green = false;
        for (int y = 0; y < shot.height() && !green; ++y) {
            for (int x = 0; x < shot.width() && !green; ++x)
                green = shot.pixelColor(x, y).green() > 100 && shot.pixelColor(x, y).red() < 60;
        }
        EXPECT_TRUE(green);
    }
}

TEST_F(VisualView, DescriptorsWithMissingOrUnknownWords)
{
    // The descriptor lacks its last words and has an unknown direction. It falls back to kUp and
    // kProgressBar.
    visual_view* shortOne = make("test/meter;sideways;1;linear;level_left");
    EXPECT_EQ(shortOne->direction(), visual_view::kUp);
    EXPECT_EQ(shortOne->orientation(), visual_view::kProgressBar);
    // An unknown source word gives kNoSource, and the level stays 0 even after a meter report.
    visual_view* unknown = make("test/meter;down;1;linear;no_such_source;0;vertical;;");
    EXPECT_EQ(unknown->source(), visual_view::kNoSource);
    meters(0.5f, 0.5f, {0.5f, 0.5f});
    EXPECT_DOUBLE_EQ(unknown->level(), 0.0);
    // Colour words are parsed as hex, and "left" gives kLeft.
    visual_view* bars = make(";left;1;linear;progress;0;horizontal;#ff0000;#00ff00");
    EXPECT_EQ(bars->backColour(), QColor(Qt::red));
    EXPECT_EQ(bars->foreColour(), QColor(Qt::green));
    EXPECT_EQ(bars->direction(), visual_view::kLeft);
}

// With no track length, the disc stays at 0. Deck 2 reports 12 s and later 15 s on a 10 s track,
// and its position view is held at 1.0 instead of going above it. After deck 1 is unloaded, the
// disc stays at 0 again.
TEST_F(VisualView, PositionsTurnTheDiscAndFillTheTrack)
{
    visual_view* disc = make("test/frame;;1;rotation;rotation;0;;;");
    visual_view* position = make("test/frame;;2;custom;position;0;;;");
    deckPositions(3.0, 12.0);
    EXPECT_DOUBLE_EQ(disc->level(), 0.0);  // no track length yet
    trackLength(1, 100.0);
    trackLength(2, 10.0);
    deckPositions(3.0, 12.0);
    EXPECT_NEAR(disc->level(), 0.65, 1e-12);
    EXPECT_DOUBLE_EQ(position->level(), 1.0);
    deckPositions(0.0, 15.0);
    EXPECT_DOUBLE_EQ(disc->level(), 0.0);
    EXPECT_DOUBLE_EQ(position->level(), 1.0);
    engine.report(dj::AUDIO_track_unloaded, 1, QVariant(QString()));
    deckPositions(3.0, 15.0);
    EXPECT_DOUBLE_EQ(disc->level(), 0.0);
}

TEST_F(VisualView, TheSamplePositionIgnoresSlotsOutsideItsDeck)
{
    // Reported lengths are 10 s and 8 s. The first loop reports on channel 2 and tries selections
    // 0, 7 and 3: none of them reads a playing slot of deck 2, so each gives 0. Selection 2 reads
    // the sixth position slot, 2.0, over the second sample's 8 s, giving 0.25.
    visual_view* sample = make("test/frame;;2;custom;sample_position;0;;;");
    dj::AUDIOSamples samples;
    samples.samples = {dj::AUDIOSample{}, dj::AUDIOSample{}};
    samples.samples[0].length = 10.0;
    samples.samples[1].length = 8.0;
    const std::array<double, 8> playing{1.0, 1.0, -1, -1, 5.0, 2.0, -1, -1};
    for (int selected : {0, 7, 3}) {
        samples.selected = selected;
        engine.report(dj::AUDIO_samples, 2, QVariant::fromValue(samples));
        deckPositions(1.0, 1.0, playing);
        EXPECT_DOUBLE_EQ(sample->level(), 0.0) << selected;
    }
    samples.selected = 2;
    engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(samples));  // any deck
    deckPositions(1.0, 1.0, playing);
    EXPECT_DOUBLE_EQ(sample->level(), 0.25);  // deck 2, slot 2: 2 s of 8
}

TEST_F(VisualView, TheEqualiserLightsWhileABandIsAwayFromItsDefault)
{
    // Each report sets one band's value against a default of 1.0. The view lights while any band
    // of channel 1 is away from its default.
    visual_view* eq = make("test/frame;;1;custom;equalizer_onoff;0;;;");
    const auto band = [&](dj::AUDIOEnum property, double value, int channel = 1) {
        dj::AudioProp prop;
        prop.value = value;
        prop.defaultValue = 1.0;
        engine.report(property, channel, QVariant::fromValue(prop));
    };
    band(dj::AUDIO_bass, 0.5);
    EXPECT_DOUBLE_EQ(eq->level(), 1.0);
    // Bass returns to its default while high is still at 0.2, so the level stays 1.0. Only when
    // high also returns does it drop to 0.
    band(dj::AUDIO_high, 0.2);
    band(dj::AUDIO_bass, 1.0);
    EXPECT_DOUBLE_EQ(eq->level(), 1.0);
    band(dj::AUDIO_high, 1.0);
    EXPECT_DOUBLE_EQ(eq->level(), 0.0);
    // Gain and medium are both moved and restored before the check, so the view ends unlit.
    band(dj::AUDIO_gain, 0.5);
    band(dj::AUDIO_medium, 0.5);
    band(dj::AUDIO_gain, 1.0);
    band(dj::AUDIO_medium, 1.0);
    EXPECT_DOUBLE_EQ(eq->level(), 0.0);
    band(dj::AUDIO_bass, 0.5, 2);
    EXPECT_DOUBLE_EQ(eq->level(), 0.0) << "another channel than the view's";
}

TEST_F(VisualView, TheStepMarkersFollowTheArrowKeysOfChannelZero)
{
    // The three markers differ in deck and orientation. Arrow reports on channel 1 leave them at
    // step 0 and at the origin. The channel 0 report of 3.9 moves both deck markers to the same
    // place, and the vertical marker to its own place.
    visual_view* deck1 = make("test/marker;up;1;custom;arranger_selected_position;0;horizontal;;");
    visual_view* deck2 = make("test/marker;up;2;custom;arranger_selected_position;0;horizontal;;");
    visual_view* upright = make("test/marker;up;1;custom;arranger_selected_position;0;vertical;;");
    dj::control_value value;
    value.value = 3.9;
    engine.report(dj::AUDIO_arrow_pressed, 1, QVariant::fromValue(value));
    EXPECT_EQ(deck1->selectedStep(), 0);
    EXPECT_EQ(deck1->pos(), QPoint(0, 0));
    engine.report(dj::AUDIO_arrow_pressed, 0, QVariant::fromValue(value));
    EXPECT_EQ(deck1->pos(), QPoint(98, 9));
    EXPECT_EQ(deck2->pos(), QPoint(98, 9));
    EXPECT_EQ(deck1->size(), QSize(20, 82));
    EXPECT_EQ(upright->pos(), QPoint(38, 255));
}

class AlbumArt : public VisualView {
protected:
    // The library and cover cache are cleared before and after each test, so tracks and covers
    // from one test are not seen by the next.
    void SetUp() override
    {
        VisualView::SetUp();
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dj::CoverImageManager::getInstance()->resetForTests();
    }
    void TearDown() override
    {
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dj::CoverImageManager::getInstance()->resetForTests();
    }
    // A track file "<name>.mp3" of the album, known to the library, with a
    // red "<album>.jpg" beside it when `withCover`.
    QString track(const QString& name, const QString& album, bool withCover)
    {
        // The track file is created empty; the library record built from its QFileInfo gets the
        // album column.
        const QString path = folder.filePath(name + QStringLiteral(".mp3"));
        QFile(path).open(QIODevice::WriteOnly);
        if (withCover) {
            QImage cover(100, 100, QImage::Format_RGB32);
            cover.fill(kRed);
            // The cover is a red JPEG saved at quality 100 and named after the album. JPEG is
            // lossy, so near() is used for colours from it.
            cover.save(folder.filePath(album + QStringLiteral(".jpg")), "JPEG", 100);
        }
        auto record = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
        record->setColumn(dj::dbase::COLUMN_album, album);
        library()->m_allTracksInsert(path, record);
        return path;
    }
    // Lets the cover finder end and delivers its answers.
    void serveCovers()
    {
        // coverThread() is null when no cover was ever asked for. Otherwise the wait lets the
        // thread finish, and processEvents delivers its queued answers to the view.
        if (dj::dbase::CoverProviderThread* thread = library()->coverThread())
            thread->wait();
        QCoreApplication::processEvents();
    }
    static dj::dbase::HPlaylistDatabase* library() { return dj::dbase::HPlaylistDatabase::getInstance(); }

    QTemporaryDir folder;
};

bool near(QColor a, QColor b)
{
    // This passes when every channel differs by less than 12, which absorbs the colour shift of
    // the lossy JPEG cover.
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

TEST_F(AlbumArt, AKnownTrackShowsItsCoverAsADiscAndAnUnloadTheNoCoverPicture)
{
    // Before any track, the 140-pixel view holds two frames and shows the orange no-cover picture.
    // Its corner is not orange because the picture is clipped to a disc.
    visual_view* art = make("test/nocover;;1;custom;album_art;0;;;");
    ASSERT_EQ(art->size(), QSize(140, 140));
    EXPECT_EQ(art->frameCount(), 2);
    QImage shot = art->grab().toImage();
    EXPECT_TRUE(near(shot.pixelColor(70, 70), kOrange));
    EXPECT_FALSE(near(shot.pixelColor(3, 3), kOrange)) << "clipped to a disc";

    const QString path = track(QStringLiteral("song"), QStringLiteral("Disc"), true);
    // Loading the track drops the view to one frame until the cover finder answers. Then it has
    // two frames and level 1. The red shows at the centre and the top edge, but not at the corner
    // outside the disc.
    engine.report(dj::AUDIO_track_loaded, 1, QVariant(path));
    EXPECT_EQ(art->frameCount(), 1);
    serveCovers();
    EXPECT_EQ(art->frameCount(), 2);
    EXPECT_DOUBLE_EQ(art->level(), 1.0);
    shot = art->grab().toImage();
    EXPECT_TRUE(near(shot.pixelColor(70, 70), kRed));
    EXPECT_TRUE(near(shot.pixelColor(70, 3), kRed));
    EXPECT_FALSE(near(shot.pixelColor(3, 3), kRed));

    // Another size, another track and a cue report change nothing.
    emit library()->updateCoverForTrack(path, QSize(40, 40), QVariant());
    emit library()->updateCoverForTrack(folder.filePath(QStringLiteral("other.mp3")), QSize(0, 0), QVariant());
    engine.report(dj::AUDIO_cue_deleted, 1, QVariant(1));
    EXPECT_EQ(art->frameCount(), 2);
    EXPECT_DOUBLE_EQ(art->level(), 1.0);

    // The cover is now in the cache, so loading the same track keeps two frames with no cover
    // service in between.
    engine.report(dj::AUDIO_track_loaded, 1, QVariant(path));  // cached now
    EXPECT_EQ(art->frameCount(), 2);
    // Unloading returns to one frame, level 0 and the orange picture.
    engine.report(dj::AUDIO_track_unloaded, 1, QVariant(path));
    EXPECT_EQ(art->frameCount(), 1);
    EXPECT_DOUBLE_EQ(art->level(), 0.0);
    EXPECT_TRUE(near(art->grab().toImage().pixelColor(70, 70), kOrange));
}

TEST_F(AlbumArt, UnknownTracksAndTracksWithoutCoverKeepTheNoCoverPicture)
{
    visual_view* art = make("test/nocover;;2;custom;album_art;0;;;");
    // Loading a path the library does not know starts no cover thread. Loading a known track
    // without a cover picture also keeps the single orange frame.
    engine.report(dj::AUDIO_track_loaded, 2, QVariant(folder.filePath(QStringLiteral("unknown.mp3"))));
    serveCovers();
    EXPECT_EQ(art->frameCount(), 1);
    EXPECT_EQ(library()->coverThread(), nullptr) << "nothing asked";
    const QString bare = track(QStringLiteral("bare"), QStringLiteral("Nothing"), false);
    engine.report(dj::AUDIO_track_loaded, 2, QVariant(bare));
    serveCovers();
    EXPECT_EQ(art->frameCount(), 1);
    EXPECT_DOUBLE_EQ(art->level(), 0.0);
    EXPECT_TRUE(near(art->grab().toImage().pixelColor(70, 70), kOrange));
}

}  // namespace visual_view_test
