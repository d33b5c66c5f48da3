// The song position, visual, picture, rhythm view and beat strip leaves in
// the skin's window: what their clicks send, what they draw and which
// channels they follow.
#include "ui/skin/elements/skin_cbg_leaves.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_logo_leaves.h"
#include "ui/skin/elements/skin_rhythm_view_leaves.h"
#include "ui/skin/elements/skin_song_pos_leaves.h"
#include "ui/skin/elements/skin_visual_leaves.h"

#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_length.h"
#include "ui/elements/picture_cache.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>

namespace {

using dj::view::skin_logo_leaves;
using dj::view::skin_rhythm_view_leaves;
using dj::view::skin_song_pos_leaves;
using dj::view::skin_visual_leaves;
using dj::view::rhythm::skin_cbg_leaves;
using orvane::test::skin::findIn;
using orvane::test::skin::rendered;
using orvane::test::skin::SkinElementsTest;
using orvane::test::views::Command;

// Each test builds leaves straight from their tables into the fixture's window, reports engine
// state through the bench engine, then reads the commands that went out or the pixels the leaf
// drew.
class SkinDisplaysTest : public SkinElementsTest {
protected:
    // Works for any family whose table holds skin_leaf<Family> entries. On an unknown name it
    // records a failure and returns null, so every caller follows with ASSERT_TRUE before touching
    // the view. Unlike the fixture's make, it always shows the view.
    template <class Family>
    Family* build(std::span<const dj::view::skin_leaf<Family>> leaves, const char* name, QWidget* parent = nullptr)
    {
        const auto* leaf = findIn(leaves, QString::fromLatin1(name));
        if (!leaf) {
            ADD_FAILURE() << "no leaf " << name;
            return nullptr;
        }
        Family* view = leaf->make(parent ? parent : &window);
        view->move(10, 10);
        view->show();
        return view;
    }
    // Gives the channel a track length by reporting AUDIO_length, as the engine does for a loaded
    // track of that many seconds.
    void trackLength(int channel, double seconds)
    {
        dj::AUDIOLength length;
        length.length = seconds;
        engine.report(dj::AUDIO_length, channel, QVariant::fromValue(length));
    }
    // Only the commands of this action are taken, so other traffic from building or showing a leaf
    // does not upset the size checks.
    std::vector<Command> sent(dj::UIActionEnum action) { return engine.commands(action); }
};

// Counts the pixels of one row that match the colour exactly. There is no tolerance, so blended or
// antialiased edges would not count.
int columnsOf(const QImage& image, const QColor& colour, int row)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, row) == colour;
    return count;
}

TEST_F(SkinDisplaysTest, DeckWaveformsSeekAndSampleWaveformsOnlyDisplay)
{
    auto* deck = build(skin_song_pos_leaves(), "deck1_linear_songpos");
    ASSERT_TRUE(deck);
    deck->resize(600, 15);
    trackLength(1, 200.0);
    // The click lands a quarter of the way across the 600 pixel bar.
    QTest::mouseClick(deck, Qt::LeftButton, {}, {150, 7});
    const auto seeks = sent(dj::ACTION_song_pos);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].channel, 1);
    EXPECT_EQ(seeks[0].value.kind, dj::VALUE_set);
    // The x is scaled across the width: 150 / 600 * 32766 = 8191.5, which is cut to 8191 and sent
    // as a set value on channel 1.
    EXPECT_DOUBLE_EQ(seeks[0].value.value, double(int(150.0 / 600.0 * 32766.0)));

    window.received.clear();
    auto* sample = build(skin_song_pos_leaves(), "deck1_linear_songpos_sample1");
    ASSERT_TRUE(sample);
    sample->resize(600, 42);
    trackLength(1001, 4.0);
    QTest::mouseClick(sample, Qt::LeftButton, {}, {150, 20});
    // A click on the sample's song position must send nothing to the engine, and the window must
    // not pass on any song position action either.
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_TRUE(window.received.empty() || std::none_of(window.received.begin(), window.received.end(),
                                                        [](auto& r) { return r.action == dj::ACTION_song_pos; }));
}

TEST_F(SkinDisplaysTest, TheProgressBarDrawsItsColoursAndStaysLow)
{
    auto* bar = build(skin_visual_leaves(), "progress_visual");
    ASSERT_TRUE(bar);
    bar->resize(300, 40);
    // The bar was asked for 40 pixels of height but keeps 15 or less, so its height is capped
    // whatever it is offered.
    EXPECT_LE(bar->height(), 15);
    dj::AudioAnalyzeData data;
    data.state = 1;
    data.percent = 50.0f;
    // The bar draws from an analysis report in state 1 at 50 percent.
    engine.report(dj::AUDIO_analyze_status, 1, QVariant::fromValue(data));
    const QImage shot = bar->grab().toImage();
    const int row = shot.height() / 2;
    // Half of the 300 columns take the lighter colour and half take the dark one. Pixel 149 being
    // light shows that the filled part runs from the left edge, over columns 0 to 149.
    EXPECT_EQ(columnsOf(shot, QColor(0x3b, 0x3c, 0x38), row), 150);
    EXPECT_EQ(columnsOf(shot, QColor(0x12, 0x12, 0x12), row), 150);
    EXPECT_EQ(shot.pixelColor(149, row), QColor(0x3b, 0x3c, 0x38));
}

TEST_F(SkinDisplaysTest, AClickOnALevelMeterReachesTheButtonBeneath)
{
    // The window is shown and exposed first, so the later click through its window handle goes
    // through Qt's own choice of target.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* beneath = make(QStringLiteral("play_button_deck1"));
    ASSERT_TRUE(beneath);
    beneath->move(10, 10);
    auto* meter = build(skin_visual_leaves(), "visual_level_deck1");
    ASSERT_TRUE(meter);
    // The meter sits two pixels inside the button and is raised above it, so point 14, 20 lies
    // inside both.
    meter->move(12, 12);
    meter->raise();
    // Before any click, the window must already report the button, not the meter, at this point.
    ASSERT_EQ(window.childAt(14, 20), beneath);
    // The click goes to the window rather than to a widget, so Qt picks the target as it would for
    // a real click. A play command on channel 1 shows that the button beneath received it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(14, 20));
    const auto plays = sent(dj::ACTION_play_pause);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays[0].channel, 1);
}

TEST_F(SkinDisplaysTest, TheStepMarkerFollowsArrowReportsOnChannelZeroOnly)
{
    // The marker is built without build(), because build would move it to 10, 10 and hide the
    // position under test.
    const auto* leaf = findIn(skin_visual_leaves(), QStringLiteral("arranger_position_visual_deck1"));
    ASSERT_TRUE(leaf);
    dj::view::skin_visuals* marker = leaf->make(&window);
    marker->show();
    // Each arrow step moves the marker 20 pixels on from x 38, always at y 9. Step 3 gives 38 + 3
    // * 20 = 98 and step 15 gives 338. The steps come out of order, so the marker must follow each
    // report rather than count up.
    const std::pair<double, int> rows[] = {{0.0, 38}, {15.0, 338}, {3.0, 98}};
    for (const auto& [step, x] : rows) {
        dj::control_value value;
        value.value = step;
        engine.report(dj::AUDIO_arrow_pressed, 0, QVariant::fromValue(value));
        EXPECT_EQ(marker->pos(), QPoint(x, 9)) << step;
    }
    // A report on channel 1 must leave the marker where step 3 put it, at 98.
    dj::control_value other;
    other.value = 7.0;
    engine.report(dj::AUDIO_arrow_pressed, 1, QVariant::fromValue(other));
    EXPECT_EQ(marker->pos(), QPoint(98, 9));
}

TEST_F(SkinDisplaysTest, AlbumArtShowsTheNoCoverPicture)
{
    auto* art = build(skin_visual_leaves(), "album_art_deck1");
    ASSERT_TRUE(art);
    EXPECT_EQ(art->size(), QSize(140, 140));
    // The expected picture is converted to the same premultiplied format as the render, so their
    // pixel values compare directly.
    const QImage picture =
        QImage(dj::view::skinPicturePath(QStringLiteral("wheel2/2d_track_wheel_no_cover"), QStringLiteral(".png")))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage shot = rendered(art);
    // Over the middle 60 by 60 square, which is 10800 colour samples, the channels may differ by 4
    // on average. That leaves room for scaling, but the centre pixel must still match exactly.
    long total = 0;
    for (int y = 40; y < 100; ++y) {
        for (int x = 40; x < 100; ++x) {
            const QRgb p = shot.pixel(x, y);
            const QRgb q = picture.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    EXPECT_LE(double(total) / (60 * 60 * 3), 4.0);
    EXPECT_EQ(shot.pixelColor(70, 70), picture.pixelColor(70, 70));
}

TEST_F(SkinDisplaysTest, PicturesAreTheirPicturesAndAMissingOneIsNothing)
{
    // Every logo leaf's descriptor names its picture. The logo must be exactly the picture's size
    // and draw it pixel for pixel.
    for (const auto& leaf : skin_logo_leaves()) {
        SCOPED_TRACE(leaf.name);
        dj::view::skin_logos* logo = leaf.make(&window);
        const QImage picture =
            QImage(dj::view::skinPicturePath(QString::fromUtf8(leaf.descriptor), QStringLiteral(".png")))
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(logo->size(), picture.size());
        EXPECT_EQ(rendered(logo), picture);
        delete logo;
    }
    // When a picture cannot be loaded, the logo gets a zero minimum and maximum size, so it takes
    // no room.
    dj::view::skin_logos missing(&window, QStringLiteral("misc/no_such_picture"));
    EXPECT_EQ(missing.minimumSize(), QSize(0, 0));
    EXPECT_EQ(missing.maximumSize(), QSize(0, 0));
    // The maximum is lifted first so the resize can take effect. The 30 by 30 render must then be
    // fully transparent, which shows the logo draws nothing at all.
    missing.setMaximumSize(30, 30);
    missing.resize(30, 30);
    const QImage shot = rendered(&missing);
    EXPECT_EQ(shot, [] {
        QImage clear(30, 30, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        return clear;
    }());
}

TEST_F(SkinDisplaysTest, StripsWithoutBeatsAreBlackAndInputViewsFollowTheInputs)
{
    // With no beats reported, every beat strip leaf must paint all 300 * 6 = 1800 of its pixels
    // black.
    for (const auto& leaf : skin_cbg_leaves()) {
        SCOPED_TRACE(leaf.name);
        dj::view::rhythm::skin_cbgs* strip = leaf.make(&window);
        strip->resize(300, 6);
        const QImage shot = strip->grab().toImage();
        int black = 0;
        for (int y = 0; y < shot.height(); ++y)
            black += columnsOf(shot, Qt::black, y);
        EXPECT_EQ(black, 300 * 6);
        delete strip;
    }
    // The two input views sit on channels 100000 and 200000. Their scratch commands go out on
    // channel / 100000, which gives 1 and 2.
    const std::pair<const char*, int> inputs[] = {{"res_rhythm_view_input_deck1", 100000},
                                                  {"res_rhythm_view_input_deck2", 200000}};
    for (const auto& [name, channel] : inputs) {
        SCOPED_TRACE(name);
        auto* view = build(skin_rhythm_view_leaves(), name);
        ASSERT_TRUE(view);
        view->resize(400, 36);
        EXPECT_EQ(view->channel(), channel);
        // A press and a release at the middle of the view make a short scratch.
        QTest::mousePress(view, Qt::LeftButton, {}, {200, 18});
        QTest::mouseRelease(view, Qt::LeftButton, {}, {200, 18});
        // Scratching an input's view scratches that input's deck.
        const auto scratches = sent(dj::ACTION_scratch);
        ASSERT_FALSE(scratches.empty());
        for (const Command& c : scratches)
            EXPECT_EQ(c.channel, channel / 100000);
        delete view;
    }
}

}  // namespace
