// The start-up builds the mixer page and connects it to the engine: Ok on
// the Scratch preset reaches the running engine, whose crossfader gains then
// follow the halved Scratch curves (level 1 - y/100, linear between points).
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "settings/settings_mixer_ui.h"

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

}  // namespace
}  // namespace orvane::test::controller
