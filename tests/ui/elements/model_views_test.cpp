// The views built from the skin model: each read from a skin file with a
// texture drawn by the test (model_skin.h), placed in window coordinates on a
// nested stage, its pictures cut from the texture's blocks, and connected to
// the window only through connectModelView.
#include "model_views_fixture.h"
#include "support/debug_lines.h"
#include "ui/support/pointer_gestures.h"

#include "app/base/app_settings.h"
#include "skinxml/elements/button.h"
#include "skinxml/elements/slider.h"
#include "ui/elements/button_view.h"
#include "ui/elements/dropzone_view.h"
#include "ui/elements/logo_view.h"
#include "ui/elements/panel_view.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"
#include "ui/elements/textzone_view.h"
#include "ui/elements/texture_cut.h"
#include "ui/elements/visual_view.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace {

namespace mt = orvane::test::views::model_texture;
using dj::view::button_view;
using dj::view::dropzone_view;
using dj::view::logo_view;
using dj::view::panel_view;
using dj::view::slider_view;
using dj::view::textzone_view;
using orvane::test::views::ModelSkin;
using orvane::test::views::ModelViewsFixture;
using orvane::test::views::sampleModelSkin;

// Gives the expected pixels for a block, copied straight from the test-drawn texture, so equality
// with a view's picture shows that the view cut exactly that rectangle.
QImage texturePart(QPoint at, QSize size) { return orvane::test::views::drawModelTexture().copy(QRect(at, size)); }

// Converts the bitmap to an indexed image, in which index 1 is a set bit and 0 a clear one.
bool bitSet(const QBitmap& bitmap, QPoint at) { return bitmap.toImage().pixelIndex(at) == 1; }

// A skin file holding only `body` inside its top element.
QByteArray skinWith(const QByteArray& body)
{
    // The two deck default colours given here are the ones the tint tests expect on channels 1 and
    // 2.
    return QByteArray("<!DOCTYPE SkinML>\n<skin title=\"t\" texture=\"texture.png\" deck1-default-color=\"#e8602c\" "
                      "deck2-default-color=\"#2c8ce8\">\n") +
           body + QByteArray("\n</skin>\n");
}

// ------------------------------------------------------------ texture cuts

TEST(TextureCut, CutsKeepThePartThatMeetsTheTextureAndRefuseSizesOutsideTheBounds)
{
    const QImage texture = orvane::test::views::drawModelTexture();
    // A cut that lies wholly inside the texture is a plain copy of that rectangle.
    EXPECT_EQ(dj::view::cutFromTexture(&texture, mt::kButtonNormal, mt::kButton),
              texture.copy(QRect(mt::kButtonNormal, mt::kButton)));
    // Half outside: the inside part as it is, the rest 0.
    const int edgeX = mt::kSize.width() - 30;
    // edgeX sits 30 pixels before the texture's right edge, so the 60-wide cut has 30 columns
    // inside the texture and 30 beyond it.
    const QImage edge = dj::view::cutFromTexture(&texture, QPoint(edgeX, 100), QSize(60, 20));
    ASSERT_EQ(edge.size(), QSize(60, 20));
    EXPECT_EQ(edge.copy(0, 0, 30, 20), texture.copy(edgeX, 100, 30, 20));
    // Column 45 lies in the part beyond the edge.
    EXPECT_EQ(edge.pixel(45, 10), 0u);
    // Far away: a clear image of the size asked for.
    const QImage far = dj::view::cutFromTexture(&texture, QPoint(INT_MAX - 5, INT_MIN + 1), QSize(8, 8));
    ASSERT_EQ(far.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(far.pixel(x, y), 0u);
    }
    struct Case {
        QSize size;
        bool made;
    };
    // Sides of 0 or below are refused, and so is a width of 16385. 16384 x 1024 (16,777,216
    // pixels) is made but 16384 x 1025 is not, and 4097 x 4097 (16,785,409 pixels) is refused even
    // though both sides are far shorter.
    const Case cases[] = {{{0, 5}, false},          {{5, -1}, false},          {{16385, 1}, false},
                          {{16384, 1024}, true},    {{16384, 1025}, false},    {{4097, 4097}, false},
                          {{100000, 100000}, false}, {{1, 16384}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height());
        // Collects the debug lines written while it lives: each refused size must write exactly
        // one line, and each accepted size none.
        orvane::test::DebugLines lines;
        const QImage cut = dj::view::cutFromTexture(&texture, QPoint(0, 0), c.size);
        EXPECT_EQ(!cut.isNull(), c.made);
        EXPECT_EQ(lines.lines().size(), c.made ? 0 : 1);
        // pictureSizeAllowed must agree with whether the cut was made, since the hostile test uses
        // it as the bound.
        EXPECT_EQ(dj::view::pictureSizeAllowed(c.size), c.made);
    }
    // With no texture the cut is a null image, whatever the size.
    EXPECT_TRUE(dj::view::cutFromTexture(nullptr, QPoint(0, 0), QSize(4, 4)).isNull());
}

TEST(TextureCut, FrameCountsStopAtTheFramesThatMeetTheTextureAndAt1024)
{
    const QSize texture(512, 512);
    struct Case {
        QPoint origin;
        QSize frame;
        qint64 count;
        qint64 perRow;
        int kept;
    };
    // Worked numbers: with 30-pixel columns the 18th column starts at x 510, still under 512, so
    // 18 columns meet; with 40-pixel rows the 13th row starts at y 480, so 13 rows meet. Frames of
    // 1 x 1, 100 per row, meet in 512 rows, which is 51,200 frames, capped to 1024. From x -45 the
    // first frame ends at -15, so 4 of the 5 meet.
    const Case cases[] = {
        {{0, 0}, {30, 40}, 29, 10, 29},                   // three rows, the last of 9
        {{0, 0}, {30, 40}, 2147483647, 0, 18},            // one row: 18 columns meet
        {{0, 0}, {30, 40}, 2147483647, 1, 13},            // one column: 13 rows meet
        {{0, 0}, {1, 1}, 10000000, 100, 1024},            // 100 x 512 meet, capped
        {{-45, 0}, {30, 40}, 5, 5, 4},                    // the first column lies left of it
        {{600, 0}, {30, 40}, 50, 10, 0},                  // right of it
        {{0, 500}, {30, 40}, 25, 10, 10},                 // only the first row meets
        {{0, 0}, {0, 40}, 29, 10, 0},                     // no frame size
        {{2147483000, 2147483000}, {30, 40}, 29, 10, 0},  // far away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " from " << c.origin.x() << "," << c.origin.y());
        EXPECT_EQ(dj::view::framesMeetingTexture(texture, c.origin, c.frame, c.count, c.perRow), c.kept);
    }
}

// ------------------------------------------------------------ buttons

TEST_F(ModelViewsFixture, ModelButtonFillsMissingStatesFromNormalAndSelectedAndIsCheckable)
{
    const auto views = build(skinWith(R"(<button action="play" chann="1"><size width="60" height="24"/>
        <pos x="100" y="100"/><normal x="300" y="0"/><selected x="360" y="0"/></button>)"));
    auto* button = find<button_view>(views);
    ASSERT_NE(button, nullptr);
    const QImage normal = texturePart(mt::kButtonNormal, mt::kButton);
    const QImage selected = texturePart(mt::kButtonSelected, mt::kButton);
    EXPECT_EQ(button->picture(button_view::normal), normal);
    // Hover and pressed were not given, so both repeat the normal picture; the selected variants
    // likewise repeat the selected one.
    EXPECT_EQ(button->picture(button_view::hover), normal);
    EXPECT_EQ(button->picture(button_view::pressed), normal);
    EXPECT_EQ(button->picture(button_view::selected), selected);
    EXPECT_EQ(button->picture(button_view::selected_hover), selected);
    EXPECT_EQ(button->picture(button_view::selected_pressed), selected);
    // custom is not filled from anything and stays null.
    EXPECT_TRUE(button->picture(button_view::custom).isNull());
    // This button has a selected picture and is checkable; the button in the next test has none
    // and is not.
    EXPECT_TRUE(button->isCheckable());
    // Skin positions are window coordinates: (100,100) less the stage's (5,7) gives (95,93) on the
    // stage.
    EXPECT_EQ(button->geometry(), QRect(QPoint(100, 100) - kStage, mt::kButton));
    EXPECT_EQ(button->currentSample(), 0);
    EXPECT_TRUE(button->mask().isEmpty());  // the shape mask acts only through scaling
}

TEST_F(ModelViewsFixture, ModelButtonRegionWithTheEllipseFlagMakesAnEllipseMask)
{
    const auto views = build(skinWith(R"(<button action="play" chann="1"><size width="60" height="40"/>
        <pos x="10" y="10"/><mask-rect x="10" y="5" width="40" height="30" elliptic="yes"/></button>)"));
    auto* button = find<button_view>(views);
    ASSERT_NE(button, nullptr);
    // The region at (10,5), 40 x 30, gives an ellipse centred at (30,20) with radii 20 and 15, so
    // its left end is at x 10 and (12,20) lies just inside. The mask itself covers the whole 60 x
    // 40 button.
    const QBitmap& shape = button->shapeMask();
    ASSERT_EQ(shape.size(), QSize(60, 40));
    EXPECT_TRUE(bitSet(shape, QPoint(30, 20)));   // the centre
    EXPECT_TRUE(bitSet(shape, QPoint(12, 20)));   // left end of the ellipse
    EXPECT_FALSE(bitSet(shape, QPoint(11, 6)));   // corner of the region, outside the ellipse
    EXPECT_FALSE(bitSet(shape, QPoint(0, 0)));    // outside the region
    EXPECT_FALSE(bitSet(shape, QPoint(55, 20)));
    EXPECT_FALSE(button->isCheckable());
    button->resize_received(2.0f, 2.0f);
    // At 2x, the stage position (5,3) becomes (10,6) and 60 x 40 becomes 120 x 80.
    EXPECT_EQ(button->geometry(), QRect(2 * (QPoint(10, 10) - kStage), QSize(120, 80)));
    // The mask is applied only once the button is scaled. (60,40) is the ellipse centre at 2x, and
    // (2,2) lies outside it.
    EXPECT_TRUE(button->mask().contains(QPoint(60, 40)));
    EXPECT_FALSE(button->mask().contains(QPoint(2, 2)));
}

TEST_F(ModelViewsFixture, ModelButtonObjectNameJoinsTheThreeClickActions)
{
    // The name is "button_view " followed by leftclick, rightclick and dblclick, each joined
    // directly to the name of its action.
    EXPECT_EQ(button_view::modelObjectName(dj::ACTION_play_pause, dj::ACTION_cue_stop, dj::ACTION_play),
              QStringLiteral("button_view leftclickplay_pauserightclickcue_stopdblclickplay"));
    // The skin file gives the three clicks the button's action.
    const auto views = build(skinWith(R"(<button action="play_pause" chann="2"/>)"));
    auto* button = find<button_view>(views);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(),
              QStringLiteral("button_view leftclickplay_pauserightclickplay_pausedblclickplay_pause"));
}

TEST_F(ModelViewsFixture, ModelButtonCaptionIsATextZoneAtItsOffsetNoWiderThanTheButton)
{
    struct Case {
        int captionWidth;
        int width;
    };
    // A caption 40 wide fits inside the 60-wide button and keeps its width; one 90 wide is cut to
    // 60.
    for (const Case& c : {Case{40, 40}, Case{90, 60}}) {
        SCOPED_TRACE(c.captionWidth);
        const auto views = build(skinWith(QStringLiteral(R"(<panel id="p"><size width="300" height="200"/>
            <pos x="20" y="30"/><button action="play" chann="2"><size width="60" height="24"/><pos x="50" y="70"/>
            <normal x="300" y="0"/><text dx="6" dy="3" width="%1" color="#ffffff" format="CUE\n" capslock="yes"/></button></panel>)")
                                              .arg(c.captionWidth)
                                              .toUtf8()));
        auto* button = find<button_view>(views);
        ASSERT_NE(button, nullptr);
        // The panel sits at (20,30) and the button at (50,70), so the button's position is
        // relative to the panel, with no stage offset.
        EXPECT_EQ(button->pos(), QPoint(30, 40));  // inside the panel
        textzone_view* caption = button->captionZone();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->parentWidget(), button);
        // The caption starts at the text offset dx 6, dy 3 and takes the button's height of 24.
        EXPECT_EQ(caption->geometry(), QRect(6, 3, c.width, 24));
        EXPECT_EQ(caption->channel(), 2);
        EXPECT_TRUE(caption->capitals());  // the first line's flag
        ASSERT_EQ(caption->lines().size(), 1);
        // The raw attribute holds a backslash followed by n, while the caption's line holds a real
        // newline in its place.
        EXPECT_EQ(caption->lines().first().text, QStringLiteral("CUE\n"));
        EXPECT_TRUE(caption->isVisibleTo(button));
        // The first view is deleted before the next case builds again on the same stage.
        delete views.front();
    }
}

TEST_F(ModelViewsFixture, ModelButtonWithoutTextureWritesTheFatalLineAndStaysInert)
{
    orvane::test::DebugLines lines;
    const auto views = build(skinWith(R"(<button action="play" chann="1"><size width="60" height="24"/>
        <pos x="40" y="50"/><normal x="300" y="0"/><text dx="1" dy="1" width="50" format="X"/></button>)"),
                             false);
    // build was told to leave the texture out, so the skin has none.
    EXPECT_EQ(skin->texture(), nullptr);
    auto* button = find<button_view>(views);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("button_view Fatal error: skin must not be NULL")))
        << lines.lines().join(u'\n').toStdString();
    // Without a texture the button still takes its position and size from the skin, but it cuts no
    // pictures and gets the nothing action and no caption.
    EXPECT_EQ(button->geometry(), QRect(QPoint(40, 50) - kStage, mt::kButton));
    EXPECT_TRUE(button->picture(button_view::normal).isNull());
    EXPECT_EQ(button->defaultBinding().action, dj::ACTION_nothing);
    EXPECT_EQ(button->captionZone(), nullptr);
    dj::view::connectModelView(button, &window);
    QTest::mouseClick(button, Qt::LeftButton);
    // Every command the click produced must carry the nothing action; an empty list also passes.
    for (const auto& command : engine.commands())
        EXPECT_EQ(command.action, dj::ACTION_nothing);
}

TEST_F(ModelViewsFixture, ModelButtonClickReachesTheEngineOnlyOnceConnected)
{
    const auto views = build(sampleModelSkin());
    auto* button = find<button_view>(views);
    ASSERT_NE(button, nullptr);
    const button_view::Binding left = button->leftClickBinding();
    EXPECT_EQ(left.action, dj::ACTION_play_pause);
    // Before connectModelView the view is not wired to the window, so this click must produce no
    // engine command.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(engine.commands().empty());  // unconnected as built
    dj::view::connectModelView(button, &window);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    const auto sent = engine.commands(dj::ACTION_play_pause);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().channel, left.channel);
    // The command repeats the channel and value of the left-click binding and reports the button
    // as pressed.
    EXPECT_EQ(sent.front().value.value, left.value.value);
    EXPECT_TRUE(sent.front().value.pressed);
}

// ------------------------------------------------------------ sliders

TEST_F(ModelViewsFixture, ModelKnobCutsItsFramesRowByRowFromTheTexture)
{
    const auto views = build(sampleModelSkin());
    auto* knob = find<slider_view>(views);
    ASSERT_NE(knob, nullptr);
    ASSERT_EQ(knob->frames().size(), mt::kKnobFrames);
    ASSERT_EQ(knob->dimmedFrames().size(), mt::kKnobFrames);
    ASSERT_EQ(knob->hoverFrames().size(), mt::kKnobFrames);
    for (int k = 0; k < mt::kKnobFrames; ++k) {
        SCOPED_TRACE(k);
        // There are ten 30 x 40 frames per row, so frame 28 sits in column 8, row 2, at offset
        // (240,80).
        const QPoint offset((k % 10) * 30, (k / 10) * 40);
        EXPECT_EQ(knob->frames()[k], texturePart(mt::kKnob + offset, mt::kKnobFrame));
        EXPECT_EQ(knob->hoverFrames()[k], texturePart(mt::kKnobHover + offset, mt::kKnobFrame));
        // Dimmed frames carry a third of full alpha, 255 / 3 = 85, at the probed pixel.
        EXPECT_EQ(qAlpha(knob->dimmedFrames()[k].pixel(1, 1)), 255 / 3);
    }
    EXPECT_EQ(knob->objectName(), QStringLiteral("slider_view"));
    EXPECT_EQ(knob->pos(), QPoint(130, 52) - QPoint(20, 20));  // inside the panel deck1
}

TEST_F(ModelViewsFixture, ModelSliderScalesFromItsDesignGeometryWithItsClipMask)
{
    skin = std::make_unique<ModelSkin>(skinWith(R"(<slider action="level" chann="1" orientation="vertical">
        <size width="30" height="40"/><pos x="10" y="20"/><normal x="300" y="80"/>
        <mask-rect x="0" y="0" width="30" height="40" elliptic="yes"/></slider>)"));
    ASSERT_TRUE(skin->loaded());
    // Built straight on the window rather than on the stage, so its geometry is the design
    // rectangle with no stage offset.
    auto* slider = new slider_view(&window, skin->element<dj::model::slider>(), skin->texture());
    EXPECT_EQ(slider->geometry(), QRect(10, 20, 30, 40));
    // Like the button, the slider applies no mask until it is scaled.
    EXPECT_TRUE(slider->mask().isEmpty());
    slider->resize_received(2.0f, 2.0f);
    EXPECT_EQ(slider->geometry(), QRect(20, 40, 60, 80));
    const QRegion mask = slider->mask();
    // At 2x the slider is 60 x 80. (30,40) is the ellipse centre and (1,1) a corner outside it,
    // while the mask still spans most of the width.
    EXPECT_TRUE(mask.contains(QPoint(30, 40)));
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    EXPECT_TRUE(mask.boundingRect().width() > 50);
    EXPECT_EQ(slider->orientation(), dj::view::SLIDER_vertical);
    // The view's own orientation enum and the orientation QAbstractSlider holds must agree.
    EXPECT_EQ(slider->QAbstractSlider::orientation(), Qt::Vertical);
}

TEST_F(ModelViewsFixture, SkinSettingsTintTheDeckOverlayByChannelOnlyOnModelSliders)
{
    // Builds a vertical fader with a deck mask on the given channel at x; only the channel and the
    // position differ between the three faders.
    const auto fader = [](const char* channel, int x) {
        return QStringLiteral(R"(<slider action="level" chann="%1" orientation="vertical"><size width="24" height="120"/>
            <pos x="%2" y="10"/><normal x="300" y="80"/><deck-mask x="390" y="80"/></slider>)")
            .arg(QLatin1String(channel))
            .arg(x)
            .toUtf8();
    };
    const auto views = build(skinWith(fader("1", 10) + fader("2", 50) + fader("default", 90)));
    ASSERT_EQ(views.size(), 3u);
    // No overlay exists until the skin settings announce a change.
    for (QWidget* view : views)
        EXPECT_TRUE(qobject_cast<slider_view*>(view)->deckOverlay().isNull());
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    // Channel 1 takes deck1-default-color, channel 2 takes deck2-default-color, and the default
    // channel takes white.
    const QColor expected[] = {QColor("#e8602c"), QColor("#2c8ce8"), QColor(Qt::white)};
    for (int i = 0; i < 3; ++i) {
        auto* slider = qobject_cast<slider_view*>(views[std::size_t(i)]);
        ASSERT_NE(slider, nullptr);
        ASSERT_EQ(slider->deckOverlay().size(), mt::kFader);
        EXPECT_EQ(slider->deckOverlay().pixelColor(1, 60), expected[i]) << i;
        EXPECT_EQ(qAlpha(slider->deckOverlay().pixel(12, 60)), 0) << i;  // outside the mask
    }
    // A slider built from a semicolon descriptor instead of the skin model gets no deck overlay,
    // even after the same settings change.
    auto* described = new slider_view(stage, QStringLiteral("test/vfader;test/vfader_thumb;400;up;level;1;0;0;vertical;;;;"));
    described->app_settings_changed(dj::SETTINGS_skin);
    EXPECT_TRUE(described->deckOverlay().isNull());
}

TEST_F(ModelViewsFixture, ModelFaderDragReachesTheEngineOnceConnected)
{
    const auto views = build(sampleModelSkin());
    // n = 1 picks the second slider, which is the fader after the knob.
    auto* fader = find<slider_view>(views, 1);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->thumbNormalPicture(), texturePart(mt::kThumbNormal, mt::kThumb));
    EXPECT_EQ(fader->thumbSize(), mt::kThumb);
    EXPECT_EQ(qAlpha(fader->shadowThumb().pixel(2, 2)), 127);  // alpha halved
    dj::view::connectModelView(fader, &window);
    using namespace orvane::test::views;
    // A drag from y 60 up to y 30 moves the thumb; only the channel of the first crossfader
    // command is checked.
    pressAt(fader, Qt::LeftButton, QPoint(12, 60));
    moveTo(fader, QPoint(12, 30));
    releaseAt(fader, Qt::LeftButton, QPoint(12, 30));
    const auto sent = engine.commands(dj::ACTION_crossfader);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().channel, 2);
}

// ------------------------------------------------------------ panels, text zones, drop zones, logos

TEST_F(ModelViewsFixture, ViewsArePlacedRelativeToTheirNestedParentsAndNamed)
{
    const auto views = build(sampleModelSkin());
    auto* panel = find<panel_view>(views);
    ASSERT_NE(panel, nullptr);
    // The panel's design position (20,20) less the stage offset (5,7) puts it at (15,13).
    EXPECT_EQ(panel->geometry(), QRect(QPoint(20, 20) - kStage, QSize(360, 240)));
    EXPECT_EQ(panel->objectName(), QStringLiteral("panel_view deck1"));
    EXPECT_EQ(panel->get_id(), QStringLiteral("deck1"));
    EXPECT_EQ(panel->channel(), 1);
    EXPECT_TRUE(panel->hasColour());
    EXPECT_EQ(panel->picture(), texturePart(mt::kPanelPicture, mt::kPanel));
    const struct {
        QWidget* view;
        QString name;
        QPoint at;
    } rows[] = {
        {find<textzone_view>(views), QStringLiteral("textzone_view"), QPoint(40, 180)},
        {find<dropzone_view>(views), QStringLiteral("dropzone_view"), QPoint(30, 220)},
    };
    // Views inside the panel are placed relative to it, so the text zone at (40,180) ends up at
    // (20,160).
    for (const auto& row : rows) {
        ASSERT_NE(row.view, nullptr) << row.name.toStdString();
        EXPECT_EQ(row.view->objectName(), row.name);
        EXPECT_EQ(row.view->parentWidget(), panel);
        EXPECT_EQ(row.view->pos(), row.at - QPoint(20, 20));
    }
    auto* logo = find<logo_view>(views);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->objectName(), QStringLiteral("logo_view"));
    // The logo sits directly on the stage, so only the stage offset is subtracted.
    EXPECT_EQ(logo->pos(), QPoint(400, 30) - kStage);
    auto* drop = find<dropzone_view>(views);
    EXPECT_EQ(drop->channel(), 1);
    EXPECT_EQ(drop->number(), 20);
}

TEST_F(ModelViewsFixture, PanelDeckMaskFollowsTheSkinSettingsAndScaling)
{
    const auto views = build(sampleModelSkin());
    auto* panel = find<panel_view>(views);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->maskBitmap().isNull());
    // At 1.5 the position (15,13) becomes (22,19) after int truncation, and 360 x 240 becomes 540
    // x 360.
    panel->resize_received(1.5f, 1.5f);
    EXPECT_EQ(panel->geometry(), QRect(int(15 * 1.5f), int(13 * 1.5f), 540, 360));
    ASSERT_EQ(panel->tintedMask().size(), QSize(540, 360));
    EXPECT_EQ(panel->tintedMask().pixelColor(10, 5), QColor("#e8602c"));  // the header rows
    // Further down the mask is clear, so the tint leaves those pixels fully transparent.
    EXPECT_EQ(qAlpha(panel->tintedMask().pixel(10, 100)), 0);
}

TEST_F(ModelViewsFixture, PanelWithASecondPictureKeepsItsDefaultVisibility)
{
    const auto views = build(skinWith(R"(<panel id="a" visible="no"><size width="50" height="50"/><pos x="0" y="0"/>
        <hidden-graphic x="0" y="0"/></panel><panel id="b" visible="no"><size width="50" height="50"/>
        <pos x="60" y="0"/></panel><panel id="c"><size width="50" height="50"/><pos x="120" y="0"/></panel>)"));
    ASSERT_EQ(views.size(), 3u);
    auto* withSecond = qobject_cast<panel_view*>(views[0]);
    // Panel a is declared hidden and has a second picture, and it still records that it should not
    // be shown at start.
    EXPECT_FALSE(withSecond->shownAtStart());
    EXPECT_FALSE(withSecond->hiddenPicture().isNull());
    // Built again without the fixture's show(): only "b" is hidden explicitly.
    std::vector<QWidget*> fresh = skin->build(stage);
    // Panel a has no explicit show or hide even though it is declared hidden, while c, which is
    // declared visible, was shown explicitly.
    EXPECT_FALSE(fresh[0]->testAttribute(Qt::WA_WState_ExplicitShowHide));
    EXPECT_TRUE(fresh[1]->testAttribute(Qt::WA_WState_ExplicitShowHide));
    EXPECT_TRUE(fresh[1]->isHidden());
    EXPECT_TRUE(fresh[2]->testAttribute(Qt::WA_WState_ExplicitShowHide));
    EXPECT_FALSE(fresh[2]->isHidden());
}

TEST(ModelTextTemplates, EscapesAreReplacedInTheirOrder)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {R"(a\nb)", "a\nb"},  {R"(a\rb)", "a\rb"},    {R"(a\tb)", "a\tb"},   {R"(a\\b)", "a\\b"},
        {"50%%", "50%"},      {"%%%%", "%%"},         {R"(\\n)", "\\\n"},    {R"(\N)", "\\N"},
    };
    // The order matters: in backslash, backslash, n, the backslash-n pair is replaced before the
    // double backslash, which gives a backslash followed by a newline. %% becomes %, and an
    // unknown escape such as \N is kept.
    for (const auto& row : rows)
        EXPECT_EQ(textzone_view::unescapedTemplate(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
}

TEST_F(ModelViewsFixture, ModelTextZoneReadsItsRecord)
{
    const auto views = build(skinWith(R"(
        <textzone chann="default"><size width="120" height="20"/><pos x="10" y="10"/>
          <text1 format="%sample1" align="left"/></textzone>
        <textzone chann="2" editable="yes"><size width="80" height="20"/><pos x="10" y="40"/>
          <text1 format="%bpm" align="right"/><text2 format="two"/></textzone>
        <textzone chann="1" capslock="yes" editable="yes"><size width="80" height="20"/><pos x="10" y="70"/></textzone>
        <textzone chann="1"><size width="80" height="20"/><pos x="10" y="100"/><text1 format="a\tb"/></textzone>)"));
    ASSERT_EQ(views.size(), 4u);
    auto* sample = qobject_cast<textzone_view*>(views[0]);
    EXPECT_EQ(sample->channel(), 1);  // at least 1
    // The %sample1 line makes this zone a name editor even though it is not marked editable, and
    // its line edit starts hidden.
    EXPECT_TRUE(sample->isNameEdit());
    ASSERT_NE(sample->lineEdit(), nullptr);
    EXPECT_TRUE(sample->lineEdit()->isHidden());
    EXPECT_TRUE(sample->offscreen());
    // The zone renders off-screen into an image of its own size.
    EXPECT_EQ(sample->renderedImage().size(), QSize(120, 20));
    EXPECT_EQ(sample->geometry(), QRect(QPoint(10, 10) - kStage, QSize(120, 20)));

    auto* bpm = qobject_cast<textzone_view*>(views[1]);
    EXPECT_TRUE(bpm->isBpmEdit());
    EXPECT_FALSE(bpm->isNameEdit());
    EXPECT_FALSE(bpm->capitals());
    ASSERT_NE(bpm->lineEdit(), nullptr);
    // The right alignment of the first line is kept, and vertical centring is added.
    EXPECT_EQ(bpm->lineEdit()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(bpm->lines().size(), 2);

    // No line: capitals from the record, the BPM field centred, nothing read
    // of a line that is not there.
    auto* empty = qobject_cast<textzone_view*>(views[2]);
    EXPECT_TRUE(empty->lines().isEmpty());
    EXPECT_TRUE(empty->capitals());
    ASSERT_NE(empty->lineEdit(), nullptr);
    EXPECT_EQ(empty->lineEdit()->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(empty->grab().isNull());

    auto* plain = qobject_cast<textzone_view*>(views[3]);
    EXPECT_FALSE(plain->isNameEdit());
    // The zone is neither editable nor a name editor, so no line edit is made.
    EXPECT_EQ(plain->lineEdit(), nullptr);
    // As with the caption, the raw backslash-t has become a real tab.
    EXPECT_EQ(plain->lines().first().text, QStringLiteral("a\tb"));
    EXPECT_FALSE(plain->capitals());
}

TEST_F(ModelViewsFixture, ModelLogoDrawsNothingUntilItIsScaled)
{
    const auto views = build(sampleModelSkin());
    auto* logo = find<logo_view>(views);
    ASSERT_NE(logo, nullptr);
    const QImage picture = texturePart(mt::kLogoPicture, mt::kLogo);
    EXPECT_EQ(logo->picture(), picture);
    // No scaled picture exists before the first resize_received, so the probed pixel differs from
    // the picture's.
    EXPECT_TRUE(logo->shownPicture().isNull());
    const QColor centre = picture.pixelColor(5, 15);
    EXPECT_NE(logo->grab().toImage().pixelColor(5, 15), centre);
    logo->resize_received(1.0f, 1.0f);
    EXPECT_EQ(logo->grab().toImage().pixelColor(5, 15), centre);
    logo->resize_received(1.5f, 1.5f);
    // The logo's stage position (395,23) at 1.5 gives (592,34), and its size grows by the same
    // factor to 150 x 45.
    EXPECT_EQ(logo->geometry(), QRect(int(395 * 1.5f), int(23 * 1.5f), 150, 45));
    EXPECT_EQ(logo->shownPicture().size(), QSize(150, 45));
}

TEST_F(ModelViewsFixture, ModelDropZoneLoadsADroppedFileOnItsChannelOnceConnected)
{
    const auto views = build(sampleModelSkin());
    auto* drop = find<dropzone_view>(views);
    ASSERT_NE(drop, nullptr);
    window.show();
    const QString path = skin->document().skin_file_path();  // an existing file
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    orvane::test::views::dragAndDrop(drop, &data, QPoint(20, 10));
    engine.settle();
    EXPECT_TRUE(engine.commands(dj::ACTION_load).empty());
    dj::view::connectModelView(drop, &window);
    // Once connected, the drop is accepted and sends exactly one load on the zone's channel 1,
    // carrying the dropped file's path as text.
    EXPECT_TRUE(orvane::test::views::dragAndDrop(drop, &data, QPoint(20, 10)));
    engine.settle();
    const auto sent = engine.commands(dj::ACTION_load);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().channel, 1);
    EXPECT_EQ(sent.front().value.text, path);
}

// ------------------------------------------------------------ visuals

TEST_F(ModelViewsFixture, ModelVisualCutsItsPicturesAndScalesItsCopiesAndMask)
{
    const auto views = build(skinWith(R"(
        <visual source="level" type="linear" chann="1" orientation="vertical"><size width="24" height="120"/>
          <pos x="40" y="30"/><up-graph-pos x="300" y="80"/><down-graph-pos x="330" y="80"/>
          <clipmask x="390" y="80"/></visual>
        <visual source="position" type="length_in_circles" chann="2"><size width="30" height="40"/><pos x="100" y="30"/>
          <length-graph-pos width-length="30" height-length="40" nb-length="29" nbx-length="10">
          <length-graph-pos x="0" y="0"/></length-graph-pos>
          <loop-graph-pos nb-loop="6" nbx-loop="0"><loop-graph-pos x="0" y="120"/></loop-graph-pos></visual>)"));
    ASSERT_EQ(views.size(), 2u);
    auto* meter = qobject_cast<dj::view::visual_view*>(views[0]);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->objectName(), QStringLiteral("visual_view"));
    EXPECT_EQ(meter->geometry(), QRect(QPoint(40, 30) - kStage, mt::kFader));
    EXPECT_EQ(meter->normalCopy(), texturePart(mt::kFaderNormal, mt::kFader));  // made at zoom 1
    // A level meter ignores the mouse, while the length-circle visual below takes mouse events and
    // tracks the mouse.
    EXPECT_TRUE(meter->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(meter->mask().isEmpty());
    meter->resize_received(1.5f, 1.5f);
    // At 1.5, (35,23) becomes (52,34) after truncation and 24 x 120 becomes 36 x 180, and the
    // three copies follow the new size.
    EXPECT_EQ(meter->geometry(), QRect(int(35 * 1.5f), int(23 * 1.5f), 36, 180));
    EXPECT_EQ(meter->normalCopy().size(), QSize(36, 180));
    EXPECT_EQ(meter->selectedCopy().size(), QSize(36, 180));
    EXPECT_EQ(meter->backgroundCopy().size(), QSize(36, 180));
    // The clip mask is the deck-mask block: black over the first 3 columns.
    EXPECT_TRUE(meter->mask().contains(QPoint(1, 90)));
    EXPECT_FALSE(meter->mask().contains(QPoint(20, 90)));

    auto* circles = qobject_cast<dj::view::visual_view*>(views[1]);
    ASSERT_NE(circles, nullptr);
    // The 29 length circles are cut ten to a row from 30 x 40 frames, so circle 28 comes from
    // column 8, row 2.
    ASSERT_EQ(circles->lengthCircles().size(), 29);
    EXPECT_EQ(circles->lengthCircles()[28], texturePart(QPoint(8 * 30, 2 * 40), mt::kKnobFrame));
    ASSERT_EQ(circles->loopCircles().size(), 6);
    // nbx-loop 0 keeps all six loop circles in one row, so circle 5 lies 150 pixels to the right
    // of the first.
    EXPECT_EQ(circles->loopCircles()[5], texturePart(mt::kKnobHover + QPoint(5 * 30, 0), mt::kKnobFrame));
    EXPECT_FALSE(circles->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(circles->testAttribute(Qt::WA_MouseTracking));
}

}  // namespace
