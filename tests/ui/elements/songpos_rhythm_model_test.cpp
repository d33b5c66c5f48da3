// The song position view, the rhythm view and the beat strips built from the
// test skin's elements (tests/ui/support/model_skin.h) through the skin
// model's reader: pictures cut from the colour blocks, the plain waveform's
// level shapes, loop band, alert and rescaling, and the rhythm view's own
// beat strips.
#include "model_views_fixture.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_peak.h"
#include "audio/engine/types/audio_song_pos.h"
#include "ui/elements/beat_strip.h"
#include "ui/elements/rhythm_view.h"
#include "ui/elements/songpos_view.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

using namespace dj::view;
using orvane::test::views::ModelViewsFixture;
using orvane::test::views::sampleModelSkin;
using orvane::test::views::songposRhythmElements;

// Colours of the test skin's waveform blocks and the backdrop under the element; the tests compare
// them exactly through `same`, so any change to the sample skin's blocks must be mirrored here.
const QColor kNotPlayedInner(40, 90, 200);
const QColor kNotPlayedOuter(20, 40, 100);
const QColor kPlayedInner(230, 150, 30);
const QColor kPlayedOuter(120, 70, 10);
const QColor kWaveBackdrop(16, 16, 24);

// Each call grabs the whole view again, so every probe sees a fresh paint that reflects the state
// set just before it.
QColor pixel(QWidget* view, int x, int y) { return view->grab().toImage().pixelColor(x, y); }

// Compares `rgb()`, which reports the colour as opaque, so alpha is ignored but red, green and
// blue must match exactly, with no tolerance.
bool same(QColor a, QColor b) { return a.rgb() == b.rgb(); }

// Peaks for `from` to `to` (exclusive) seconds in steps of 0.05 s, levels 0.25
// and 0.75 (half 20: inner rows 15..25, outer rows 5..35 of 40).
QVariant peaks(double from, double to)
{
    // The batch is filled on the heap, then copied into the QVariant, and it is freed on return.
    auto batch = std::make_unique<dj::AudioPeak>();
    // The `1e-9` margin keeps accumulated rounding from adding a sample at `to` itself: for 0 to 5
    // the loop stops after s = 4.95, giving 100 entries. It also never writes past
    // `AudioPeakBatchSize`. Left takes the outer level and right the inner one.
    for (double s = from; s < to - 1e-9 && batch->count < dj::AudioPeakBatchSize; s += 0.05) {
        batch->times[batch->count] = s;
        batch->leftPeaks[batch->count] = 0.75f;
        batch->rightPeaks[batch->count] = 0.25f;
        ++batch->count;
    }
    return QVariant::fromValue(*batch);
}

// Wraps a track length in seconds as the engine's length value.
QVariant lengthOf(double seconds)
{
    dj::AUDIOLength length;
    length.length = seconds;
    return QVariant::fromValue(length);
}

// Only deck 0's position is set; the other decks keep their defaults.
QVariant deckAt(double seconds)
{
    dj::AudioSongPos positions;
    positions.decks[0] = seconds;
    return QVariant::fromValue(positions);
}

// Builds the sample skin's song position and rhythm elements. `plain` is the first song position
// view found and `ring` the second. An ASSERT failing in SetUp ends the test before its body runs.
class SongposModel : public ModelViewsFixture {
protected:
    void SetUp() override
    {
        views = build(sampleModelSkin(songposRhythmElements()));
        plain = find<songpos_view>(views, 0);
        ring = find<songpos_view>(views, 1);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(ring, nullptr);
        // The skin's choice announces itself: the pixmap caches are built.
        emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    }

    // A 10 s track on channel 1 whose peaks all arrived (partly out of
    // order), playing at `seconds`.
    void scanned(double seconds)
    {
        // The length comes first, so the peaks that follow map onto columns of a 10 s track.
        feed(dj::AUDIO_length, lengthOf(10.0));
        feed(dj::AUDIO_peak_detected, peaks(0.0, 5.0));
        feed(dj::AUDIO_peak_detected, peaks(7.5, 10.0));
        feed(dj::AUDIO_peak_detected, peaks(5.0, 7.5));  // left of the current column
        // The finish report closes the scan; play then precedes the position, which goes to
        // `plain` alone on channel 1.
        feed(dj::AUDIO_peak_scan_finished, QVariant());
        feed(dj::AUDIO_play, QVariant());
        plain->received_audio_position_changed(dj::AUDIO_song_position, 1, deckAt(seconds));
    }

    // With no view given, the property goes to `plain`; the view's own channel is always passed,
    // so a slot such as 1001 is addressed correctly.
    void feed(dj::AUDIOEnum property, const QVariant& value, songpos_view* view = nullptr)
    {
        (view ? view : plain)->received_audio_property_changed(property, (view ? view : plain)->channel(), value);
    }

    std::vector<QWidget*> views;
    songpos_view* plain = nullptr;
    songpos_view* ring = nullptr;
};

// The geometry is the skin position less `kStage`, because the views sit on the offset stage.
// There is one minimum level per column of the 200-pixel width.
TEST_F(SongposModel, BuildsFromTheElementAndCutsItsPictures)
{
    EXPECT_TRUE(plain->builtFromModel());
    EXPECT_EQ(plain->objectName(), QStringLiteral("songpos_view"));
    EXPECT_EQ(plain->type(), songpos_view::kWaveform);
    EXPECT_EQ(plain->geometry(), QRect(QPoint(20, 280) - kStage, QSize(200, 40)));
    EXPECT_TRUE(plain->picturesValid());
    EXPECT_TRUE(same(plain->songPicture(songpos_view::PlayedOuter).pixelColor(10, 10), kPlayedOuter));
    EXPECT_TRUE(same(plain->songPicture(songpos_view::NotPlayedInner).pixelColor(10, 10), kNotPlayedInner));
    EXPECT_EQ(plain->cuePicture().size(), QSize(6, 40));
    EXPECT_EQ(plain->indicatorPicture().size(), QSize(4, 40));
    EXPECT_EQ(plain->loopColour(), QColor(0, 250, 0, 200));
    EXPECT_EQ(plain->minimumLevels().size(), 200u);
    EXPECT_EQ(plain->minimumSource().size(), QSize(200, 40));
    EXPECT_TRUE(plain->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(ring->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_TRUE(ring->picturesValid());
}

TEST_F(SongposModel, RingWithoutItsPlayedPicturePaintsTheFallbackText)
{
    // The played picture's x of -1 leaves the ring without a usable played picture.
    const QByteArray ringOnly = R"(<songpos chann="1" type="circular"><size width="120" height="60"/>
        <pos x="20" y="280"/><song-not-played-max x="820" y="400"/><song-played-max x="-1" y="60"/></songpos>)";
    const std::vector<QWidget*> built = build(sampleModelSkin(ringOnly));
    auto* view = find<songpos_view>(built);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->picturesValid());
    const QImage shot = view->grab().toImage();
    // Counts strongly green, low-red pixels to find the fallback text without depending on the
    // font.
    int green = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            green += shot.pixelColor(x, y).green() > 150 && shot.pixelColor(x, y).red() < 100 ? 1 : 0;
    }
    EXPECT_GT(green, 20);  // the text in green on black
    EXPECT_TRUE(same(shot.pixelColor(1, 1), Qt::black));
}

TEST_F(SongposModel, PlayedPicturesLeftOfThePositionCutToTheLevelShapes)
{
    // 200 * 5 / 10 + 0.5 = 100.5 becomes column 100, so column 99 is the last played one and
    // column 100 the first unplayed.
    scanned(5.0);  // x = 200 * 5 / 10 + 0.5: the split at column 100
    const QImage shot = plain->grab().toImage();
    struct Probe {
        QPoint at;
        QColor colour;
    };
    // Rows 16, 20 and 24 fall inside the inner rows 15..25; rows 8, 10 and 30 lie only within the
    // outer rows 5..35.
    for (const Probe& probe : {Probe{{50, 20}, kPlayedInner}, Probe{{50, 10}, kPlayedOuter},
                               Probe{{50, 30}, kPlayedOuter}, Probe{{150, 20}, kNotPlayedInner},
                               Probe{{150, 8}, kNotPlayedOuter}, Probe{{120, 24}, kNotPlayedInner},
                               Probe{{99, 16}, kPlayedInner}, Probe{{100, 16}, kNotPlayedInner}}) {
        SCOPED_TRACE(testing::Message() << probe.at.x() << "," << probe.at.y());
        EXPECT_TRUE(same(shot.pixelColor(probe.at), probe.colour)) << shot.pixelColor(probe.at).name().toStdString();
    }
    // Outside the outer shape neither picture shows: the skin's background
    // under the element does.
    for (const QPoint outside : {QPoint(50, 2), QPoint(150, 2), QPoint(150, 38)})
        EXPECT_TRUE(same(shot.pixelColor(outside), kWaveBackdrop)) << outside.x() << "," << outside.y();
}

TEST_F(SongposModel, SplitAtZeroWithoutLengthAndAtThePointerAfterStop)
{
    scanned(5.0);
    // A zero length puts the split at column 0, so even column 2 shows unplayed; restoring 10 s
    // brings the split back to column 100.
    plain->setLength(0.0);
    EXPECT_TRUE(same(pixel(plain, 2, 20), kNotPlayedInner));
    plain->setLength(10.0);
    EXPECT_TRUE(same(pixel(plain, 50, 20), kPlayedInner));

    // The press is held until after the checks: while it lasts and the deck is stopped, the split
    // follows the pointer at column 60 rather than the 5 s position.
    QTest::mousePress(plain, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    feed(dj::AUDIO_stop, QVariant());
    EXPECT_TRUE(same(pixel(plain, 55, 20), kPlayedInner));
    EXPECT_TRUE(same(pixel(plain, 65, 20), kNotPlayedInner));
    QTest::mouseRelease(plain, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
}

TEST_F(SongposModel, LoopBandFromAFifthToFourFifthsInGreen)
{
    scanned(5.0);
    dj::AUDIOLoop loop;
    // 2 s to 3 s of 10 s over 200 columns gives columns 40..59. The band covers rows 8..31, so
    // rows 7 and 32 still show the played outer picture at column 45.
    loop.start = 2.0;
    loop.length = 1.0;
    feed(dj::AUDIO_loop, QVariant::fromValue(loop));
    const QImage shot = plain->grab().toImage();
    EXPECT_EQ(plain->loopRect(), QRect(40, 8, 20, 24));
    const QColor inside = shot.pixelColor(45, 8);
    EXPECT_GT(inside.green(), 180);
    EXPECT_LT(inside.red(), 100);
    EXPECT_TRUE(same(shot.pixelColor(45, 7), kPlayedOuter));
    EXPECT_TRUE(same(shot.pixelColor(45, 32), kPlayedOuter));
}

TEST_F(SongposModel, SongEndAlertBlinksOverThePlayedPart)
{
    const int saved = dj::global_settings.general.get().song_end_alert;
    dj::global_settings.general.update([](dj::cfg_general& g) { g.song_end_alert = 30; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    ASSERT_EQ(plain->alertSeconds(), 30);
    dj::global_settings.general.update([saved](dj::cfg_general& g) { g.song_end_alert = saved; });
    // The alert rectangle spans the played part: 9.5 / 10 * 200 = 190 columns.
    scanned(9.5);  // 0.5 s left, within the alert seconds
    const QColor lit = pixel(plain, 50, 20);
    EXPECT_TRUE(plain->alertRunning());
    EXPECT_GT(lit.red(), 200);
    EXPECT_LT(lit.green(), 140);
    EXPECT_EQ(plain->alertRect(), QRect(0, 0, 190, 40));
    // The timer slots are called directly: the duration timeout turns the blink off and the
    // alert-time timeout turns it on again.
    plain->song_end_duration_timedout();
    EXPECT_FALSE(plain->blinkOn());
    EXPECT_TRUE(same(pixel(plain, 50, 20), kPlayedInner));
    plain->song_end_alert_time_timedout();
    EXPECT_TRUE(plain->blinkOn());
    EXPECT_GT(pixel(plain, 50, 20).red(), 200);
}

TEST_F(SongposModel, RescaledViewLoadsUnloadsAndClearsWithinItsBuffers)
{
    // Adds a third waveform on sample channel 1001, found at index 2 after the two from the shared
    // elements.
    const QByteArray slot = R"(<songpos chann="1001" type="waveform"><size width="200" height="40"/>
        <pos x="20" y="330"/><song-not-played-min x="780" y="200"/><song-not-played-max x="780" y="240"/>
        <song-played-min x="780" y="280"/><song-played-max x="780" y="320"/></songpos>)";
    const std::vector<QWidget*> built = build(sampleModelSkin(songposRhythmElements() + slot));
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    songpos_view* deck = find<songpos_view>(built, 0);
    songpos_view* sample = find<songpos_view>(built, 2);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->channel(), 1001);
    // Both a deck view and a sample view are doubled to 400 x 80 and fed a full load, unload and
    // clear cycle. The levels keep one entry per base column (200) and are zeroed by the clear,
    // while the mask follows the scaled size.
    for (songpos_view* view : {deck, sample}) {
        view->resize_received(2.0f, 2.0f);
        EXPECT_EQ(view->size(), QSize(400, 80));
        feed(dj::AUDIO_length, lengthOf(10.0), view);
        feed(dj::AUDIO_peak_detected, peaks(0.0, 10.0), view);
        feed(dj::AUDIO_track_loaded, QVariant(), view);
        feed(dj::AUDIO_track_unloaded, QVariant(), view);
        feed(dj::AUDIO_sample_cleared, QVariant(), view);
        EXPECT_EQ(view->minimumLevels().size(), 200u);
        EXPECT_EQ(view->maximumLevels().front(), 0.0f);
        EXPECT_EQ(view->minimumMask().size(), QSize(400, 80));
        EXPECT_FALSE(view->grab().isNull());
    }
}

TEST_F(SongposModel, CueOrLoopWithoutLengthDrawsNothing)
{
    // The cue and the loop arrive before any length, so no column can be computed for them.
    dj::AudioCue cue;
    cue.number = 1;
    cue.seconds = 3.0;
    feed(dj::AUDIO_cue_set, QVariant::fromValue(cue));
    dj::AUDIOLoop loop;
    loop.start = 1.0;
    loop.length = 2.0;
    feed(dj::AUDIO_loop, QVariant::fromValue(loop));
    const QImage after = plain->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QColor c = after.pixelColor(x, y);
            // Counts either the cue's yellow or a loop-like green; one such pixel is enough to
            // fail.
            drawn += same(c, QColor(255, 255, 0)) || (c.green() > 180 && c.red() < 100 && c.blue() < 100) ? 1 : 0;
        }
    }
    EXPECT_EQ(drawn, 0);  // neither the cue picture nor the loop band
    EXPECT_TRUE(plain->loopRect().isNull());

    // The cue kept from before is placed once the length is known: 3 / 10 * 200 = 60, less half of
    // the 6-pixel picture. The loop of 1 s to 3 s spans columns 20..59.
    scanned(5.0);  // with a length the cue picture shows at x = 60 - 3, above the loop band
    EXPECT_TRUE(same(pixel(plain, 58, 4), QColor(255, 255, 0)));
    EXPECT_EQ(plain->loopRect(), QRect(20, 8, 40, 24));
}

// The cue marker pictures of the test skin: normal yellow, hover cyan,
// pushed magenta.
const QColor kCueNormal(255, 255, 0);
const QColor kCueHover(0, 255, 255);
const QColor kCuePushed(255, 0, 255);

// A pointer move without a button, as a tracking view gets it.
void hoverAt(QWidget* view, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
}

// On the plain waveform and on a ring with cue pictures (its markers in a
// cached layer): the hover picture under the pointer, the pushed one when the
// hover test finds the marker during a press that began elsewhere, the
// normal one once the pointer has left; the ring's layer is built again only
// when the highlighted marker changes.
TEST_F(SongposModel, CueMarkersShowTheirHoverAndPushedPictures)
{
    // A 60 x 60 ring with all three cue pictures, 6 x 40 each, placed where the other views do not
    // overlap it.
    const QByteArray cueRing = R"(<songpos chann="1" type="circular">
  <size width="60" height="60"/><pos x="320" y="270"/>
  <song-not-played-max x="820" y="400"/><song-played-max x="820" y="460"/>
  <cue-size width="6" height="40"/><cue-normal x="770" y="400"/><cue-hover x="780" y="400"/><cue-pushed x="790" y="400"/>
 </songpos>)";
    songpos_view* pictured = find<songpos_view>(build(sampleModelSkin(cueRing)));
    ASSERT_NE(pictured, nullptr);
    // The skin signal is sent again so the newly built ring also builds its pixmap caches.
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    scanned(5.0);
    // `scanned` feeds only `plain`, so the ring gets its own 10 s length before its cue.
    feed(dj::AUDIO_length, lengthOf(10.0), pictured);
    dj::AudioCue cue;
    cue.number = 1;
    cue.seconds = 3.0;  // the plain marker's columns 57..62
    feed(dj::AUDIO_cue_set, QVariant::fromValue(cue));
    cue.seconds = 0.0;  // the ring's marker at twelve o'clock, columns 27..33, rows 0..40
    feed(dj::AUDIO_cue_set, QVariant::fromValue(cue), pictured);

    struct Probe {
        const char* name;
        songpos_view* view;
        QPoint marker;  // inside the marker, clear of its number
        QPoint away;    // a seek press that is on no marker
    };
    const Probe probes[] = {{"plain waveform", plain, {58, 4}, {150, 20}}, {"ring", pictured, {30, 6}, {5, 30}}};
    // Allows 3 per channel, since the ring's cached layer may not reproduce the picture colours
    // exactly.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        songpos_view* v = probe.view;
        const auto shows = [&](QColor expected) {
            const QColor got = pixel(v, probe.marker.x(), probe.marker.y());
            EXPECT_TRUE(near(got, expected)) << got.name().toStdString() << " for " << expected.name().toStdString();
        };
        // The order matters: each step relies on the hover state the one before it left behind.
        shows(kCueNormal);
        hoverAt(v, probe.marker);
        ASSERT_EQ(v->hoveredCue(), 0);
        shows(kCueHover);
        hoverAt(v, probe.away);
        EXPECT_EQ(v->hoveredCue(), -1);
        shows(kCueNormal);

        // The press starts away from any marker. The hover test is then run directly on the
        // marker, which gives the pushed picture; the release keeps the marker hovered, and only
        // the Leave event clears it to -1.
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, probe.away);
        v->update_over_cue(probe.marker);
        ASSERT_EQ(v->hoveredCue(), 0);
        shows(kCuePushed);
        QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, probe.away);
        shows(kCueHover);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(v, &leave);
        EXPECT_EQ(v->hoveredCue(), -1);
        shows(kCueNormal);
    }

    // The ring's layer: kept while the highlight stays, built anew when it changes.
    const qint64 plainLayer = pictured->cueLayer().cacheKey();
    pictured->grab();
    EXPECT_EQ(pictured->cueLayer().cacheKey(), plainLayer);
    hoverAt(pictured, QPoint(30, 6));
    pictured->grab();
    const qint64 hoverLayer = pictured->cueLayer().cacheKey();
    EXPECT_NE(hoverLayer, plainLayer);
    // (31, 7) is still on the same marker, so the highlight does not change and the layer is kept.
    hoverAt(pictured, QPoint(31, 7));
    pictured->grab();
    EXPECT_EQ(pictured->cueLayer().cacheKey(), hoverLayer);
}

TEST_F(SongposModel, PressOnConnectedWaveformSeeksToTheFraction)
{
    // The view is connected only in this test, and the commands already queued are drained so that
    // only the seek remains.
    connectModelView(plain, &window);
    scanned(5.0);
    engine.commands();
    QTest::mousePress(plain, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QTest::mouseRelease(plain, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    const auto sent = engine.commands(dj::ACTION_song_pos);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().channel, 1);
    // Column 50 of 200 is a quarter, scaled to the 0..32766 range and truncated: 8191.
    EXPECT_EQ(sent.front().value.value, int(0.25 * 32766.0));
}

// ------------------------------------------------------------------ rhythm view and beat strips

class RhythmModel : public ModelViewsFixture {
protected:
    // Builds the same skin elements and keeps the first rhythm view it finds.
    void SetUp() override
    {
        views = build(sampleModelSkin(songposRhythmElements()));
        view = find<rhythm_view>(views);
        ASSERT_NE(view, nullptr);
    }

    std::vector<QWidget*> views;
    rhythm_view* view = nullptr;
};

TEST_F(RhythmModel, BuildsItsPicturesAndOwnStrips)
{
    EXPECT_TRUE(view->modelBuilt());
    EXPECT_EQ(view->objectName(), QStringLiteral("rhythm_view"));
    EXPECT_EQ(view->geometry(), QRect(QPoint(620, 100) - kStage, QSize(200, 40)));
    EXPECT_TRUE(same(view->sourcePicture(rhythm_view::ActiveSet, 1).pixelColor(5, 5), QColor(60, 60, 220)));
    EXPECT_TRUE(same(view->sourcePicture(rhythm_view::OverlapSet, 0).pixelColor(5, 5), QColor(200, 200, 60)));
    EXPECT_EQ(view->indicator().size(), QSize(4, 40));
    rhythm::cbg* first = view->ownBeatStrip(0);
    rhythm::cbg* second = view->ownBeatStrip(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The own strips are children of the stage, beside the view rather than inside it.
    EXPECT_EQ(first->parentWidget(), stage);
    EXPECT_EQ(first->objectName(), QStringLiteral("cbg_view"));
    EXPECT_EQ(first->geometry(), QRect(QPoint(620, 145) - kStage, QSize(200, 8)));
    EXPECT_EQ(second->tintIndex(), 1);
    // The six regions, deck 2's background from the strip's own rectangle.
    EXPECT_TRUE(same(first->backgroundPicture().toImage().pixelColor(5, 5), QColor(90, 90, 90)));
    EXPECT_TRUE(same(first->overlayA().pixelColor(5, 5), QColor(0, 230, 0)));
    EXPECT_TRUE(same(first->overlayB().pixelColor(5, 5), QColor(230, 0, 0)));
    EXPECT_FALSE(first->backgroundMask().isNull());
    EXPECT_EQ(first->markerMask().size(), QSize(4, 8));
    EXPECT_TRUE(same(first->markerPicture().pixelColor(1, 1), Qt::white));
    const QImage ownRect = orvane::test::views::drawModelTexture().copy(QRect(QPoint(620, 155), QSize(200, 8)));
    // Both sides are converted to one premultiplied format, so only the pixels are compared and
    // not the storage formats.
    EXPECT_EQ(second->backgroundPicture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              ownRect.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(RhythmModel, ZeroSizedStripGivesNoStripAndGridsGoToOwnStrips)
{
    // The first strip's width is 0, so only deck 2's strip is created.
    const QByteArray noStrip = R"(<rhythm chann="0"><size width="200" height="40"/><pos x="20" y="280"/>
        <cbg1><cbg-pos x="20" y="330"/><cbg-size width="0" height="8"/></cbg1>
        <cbg2><cbg-pos x="20" y="340"/><cbg-size width="200" height="8"/></cbg2></rhythm>)";
    const std::vector<QWidget*> built = build(sampleModelSkin(noStrip));
    auto* zero = find<rhythm_view>(built);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->ownBeatStrip(0), nullptr);
    ASSERT_NE(zero->ownBeatStrip(1), nullptr);

    // Both decks' grids are sent, but only deck 2's strip exists to take beat columns.
    zero->setDeckPosition(1, 0.5);  // beats from 0 s land from column 50
    dj::AUDIOBPMResults grid;
    for (int i = 0; i < 8; ++i)
        grid.beats.append(dj::BeatInfo{0.25 * i});
    zero->received_audio_property_changed(dj::AUDIO_bpm_results, 2, QVariant::fromValue(grid));
    zero->received_audio_property_changed(dj::AUDIO_bpm_results, 1, QVariant::fromValue(grid));
    EXPECT_FALSE(zero->ownBeatStrip(1)->beatColumns().empty());

    // Channel 0 takes deck 2's zoom (it has that strip), not deck 1's.
    dj::control_value zoom;
    zoom.kind = dj::VALUE_set;
    zoom.value = 32766;
    // The view takes zoom only from deck 2, whose strip it has, so channel 1's full-scale zoom
    // leaves it at 1.0 while channel 2's raises it above 9.
    zero->received_private_ui_action(dj::ACTION_zoom, 1, zoom);
    EXPECT_EQ(zero->zoom(), 1.0);
    zero->received_private_ui_action(dj::ACTION_zoom, 2, zoom);
    EXPECT_GT(zero->zoom(), 9.0);
}

TEST_F(RhythmModel, ScalingKeepsBuffersAtZeroAndRescalesBackgroundAndStrips)
{
    // Scaling by 1 keeps the built geometry, and the work image is half the view's height.
    view->resize_received(1.0f, 1.0f);
    // At zoom 1 the view stays where it was built inside its offset parent.
    EXPECT_EQ(view->geometry(), QRect(QPoint(620, 100) - kStage, QSize(200, 40)));
    const QSize work = view->workImage().size();
    const QSize indicator = view->indicator().size();
    const QSize gloss = view->scaledGlossMask().size();
    EXPECT_EQ(work, QSize(200, 20));
    // A factor of 0 must leave every buffer at its previous size rather than shrinking them to
    // nothing.
    view->resize_received(0.0f, 0.0f);
    EXPECT_EQ(view->workImage().size(), work);
    EXPECT_EQ(view->indicator().size(), indicator);
    EXPECT_EQ(view->scaledGlossMask().size(), gloss);

    // At 1.5 the background and work image scale with the view, while the indicator keeps its
    // 4-pixel width and only its height grows to 60.
    view->resize_received(1.5f, 1.5f);
    EXPECT_EQ(view->size(), QSize(300, 60));
    EXPECT_EQ(view->scaledBackground().size(), QSize(300, 60));
    EXPECT_EQ(view->workImage().size(), QSize(300, 30));
    EXPECT_EQ(view->indicator().size(), QSize(4, 60));
    // The strip's size was 0 after the zoom of 0: it ignores the scaling.
    EXPECT_EQ(view->ownBeatStrip(0)->size(), QSize(0, 0));
    // Only after the strip is put back at its base geometry does scaling apply to it: 200 x 8 at
    // 1.5 gives 300 x 12.
    view->ownBeatStrip(0)->setGeometry(view->ownBeatStrip(0)->baseGeometry());
    view->resize_received(1.5f, 1.5f);
    EXPECT_EQ(view->ownBeatStrip(0)->size(), QSize(300, 12));
    EXPECT_EQ(view->ownBeatStrip(0)->backgroundCopy().size(), QSize(300, 12));
}

TEST_F(RhythmModel, BeatStripClipsPicturesThroughTheMarkerMask)
{
    rhythm::cbg* strip = view->ownBeatStrip(0);
    ASSERT_NE(strip, nullptr);
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    dj::AUDIOBPMResults grid;
    grid.beats.append(dj::BeatInfo{10.0});
    grid.beats.append(dj::BeatInfo{10.5});
    // Beats at 10 s and 10.5 s land on columns 100 and 150, so position 10 s is column 100 and one
    // second spans 100 columns here.
    strip->draw_beats(grid, 10.0, 1.0, true, false);
    ASSERT_EQ(strip->beatColumns().size(), 2u);
    EXPECT_EQ(int(strip->beatColumns()[0]), 100);
    EXPECT_EQ(int(strip->beatColumns()[1]), 150);
    const QImage shot = strip->grab().toImage();
    // The marker mask lets columns 1 and 2 of the 4-pixel marker through,
    // moved to column + -2.0 + 0.5: pixels 99 and 100.
    EXPECT_TRUE(same(shot.pixelColor(99, 4), Qt::white));
    EXPECT_TRUE(same(shot.pixelColor(100, 4), Qt::white));
    EXPECT_TRUE(same(shot.pixelColor(149, 4), Qt::white));
    EXPECT_FALSE(same(shot.pixelColor(101, 4), Qt::white));
    EXPECT_FALSE(same(shot.pixelColor(98, 4), Qt::white));
    // Column 50 has no beat, so the plain background shows.
    EXPECT_TRUE(same(shot.pixelColor(50, 4), QColor(90, 90, 90)));  // the background

    // Deck 2's strip has no marker pictures: the overlay shows through
    // 4-pixel columns from column - 2.
    rhythm::cbg* other = view->ownBeatStrip(1);
    // Without marker pictures, each beat shows the red overlay over columns 98..101 around column
    // 100.
    other->draw_beats(grid, 10.0, 1.0, false, false);
    const QImage second = other->grab().toImage();
    EXPECT_TRUE(same(second.pixelColor(98, 4), QColor(230, 0, 0)));
    EXPECT_TRUE(same(second.pixelColor(101, 4), QColor(230, 0, 0)));
    EXPECT_FALSE(same(second.pixelColor(102, 4), QColor(230, 0, 0)));

    // A strip whose width is 0 ignores scaling, as the view's strip did above.
    strip->setGeometry(QRect(strip->pos(), QSize(0, 8)));
    strip->resize_received(2.0f, 2.0f);
    EXPECT_EQ(strip->size(), QSize(0, 8));
}

}  // namespace
