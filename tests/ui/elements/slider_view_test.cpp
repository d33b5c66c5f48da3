// The slider view: what it reads from its descriptor, its pictures, the move
// step of engine reports, its painting (grabbed) and the zoom slider's first
// paint.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dj::view::slider_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::TestWindow;
using Binding = slider_view::Binding;

const QString kPitchFader =
    QStringLiteral("sliders/2d_track_pitch_slider;sliders/2d_track_pitch_slider_thumb;400;down;pitch;1;0;0;vertical;;0 "
                   "temporary;reset;");
const QString kKnob = QStringLiteral("eq_pot/2d_equalizer_potentiometer_center;29;400;up;bass;1;0;0;round;;;reset;");
const QString kRange = QStringLiteral(
    "sliders/2d_effects_potentiometer_line;sliders/2d_effects_potentiometer_circle;400;up;set_limits_param1;1;1;0;"
    "horizontal_double;;0 temporary;reset;");

// The sample pictures: faders with a blue background, a green selected
// part and a red thumb; knob frames red, yellow, green, cyan, blue at alpha
// 153.
const QColor kBackground(0x1f, 0x3a, 0x8c);
const QColor kSelected(0x32, 0xc8, 0x32);
const QColor kThumb(0xc8, 0x32, 0x32);

QString verticalFader(const QString& direction)
{
    return QStringLiteral("test/vfader;test/vfader_thumb;400;%1;level;1;0;0;vertical;;;reset;").arg(direction);
}

QString rangeSlider(const QString& direction)
{
    return QStringLiteral("test/hfader;test/hfader_thumb;400;%1;set_limits_param1;1;1;0;horizontal_double;;;reset;")
        .arg(direction);
}

const QString kSampleKnob = QStringLiteral("test/knob;5;400;up;bass;1;0;0;round;;;reset;");

dj::control_value parsed(const char* text) { return dj::get_value_by_string_value(QString::fromUtf8(text)); }

// Debug lines written while it lives.
class DebugLines {
public:
    DebugLines()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { lines().append(line); });
    }
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

// Each view of a test sits on a black stage of its own inside the bench's
// main window, so that grabs show translucent pictures over black and the
// views connect to the window as in the skin.
class SliderViewTest : public ::testing::Test {
protected:
    SliderViewTest()
    {
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
    }
    ~SliderViewTest() override { dj::global_settings.learn_mode = false; }

    slider_view* make(const QString& descriptor)
    {
        auto* stage = new QWidget(&window);
        stage->setAutoFillBackground(true);
        stage->setPalette(QPalette(Qt::black));
        auto* view = new slider_view(stage, descriptor);
        view->move(10, 10);
        return view;
    }
    // What the view shows on its stage, in the view's own coordinates.
    static QImage shown(slider_view* view)
    {
        QWidget* stage = view->parentWidget();
        stage->resize(view->geometry().right() + 11, view->geometry().bottom() + 11);
        return stage->grab(view->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    BenchEngine engine;
    TestWindow window;
};

void expectColour(const QImage& image, QPoint point, QColor expected, int tolerance = 2)
{
    const QColor actual = image.pixelColor(point);
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << "at " << point.x() << "," << point.y();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << "at " << point.x() << "," << point.y();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << "at " << point.x() << "," << point.y();
}

// `top` with alpha `alpha` over `below`.
QColor over(QColor top, int alpha, QColor below)
{
    const double a = alpha / 255.0;
    auto mix = [&](int t, int b) { return int(std::lround(t * a + b * (1.0 - a))); };
    return {mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue())};
}

void expectBinding(const Binding& binding, dj::UIActionEnum action, int channel, const dj::control_value& value)
{
    EXPECT_EQ(binding.action, action);
    EXPECT_EQ(binding.channel, channel);
    EXPECT_EQ(binding.value, value);
}

// The three built-in kinds with the skin's own pictures.
TEST_F(SliderViewTest, BuildsTheBuiltInFaderKnobAndRangeSlider)
{
    slider_view* pitch = make(kPitchFader);
    EXPECT_EQ(pitch->orientation(), dj::view::SLIDER_vertical);
    EXPECT_EQ(pitch->direction(), dj::view::SLIDER_down);
    EXPECT_TRUE(pitch->invertedAppearance());
    EXPECT_FLOAT_EQ(pitch->sensibilityFactor(), 5.0f);
    EXPECT_FALSE(pitch->relative());
    EXPECT_EQ(pitch->minimum(), 0);
    EXPECT_EQ(pitch->maximum(), 32766);
    EXPECT_EQ(pitch->designSize(), QSize(24, 108));
    EXPECT_EQ(pitch->size(), QSize(24, 108));
    EXPECT_EQ(pitch->minimumSize(), pitch->maximumSize());
    EXPECT_EQ(pitch->thumbSize(), QSize(24, 12));
    EXPECT_EQ(pitch->thumbRect(), QRect(0, 0, 24, 12));  // 0 at the top
    expectBinding(pitch->defaultBinding(), dj::ACTION_pitch, 1, parsed("0"));
    expectBinding(pitch->leftClickBinding(), dj::ACTION_pitch, 1, parsed("0"));
    expectBinding(pitch->rightClickBinding(), dj::ACTION_pitch, 1, parsed("0 temporary"));
    EXPECT_TRUE(pitch->rightClickBinding().value.temporary);
    expectBinding(pitch->doubleClickBinding(), dj::ACTION_pitch, 1, parsed("reset"));
    EXPECT_FALSE(pitch->defaultBinding().value.extra.isValid());
    EXPECT_EQ(pitch->toolTip(),
              QCoreApplication::translate("ActionString", dj::UIActions[dj::ACTION_pitch].description));
    EXPECT_FALSE(pitch->toolTip().isEmpty());

    slider_view* knob = make(kKnob);
    EXPECT_EQ(knob->orientation(), dj::view::SLIDER_round);
    EXPECT_FALSE(knob->invertedAppearance());
    EXPECT_EQ(knob->frames().size(), 29);
    EXPECT_EQ(knob->dimmedFrames().size(), 29);
    for (const QImage& frame : knob->frames())
        EXPECT_EQ(frame.size(), QSize(40, 36));
    EXPECT_EQ(knob->size(), QSize(40, 36));
    EXPECT_EQ(knob->thumbRect(), QRect(0, 0, 40, 36));  // the whole knob
    expectBinding(knob->defaultBinding(), dj::ACTION_bass, 1, parsed("0"));
    expectBinding(knob->doubleClickBinding(), dj::ACTION_bass, 1, parsed("reset"));

    slider_view* range = make(kRange);
    EXPECT_EQ(range->orientation(), dj::view::SLIDER_horizontal_double);
    EXPECT_EQ(range->size(), QSize(36, 8));
    EXPECT_EQ(range->thumbSize(), QSize(7, 8));
    EXPECT_EQ(range->lowValue(), 0);
    EXPECT_EQ(range->highValue(), 32766);
    EXPECT_EQ(range->thumbRect(), QRect(0, 0, 7, 8));
    EXPECT_EQ(range->highThumbRect(), QRect(29, 0, 7, 8));
    // Each binding keeps its own descriptor number in the extra.
    EXPECT_EQ(range->defaultBinding().value.extra, QVariant(1.0));
    EXPECT_EQ(range->leftClickBinding().value.extra, QVariant(1.0));
    EXPECT_EQ(range->rightClickBinding().value.extra, QVariant(0.0));
    EXPECT_EQ(range->doubleClickBinding().value.extra, QVariant(0.0));
    EXPECT_EQ(range->rightClickBinding().value.value, 0.0);
}

TEST_F(SliderViewTest, ReadsSensibilityBindingsAndExtras)
{
    struct Row {
        const char* descriptor;
        float factor;
        bool debugLine;
        dj::UIActionEnum action;
        int channel;
        const char* value;
        const char* left;
        const char* right;
        const char* doubleClick;
        bool extras;
        bool relative;
    };
    const Row rows[] = {
        {"test/vfader;test/vfader_thumb;10;up;level;2;0;0;vertical;;;reset:2;", 1.1f, false, dj::ACTION_level, 2, "0",
         "0", "0", "reset:2", false, false},
        {"test/vfader;test/vfader_thumb;x;up;level;1;0;0;vertical;;;;", 1.0f, true, dj::ACTION_level, 1, "0", "0", "0",
         "0", false, false},
        {"test/vfader;test/vfader_thumb;nan;up;level;1;0;0;vertical;;;;", 1.0f, true, dj::ACTION_level, 1, "0", "0",
         "0", "0", false, false},
        {"test/vfader;test/vfader_thumb;inf;up;level;1;0;0;vertical;;;;", 1.0f, true, dj::ACTION_level, 1, "0", "0",
         "0", "0", false, false},
        {"test/vfader;test/vfader_thumb;;up;level;1;0;0;vertical;;;;", 1.0f, true, dj::ACTION_level, 1, "0", "0", "0",
         "0", false, false},
        // Factors of 0 or less become 1 without a word.
        {"test/vfader;test/vfader_thumb;-100;up;level;1;0;0;vertical;;;;", 1.0f, false, dj::ACTION_level, 1, "0", "0",
         "0", "0", false, false},
        {"test/vfader;test/vfader_thumb;-250;up;level;1;0;0;vertical;;;;", 1.0f, false, dj::ACTION_level, 1, "0", "0",
         "0", "0", false, false},
        {"test/hfader;test/hfader_thumb;0;up;crossfader;default;+5;1;horizontal;boost;cut:3;reset;", 1.0f, false,
         dj::ACTION_crossfader, 0, "+5", "boost", "cut:3", "reset", false, true},
        {"test/hfader;test/hfader_thumb;400;up; Sample_Volume ;\"2003\";7;0;horizontal;;12;;", 5.0f, false,
         dj::ACTION_sample_volume, 2003, "7", "7", "12", "7", true, false},
        {"test/hfader;test/hfader_thumb;400;up;set_effect_param3;active;2;0;horizontal;;;reset:1;", 5.0f, false,
         dj::ACTION_set_effect_param3, -1, "2", "2", "2", "reset:1", true, false},
        {"test/hfader;test/hfader_thumb;400;up;set_limits_param2;1;-4;0;horizontal_double;;;;", 5.0f, false,
         dj::ACTION_set_limits_param2, 1, "-4", "-4", "-4", "-4", true, false},
        // Neighbours of the extra's actions keep no extra.
        {"test/hfader;test/hfader_thumb;400;up;set_wetness_lmits;1;3;0;horizontal;;;;", 5.0f, false,
         dj::ACTION_set_wetness_lmits, 1, "3", "3", "3", "3", false, false},
        {"test/hfader;test/hfader_thumb;400;up;arranger_volume;1;3;0;horizontal;;;;", 5.0f, false,
         dj::ACTION_arranger_volume, 1, "3", "3", "3", "3", false, false},
        // Unknown action and channel texts; a short descriptor reads the rest empty.
        {"test/hfader;test/hfader_thumb;400;up;no_such_action;deck;;x", 5.0f, false, dj::ACTION_nothing, 0, "", "", "",
         "", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        DebugLines debug;
        slider_view* view = make(QString::fromUtf8(row.descriptor));
        EXPECT_FLOAT_EQ(view->sensibilityFactor(), row.factor);
        EXPECT_EQ(DebugLines::lines().contains(QStringLiteral("error converting thumb sensibility(slider_view)")),
                  row.debugLine);
        EXPECT_EQ(view->relative(), row.relative);
        const std::pair<const Binding*, const char*> bindings[] = {{&view->defaultBinding(), row.value},
                                                                   {&view->leftClickBinding(), row.left},
                                                                   {&view->rightClickBinding(), row.right},
                                                                   {&view->doubleClickBinding(), row.doubleClick}};
        for (const auto& [binding, text] : bindings) {
            SCOPED_TRACE(text);
            dj::control_value expected = parsed(text);
            if (row.extras)
                expected.extra = QVariant(expected.value);
            expectBinding(*binding, row.action, row.channel, expected);
        }
        delete view;
    }
}

// The final ";" of the built-in descriptors adds an empty field that
// changes nothing.
TEST_F(SliderViewTest, FinalSeparatorChangesNothing)
{
    for (const QString& descriptor : {kPitchFader, kKnob, kRange}) {
        SCOPED_TRACE(descriptor.toStdString());
        ASSERT_TRUE(descriptor.endsWith(QLatin1Char(';')));
        slider_view* with = make(descriptor);
        slider_view* without = make(descriptor.chopped(1));
        EXPECT_EQ(with->orientation(), without->orientation());
        EXPECT_EQ(with->direction(), without->direction());
        EXPECT_EQ(with->size(), without->size());
        EXPECT_EQ(with->thumbRect(), without->thumbRect());
        EXPECT_EQ(with->sensibilityFactor(), without->sensibilityFactor());
        EXPECT_EQ(with->defaultBinding().value, without->defaultBinding().value);
        EXPECT_EQ(with->leftClickBinding().value, without->leftClickBinding().value);
        EXPECT_EQ(with->rightClickBinding().value, without->rightClickBinding().value);
        EXPECT_EQ(with->doubleClickBinding().value, without->doubleClickBinding().value);
        EXPECT_EQ(with->toolTip(), without->toolTip());
        EXPECT_EQ(shown(with), shown(without));
    }
}

// Fallbacks: a knob without frames (or beyond them) paints the green text
// on black; a knob whose count is no number stays unconfigured and sends
// nothing; missing pictures leave empty images.
TEST_F(SliderViewTest, KnobWithoutUsableFramesPaintsItsFallback)
{
    auto expectFallback = [](const QImage& image) {
        int green = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                ASSERT_EQ(qRed(pixel), 0);
                ASSERT_EQ(qBlue(pixel), 0);
                green += qGreen(pixel) > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(green, 20);
    };

    DebugLines debug;
    slider_view* unnumbered =
        make(QStringLiteral("eq_pot/2d_equalizer_potentiometer_center;many;400;up;bass;1;0;0;round;;;reset;"));
    unnumbered->resize(160, 60);
    QSignalSpy sent(unnumbered, &slider_view::do_action);
    EXPECT_EQ(unnumbered->maximum(), 99);
    EXPECT_TRUE(unnumbered->frames().isEmpty());
    EXPECT_EQ(unnumbered->defaultBinding().action, dj::ACTION_nothing);
    EXPECT_EQ(unnumbered->doubleClickBinding().action, dj::ACTION_nothing);
    EXPECT_TRUE(unnumbered->toolTip().isEmpty());
    EXPECT_TRUE(unnumbered->testAttribute(Qt::WA_AcceptTouchEvents));
    expectFallback(shown(unnumbered));
    unnumbered->setValue(50);
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(window.sent.empty());

    slider_view* none = make(QStringLiteral("test/knob;0;400;up;bass;1;0;0;round;;;;"));
    none->resize(160, 60);
    EXPECT_TRUE(none->frames().isEmpty());
    expectFallback(shown(none));
    EXPECT_FALSE(
        DebugLines::lines().contains(QStringLiteral("Incorrect number of images for slider(or not enough images)")));

    slider_view* negative = make(QStringLiteral("test/knob;-3;400;up;bass;1;0;0;round;;;;"));
    EXPECT_TRUE(negative->frames().isEmpty());
    EXPECT_TRUE(
        DebugLines::lines().contains(QStringLiteral("Incorrect number of images for slider(or not enough images)")));

    slider_view* beyond = make(kKnob);
    beyond->handle_audio_prop(70000, false);  // frame 60 of 29
    beyond->setFixedSize(160, 60);
    expectFallback(shown(beyond));

    // Two more frames than pictures: they stay empty and draw nothing.
    slider_view* partly = make(QStringLiteral("test/knob;7;400;up;bass;1;0;0;round;;;;"));
    ASSERT_EQ(partly->frames().size(), 7);
    EXPECT_FALSE(partly->frames().at(4).isNull());
    EXPECT_TRUE(partly->frames().at(5).isNull());
    EXPECT_TRUE(partly->dimmedFrames().at(6).isNull());
    partly->handle_audio_prop(32766, false);
    const QImage empty = shown(partly);
    EXPECT_EQ(empty.pixel(10, 10), qRgb(0, 0, 0));

    // A fader without pictures is 0 x 0.
    slider_view* missing = make(QStringLiteral("test/nothing;test/nothing_thumb;400;up;level;1;0;0;vertical;;;;"));
    EXPECT_EQ(missing->size(), QSize(0, 0));
    EXPECT_EQ(missing->thumbSize(), QSize(0, 0));
}

// The move step: the shown value, the slider value and the default
// number follow; with the shadow flag only the shadow moves.
TEST_F(SliderViewTest, MoveStepSetsShownAndShadowValues)
{
    slider_view* fader = make(verticalFader(QStringLiteral("up")));
    QSignalSpy sent(fader, &slider_view::do_action);
    fader->handle_audio_prop(24000, false);
    EXPECT_EQ(fader->value(), 24000);
    EXPECT_EQ(fader->shownValue(), 24000);
    EXPECT_EQ(fader->defaultBinding().value.value, 24000.0);
    EXPECT_EQ(fader->shadowValue(), -1);
    EXPECT_EQ(fader->thumbRect(),
              dj::view::faderThumbRect(dj::view::SLIDER_vertical, false, {20, 100}, {20, 10}, 24000));

    fader->handle_audio_prop(8000, true);
    EXPECT_EQ(fader->shadowValue(), 8000);
    EXPECT_EQ(fader->value(), 24000);
    EXPECT_EQ(fader->shownValue(), 24000);
    EXPECT_EQ(fader->defaultBinding().value.value, 24000.0);
    EXPECT_EQ(fader->shadowThumbRect(), QRect(0, 69, 20, 10));

    fader->handle_audio_prop(100, false);
    EXPECT_EQ(fader->shadowValue(), -1);
    EXPECT_EQ(fader->value(), 100);
    EXPECT_EQ(sent.count(), 0);

    // A range slider moves only its active thumb.
    slider_view* range = make(rangeSlider(QStringLiteral("up")));
    range->handle_audio_prop(16383, false);
    EXPECT_EQ(range->lowValue(), 0);
    EXPECT_EQ(range->highValue(), 32766);
    EXPECT_EQ(range->defaultBinding().value.value, 16383.0);
    range->setActiveThumb(slider_view::ActiveThumb::low);
    range->handle_audio_prop(16383, false);
    EXPECT_EQ(range->lowValue(), 16383);
    EXPECT_EQ(range->thumbRect(), QRect(40, 0, 10, 20));
    range->setActiveThumb(slider_view::ActiveThumb::high);
    range->handle_audio_prop(24575, false);
    EXPECT_EQ(range->highValue(), 24575);
    EXPECT_EQ(range->highThumbRect(), QRect(70, 0, 10, 20));
    EXPECT_EQ(range->value(), 0);  // the slider value itself stays
    EXPECT_EQ(sent.count(), 0);
    EXPECT_TRUE(window.sent.empty());
}

// The vertical fader 20 x 100 with a 10 px thumb: the selected part lies
// beyond the centre of the thumb at the shown value, the thumb at the
// slider value, the shadow thumb at alpha 160.
TEST_F(SliderViewTest, PaintsAFaderFromItsShownValue)
{
    slider_view* upright = make(verticalFader(QStringLiteral("up")));
    upright->handle_audio_prop(16383, false);  // centre 50: thumb rows 45..54
    QImage image = shown(upright);
    expectColour(image, {10, 5}, kBackground);
    expectColour(image, {10, 44}, kBackground);
    expectColour(image, {10, 45}, kThumb);
    expectColour(image, {10, 54}, kThumb);
    expectColour(image, {10, 55}, kSelected);
    expectColour(image, {10, 99}, kSelected);

    // The shadow at 8000 (rows 69..78) over the selected part.
    upright->handle_audio_prop(8000, true);
    image = shown(upright);
    expectColour(image, {10, 68}, kSelected);
    expectColour(image, {10, 73}, over(kThumb, 160, kSelected), 3);
    expectColour(image, {10, 79}, kSelected);
    expectColour(image, {10, 50}, kThumb);

    // The pitch fader's direction: 0 at the top; selected below the centre.
    slider_view* inverted = make(verticalFader(QStringLiteral("down")));
    inverted->handle_audio_prop(8000, false);  // centre 26: thumb rows 21..30
    image = shown(inverted);
    expectColour(image, {10, 0}, kBackground);
    expectColour(image, {10, 20}, kBackground);
    expectColour(image, {10, 25}, kThumb);
    expectColour(image, {10, 31}, kSelected);
    expectColour(image, {10, 99}, kSelected);

    // Horizontal: the selected part lies to the right of the centre.
    slider_view* horizontal =
        make(QStringLiteral("test/hfader;test/hfader_thumb;400;up;crossfader;0;0;0;horizontal;;;;"));
    horizontal->handle_audio_prop(8000, false);  // centre 26: columns 21..30
    image = shown(horizontal);
    expectColour(image, {20, 10}, kBackground);
    expectColour(image, {25, 10}, kThumb);
    expectColour(image, {31, 10}, kSelected);
    expectColour(image, {99, 10}, kSelected);
}

// The thumb follows the slider value at once; the selected part waits for
// the shown value.
TEST_F(SliderViewTest, ThumbFollowsTheValueAndTheSelectedPartTheShownValue)
{
    slider_view* fader = make(verticalFader(QStringLiteral("up")));
    fader->setValue(32766);
    EXPECT_EQ(fader->thumbRect(), QRect(0, 0, 20, 10));
    const QImage image = shown(fader);
    expectColour(image, {10, 5}, kThumb);
    // Shown value 0: the selected part starts at the centre of a thumb at 0.
    expectColour(image, {10, 50}, kBackground);
    expectColour(image, {10, 94}, kBackground);
    expectColour(image, {10, 96}, kSelected);
}

TEST_F(SliderViewTest, PaintsBothThumbsOfARangeSlider)
{
    slider_view* upright = make(rangeSlider(QStringLiteral("up")));
    upright->setActiveThumb(slider_view::ActiveThumb::low);
    upright->handle_audio_prop(8192, false);
    upright->setActiveThumb(slider_view::ActiveThumb::high);
    upright->handle_audio_prop(24575, false);
    QImage image = shown(upright);
    expectColour(image, {10, 10}, kSelected);  // upright: selected everywhere
    expectColour(image, {20, 10}, kThumb);
    expectColour(image, {29, 10}, kThumb);
    expectColour(image, {30, 10}, kSelected);
    expectColour(image, {70, 10}, kThumb);
    expectColour(image, {79, 10}, kThumb);
    expectColour(image, {85, 10}, kSelected);

    slider_view* inverted = make(rangeSlider(QStringLiteral("down")));
    image = shown(inverted);
    expectColour(image, {95, 10}, kThumb);  // low at the right
    expectColour(image, {5, 10}, kThumb);   // high at the left
    expectColour(image, {50, 10}, kBackground);
}

// The five sample frames over black: red, yellow, green, cyan, blue at
// alpha 153; a shadow adds the dimmed frame (alpha 51).
TEST_F(SliderViewTest, PaintsTheKnobFrameOfTheShownValue)
{
    slider_view* knob = make(kSampleKnob);
    ASSERT_EQ(knob->frames().size(), 5);
    EXPECT_EQ(knob->size(), QSize(20, 20));
    struct Row {
        int value;
        QColor colour;
    };
    const Row rows[] = {
        {0, QColor(153, 0, 0)},     {8191, QColor(153, 0, 0)},    {8192, QColor(153, 153, 0)},
        {16383, QColor(0, 153, 0)}, {24575, QColor(0, 153, 153)}, {32766, QColor(0, 0, 153)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        knob->handle_audio_prop(row.value, false);
        expectColour(shown(knob), {10, 10}, row.colour);
    }
    knob->handle_audio_prop(0, false);
    knob->handle_audio_prop(32766, true);  // dimmed blue over red
    EXPECT_EQ(knob->shownValue(), 0);
    expectColour(shown(knob), {10, 10}, over(Qt::blue, 51, QColor(153, 0, 0)), 3);
}

TEST_F(SliderViewTest, LearnModeWashesEverySliderYellow)
{
    for (const QString& descriptor :
         {verticalFader(QStringLiteral("up")), rangeSlider(QStringLiteral("up")), kSampleKnob, kKnob, kPitchFader}) {
        SCOPED_TRACE(descriptor.toStdString());
        slider_view* view = make(descriptor);
        view->handle_audio_prop(16383, false);
        dj::global_settings.learn_mode = false;
        const QImage before = shown(view);
        dj::global_settings.learn_mode = true;
        const QImage after = shown(view);
        dj::global_settings.learn_mode = false;
        for (const QPoint point : {QPoint(1, 1), QPoint(view->width() / 2, view->height() / 2)})
            expectColour(after, point, over(QColor(255, 255, 0), 100, before.pixelColor(point)), 3);
        delete view;
    }
}

// A zoom slider tells the window its value at its first paint, on channel
// 0, once; the window keeps zoom to itself. The number was lowered first, so
// the window's echo counts as a change: the slider moves to the value and
// sends it on its own channel, and the echo of that changes nothing.
TEST_F(SliderViewTest, ZoomSliderSendsItsValueAtTheFirstPaintOnly)
{
    slider_view* zoom = make(QStringLiteral("test/hfader;test/hfader_thumb;0;up;zoom;2;5000;0;horizontal;;;;"));
    QSignalSpy sent(zoom, &slider_view::do_action);
    EXPECT_FALSE(zoom->zoomSent());
    EXPECT_EQ(zoom->defaultBinding().value.value, 5000.0);
    shown(zoom);
    shown(zoom);
    zoom->handle_audio_prop(7000, false);
    shown(zoom);
    ASSERT_EQ(sent.count(), 2);
    EXPECT_TRUE(zoom->zoomSent());
    ASSERT_EQ(window.sent.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(window.sent[i].isPrivate);
        EXPECT_EQ(window.sent[i].action, dj::ACTION_zoom);
        EXPECT_EQ(window.sent[i].value, parsed("5000"));
    }
    EXPECT_EQ(window.sent[0].channel, 0);  // the paint's send
    EXPECT_EQ(window.sent[1].channel, 2);  // the slider's, moved by the echo
    EXPECT_EQ(zoom->value(), 7000);
    EXPECT_TRUE(engine.commands().empty());

    // Painted once, a fresh slider has moved to its own number.
    slider_view* fresh = make(QStringLiteral("test/hfader;test/hfader_thumb;0;up;zoom;0;3000;0;horizontal;;;;"));
    EXPECT_EQ(fresh->value(), 0);
    shown(fresh);
    EXPECT_EQ(fresh->value(), 3000);
    EXPECT_EQ(fresh->defaultBinding().value.value, 3000.0);

    // Other sliders send nothing when painted.
    slider_view* level = make(verticalFader(QStringLiteral("up")));
    QSignalSpy levelSent(level, &slider_view::do_action);
    shown(level);
    EXPECT_EQ(levelSent.count(), 0);
}

// The view reaches the engine through the window it finds among its
// ancestors.
TEST_F(SliderViewTest, ConnectsItselfToTheWindow)
{
    slider_view* fader = make(verticalFader(QStringLiteral("up")));
    dj::control_value value = parsed("1200");
    emit fader->do_action(dj::ACTION_level, 1, value);
    const auto commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_level);
    EXPECT_EQ(commands[0].channel, 1);
    EXPECT_EQ(commands[0].value.value, 1200.0);
}

}  // namespace
