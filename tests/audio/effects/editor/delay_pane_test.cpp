// The delay filter's settings pane: filled from its master filter, its mean
// delay row switching between seconds and tempo divisions with "Use BPM",
// driving the master (with the pane's labels) and the per-deck copy in its
// thread.
#include "audio/effects/editor/delay_pane.h"
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/fx_filter_delay.h"
#include "modulation_pane_fixture.h"
#include "ui_delay_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::DelayPane;
using dj::audio::FxFilterDelay;
using orvane::test::maxMarker;
using orvane::test::minMarker;
using orvane::test::valueMarker;

// Parameter index of the mean delay, which the third row drives.
constexpr int kMeanDelay = 2;

class DelayPaneTest : public orvane::test::ModulationPaneTest<FxFilterDelay> {
protected:
    // Returns the generated form of the filter's pane so tests can drive its widgets.
    static Ui_delay_settings_pane& formOf(FxFilterDelay& filter)
    {
        auto* pane = qobject_cast<DelayPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
    // A master with a known state: triangle oscillator, 270 degrees, noise
    // on, the division "1/4", feedback 0.3 driven by effect parameter 2.
    static FxFilterDelay* knownDelay()
    {
        auto* filter = new FxFilterDelay(44100.f, 2);
        filter->SetLfoType(2);
        filter->SetLfoPhaseBetweenChannels(3);
        filter->SetAddDenormalNoise(true);
        // The third row's slot is called directly as if its slider had moved: value 4 within 0..6,
        // which in tempo mode is the division "1/4".
        filter->receiveParam3Changed(4.f, 0.f, 6.f, 0);
        filter->SetParam(3, 0.3f);
        // Effect ID 2 goes to parameter number 4, which is index 3 (feedback); the fourth combo
        // should then sit at index 2.
        filter->updateParamMap(2, 4);
        return filter;
    }
};

TEST_F(DelayPaneTest, PaneShowsTheFilterStateWithTheTempoRowInDivisions)
{
    FxFilterDelay* filter = knownDelay();
    addWithCopy(filter);
    auto* pane = qobject_cast<DelayPane*>(filter->GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    // A second call returns the same pane instead of building another.
    EXPECT_EQ(filter->GetSettingsUi(nullptr), pane);  // built once
    EXPECT_EQ(pane->styleSheet(), dj::audio::effectsEditorStyleSheet());
    Ui_delay_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), 2);
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), 3);
    EXPECT_TRUE(ui._enableNosieAdditionCheckBox->isChecked());
    // The mean delay row is in tempo mode, and the checkbox shows that.
    EXPECT_TRUE(ui._useBpmCheckBox->isChecked());

    // The tempo row: list positions 0 .. 6 in whole numbers, ends disabled.
    CustomSlider* division = valueMarker(ui._param3HorizontalSlider);
    EXPECT_EQ(division->minimum(), 0);
    EXPECT_EQ(division->maximum(), 6);
    EXPECT_EQ(division->value(), 4);
    EXPECT_TRUE(division->_integer);
    EXPECT_FALSE(minMarker(ui._param3HorizontalSlider)->isEnabled());
    EXPECT_FALSE(maxMarker(ui._param3HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("1/4"));

    // A plain row: its value range in float mode, two decimals.
    CustomSlider* feedback = valueMarker(ui._param4HorizontalSlider);
    EXPECT_FALSE(feedback->_integer);
    EXPECT_TRUE(minMarker(ui._param4HorizontalSlider)->isEnabled());
    EXPECT_FLOAT_EQ(feedback->minRangeValue(), 0.f);
    // The feedback row runs from 0 to 0.9999, with its value at 0.3 and shown as "0.30".
    EXPECT_FLOAT_EQ(feedback->maxRangeValue(), 0.9999f);
    EXPECT_NEAR(feedback->getValue(), 0.3f, 1e-3f);
    EXPECT_EQ(ui._param4ValueLabel->text(), QStringLiteral("0.30"));
    // The second row has not been set, so its label shows its starting value.
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("0.10"));
    EXPECT_EQ(ui._param4UIDComboBox->currentIndex(), 2);
    EXPECT_EQ(ui._param1UIDComboBox->currentIndex(), 0);
    // Filling sent nothing back.
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(3), QVector<int>{2});
    // Filling the oscillator combo did not write the type back to the filter.
    EXPECT_EQ(filter->GetLfoType(), 2);
}

TEST_F(DelayPaneTest, UseBpmSwitchesTheRowAndLeavesTheDivisionInForce)
{
    FxFilterDelay* filter = knownDelay();
    FxFilterDelay* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_delay_settings_pane& ui = formOf(*filter);
    const float meanDelay = filter->GetParam(kMeanDelay);
    // The pane's window is shown and exposed so that QTest::mouseClick reaches a real, visible
    // checkbox.
    ui._filterEnabledGroupBox->parentWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui._filterEnabledGroupBox->window()));

    // Unchecking "Use BPM" switches the row to seconds but keeps BPM index 4 and the mean delay
    // value unchanged.
    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    ASSERT_FALSE(ui._useBpmCheckBox->isChecked());
    EXPECT_FALSE(filter->rangeRowCopy(kMeanDelay).isBpm);
    EXPECT_EQ(filter->getBpmIndex(), 4);
    EXPECT_FLOAT_EQ(filter->GetParam(kMeanDelay), meanDelay);
    CustomSlider* seconds = valueMarker(ui._param3HorizontalSlider);
    EXPECT_FALSE(seconds->_integer);
    // Float mode spreads the 0..8 s range over 10000 integer slider steps.
    EXPECT_EQ(seconds->maximum(), 10000);  // the fine steps of float mode
    EXPECT_FLOAT_EQ(seconds->maxRangeValue(), 8.f);
    EXPECT_NEAR(seconds->getValue(), meanDelay, 1e-3f);
    EXPECT_TRUE(minMarker(ui._param3HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param3ValueLabel->text(), QString::number(double(meanDelay), 'f', 2));
    drainEngine();
    EXPECT_FALSE(copy->rangeRowCopy(kMeanDelay).isBpm);
    EXPECT_EQ(copy->getBpmIndex(), 4);

    // Back to divisions: the slider and label show the division in force.
    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    // Switching back restores the integer list 0..6 at position 4 with the end markers disabled.
    ASSERT_TRUE(ui._useBpmCheckBox->isChecked());
    EXPECT_TRUE(filter->rangeRowCopy(kMeanDelay).isBpm);
    EXPECT_EQ(seconds->maximum(), 6);
    EXPECT_EQ(seconds->value(), 4);
    EXPECT_FALSE(maxMarker(ui._param3HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("1/4"));
    // The mean delay never changes in either direction, because the division stays in force.
    EXPECT_FLOAT_EQ(filter->GetParam(kMeanDelay), meanDelay);
    drainEngine();
    EXPECT_TRUE(copy->rangeRowCopy(kMeanDelay).isBpm);
}

TEST_F(DelayPaneTest, ControlsDriveMasterLabelsAndTheCopyInItsThread)
{
    auto* filter = new FxFilterDelay(44100.f, 2);
    FxFilterDelay* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_delay_settings_pane& ui = formOf(*filter);

    // A plain row: value and swept range.
    ui._param6HorizontalSlider->setValues(0.f, 1.f, 0.2f, 0.9f, 0.6f);
    // The sixth row drives index 5: bounds 0..1, markers 0.2 and 0.9, value 0.6.
    EXPECT_NEAR(filter->GetParam(5), 0.6f, 1e-3f);
    EXPECT_NEAR(filter->rangeRowCopy(5).min, 0.2f, 1e-3f);
    EXPECT_NEAR(filter->rangeRowCopy(5).max, 0.9f, 1e-3f);
    EXPECT_EQ(ui._param6ValueLabel->text(), QStringLiteral("0.60"));
    drainEngine();
    EXPECT_NEAR(copy->GetParam(5), 0.6f, 1e-3f);
    EXPECT_NEAR(copy->rangeRowCopy(5).min, 0.2f, 1e-3f);
    EXPECT_NEAR(copy->rangeRowCopy(5).max, 0.9f, 1e-3f);

    // The tempo row: a division, converted with 90 BPM on the master.
    ui._param3HorizontalSlider->setCursorValue(4.f);
    // Cursor value 4 selects division index 4, shown as "1/4".
    EXPECT_EQ(filter->getBpmIndex(), 4);
    // Division to seconds at 90 BPM: 0.25 × 4 × 60 / 90 ≈ 0.667 s.
    EXPECT_NEAR(filter->GetParam(kMeanDelay), 0.25f * 4.f * 60.f / 90.f, 1e-4f);
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("1/4"));
    drainEngine();
    EXPECT_EQ(copy->getBpmIndex(), 4);

    // The oscillator widgets and a mapping.
    ui._lfoTypeComboBox->setCurrentIndex(1);
    ui._phaseDifferenceComboBox->setCurrentIndex(2);
    ui._enableNosieAdditionCheckBox->setChecked(true);
    // The eighth combo at index 5 maps effect ID 5 onto index 7.
    ui._param8UIDComboBox->setCurrentIndex(5);
    EXPECT_EQ(filter->GetLfoType(), 1);
    EXPECT_EQ(filter->GetLfoPhaseBetweenChannels(), 2);
    EXPECT_TRUE(filter->GetAddDenormalNoise());
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(7), QVector<int>{5});
    drainEngine();
    EXPECT_EQ(copy->GetLfoType(), 1);
    EXPECT_EQ(copy->GetLfoPhaseBetweenChannels(), 2);
    EXPECT_TRUE(copy->GetAddDenormalNoise());
    EXPECT_EQ(copy->getEffectMapingsForFilterParam(7), QVector<int>{5});
}

TEST_F(DelayPaneTest, NoiseOscillatorShowsNoEntryAndTheEmptyComboChangesNothing)
{
    auto* filter = new FxFilterDelay(44100.f, 2);
    // The filter accepts type 4 (the call returns 0) even though the combo has no noise entry for
    // it.
    ASSERT_EQ(filter->SetLfoType(4), 0);
    FxFilterDelay* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_delay_settings_pane& ui = formOf(*filter);
    // With no matching entry the combo shows nothing (index -1), and filling it does not change
    // the filter's type.
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), -1);
    EXPECT_EQ(filter->GetLfoType(), 4);
    for (int i = 0; i < ui._lfoTypeComboBox->count(); ++i)
        EXPECT_FALSE(ui._lfoTypeComboBox->itemText(i).contains(QLatin1String("oise"), Qt::CaseInsensitive));
    // A combo emptied to -1 by hand: the slots ignore it.
    ui._lfoTypeComboBox->setCurrentIndex(0);
    // Setting the combo to 0 reaches the filter; emptying it to -1 afterwards is ignored, so both
    // filters keep type 0.
    ui._lfoTypeComboBox->setCurrentIndex(-1);
    EXPECT_EQ(filter->GetLfoType(), 0);
    drainEngine();
    EXPECT_EQ(copy->GetLfoType(), 0);
}

TEST_F(DelayPaneTest, UncheckingEnabledBypassesAndDisablesEveryWidgetInside)
{
    auto* filter = new FxFilterDelay(44100.f, 2);
    FxFilterDelay* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_delay_settings_pane& ui = formOf(*filter);
    ui._filterEnabledGroupBox->setChecked(false);
    EXPECT_TRUE(filter->GetBypass());
    EXPECT_EQ(orvane::test::widgetsNotDisabled(ui._filterEnabledGroupBox, true), QStringList{});
    drainEngine();
    EXPECT_TRUE(copy->GetBypass());
    ui._filterEnabledGroupBox->setChecked(true);
    EXPECT_FALSE(filter->GetBypass());
    // After checking the box again, a sample of sliders, group boxes, combos and checkboxes is
    // enabled again.
    for (QWidget* widget : std::initializer_list<QWidget*>{ui._param1HorizontalSlider, ui.groupBox_10,
                                                           ui._lfoTypeComboBox, ui._useBpmCheckBox})
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
}

} // namespace
