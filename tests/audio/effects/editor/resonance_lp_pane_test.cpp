// The resonant low-pass filter's settings pane: filled from its master
// filter, its modulation frequency row switching between hertz and tempo
// divisions with "Use BPM", driving the master (with the pane's labels) and
// the per-deck copy in its thread.
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/resonance_lp_pane.h"
#include "audio/effects/fx_filter_resonance_lp.h"
#include "modulation_pane_fixture.h"
#include "ui_resonancelp_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::FxFilterResonanceLp;
using dj::audio::ResonanceLpPane;
using orvane::test::maxMarker;
using orvane::test::minMarker;
using orvane::test::valueMarker;

// Filter parameter index of the modulation frequency row, which is the pane's second slider row.
constexpr int kLowPassSweep = 1;

class ResonanceLpPaneTest : public orvane::test::ModulationPaneTest<FxFilterResonanceLp> {
protected:
    // Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros need a void function, and
    // this one returns a reference.
    static Ui_resonancelp_settings_pane& formOf(FxFilterResonanceLp& filter)
    {
        auto* pane = qobject_cast<ResonanceLpPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
    // A master with a known state: triangle oscillator, 270 degrees, noise
    // off, the division "2 bars", cut-off 1500 Hz driven by effect parameter 6.
    static FxFilterResonanceLp* knownLowPass()
    {
        auto* filter = new FxFilterResonanceLp(44100.f, 2);
        filter->SetLfoType(2);
        filter->SetLfoPhaseBetweenChannels(3);
        filter->SetAddDenormalNoise(false);
        // Sets row 2 to the value 3 over 0..10. With Use BPM on, this is read as division index 3,
        // which the pane labels "2 bars" and getBpmIndex returns.
        filter->receiveParam2Changed(3.f, 0.f, 10.f, 0);
        filter->SetParam(2, 1500.f);
        // Maps row 3, which is filter parameter 2, to effect parameter 6; the third ID combo then
        // shows index 6.
        filter->updateParamMap(6, 3);
        return filter;
    }
};

TEST_F(ResonanceLpPaneTest, PaneShowsTheFilterStateWithTheTempoRowInDivisions)
{
    FxFilterResonanceLp* filter = knownLowPass();
    // addWithCopy registers the filter and returns its engine copy; this test does not use the
    // copy.
    addWithCopy(filter);
    auto* pane = qobject_cast<ResonanceLpPane*>(filter->GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(filter->GetSettingsUi(nullptr), pane);  // built once
    EXPECT_EQ(pane->styleSheet(), dj::audio::effectsEditorStyleSheet());
    Ui_resonancelp_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), 2);
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), 3);
    EXPECT_FALSE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_TRUE(ui._useBpmCheckBox->isChecked());

    CustomSlider* division = valueMarker(ui._param2HorizontalSlider);
    EXPECT_EQ(division->minimum(), 0);
    EXPECT_EQ(division->maximum(), 10);
    EXPECT_EQ(division->value(), 3);
    EXPECT_TRUE(division->_integer);
    // In divisions the row's range ends are fixed, so its minimum marker is disabled.
    EXPECT_FALSE(minMarker(ui._param2HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("2 bars"));

    CustomSlider* cutOff = valueMarker(ui._param3HorizontalSlider);
    EXPECT_FALSE(cutOff->_integer);
    EXPECT_TRUE(maxMarker(ui._param3HorizontalSlider)->isEnabled());
    // The cut-off row stays in float mode over 20..20000 Hz.
    EXPECT_FLOAT_EQ(cutOff->minRangeValue(), 20.f);
    EXPECT_FLOAT_EQ(cutOff->maxRangeValue(), 20000.f);
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("1500.00"));
    // knownLowPass does not set row 4, so its label shows the filter's own value for parameter 3.
    EXPECT_EQ(ui._param4ValueLabel->text(), QStringLiteral("3.00"));
    EXPECT_EQ(ui._param3UIDComboBox->currentIndex(), 6);
    EXPECT_EQ(ui._param1UIDComboBox->currentIndex(), 0);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(2), QVector<int>{6});
    EXPECT_EQ(filter->GetLfoType(), 2);
}

TEST_F(ResonanceLpPaneTest, UseBpmSwitchesRowTwoAndLeavesTheDivisionInForce)
{
    FxFilterResonanceLp* filter = knownLowPass();
    FxFilterResonanceLp* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_resonancelp_settings_pane& ui = formOf(*filter);
    const float frequency = filter->GetParam(kLowPassSweep);
    // The pane must be on screen for the mouse click to toggle the check box.
    ui._filterEnabledGroupBox->parentWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui._filterEnabledGroupBox->window()));

    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    ASSERT_FALSE(ui._useBpmCheckBox->isChecked());
    EXPECT_FALSE(filter->rangeRowCopy(kLowPassSweep).isBpm);
    // Turning Use BPM off keeps both the division index and the stored frequency; only the row's
    // mode and range change.
    EXPECT_EQ(filter->getBpmIndex(), 3);
    EXPECT_FLOAT_EQ(filter->GetParam(kLowPassSweep), frequency);
    CustomSlider* hertz = valueMarker(ui._param2HorizontalSlider);
    EXPECT_FALSE(hertz->_integer);
    // In float mode the marker runs over 10000 steps up to 20 Hz, instead of over the 0..10
    // division indices.
    EXPECT_EQ(hertz->maximum(), 10000);
    EXPECT_FLOAT_EQ(hertz->maxRangeValue(), 20.f);
    EXPECT_TRUE(minMarker(ui._param2HorizontalSlider)->isEnabled());
    EXPECT_EQ(ui._param2ValueLabel->text(), QString::number(double(frequency), 'f', 2));
    drainEngine();
    EXPECT_FALSE(copy->rangeRowCopy(kLowPassSweep).isBpm);

    QTest::mouseClick(ui._useBpmCheckBox, Qt::LeftButton);
    ASSERT_TRUE(ui._useBpmCheckBox->isChecked());
    EXPECT_TRUE(filter->rangeRowCopy(kLowPassSweep).isBpm);
    // Back in divisions, the marker returns to 0..10 at index 3, and the frequency parameter is
    // still untouched.
    EXPECT_EQ(hertz->maximum(), 10);
    EXPECT_EQ(hertz->value(), 3);
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("2 bars"));
    EXPECT_FLOAT_EQ(filter->GetParam(kLowPassSweep), frequency);
    drainEngine();
    // The copy sees each mode switch only after the engine queue is drained.
    EXPECT_TRUE(copy->rangeRowCopy(kLowPassSweep).isBpm);
    EXPECT_EQ(copy->getBpmIndex(), 3);
}

TEST_F(ResonanceLpPaneTest, ControlsDriveMasterLabelsAndTheCopyInItsThread)
{
    auto* filter = new FxFilterResonanceLp(44100.f, 2);
    FxFilterResonanceLp* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_resonancelp_settings_pane& ui = formOf(*filter);

    // Sets bounds 0..4, range 0.5..3.5 and value 1.25 on row 4, which is filter parameter 3.
    ui._param4HorizontalSlider->setValues(0.f, 4.f, 0.5f, 3.5f, 1.25f);
    EXPECT_NEAR(filter->GetParam(3), 1.25f, 1e-3f);
    EXPECT_NEAR(filter->rangeRowCopy(3).min, 0.5f, 1e-3f);
    EXPECT_EQ(ui._param4ValueLabel->text(), QStringLiteral("1.25"));
    drainEngine();
    EXPECT_NEAR(copy->GetParam(3), 1.25f, 1e-3f);
    EXPECT_NEAR(copy->rangeRowCopy(3).max, 3.5f, 1e-3f);

    // With BPM on, the marker's value is the division index, so 10 gives "1/16".
    ui._param2HorizontalSlider->setCursorValue(10.f);
    EXPECT_EQ(filter->getBpmIndex(), 10);
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("1/16"));
    ui._param1UIDComboBox->setCurrentIndex(3);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(0), QVector<int>{3});
    expectOscillatorReachesBoth(ui, filter, copy, 0, 2, false);
    // These copy checks have no drain of their own, so they rely on the oscillator helper above
    // having brought the copy up to date.
    EXPECT_EQ(copy->getBpmIndex(), 10);
    EXPECT_EQ(copy->getEffectMapingsForFilterParam(0), QVector<int>{3});

    expectUncheckingBypasses(ui._filterEnabledGroupBox, filter, copy);
}

} // namespace
