// The start-up builds the general page alone in its group: the general
// record and the shipped waveform colours are published before the engine
// exists, and the page's low-performance choice reaches the mixer page.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "app/core/settings_panel_group.h"
#include "app/core/settings_window.h"
#include "dsp/analysis/peak_scanner.h"
#include "settings/color_theme.h"
#include "settings/settings_general_ui.h"
#include "settings/settings_mixer_ui.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace orvane::test::controller {
namespace {

// Returns the general page only when the general group holds exactly one element and that element
// is a settings_general_ui; in any other case it returns null, so a caller's ASSERT_TRUE fails
// instead of using the wrong widget.
dj::settings_general_ui* generalPage()
{
    auto* group = qobject_cast<dj::settings_panel_group*>(store()->getSettingsPannel(dj::SETTINGS_general));
    if (!group || group->elements().size() != 1)
        return nullptr;
    return qobject_cast<dj::settings_general_ui*>(group->elements().first());
}

// The scanner's current waveform colour table as a list of its first ncolors words, so it can be
// compared directly with a theme's words.
QList<unsigned int> scannerColors()
{
    const dj::audio::WaveformColorTable table = dj::audio::BassDetectPeaksThread::waveformColors();
    return QList<unsigned int>(table.colors, table.colors + table.ncolors);
}

TEST_F(ControllerTest, TheGeneralRecordIsPublishedBeforeTheEngine)
{
    // Resetting the record to a default cfg_general first means the values checked at the splash
    // step come from the start-up's own publishing, not from an earlier test.
    dj::global_settings.general.set(dj::cfg_general{});
    const QList<dj::color_theme> shipped =
        dj::read_color_themes(dj::get_application_directory() + QStringLiteral("/colors.xml"));
    ASSERT_FALSE(shipped.isEmpty());
    bool seen = false;
    // The checks run inside the splash handler, so they see the state at the moment "Creating
    // audio engine..." is shown, before the engine exists; endsWith lets the step match behind
    // whatever prefix the splash puts in front of it.
    QObject::connect(splash.get(), &QSplashScreen::messageChanged, splash.get(), [&](const QString& message) {
        if (!message.endsWith(QStringLiteral("Creating audio engine...")))
            return;
        seen = true;
        dj::settings_general_ui* page = generalPage();
        ASSERT_TRUE(page);
        const dj::cfg_general general = dj::global_settings.general.get();
        EXPECT_EQ(general, page->current_settings());
        EXPECT_EQ(general.scratch_sensitivity, 50);
        EXPECT_TRUE(general.auto_cue_first_beat);
        EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("waveform-color-theme")), shipped.first().name);
        const QList<unsigned int> words = dj::color_theme_words(shipped.first().colors);
        // Only the first 16 words of the shipped first theme are expected in the scanner's table.
        EXPECT_EQ(scannerColors(), words.mid(0, 16));
    });
    ASSERT_TRUE(start());
    // Without this flag, a step message that never came would leave every expectation in the
    // handler unchecked and the test would still pass.
    EXPECT_TRUE(seen);
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("high_performance")), QStringLiteral("1"));
}

TEST_F(ControllerTest, LowPerformanceOnTheGeneralPageReachesTheMixerPage)
{
    ASSERT_TRUE(start());
    dj::settings_general_ui* page = generalPage();
    ASSERT_TRUE(page);
    auto* mixer = qobject_cast<dj::settings_mixer_ui*>(store()->getSettingsPannel(dj::SETTINGS_mixer));
    ASSERT_TRUE(mixer);
    auto* eqType = mixer->findChild<QComboBox*>(QStringLiteral("_eqTypeComboBox"));
    ASSERT_TRUE(eqType);

    store()->show_settings_window(true);
    auto* window = qobject_cast<dj::settings_window*>(store()->settings_window());
    ASSERT_TRUE(window);
    // The page sits inside its group, so the settings window is switched to the page's parent
    // widget.
    window->enableWindow(page->parentWidget());
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("_HPNoRadioButton")), Qt::LeftButton);
    // The mixer's EQ choice follows the radio button at once, before Ok is pressed.
    EXPECT_EQ(eqType->currentText(), QStringLiteral("Low Performance"));
    QTest::mouseClick(window->ok_button(), Qt::LeftButton);

    // After Ok, "0" is stored for high_performance and "3" for the mixer's eq_type, and the EQ
    // combo stays on Low Performance but is disabled.
    EXPECT_EQ(setting(dj::SETTINGS_general, QStringLiteral("high_performance")), QStringLiteral("0"));
    EXPECT_EQ(setting(dj::SETTINGS_mixer, QStringLiteral("eq_type")), QStringLiteral("3"));
    EXPECT_EQ(eqType->currentText(), QStringLiteral("Low Performance"));
    EXPECT_FALSE(eqType->isEnabled());
}

}  // namespace
}  // namespace orvane::test::controller
