// The slider leaves in the skin's window: a knob shows the frame of the
// value the engine reports, and drags and double clicks send the leaf's own
// action, channel, variant and flags.
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"
#include "ui/skin/elements/skin_slider_leaves.h"

#include "audio/engine/types/audio_prop.h"
#include "ui/elements/picture_cache.h"
#include "ui/support/pointer_gestures.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <cstdlib>
#include <limits>

namespace {

using dj::view::skin_slider_leaves;
using orvane::test::skin::findIn;
using orvane::test::skin::rendered;
using orvane::test::skin::SkinElementsTest;
using orvane::test::views::Command;
using orvane::test::views::doubleClickAt;
using orvane::test::views::moveTo;
using orvane::test::views::pressAt;
using orvane::test::views::releaseAt;

class SkinSlidersTest : public SkinElementsTest {
protected:
    dj::view::skin_sliders* slider(const char* name)
    {
        const auto* leaf = findIn(skin_slider_leaves(), QString::fromLatin1(name));
        if (!leaf) {
            ADD_FAILURE() << "no leaf " << name;
            return nullptr;
        }
        dj::view::skin_sliders* view = leaf->make(&window);
        // Each slider is placed at (20, 20) and shown, so the mouse events below reach a visible
        // widget.
        view->move(20, 20);
        view->show();
        return view;
    }
    // Press, three moves and release with `button` from `from` to `to`.
    static void drag(QWidget* view, Qt::MouseButton button, QPoint from, QPoint to)
    {
        // For example, going from (25, 40) to (25, 0) passes through (25, 27), (25, 13) and (25,
        // 0): QPoint rounds when divided by 3.
        pressAt(view, button, from);
        for (int step = 1; step <= 3; ++step)
            moveTo(view, from + (to - from) * step / 3);
        releaseAt(view, button, to);
    }
    static QVariant prop(double position)
    {
        // Engine reports carry an AudioProp, and the slider reads its uiValue.
        dj::AudioProp value;
        value.uiValue = position;
        return QVariant::fromValue(value);
    }
};

// The frame picture number k (1-based) scaled to `size` as a knob draws it.
QImage frameAt(int k, QSize size)
{
    // Frames are loaded the same way, with a two-digit suffix, and drawn over a transparent
    // ground. They compare pixel by pixel with rendered().
    const QString name = QStringLiteral("eq_pot/2d_equalizer_potentiometer_center");
    const QImage frame(dj::view::skinPicturePath(name, QStringLiteral("_%1.png").arg(k, 2, 10, QLatin1Char('0'))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QRect(QPoint(), size), frame);
    return image;
}

long difference(const QImage& a, const QImage& b)
{
    // Sums the absolute difference of all four channels over every pixel of `a`, so `b` must be at
    // least as large. The sum is 0 only when both images are identical.
    long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum;
}

TEST_F(SkinSlidersTest, AKnobDrawsTheFrameOfTheReportedValue)
{
    dj::view::skin_sliders* knob = slider("deck1_high_slider");
    ASSERT_TRUE(knob);
    // Each reported value maps to the frame it must show. The last row leaves the knob at 32765,
    // which the deck 2 check at the end relies on.
    const std::pair<int, int> rows[] = {{0, 1}, {16383, 15}, {32766, 29}, {32765, 28}};
    for (const auto& [value, expected] : rows) {
        SCOPED_TRACE(value);
        // Reported on channel 1, deck 1's channel for this leaf.
        engine.report(dj::AUDIO_high, 1, prop(value));
        EXPECT_EQ(knob->value(), value);
        const QImage shot = rendered(knob);
        int best = 0;
        long bestDifference = std::numeric_limits<long>::max();
        // The best match is searched over all 29 frames. Only a strictly smaller difference
        // replaces the current best, so ties keep the lower frame.
        for (int k = 1; k <= 29; ++k) {
            const long d = difference(shot, frameAt(k, knob->size()));
            if (d < bestDifference) {
                bestDifference = d;
                best = k;
            }
        }
        EXPECT_EQ(best, expected);
        // The shot must match the frame exactly, not just come closest.
        EXPECT_EQ(bestDifference, 0);
    }
    // Deck 2's report leaves it alone.
    engine.report(dj::AUDIO_high, 2, prop(0));
    // The deck 2 report changes nothing, so the knob keeps deck 1's last value.
    EXPECT_EQ(knob->value(), 32765);
}

TEST_F(SkinSlidersTest, DragsSendTheLeafsActionChannelVariantAndFlags)
{
    // An effect knob carries its slot as the variant, also in the reset.
    dj::view::skin_sliders* effect = slider("deck1_effect2_slider");
    ASSERT_TRUE(effect);
    // An upward drag, from y 40 to y 0.
    drag(effect, Qt::LeftButton, {25, 40}, {25, 0});
    std::vector<Command> sent = engine.commands();
    ASSERT_GE(sent.size(), 3u);
    for (const Command& c : sent) {
        EXPECT_EQ(c.action, dj::ACTION_set_effect_param1);
        EXPECT_EQ(c.channel, 1);
        EXPECT_EQ(c.value.kind, dj::VALUE_set);
        // The slot number, 2, travels in value.extra.
        EXPECT_EQ(c.value.extra.toDouble(), 2.0);
    }
    // Moving up raises the value.
    EXPECT_GT(sent.back().value.value, sent.front().value.value);
    doubleClickAt(effect, {25, 23});
    sent = engine.commands();
    bool reset = false;
    for (const Command& c : sent) {
        if (c.value.kind != dj::VALUE_reset)
            continue;
        reset = true;
        EXPECT_EQ(c.action, dj::ACTION_set_effect_param1);
        EXPECT_EQ(c.channel, 1);
        EXPECT_EQ(c.value.extra.toDouble(), 2.0);
    }
    EXPECT_TRUE(reset);

    // The volume fader: temporary with the right button only.
    dj::view::skin_sliders* fader = slider("deck1_volume_fader");
    ASSERT_TRUE(fader);
    // Right button first, then left. The temporary flag must be set exactly for the right button.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        SCOPED_TRACE(button);
        drag(fader, button, {12, 70}, {12, 20});
        sent = engine.commands();
        ASSERT_GE(sent.size(), 3u);
        for (const Command& c : sent) {
            EXPECT_EQ(c.action, dj::ACTION_level);
            EXPECT_EQ(c.channel, 1);
            EXPECT_EQ(c.value.kind, dj::VALUE_set);
            EXPECT_EQ(c.value.temporary, button == Qt::RightButton);
        }
    }

    // The crossfader rises to the right on channel 0.
    dj::view::skin_sliders* crossfader = slider("crossfader_slider");
    ASSERT_TRUE(crossfader);
    // A horizontal drag to the right.
    drag(crossfader, Qt::LeftButton, {10, 13}, {120, 13});
    sent = engine.commands();
    ASSERT_GE(sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].action, dj::ACTION_crossfader);
        EXPECT_EQ(sent[i].channel, 0);
        if (i > 0) {
            // Values never decrease from one command to the next.
            EXPECT_GE(sent[i].value.value, sent[i - 1].value.value);
        }
    }
    EXPECT_GT(sent.back().value.value, sent.front().value.value);

    // A range slider ignores double clicks.
    dj::view::skin_sliders* wetness = slider("deck1_wetness_double_slider");
    ASSERT_TRUE(wetness);
    // The system cursor is also put at the click point before the double click.
    QCursor::setPos(wetness->mapToGlobal(QPoint(18, 4)));
    QTest::mouseDClick(wetness, Qt::LeftButton, {}, {18, 4});
    // A double click on the range slider sends no command at all.
    EXPECT_TRUE(engine.commands().empty());
}

}  // namespace
