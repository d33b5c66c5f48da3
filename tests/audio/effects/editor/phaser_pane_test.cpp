// The phaser filter's settings pane: filled from its master filter, its
// modulation frequency row switching between hertz and tempo divisions with
// "Use BPM", its stages row counting in whole numbers through every refresh,
// driving the master (with the pane's labels) and the per-deck copy in its
// thread.
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/phaser_pane.h"
#include "audio/effects/fx_filter_phaser.h"
#include "modulation_pane_fixture.h"
#include "ui_phaser_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::FxFilterPhaser;
using dj::audio::PhaserPane;
using orvane::test::maxMarker;
using orvane::test::minMarker;
using orvane::test::valueMarker;

constexpr int kPhaserSweep = 1;
constexpr int kPhaserStages = 8;

class PhaserPaneTest : public orvane::test::ModulationPaneTest<FxFilterPhaser> {
protected:
    static Ui_phaser_settings_pane& formOf(FxFilterPhaser& filter)
    {
        auto* pane = qobject_cast<PhaserPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
    // A master with a known state: saw oscillator, 180 degrees, noise on,
    // the division "3/8", seven stages, feedback 0.4 driven by effect
    // parameter 5.
    static FxFilterPhaser* knownPhaser()
    {
        auto* filter = new FxFilterPhaser(44100.f, 2);
        filter->SetLfoType(1);
        filter->SetLfoPhaseBetweenChannels(2);
        filter->SetAddDenormalNoise(true);
        filter->receiveParam2Changed(6.f, 0.f, 10.f, 0);
        filter->SetNumOfStages(7);
        filter->SetParam(2, 0.4f);
        filter->updateParamMap(5, 3);
        return filter;
    }
};

TEST_F(PhaserPaneTest, PaneShowsTheFilterStateWithDivisionsAndWholeStages)
{
    FxFilterPhaser* filter = knownPhaser();
    addWithCopy(filter);
    auto* pane = qobject_cast<PhaserPane*>(filter->GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(filter->GetSettingsUi(nullptr), pane);  // built once
    EXPECT_EQ(pane->styleSheet(), dj::audio::effectsEditorStyleSheet());
    Ui_phaser_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), 1);
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), 2);
    EXPECT_TRUE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_TRUE(ui._useBpmCheckBox->isChecked());

    // Row 2 in divisions: 0 .. 10 in whole numbers, ends disabled.
    CustomSlider* division = valueMarker(ui._param2HorizontalSlider);
    EXPECT_EQ(division->minimum(), 0);
    EXPECT_EQ(division->maximum(), 10);
    EXPECT_EQ(division->value(), 6);
    EXPECT_TRUE(division->_integer);
    EXPECT_FALSE(minMarker(ui._param2HorizontalSlider)->isEnabled());
    EXPECT_FALSE(maxMarker(ui._param2HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("3/8"));

    // The stages: whole numbers over 1 .. 10, ends enabled.
    CustomSlider* stages = valueMarker(ui._param9HorizontalSlider);
    EXPECT_TRUE(stages->_integer);
    EXPECT_EQ(stages->minimum(), 1);
    EXPECT_EQ(stages->maximum(), 10);
    EXPECT_EQ(stages->value(), 7);
    EXPECT_TRUE(minMarker(ui._param9HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param9ValueLabel->text(), QStringLiteral("7"));

    // A plain row, two decimals; the mapping shown, nothing sent back.
    EXPECT_FALSE(valueMarker(ui._param3HorizontalSlider)->_integer);
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("0.40"));
    EXPECT_EQ(ui._param3UIDComboBox->currentIndex(), 5);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(2), QVector<int>{5});
    EXPECT_EQ(filter->GetLfoType(), 1);
    EXPECT_EQ(filter->GetNumOfStages(), 7);
}

TEST_F(PhaserPaneTest, UseBpmSwitchesRowTwoAndKeepsDivisionAndWholeStages)
{
    FxFilterPhaser* filter = knownPhaser();
    FxFilterPhaser* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_phaser_settings_pane& ui = formOf(*filter);
    const float frequency = filter->GetParam(kPhaserSweep);
    ui._filterEnabledGroupBox->parentWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui._filterEnabledGroupBox->window()));

    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    ASSERT_FALSE(ui._useBpmCheckBox->isChecked());
    EXPECT_FALSE(filter->rangeRowCopy(kPhaserSweep).isBpm);
    EXPECT_EQ(filter->getBpmIndex(), 6);
    EXPECT_FLOAT_EQ(filter->GetParam(kPhaserSweep), frequency);
    CustomSlider* hertz = valueMarker(ui._param2HorizontalSlider);
    EXPECT_FALSE(hertz->_integer);
    EXPECT_EQ(hertz->maximum(), 10000);  // the fine steps of float mode
    EXPECT_FLOAT_EQ(hertz->maxRangeValue(), 20.f);
    EXPECT_NEAR(hertz->getValue(), frequency, 1e-2f);
    EXPECT_TRUE(maxMarker(ui._param2HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param2ValueLabel->text(), QString::number(double(frequency), 'f', 2));
    EXPECT_TRUE(valueMarker(ui._param9HorizontalSlider)->_integer);
    EXPECT_EQ(ui._param9ValueLabel->text(), QStringLiteral("7"));
    drainEngine();
    EXPECT_FALSE(copy->rangeRowCopy(kPhaserSweep).isBpm);
    EXPECT_EQ(copy->getBpmIndex(), 6);

    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    ASSERT_TRUE(ui._useBpmCheckBox->isChecked());
    EXPECT_TRUE(filter->rangeRowCopy(kPhaserSweep).isBpm);
    EXPECT_EQ(hertz->maximum(), 10);
    EXPECT_EQ(hertz->value(), 6);
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("3/8"));
    EXPECT_FLOAT_EQ(filter->GetParam(kPhaserSweep), frequency);
    EXPECT_EQ(ui._param9ValueLabel->text(), QStringLiteral("7"));
    drainEngine();
    EXPECT_TRUE(copy->rangeRowCopy(kPhaserSweep).isBpm);
}

TEST_F(PhaserPaneTest, ControlsDriveMasterLabelsAndTheCopyInItsThread)
{
    auto* filter = new FxFilterPhaser(44100.f, 2);
    FxFilterPhaser* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_phaser_settings_pane& ui = formOf(*filter);

    // The stages: a fraction arriving sets the whole number below it.
    emit ui._param9HorizontalSlider->signalChangeValue(7.6f, 2.f, 9.f, 1);
    EXPECT_EQ(filter->GetNumOfStages(), 7);
    EXPECT_NEAR(filter->rangeRowCopy(kPhaserStages).min, 2.f, 1e-3f);
    EXPECT_NEAR(filter->rangeRowCopy(kPhaserStages).max, 9.f, 1e-3f);
    EXPECT_EQ(ui._param9ValueLabel->text(), QStringLiteral("7"));
    drainEngine();
    EXPECT_EQ(copy->GetNumOfStages(), 7);

    // A plain row.
    ui._param7HorizontalSlider->setValues(0.f, 1.f, 0.1f, 0.8f, 0.7f);
    EXPECT_NEAR(filter->GetParam(6), 0.7f, 1e-3f);
    EXPECT_EQ(ui._param7ValueLabel->text(), QStringLiteral("0.70"));
    drainEngine();
    EXPECT_NEAR(copy->GetParam(6), 0.7f, 1e-3f);
    EXPECT_NEAR(copy->rangeRowCopy(6).max, 0.8f, 1e-3f);

    // The tempo row and the oscillator widgets.
    ui._param2HorizontalSlider->setCursorValue(9.f);
    EXPECT_EQ(filter->getBpmIndex(), 9);
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("1/8"));
    ui._param9UIDComboBox->setCurrentIndex(4);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(8), QVector<int>{4});
    expectOscillatorReachesBoth(ui, filter, copy, 2, 1, true);
    EXPECT_EQ(copy->getBpmIndex(), 9);
    EXPECT_EQ(copy->getEffectMapingsForFilterParam(8), QVector<int>{4});

    // Unchecking "Enabled" bypasses both and disables the whole group.
    expectUncheckingBypasses(ui._filterEnabledGroupBox, filter, copy);
}

} // namespace
