// The start-up builds the mixer page and connects it to the engine: Ok on
// the Scratch preset reaches the running engine, whose crossfader gains then
// follow the halved Scratch curves (level 1 - y/100, linear between points).
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "app/core/settings_window.h"
#include "settings/settings_mixer_ui.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace orvane::test::controller {
namespace {

// The level of a curve (curve units) at crossfader position x.
double levelAt(const QPolygonF& editorCurve, double x)
{
    for (int i = 1; i < editorCurve.size(); ++i) {
        const QPointF a = editorCurve[i - 1] / 2.0;
        const QPointF b = editorCurve[i] / 2.0;
        if (x >= a.x() && x <= b.x()) {
            const double y = b.x() > a.x() ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : b.y();
            return 1.0 - y / 100.0;
        }
    }
    return 1.0;
}

TEST_F(ControllerTest, OkOnTheScratchPresetReachesTheRunningEngine)
{
    ASSERT_TRUE(start());
    auto* page = qobject_cast<dj::settings_mixer_ui*>(store()->getSettingsPannel(dj::SETTINGS_mixer));
    ASSERT_TRUE(page);
    EXPECT_EQ(setting(dj::SETTINGS_mixer, QStringLiteral("crossfader_type")), QStringLiteral("0"));

    page->findChild<QRadioButton*>(QStringLiteral("radioScratch"))->setChecked(true);
    page->apply_settings();
    page->close_settings();  // what Ok runs

    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    const QPolygonF scratchA = dj::settings_mixer_ui::presetCurveA(1);
    const QPolygonF scratchB = dj::settings_mixer_ui::presetCurveB(1);
    for (float x : {0.0f, 50.0f, 100.0f}) {
        float gainA = -1.0f;
        float gainB = -1.0f;
        // Queued after the page's record: the engine has taken it by then.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            engine, [&] { engine->getFadeValues1(x, gainA, gainB); }, Qt::BlockingQueuedConnection));
        EXPECT_NEAR(gainA, levelAt(scratchA, x), 1e-4) << x;
        EXPECT_NEAR(gainB, levelAt(scratchB, x), 1e-4) << x;
    }
}

// The settings window shown on another page and closed with Ok hands the
// engine the curves of the stored preset unchanged: the mixer page's curve
// editor takes its fixed size when the window first lays it out, and that
// must not stretch the curves (deck 1 must still be silent at the B end).
TEST_F(ControllerTest, OkInTheSettingsWindowKeepsTheCrossfaderCurves)
{
    ASSERT_TRUE(start());
    auto* page = qobject_cast<dj::settings_mixer_ui*>(store()->getSettingsPannel(dj::SETTINGS_mixer));
    ASSERT_TRUE(page);
    const int type = setting(dj::SETTINGS_mixer, QStringLiteral("crossfader_type")).toInt();
    store()->show_settings_window(true);
    auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->ok_button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 120000));

    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    const QPolygonF curveA = dj::settings_mixer_ui::presetCurveA(type);
    const QPolygonF curveB = dj::settings_mixer_ui::presetCurveB(type);
    for (float x : {0.0f, 25.0f, 50.0f, 75.0f, 100.0f}) {
        float gainA = -1.0f;
        float gainB = -1.0f;
        ASSERT_TRUE(QMetaObject::invokeMethod(
            engine, [&] { engine->getFadeValues1(x, gainA, gainB); }, Qt::BlockingQueuedConnection));
        EXPECT_NEAR(gainA, levelAt(curveA, x), 1e-4) << "type " << type << " at " << x;
        EXPECT_NEAR(gainB, levelAt(curveB, x), 1e-4) << "type " << type << " at " << x;
    }
}

}  // namespace
}  // namespace orvane::test::controller
