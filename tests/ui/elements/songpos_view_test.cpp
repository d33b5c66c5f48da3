// The song position view: the ring lit by steps, the colour track overview
// drawn from waveform arrays with known colours, the live-input density plot
// and the guards on lengths, ring indexes and columns. Engine reports reach
// the views through the test window, as the start-up wires them.
#include "ui/support/views_bench.h"

#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_peak.h"
#include "ui/elements/songpos_view.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using dj::view::songpos_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;

const QRgb kUnlit = qRgb(0x3c, 0x3c, 0x3c);
const QRgb kLit = qRgb(0xff, 0xa0, 0x1e);
const QRgb kTrackIndicator = qRgb(0x00, 0xff, 0x00);
const QRgb kCueLine = qRgb(220, 220, 220);

// Waveform arrays of `count` entries with the given levels and colours.
dj::AUDIOLength trackRecord(int count, double seconds, const std::function<float(int)>& level,
                            const std::function<unsigned int(int)>& colour, bool reanalysed = false)
{
    dj::AUDIOLength record;
    record.length = seconds;
    record.count = count;
    record.reanalysed = reanalysed;
    record.peaks = dj::makeSharedArray<float>(std::size_t(count) * 2);
    record.averages = dj::makeSharedArray<float>(std::size_t(count));
    record.colours = dj::makeSharedArray<unsigned int>(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        record.averages.data()[i] = level(i);
        record.colours.data()[i] = colour(i);
    }
    return record;
}

QVariant peaksAt(int index, int total)
{
    auto peaks = std::make_unique<dj::AudioPeak>();
    peaks->count = 1;
    peaks->position = index;
    peaks->length = total;
    return QVariant::fromValue(*peaks);
}

QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

bool columnEmpty(const QImage& image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) != 0)
            return false;
    }
    return true;
}

class SongposViewTest : public ::testing::Test {
protected:
    void SetUp() override { engine.connect(&window); }

    songpos_view* view(const QString& descriptor, QSize size = {})
    {
        auto* v = new songpos_view(&window, descriptor);
        if (size.isValid())
            v->resize(size);
        return v;
    }
    void report(dj::AUDIOEnum property, int channel, const QVariant& value = {})
    {
        engine.report(property, channel, value);
    }
    // A deck's scan as the scanner reports it: the arrays, the count, the
    // progress up to the last entry and the end of the scan.
    void scan(int channel, const dj::AUDIOLength& record)
    {
        report(dj::AUDIO_length, channel, QVariant::fromValue(record));
        report(dj::AUDIO_peak_count, channel, QVariant::fromValue(unsigned(record.count)));
        report(dj::AUDIO_peak_detected, channel, peaksAt(record.count - 1, record.count));
        report(dj::AUDIO_peak_scan_finished, channel, 0);
    }

    BenchEngine engine;
    TestWindow window;
};

// ------------------------------------------------------------------ the ring

// A point on the sample ring (radius 75) at `degrees` clockwise from twelve.
QPoint onRing(double degrees)
{
    const double a = degrees * M_PI / 180.0;
    return QPoint(int(std::lround(87 + 75 * std::sin(a))), int(std::lround(87 - 75 * std::cos(a))));
}

TEST_F(SongposViewTest, RingLightsClockwiseFromTwelve)
{
    songpos_view* ring = view(QStringLiteral("test/ring;circular;1;;;;"));
    EXPECT_EQ(ring->size(), QSize(174, 174));
    EXPECT_EQ(ring->minimumSize(), ring->maximumSize());
    EXPECT_TRUE(ring->picturesValid());
    struct Row {
        int steps;
        std::vector<bool> lit;  // at 45, 135, 225 and 315 degrees
    };
    const Row rows[] = {
        {0, {false, false, false, false}},
        {24, {true, false, false, false}},
        {48, {true, true, false, false}},
        {96, {true, true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        ring->setLitSteps(row.steps);
        const QImage shot = ring->grab().toImage();
        for (int i = 0; i < 4; ++i) {
            const QPoint at = onRing(45.0 + 90.0 * i);
            EXPECT_EQ(shot.pixel(at), row.lit[std::size_t(i)] ? kLit : kUnlit) << "at " << 45 + 90 * i;
        }
        // The edge of a quarter: just before three o'clock lit, just after not.
        if (row.steps == 24) {
            EXPECT_EQ(shot.pixel(onRing(85)), kLit);
            EXPECT_EQ(shot.pixel(onRing(95)), kUnlit);
            EXPECT_EQ(shot.pixel(onRing(5)), kLit);
            EXPECT_EQ(shot.pixel(onRing(355)), kUnlit);
        }
    }

    // From the play position: 50 s of 200 s is a quarter; a position beyond
    // the length keeps the steps it had.
    ring->setLitSteps(0);
    ring->setLength(200.0);
    dj::AudioSongPos positions;
    positions.decks[0] = 50.0;
    ring->setPositions(positions);
    QImage shot = ring->grab().toImage();
    EXPECT_EQ(shot.pixel(onRing(45)), kLit);
    EXPECT_EQ(shot.pixel(onRing(135)), kUnlit);
    positions.decks[0] = 250.0;
    ring->setPositions(positions);
    shot = ring->grab().toImage();
    EXPECT_EQ(shot.pixel(onRing(45)), kUnlit);
}

TEST_F(SongposViewTest, RingChannelsAndTheTextWithoutASkin)
{
    struct Row {
        const char* descriptor;
        int channel;
        bool fallback;
    };
    const Row rows[] = {
        {"test/ring;circular;0;;;;", 1, false},
        {"test/ring;circular;default;;;;", 1, false},
        {"test/ring;circular;active;;;;", 1, false},
        {"test/ring;circular;2", 2, false},  // missing fields read as empty
        {"test/ring;circular;1001;;;;", 1001, true},
        {"test/missing;circular;1;;;;", 1, true},  // no picture: no size either
        {"test/ring;Circular;1;;;;", 1, true},     // the type word is case-sensitive
        {"test/ring;waveform;1;;;;", 1, true},     // no pictures in this form
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        std::unique_ptr<songpos_view> v(view(QString::fromUtf8(row.descriptor), QSize(174, 174)));
        EXPECT_EQ(v->channel(), row.channel);
        EXPECT_EQ(v->seekable(), row.channel < 1000);
        if (QString::fromUtf8(row.descriptor).startsWith(QStringLiteral("test/missing"))) {
            EXPECT_FALSE(v->picturesValid());
            EXPECT_TRUE(v->size().isEmpty());
            continue;
        }
        const QImage shot = v->grab().toImage();
        if (row.fallback) {
            EXPECT_EQ(shot.pixel(2, 2), qRgb(0, 0, 0));
            int green = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    green += qGreen(shot.pixel(x, y)) > 128 && qRed(shot.pixel(x, y)) < 64;
            EXPECT_GT(green, 20) << "the green text";
        } else {
            EXPECT_EQ(shot.pixel(onRing(45)), kUnlit);
        }
    }
}

TEST_F(SongposViewTest, RealSkinRingAndIndicatorLoad)
{
    std::unique_ptr<songpos_view> ring(view(QStringLiteral("wheel2/2d_track_wheel_position;circular;1;;;;")));
    EXPECT_TRUE(ring->picturesValid());
    EXPECT_EQ(ring->size(), QSize(174, 174));
}

// ------------------------------------------------------------------ the track overview

TEST_F(SongposViewTest, DescriptorSizesTheImagesAndNoTrackShowsNoIndicator)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"));
    EXPECT_EQ(v->type(), songpos_view::kWaveformColor);
    EXPECT_EQ(v->brightImage().size(), QSize(487, 14));
    EXPECT_EQ(v->darkImage().size(), QSize(487, 14));
    EXPECT_EQ(v->histogramRows(), 7);
    v->resize(487, 14);

    // Draw a whole overview, then take the length away: the dark twin shows
    // in the first column only and there is no indicator.
    scan(1, trackRecord(
                974, 300.0, [](int) { return 1.0f; }, [](int) { return 0xff3080c0u; }));
    v->setLength(0.0);
    const QImage shot = v->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 7), qRgb(0x00, 0x80 - 30, 0xc0 - 20));
    EXPECT_EQ(shot.pixel(1, 7), qRgb(0x30, 0x80, 0xc0));
    for (int x = 0; x < 487; ++x)
        ASSERT_NE(shot.pixel(x, 0), kTrackIndicator) << x;
}

TEST_F(SongposViewTest, ShortLoopIsEightPixelsAndACueAtZeroIsColumnOne)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    v->setLength(300.0);
    report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{100.0, 0.01, 0.25}));
    dj::AudioCue cue;
    cue.number = 1;
    v->setCue(cue);
    const QImage shot = v->grab().toImage();
    EXPECT_EQ(v->loopRect(), QRect(162, 0, 8, 14));  // (int)(487 * 100 / 300 + 0.5)
    EXPECT_EQ(shot.pixel(1, 3), kCueLine);
    EXPECT_NE(shot.pixel(0, 3), kCueLine);
    EXPECT_NE(shot.pixel(2, 3), kCueLine);
}

TEST_F(SongposViewTest, ColumnsBlendTheirColoursAndTheDarkTwinDarkens)
{
    // 100 columns, two entries each: colour A for the first half, B after.
    const unsigned int A = 0xff204080u;
    const unsigned int B = 0xffe0c000u;
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;100;14;1000;"), {100, 14});
    scan(1, trackRecord(
                200, 100.0, [](int) { return 1.0f; }, [&](int i) { return i < 100 ? A : B; }));
    const QImage& bright = v->brightImage();
    EXPECT_EQ(pixel(bright, 10, 7), A);
    EXPECT_EQ(pixel(bright, 49, 7), 0xff808040u) << "the byte-wise mean of A and B";
    EXPECT_EQ(pixel(bright, 50, 7), 0xffb0a020u) << "the mean of B and the column before";
    EXPECT_EQ(pixel(v->darkImage(), 49, 7), 0xff12622cu);
    EXPECT_EQ(pixel(v->darkImage(), 10, 7), qRgb(0, 0x40 - 30, 0x80 - 20));
    // Two entries of level 1 fold to 0.75: 5.25 pixels each side of row 7.
    EXPECT_NE(qAlpha(pixel(bright, 10, 3)), 0);
    EXPECT_NE(qAlpha(pixel(bright, 10, 11)), 0);
    EXPECT_EQ(qAlpha(pixel(bright, 10, 0)), 0);
    // The last column comes from update_last_peak, in the last colour.
    EXPECT_EQ(v->currentColumn(), 99);
    EXPECT_NE(qAlpha(pixel(bright, 99, 7)), 0);

    // A position at 30 s shows the dark twin left of column 30 and the
    // indicator around it.
    dj::AudioSongPos positions;
    positions.decks[0] = 30.0;
    v->setPositions(positions);
    const QImage shot = v->grab().toImage();
    EXPECT_EQ(shot.pixel(20, 7), pixel(v->darkImage(), 20, 7));
    EXPECT_EQ(shot.pixel(40, 7), A);
    EXPECT_EQ(shot.pixel(30, 0), kTrackIndicator);

    // A load clears the overview.
    report(dj::AUDIO_track_loaded, 1, QStringLiteral("/music/next.mp3"));
    EXPECT_TRUE(columnEmpty(v->brightImage(), 10));
    EXPECT_TRUE(columnEmpty(v->darkImage(), 10));
    EXPECT_FALSE(v->ready());
    EXPECT_EQ(v->length(), 0.0);
}

TEST_F(SongposViewTest, LoopInvertsTheColumnsStrictlyInsideIt)
{
    const unsigned int A = 0xff204080u;
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    scan(1, trackRecord(
                9740, 100.0, [](int) { return 1.0f; }, [&](int) { return A; }));
    report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{10.0, 10.0, 16.0}));
    const QImage& bright = v->brightImage();
    for (int x = 40; x < 110; ++x) {
        const bool inside = x >= 49 && x <= 97;
        EXPECT_EQ(pixel(bright, x, 7), inside ? (A ^ 0x00ffffffu) : A) << x;
    }
    EXPECT_EQ(pixel(v->darkImage(), 60, 7), qRgb(0xdf - 110, 0xbf - 30, 0x7f - 20));
}

TEST_F(SongposViewTest, SampleGapsTakeThePreviousAmplitudeAndSilenceIsTwoPixels)
{
    // A 1 s sample of 100 entries on 114 px: column 8 holds no entry.
    const std::vector<float> levels = {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.2f, 0.6f, 0.6f};
    songpos_view* v = view(QStringLiteral("test/track_sample;waveform_color;1001;114;42;500;"), {114, 42});
    const auto record = trackRecord(
        100, 1.0, [&](int i) { return i < 10 ? levels[std::size_t(i)] : 0.5f; }, [](int) { return 0x80102030u; }, true);
    report(dj::AUDIO_length, 1001, QVariant::fromValue(record));
    EXPECT_EQ(v->drawCount(), 100) << "a re-analysed sample is drawn whole";
    const QImage& bright = v->brightImage();
    const QRgb colour = 0xff102030u;  // alpha forced for sample slots
    EXPECT_EQ(pixel(bright, 6, 12), colour);
    EXPECT_EQ(qAlpha(pixel(bright, 7, 12)), 0) << "column 7 is low (0.1 of the half)";
    EXPECT_EQ(pixel(bright, 8, 12), colour) << "the gap takes column 6's amplitude";
    // A level of 0 is a line from the row above the centre to the centre.
    for (int y = 0; y < 42; ++y)
        EXPECT_EQ(qAlpha(pixel(bright, 2, y)) != 0, y == 20 || y == 21) << y;
}

TEST_F(SongposViewTest, ReanalysedDeckDrawsOnlyItsFirstColumn)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    report(dj::AUDIO_length, 1,
           QVariant::fromValue(trackRecord(
               974, 300.0, [](int) { return 1.0f; }, [](int) { return 0xff406080u; }, true)));
    EXPECT_EQ(v->drawCount(), 0);
    EXPECT_TRUE(v->ready());
    EXPECT_EQ(v->length(), 300.0);
    const QImage& bright = v->brightImage();
    for (int y = 0; y < 14; ++y)
        EXPECT_EQ(qAlpha(pixel(bright, 0, y)) != 0, y == 6 || y == 7) << y;
    for (int x = 1; x < 487; ++x)
        ASSERT_TRUE(columnEmpty(bright, x)) << x;

    // With the first entry not analysed yet nothing is drawn.
    songpos_view* w = view(QStringLiteral("test/track;waveform_color;2;487;14;1000;"), {487, 14});
    report(dj::AUDIO_length, 2,
           QVariant::fromValue(trackRecord(
               974, 300.0, [](int) { return 1.0f; }, [](int) { return 0u; }, true)));
    EXPECT_TRUE(columnEmpty(w->brightImage(), 0));
}

TEST_F(SongposViewTest, ProgressBeforeTheCountOrForOtherArraysDrawsNothing)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    const auto record = trackRecord(
        974, 300.0, [](int) { return 1.0f; }, [](int) { return 0xff406080u; });
    report(dj::AUDIO_length, 1, QVariant::fromValue(record));
    report(dj::AUDIO_peak_detected, 1, peaksAt(500, 974));
    EXPECT_EQ(v->drawCount(), 0) << "not ready before the count";
    report(dj::AUDIO_peak_count, 1, QVariant::fromValue(974u));
    report(dj::AUDIO_peak_detected, 1, peaksAt(500, 975));
    EXPECT_EQ(v->drawCount(), 0) << "another track's total";
    report(dj::AUDIO_peak_detected, 2, peaksAt(500, 974));
    EXPECT_EQ(v->drawCount(), 0) << "another channel";
    report(dj::AUDIO_peak_detected, 1, peaksAt(500, 974));
    EXPECT_EQ(v->drawCount(), 500);
    EXPECT_TRUE(columnEmpty(v->brightImage(), 10)) << "drawn at the end of the scan";
    report(dj::AUDIO_peak_scan_finished, 1, 0);
    EXPECT_FALSE(columnEmpty(v->brightImage(), 10));
    EXPECT_TRUE(columnEmpty(v->brightImage(), 300)) << "beyond the entries scanned";
}

TEST_F(SongposViewTest, CueAndLoopWithoutALengthDrawNothing)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    dj::AudioCue cue;
    cue.number = 3;
    cue.seconds = 12.0;
    v->setCue(cue);
    report(dj::AUDIO_loop, 1, QVariant::fromValue(dj::AUDIOLoop{5.0, 2.0, 4.0}));
    dj::AudioSongPos positions;
    positions.decks[0] = 3.0;
    v->setPositions(positions);
    const QImage shot = v->grab().toImage();
    EXPECT_TRUE(v->loopRect().isNull());
    for (int x = 0; x < 487; ++x) {
        ASSERT_NE(shot.pixel(x, 3), kCueLine) << x;
        ASSERT_NE(shot.pixel(x, 0), kTrackIndicator) << x;
    }
}

TEST_F(SongposViewTest, SampleClearedDropsTheArrays)
{
    songpos_view* v = view(QStringLiteral("test/track_sample;waveform_color;1002;114;42;500;"), {114, 42});
    report(dj::AUDIO_length, 1002,
           QVariant::fromValue(trackRecord(
               100, 1.0, [](int) { return 1.0f; }, [](int) { return 0xff0000ffu; }, true)));
    EXPECT_FALSE(columnEmpty(v->brightImage(), 5));
    report(dj::AUDIO_sample_cleared, 1002, 1);
    EXPECT_EQ(v->levelCount(), 0);
    EXPECT_TRUE(columnEmpty(v->brightImage(), 5));
    EXPECT_EQ(v->length(), 0.0);
    EXPECT_EQ(v->update_imag(), 0u);
    v->resize(120, 42);  // a resize without arrays draws nothing
    EXPECT_TRUE(columnEmpty(v->brightImage(), 5));
}

TEST_F(SongposViewTest, ResizeReallocatesAndRedraws)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;1;487;14;1000;"), {487, 14});
    scan(1, trackRecord(
                974, 300.0, [](int) { return 1.0f; }, [](int) { return 0xff406080u; }));
    window.show();
    v->resize(200, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(v->waveformWidth(), 200);
    EXPECT_EQ(v->brightImage().size(), QSize(200, 30));
    EXPECT_EQ(v->histogramRows(), 15);
    EXPECT_FALSE(columnEmpty(v->brightImage(), 100));
}

// A live-input deck keeps its density plot over a resize: the plot's
// columns on the bright image and nothing on the dark one, which the plot
// never clears.
TEST_F(SongposViewTest, ResizedLiveInputStaysADensityPlot)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;100000;200;14;1000;"), {200, 14});
    report(dj::AUDIO_length, 100000,
           QVariant::fromValue(trackRecord(
               30000, 300.0, [](int) { return 1.0f; }, [](int) { return 0xff3c8cffu; })));
    report(dj::AUDIO_peak_detected, 100000, peaksAt(1200, 30000));
    window.show();
    v->resize(300, 20);
    QCoreApplication::processEvents();
    ASSERT_EQ(v->brightImage().size(), QSize(300, 20));
    // 1200 of K = 1700 entries: the plot fills the columns up to 1200 / 1700 of the width.
    EXPECT_FALSE(columnEmpty(v->brightImage(), 150));
    EXPECT_TRUE(columnEmpty(v->brightImage(), 250));
    for (int x = 0; x < 300; ++x)
        ASSERT_TRUE(columnEmpty(v->darkImage(), x)) << "column " << x;
}

// ------------------------------------------------------------------ live input

TEST_F(SongposViewTest, LiveInputCapacityGrowsInSteps)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;100000;487;14;1000;"), {487, 14});
    report(dj::AUDIO_length, 100000,
           QVariant::fromValue(trackRecord(
               30000, 300.0, [](int) { return 0.5f; }, [](int) { return 0xff00ff00u; })));
    report(dj::AUDIO_peak_detected, 100000, peaksAt(1200, 30000));
    EXPECT_EQ(v->capacity(), 1700);
    EXPECT_EQ(v->drawCount(), 1200);
    EXPECT_EQ(v->receivedTotal(), 1200);
    report(dj::AUDIO_peak_detected, 100000, peaksAt(1500, 30000));
    EXPECT_EQ(v->capacity(), 1700);
    report(dj::AUDIO_peak_detected, 100000, peaksAt(1701, 30000));
    EXPECT_EQ(v->capacity(), 2201);
    report(dj::AUDIO_peak_detected, 100000, peaksAt(29800, 30000));
    EXPECT_EQ(v->capacity(), 30000);
}

TEST_F(SongposViewTest, WrappedRingDrawsOldestFirst)
{
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;200000;487;14;1000;"), {487, 14});
    auto colour = [](int k) { return qRgb(5 + 8 * k, 0x40, 0x80); };
    report(dj::AUDIO_length, 200000,
           QVariant::fromValue(trackRecord(
               30, 0.3, [](int) { return 1.0f; }, [&](int k) { return colour(k); })));
    report(dj::AUDIO_peak_detected, 200000, peaksAt(-35, 30));
    EXPECT_EQ(v->capacity(), 30);
    EXPECT_EQ(v->drawCount(), -5);
    EXPECT_EQ(v->receivedTotal(), 35);
    // Place p of the plot holds entry (p + 5) mod 30; the centre rows of the
    // columns between two places take the colour of the later entry.
    const QImage& bright = v->brightImage();
    for (int p : {1, 2, 24, 25, 26, 29}) {
        const int column = int(std::floor(double(p) / 30 * 487 + 1.0)) - 1;
        EXPECT_EQ(pixel(bright, column, 6), colour((p + 5) % 30)) << "place " << p;
        EXPECT_EQ(pixel(bright, column, 7), colour((p + 5) % 30)) << "place " << p;
    }
}

TEST_F(SongposViewTest, DensityPlotOpacityIsTheShareOfEntriesReachingEachRow)
{
    // 4 entries per column (K = 4 W): levels 1, 0.5, 0, 0 in every column.
    const int W = 50;
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;100000;50;14;1000;"), {W, 14});
    const std::vector<float> cycle = {1.0f, 0.5f, 0.0f, 0.0f};
    const QRgb colour = qRgb(200, 100, 50);
    report(dj::AUDIO_length, 100000,
           QVariant::fromValue(trackRecord(
               4 * W, 2.0, [&](int i) { return cycle[std::size_t(i % 4)]; }, [&](int) { return colour; })));
    report(dj::AUDIO_peak_detected, 100000, peaksAt(4 * W - 1, 4 * W));
    EXPECT_EQ(v->capacity(), 4 * W);
    // The same column drawn by a painter: points at the histogram's opacity.
    QImage expected(1, 14, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setPen(QColor::fromRgba(colour));
        const float histogram[7] = {1.0f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f};
        for (int r = 0; r < 7; ++r) {
            painter.setOpacity(histogram[r]);
            painter.drawPoint(0, 7 - r);
            painter.drawPoint(0, 7 + r);
        }
    }
    const QImage& bright = v->brightImage();
    for (int column : {10, 25, 40}) {
        for (int y = 0; y < 14; ++y) {
            const QRgb got = pixel(bright, column, y);
            const QRgb want = expected.pixel(0, y);
            EXPECT_NEAR(qRed(got), qRed(want), 2) << column << "," << y;
            EXPECT_NEAR(qAlpha(got), qAlpha(want), 2) << column << "," << y;
        }
    }
}

TEST_F(SongposViewTest, LiveInputGuardsColumnsIndexesAndMissingArrays)
{
    // The last entries of a full ring fall into column W: they count for W - 1.
    songpos_view* v = view(QStringLiteral("test/track;waveform_color;100000;487;14;1000;"), {487, 14});
    report(dj::AUDIO_length, 100000,
           QVariant::fromValue(trackRecord(
               30000, 300.0, [](int) { return 1.0f; }, [](int) { return 0xffffffffu; })));
    report(dj::AUDIO_peak_detected, 100000, peaksAt(29999, 30000));
    EXPECT_EQ(v->capacity(), 30000);
    EXPECT_EQ(v->currentColumn(), 486);
    // Capacity below the width: every reached row is opaque.
    report(dj::AUDIO_track_unloaded, 100000);
    report(dj::AUDIO_peak_detected, 100000, peaksAt(100, 200));
    EXPECT_EQ(v->capacity(), 200);
    EXPECT_EQ(qAlpha(pixel(v->brightImage(), 98, 2)), 255);

    // An index beyond the entries the engine gave is drawn up to them.
    songpos_view* few = view(QStringLiteral("test/track;waveform_color;200000;487;14;1000;"), {487, 14});
    report(dj::AUDIO_length, 200000,
           QVariant::fromValue(trackRecord(
               30, 0.3, [](int) { return 1.0f; }, [](int) { return 0xffffffffu; })));
    report(dj::AUDIO_peak_detected, 200000, peaksAt(5000, 30000));
    EXPECT_EQ(few->drawCount(), 30);
    EXPECT_EQ(few->capacity(), 5500);

    // A wrapped ring before any arrays changes nothing; so does one after
    // the arrays were cleared, and the most negative index.
    songpos_view* early = view(QStringLiteral("test/track;waveform_color;300000;487;14;1000;"), {487, 14});
    report(dj::AUDIO_peak_detected, 300000, peaksAt(-35, 30000));
    EXPECT_EQ(early->capacity(), 0);
    EXPECT_EQ(early->drawCount(), 0);
    EXPECT_EQ(early->receivedTotal(), 0);
    report(dj::AUDIO_length, 300000,
           QVariant::fromValue(trackRecord(
               30, 0.3, [](int) { return 1.0f; }, [](int) { return 0xffffffffu; })));
    report(dj::AUDIO_peak_detected, 300000, peaksAt(INT_MIN, 30));
    EXPECT_EQ(early->capacity(), 0);
    report(dj::AUDIO_sample_cleared, 300000, 1);
    report(dj::AUDIO_peak_detected, 300000, peaksAt(-35, 30));
    EXPECT_EQ(early->capacity(), 0);
    early->grab();
}

}  // namespace
