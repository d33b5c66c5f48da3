#pragma once
// Triple sliders on a top-level window that stands in for the settings
// window (the store has none), offscreen with the Fusion style, with a line
// edit elsewhere on the window to click into and to type into.
#include "app/base/settings_test_support.h"
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/single_pop_up.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvane::test {

// One signalChangeValue.
struct Change {
    float value;
    float min;
    float max;
    int mask;
};

// The key presses that reach a watched object.
class KeyRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

class TripleSliderTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        SettingsStoreTest::SetUp();
        QApplication::setStyle(QStringLiteral("Fusion"));
        host = std::make_unique<QWidget>();
        host->resize(640, 400);
        elsewhere = new QLineEdit(host.get());
        elsewhere->setGeometry(20, 340, 200, 24);
        elsewhere->installEventFilter(&elsewhereKeys);
    }

    void TearDown() override
    {
        host.reset();
        SettingsStoreTest::TearDown();
    }

    FloatTripleSlider* addSlider(int x = 60, int y = 120)
    {
        auto* slider = new FloatTripleSlider(host.get());
        slider->setGeometry(x, y, 445, 57);
        return slider;
    }

    void showHost()
    {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    static CustomSlider* minOf(const FloatTripleSlider* s) { return s->findChild<CustomSlider*>("_minFloatSlider"); }
    static CustomSlider* maxOf(const FloatTripleSlider* s) { return s->findChild<CustomSlider*>("_maxFloatSlider"); }
    static CustomSlider* valOf(const FloatTripleSlider* s) { return s->findChild<CustomSlider*>("_valFloatSlider"); }

    // The centre of the slider's handle, as the slider itself finds it.
    static QPoint handleCentre(const CustomSlider* s)
    {
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->sliderPosition();
        option.sliderValue = s->value();
        option.singleStep = s->singleStep();
        option.pageStep = s->pageStep();
        option.upsideDown = false;
        option.subControls = QStyle::SC_None;
        return s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s).center();
    }

    static void press(CustomSlider* s) { QTest::mousePress(s, Qt::LeftButton, {}, handleCentre(s)); }

    // Presses the handle and lets it go where it is.
    static void click(CustomSlider* s)
    {
        const QPoint at = handleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, at);
        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
    }

    // Takes the handle and moves it in one step to pixel x `toX` of the slider.
    static void drag(CustomSlider* s, int toX)
    {
        const QPoint from = handleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, from);
        QTest::mouseMove(s, QPoint(toX, from.y()));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(toX, from.y()));
    }

    static SinglePopUp* popUp() { return SinglePopUp::_instance; }
    static QDoubleSpinBox* spinBox() { return popUp()->findChild<QDoubleSpinBox*>(); }
    static QString popUpName() { return popUp()->findChild<QLabel*>()->text(); }

    // Types `value` into the pop-up's spin box in place of what it shows.
    static void type(double value)
    {
        QDoubleSpinBox* spin = spinBox();
        spin->selectAll();
        QTest::keyClicks(spin, spin->textFromValue(value));
    }

    static void clickOn(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    static std::vector<Change> changes(const QSignalSpy& spy)
    {
        std::vector<Change> out;
        for (const QList<QVariant>& args : spy)
            out.push_back({args[0].toFloat(), args[1].toFloat(), args[2].toFloat(), args[3].toInt()});
        return out;
    }

    std::unique_ptr<QWidget> host;
    QLineEdit* elsewhere = nullptr;
    KeyRecorder elsewhereKeys;
};

}  // namespace orvane::test
