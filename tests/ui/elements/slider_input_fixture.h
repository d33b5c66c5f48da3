#pragma once
// Sliders in the bench's window, operated as a person does, and the
// engine's reports that move them.
#include "ui/support/pointer_gestures.h"
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/audio_prop.h"
#include "ui/elements/slider_view.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <vector>

namespace orvane::test::views {

inline dj::control_value parsedValue(const char* text)
{
    return dj::get_value_by_string_value(QString::fromUtf8(text));
}

// An AudioProp report at `position`; `last` marks the property's last UI
// position (a shadow), `flag` the pass filter's centre snap.
inline QVariant audioProp(double position, bool last = false, bool flag = false)
{
    dj::AudioProp prop;
    prop.uiValue = position;
    prop.flag = flag;
    prop.pending = last;
    return QVariant::fromValue(prop);
}

// The sample pictures: a vertical fader 20 x 100 with a 20 x 10 thumb, a
// horizontal one 100 x 20 with a 10 x 20 thumb (also the range slider), and
// a five-frame knob 20 x 20.
inline QString sampleVerticalFader(const QString& direction, const QString& action = QStringLiteral("level"),
                                   const QString& channel = QStringLiteral("1"))
{
    return QStringLiteral("test/vfader;test/vfader_thumb;400;%1;%2;%3;0;0;vertical;;0 temporary;reset;")
        .arg(direction, action, channel);
}
inline QString sampleRangeSlider(int number)
{
    return QStringLiteral("test/hfader;test/hfader_thumb;400;up;set_limits_param1;1;%1;0;horizontal_double;;;reset;")
        .arg(number);
}
inline QString sampleKnob(const QString& action, const QString& channel, const QString& value = QStringLiteral("0"))
{
    return QStringLiteral("test/knob;5;400;up;%1;%2;%3;0;round;;;reset;").arg(action, channel, value);
}

// A view of the test sits in the bench's window, which passes what it sends
// to the engine and the engine's reports to it.
class SliderInputTest : public ::testing::Test {
protected:
    SliderInputTest()
    {
        engine.connect(&window);
        engine.commands();
        window.sent.clear();
    }
    ~SliderInputTest() override { dj::global_settings.learn_mode = false; }

    dj::view::slider_view* make(const QString& descriptor, QPoint place = {10, 10})
    {
        auto* view = new dj::view::slider_view(&window, descriptor);
        view->move(place);
        return view;
    }

    static void press(QWidget* view, Qt::MouseButton button, QPoint local) { pressAt(view, button, local); }
    static void dragTo(QWidget* view, QPoint local) { moveTo(view, local); }
    static void release(QWidget* view, Qt::MouseButton button, QPoint local) { releaseAt(view, button, local); }
    static void doubleClick(QWidget* view, QPoint local) { doubleClickAt(view, local); }

    // The numbers of the commands that reached the engine.
    static std::vector<double> numbers(const std::vector<Command>& commands)
    {
        std::vector<double> out;
        for (const Command& c : commands)
            out.push_back(c.value.value);
        return out;
    }

    BenchEngine engine;
    TestWindow window;
};

}  // namespace orvane::test::views
