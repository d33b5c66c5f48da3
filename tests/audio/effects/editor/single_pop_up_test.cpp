// The shared value pop-up of the triple sliders: what a press on a handle
// shows, how typed values, Return, Escape, clicks and window changes end it,
// that it only ever writes into the marker it is open for, and its life with
// the settings window as its parent.
#include "triple_slider_fixture.h"

#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"

namespace {

using orvane::test::Change;
using orvane::test::TripleSliderTest;

// One triple slider filled with 0..1, markers 0.2 and 0.8, value 0.5, shown.
class PopUpTest : public TripleSliderTest {
protected:
    void SetUp() override
    {
        TripleSliderTest::SetUp();
        slider = addSlider();
        slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
        showHost();
    }

    CustomSlider* markerNamed(const QString& name) const
    {
        if (name == QLatin1String("Min"))
            return minOf(slider);
        if (name == QLatin1String("Max"))
            return maxOf(slider);
        return valOf(slider);
    }

    // Where the pop-up stands for a marker value: its left edge 20 px left
    // of the value's place, its bottom edge on the slider's top edge.
    QPoint expectedPlace(const CustomSlider* marker, float v) const
    {
        const QPoint corner = slider->mapTo(host.get(), QPoint(0, 0));
        const float lo = marker->minRangeValue();
        const float hi = marker->maxRangeValue();
        const int x = lo == hi ? corner.x() - 20 : int(corner.x() + marker->width() * (v - lo) / (hi - lo) - 20.0f);
        return QPoint(x, corner.y() - 45);
    }

    FloatTripleSlider* slider = nullptr;
};

TEST_F(PopUpTest, PressingAHandleShowsItsMarkerAndTheValueAboveIt)
{
    const struct {
        const char* name;
        float value;
    } cases[] = {{"Min", 0.2f}, {"Max", 0.8f}, {"Center", 0.5f}};
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        CustomSlider* marker = markerNamed(name);
        click(marker);
        ASSERT_TRUE(popUp()) << c.name;
        EXPECT_TRUE(popUp()->isVisible()) << c.name;
        EXPECT_EQ(popUp()->parentWidget(), host.get());
        EXPECT_EQ(popUp()->size(), QSize(100, 45));
        EXPECT_EQ(popUpName(), name);
        EXPECT_EQ(spinBox()->decimals(), 4);
        EXPECT_NEAR(spinBox()->value(), c.value, 1e-4) << c.name;
        EXPECT_EQ(popUp()->pos(), expectedPlace(marker, c.value)) << c.name;
    }
}

TEST_F(PopUpTest, AOnePointRangePutsThePopUpLeftOfTheSlider)
{
    slider->setValues(3, 3, 3, 3, 3);
    click(maxOf(slider));
    ASSERT_TRUE(popUp());
    const QPoint corner = slider->mapTo(host.get(), QPoint(0, 0));
    EXPECT_EQ(popUp()->pos(), QPoint(corner.x() - 20, corner.y() - 45));
}

TEST_F(PopUpTest, WholeNumbersShowNoDecimals)
{
    slider->returnInt(true);
    slider->setValues(0, 10, 2.5f, 7.4f, 4.5f);
    click(minOf(slider));
    EXPECT_EQ(spinBox()->decimals(), 0);
    EXPECT_EQ(spinBox()->value(), 3.0);
    EXPECT_EQ(spinBox()->text(), QStringLiteral("3"));
}

TEST_F(PopUpTest, ReturnAppliesATypedValueWithinItsBounds)
{
    const struct {
        const char* name;
        double typed;
        Change expected;
    } cases[] = {
        {"Min", 0.3, {0.5f, 0.3f, 0.8f, 2}},
        {"Max", 2.0, {0.5f, 0.2f, 1.0f, 4}},       // clamped into the range
        {"Center", 0.3, {0.3f, 0.2f, 0.8f, 1}},
        {"Center", 0.95, {0.8f, 0.2f, 0.8f, 1}},   // kept between the markers
        {"Min", 0.9, {0.8f, 0.9f, 0.8f, 3}},       // past the maximum: the value follows
    };
    for (const auto& c : cases) {
        slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
        click(markerNamed(QString::fromLatin1(c.name)));
        QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
        type(c.typed);
        QTest::keyClick(spinBox(), Qt::Key_Return);
        EXPECT_FALSE(popUp()->isVisible()) << c.name << c.typed;
        const std::vector<Change> seen = changes(spy);
        ASSERT_EQ(seen.size(), 1u) << c.name << c.typed;
        EXPECT_FLOAT_EQ(seen[0].value, c.expected.value) << c.name << c.typed;
        EXPECT_FLOAT_EQ(seen[0].min, c.expected.min) << c.name << c.typed;
        EXPECT_FLOAT_EQ(seen[0].max, c.expected.max) << c.name << c.typed;
        EXPECT_EQ(seen[0].mask, c.expected.mask) << c.name << c.typed;
        EXPECT_FLOAT_EQ(valOf(slider)->getValue(), c.expected.value);
        EXPECT_FLOAT_EQ(minOf(slider)->getValue(), c.expected.min);
        EXPECT_FLOAT_EQ(maxOf(slider)->getValue(), c.expected.max);
    }
    // Enter does what Return does.
    click(maxOf(slider));
    type(0.7);
    QTest::keyClick(spinBox(), Qt::Key_Enter);
    EXPECT_FALSE(popUp()->isVisible());
    EXPECT_FLOAT_EQ(maxOf(slider)->getValue(), 0.7f);
}

TEST_F(PopUpTest, EscapeAndAWindowDeactivationKeepTheValue)
{
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    click(minOf(slider));
    type(0.3);
    QTest::keyClick(spinBox(), Qt::Key_Escape);
    EXPECT_FALSE(popUp()->isVisible());

    click(maxOf(slider));
    type(0.6);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(host.get(), &deactivate);
    EXPECT_FALSE(popUp()->isVisible());

    // Nothing of the typing is left for a later click.
    clickOn(elsewhere);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FLOAT_EQ(minOf(slider)->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(maxOf(slider)->getValue(), 0.8f);
}

TEST_F(PopUpTest, AClickOutsideAppliesATypedValueAndAClickInsideKeepsThePopUp)
{
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    click(maxOf(slider));
    type(0.6);
    clickOn(spinBox());
    EXPECT_TRUE(popUp()->isVisible());
    EXPECT_EQ(spy.count(), 0);

    clickOn(elsewhere);
    EXPECT_FALSE(popUp()->isVisible());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(maxOf(slider)->getValue(), 0.6f);
    EXPECT_EQ(changes(spy)[0].mask, 4);
}

TEST_F(PopUpTest, AClickOutsideWithoutTypingChangesNothing)
{
    // Values finer than the four decimals the pop-up shows.
    const float low = 0.123457f;
    slider->setValues(0, 1, low, 0.876543f, 0.5f);
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);
    click(minOf(slider));
    EXPECT_TRUE(popUp()->isVisible());
    clickOn(elsewhere);
    EXPECT_FALSE(popUp()->isVisible());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(minOf(slider)->getValue(), low);
}

TEST_F(PopUpTest, KeysReachOtherWidgetsOnlyWhileThePopUpIsHidden)
{
    QSignalSpy returns(elsewhere, &QLineEdit::returnPressed);
    QTest::keyClick(elsewhere, Qt::Key_Return);
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(elsewhereKeys.keys, (std::vector<int>{Qt::Key_Return, Qt::Key_Escape}));

    click(valOf(slider));
    ASSERT_TRUE(popUp()->isVisible());
    QTest::keyClick(elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(popUp()->isVisible());
    EXPECT_EQ(elsewhereKeys.keys.size(), 2u);
    click(valOf(slider));
    QTest::keyClick(elsewhere, Qt::Key_Return);
    EXPECT_FALSE(popUp()->isVisible());
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(elsewhereKeys.keys.size(), 2u);
}

TEST_F(PopUpTest, ThePopUpFollowsOnlyTheMarkerItIsOpenFor)
{
    FloatTripleSlider* other = addSlider(60, 240);
    other->setValues(0, 1, 0.2f, 0.8f, 0.5f);
    QSignalSpy spy(slider, &FloatTripleSlider::signalChangeValue);

    click(minOf(slider));
    ASSERT_EQ(popUpName(), QStringLiteral("Min"));
    // Another slider set by its owner, and this slider's value moved with
    // the arrow keys while the pop-up shows this slider's minimum.
    other->setValues(0, 1, 0.4f, 0.9f, 0.6f);
    QTest::keyClick(valOf(slider), Qt::Key_Right);
    QTest::keyClick(valOf(slider), Qt::Key_Right);
    EXPECT_NEAR(spinBox()->value(), 0.2, 1e-4);
    ASSERT_EQ(spy.count(), 2);  // the two steps of the value

    clickOn(elsewhere);
    EXPECT_FLOAT_EQ(minOf(slider)->getValue(), 0.2f);
    EXPECT_EQ(spy.count(), 2);

    // While the pop-up is open for a marker, it follows that marker.
    click(maxOf(slider));
    slider->setValues(0, 1, 0.2f, 0.7f, 0.5f);
    EXPECT_NEAR(spinBox()->value(), 0.7, 1e-4);
    clickOn(elsewhere);
    EXPECT_FLOAT_EQ(maxOf(slider)->getValue(), 0.7f);
}

// The settings window of the store as the pop-up's parent, in the
// program's dark look.
class PopUpInSettingsWindowTest : public TripleSliderTest {
protected:
    void SetUp() override
    {
        TripleSliderTest::SetUp();
        dj::install_settings_window();
        QApplication::setPalette(dj::dark_palette());
    }

    void TearDown() override
    {
        TripleSliderTest::TearDown();
        dj::settings_manager::set_window_factory({});
        QApplication::setPalette(QPalette());
    }
};

TEST_F(PopUpInSettingsWindowTest, ANewPopUpFollowsADeletedSettingsWindow)
{
    dj::settings_manager::instance()->show_settings_window(false);
    QPointer<QWidget> window = dj::settings_manager::instance()->settings_window();
    ASSERT_TRUE(window);
    FloatTripleSlider* slider = addSlider();
    slider->setValues(0, 1, 0.2f, 0.8f, 0.5f);
    showHost();

    click(maxOf(slider));
    ASSERT_TRUE(popUp());
    EXPECT_EQ(popUp()->parentWidget(), window.data());
    const QPoint corner = window->mapFromGlobal(slider->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(popUp()->pos(), QPoint(int(corner.x() + maxOf(slider)->width() * 0.8f - 20.0f), corner.y() - 45));
    QPointer<SinglePopUp> first = popUp();

    // Under the settings window's light line-edit text, the number on the
    // white field is still written dark.
    const QImage field = spinBox()->grab().toImage();
    int dark = 0;
    for (int y = 3; y < field.height() - 3; ++y) {
        for (int x = 3; x < field.width() - 20; ++x)  // the number, not the rim or the arrows
            dark += qGray(field.pixel(x, y)) < 80 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);

    dropStore();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(popUp(), nullptr);

    // Markers changed without a pop-up, then pressed again: a new one.
    slider->setValues(0, 1, 0.3f, 0.7f, 0.5f);
    click(minOf(slider));
    ASSERT_TRUE(popUp());
    EXPECT_TRUE(popUp()->isVisible());
    EXPECT_EQ(popUp()->parentWidget(), host.get());
    EXPECT_EQ(popUpName(), QStringLiteral("Min"));
    EXPECT_NEAR(spinBox()->value(), 0.3, 1e-4);
    type(0.25);
    QTest::keyClick(spinBox(), Qt::Key_Return);
    EXPECT_FLOAT_EQ(minOf(slider)->getValue(), 0.25f);
}

}  // namespace
