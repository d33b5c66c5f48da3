// The chorus/flanger filter's settings pane: its presets reach the master
// and the per-deck copy, after which the pane shows the master; its
// modulation frequency row is a tempo row.
#include "audio/effects/editor/chorus_flanger_pane.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "modulation_pane_fixture.h"
#include "ui_chorusflanger_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::ChorusFlangerPane;
using dj::audio::FxFilterChorusFlanger;
using orvane::test::valueMarker;

// kFrequency and kFeedback are parameter indices (rows 2 and 4); kFlanger is a position in the
// preset combo, not a parameter.
constexpr int kFrequency = 1;
constexpr int kFeedback = 3;
constexpr int kFlanger = 2;

class ChorusFlangerPaneTest : public orvane::test::ModulationPaneTest<FxFilterChorusFlanger> {
protected:
    // Returns the generated form of the filter's pane so tests can drive its widgets.
    static Ui_chorusflanger_settings_pane& formOf(FxFilterChorusFlanger& filter)
    {
        auto* pane = qobject_cast<ChorusFlangerPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
};

TEST_F(ChorusFlangerPaneTest, PresetLoadsIntoMasterAndCopyAndThePaneShowsTheMaster)
{
    auto* filter = new FxFilterChorusFlanger(44100.f, 2);
    FxFilterChorusFlanger* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_chorusflanger_settings_pane& ui = formOf(*filter);
    EXPECT_EQ(ui._loadPresetComboBox->currentIndex(), 0);
    // The frequency row starts in tempo mode, so its label shows a division instead of a number.
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("16 bars"));
    // In tempo mode the value is a list position; position 7 reaches the copy as its BPM index
    // once drained.
    ui._param2HorizontalSlider->setCursorValue(7.f);  // "1/4"
    // Moves the fourth row (index 3) off its starting value before the preset loads.
    ui._param4HorizontalSlider->setCursorValue(0.5f);
    drainEngine();
    ASSERT_EQ(copy->getBpmIndex(), 7);

    // Choosing a preset loads it into the master at once and into the copy after drainEngine.
    ui._loadPresetComboBox->setCurrentIndex(kFlanger);
    EXPECT_EQ(ui._loadPresetComboBox->currentText(), QStringLiteral("flanger"));
    EXPECT_EQ(filter->GetPreset(), kFlanger);
    // Loading the preset leaves the tempo division at 7.
    EXPECT_EQ(filter->getBpmIndex(), 7);
    // modulationRowsOf gives the slider and value label of each row, indexed by parameter, for all
    // nine parameters.
    const auto rows = dj::audio::modulationRowsOf(ui);
    for (int i = 0; i < 9; ++i) {
        const float value = filter->GetParam(i);
        // The tempo row shows the division text and list position 7 rather than the parameter's
        // float value.
        if (i == kFrequency) {
            EXPECT_EQ(rows[std::size_t(i)].value->text(), QStringLiteral("1/4"));
            EXPECT_EQ(valueMarker(rows[std::size_t(i)].slider)->value(), 7);
            continue;
        }
        // Every other row's label has two decimals and its value marker lies within 1e-3 of the
        // master's parameter.
        EXPECT_EQ(rows[std::size_t(i)].value->text(), QString::number(double(value), 'f', 2)) << i;
        EXPECT_NEAR(valueMarker(rows[std::size_t(i)].slider)->getValue(), value, 1e-3f) << i;
    }
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), filter->GetLfoType());
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), filter->GetLfoPhaseBetweenChannels());
    drainEngine();
    EXPECT_EQ(copy->GetPreset(), kFlanger);
    EXPECT_EQ(copy->getBpmIndex(), 7);
    // After draining, each parameter of the copy equals the master's.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(copy->GetParam(i), filter->GetParam(i)) << i;

    // The same entry again: no index change, no preset loaded.
    filter->SetParam(kFeedback, 0.123f);
    // Feedback is changed directly on both filters; picking the same preset index again emits no
    // change, so nothing reloads and 0.123 survives.
    copy->SetParam(kFeedback, 0.123f);
    ui._loadPresetComboBox->setCurrentIndex(kFlanger);
    drainEngine();
    EXPECT_FLOAT_EQ(filter->GetParam(kFeedback), 0.123f);
    EXPECT_FLOAT_EQ(copy->GetParam(kFeedback), 0.123f);
}

TEST_F(ChorusFlangerPaneTest, UseBpmTurnsTheFrequencyRowIntoHertz)
{
    auto* filter = new FxFilterChorusFlanger(44100.f, 2);
    FxFilterChorusFlanger* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_chorusflanger_settings_pane& ui = formOf(*filter);
    CustomSlider* frequency = valueMarker(ui._param2HorizontalSlider);
    // In tempo mode the frequency slider is an integer list running 0..10.
    EXPECT_EQ(frequency->maximum(), 10);
    EXPECT_TRUE(frequency->_integer);
    // click() unchecks "Use BPM", so the frequency row leaves tempo mode on the master's range
    // row.
    ui._useBpmCheckBox->click();
    EXPECT_FALSE(filter->rangeRowCopy(kFrequency).isBpm);
    EXPECT_FALSE(frequency->_integer);
    // In hertz the slider is in float mode, with 20 as the top of its range.
    EXPECT_FLOAT_EQ(frequency->maxRangeValue(), 20.f);
    EXPECT_EQ(ui._param2ValueLabel->text(), QString::number(double(filter->GetParam(kFrequency)), 'f', 2));
    // The same cursor call now means 4 Hz, kept within 1e-2 after the slider's steps.
    ui._param2HorizontalSlider->setCursorValue(4.f);
    EXPECT_NEAR(filter->GetParam(kFrequency), 4.f, 1e-2f);
    EXPECT_EQ(ui._param2ValueLabel->text(), QString::number(double(filter->GetParam(kFrequency)), 'f', 2));
    drainEngine();
    EXPECT_FALSE(copy->rangeRowCopy(kFrequency).isBpm);
    EXPECT_NEAR(copy->GetParam(kFrequency), filter->GetParam(kFrequency), 1e-6f);
}

TEST_F(ChorusFlangerPaneTest, UncheckingEnabledBypassesAndDisablesThePresetRowToo)
{
    auto* filter = new FxFilterChorusFlanger(44100.f, 2);
    FxFilterChorusFlanger* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_chorusflanger_settings_pane& ui = formOf(*filter);
    ui._filterEnabledGroupBox->setChecked(false);
    EXPECT_TRUE(filter->GetBypass());
    // widgetsNotDisabled lists the widgets inside the box that are still enabled; an empty list
    // means all of them were disabled.
    EXPECT_EQ(orvane::test::widgetsNotDisabled(ui._filterEnabledGroupBox, true), QStringList{});
    // The preset combo and its label are disabled along with the parameter rows.
    EXPECT_FALSE(ui._loadPresetComboBox->isEnabled());
    EXPECT_FALSE(ui.label_4->isEnabled());
    drainEngine();
    EXPECT_TRUE(copy->GetBypass());
    ui._filterEnabledGroupBox->setChecked(true);
    EXPECT_TRUE(ui._loadPresetComboBox->isEnabled());
    EXPECT_FALSE(filter->GetBypass());
}

} // namespace
