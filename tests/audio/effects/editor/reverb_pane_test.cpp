// The reverb's settings pane: filled from its master filter without loading
// a room or setting a hold mode, a chosen room loaded into the master and
// every copy and shown from the master, the hold list driving the hold mode.
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/reverb_pane.h"
#include "audio/effects/fx_filter_reverb.h"
#include "effects_page_fixture.h"
#include "ui_reverb_settings_pane.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <array>

namespace reverb_pane_test {

using dj::audio::CAudioEffectChain;
using dj::audio::FxFilterReverb;
using dj::audio::ReverbPane;

constexpr int kRows = dj::audio::FxFilterReverb_minmax_count;
// Preset index handed to receiveLoadPreset for the reference filter; in the keyboard test, two
// Down presses on the preset list must reach the entry with this index.
constexpr int kRichPlate = 2;
// The three hold constants double as _holdComboBox indices: after SetHold(kHoldOn) the hold list's
// current index is expected to equal kHoldOn.
constexpr int kHoldOn = 0;
constexpr int kHoldOff = 1;
constexpr int kHoldAccumulate = 2;
// Parameter index of the reverb time; being index 5, it is shown in the sixth row, so
// _param6ValueLabel carries it.
constexpr int kReverbTime = 5;

class ReverbPaneTest : public orvane::test::EffectsEditorTest {
protected:
    // One parameter row of the pane: its triple slider and the label that prints the value.
    struct Row {
        FloatTripleSlider* slider;
        QLabel* label;
    };
    // Rows are in parameter order, so entry i holds the widgets of parameter i, named param(i+1);
    // only twelve pairs are spelled out, which kRows has to match.
    static std::array<Row, kRows> rows(Ui_reverb_settings_pane& ui)
    {
        return {{{ui._param1HorizontalSlider, ui._param1ValueLabel},   {ui._param2HorizontalSlider, ui._param2ValueLabel},
                 {ui._param3HorizontalSlider, ui._param3ValueLabel},   {ui._param4HorizontalSlider, ui._param4ValueLabel},
                 {ui._param5HorizontalSlider, ui._param5ValueLabel},   {ui._param6HorizontalSlider, ui._param6ValueLabel},
                 {ui._param7HorizontalSlider, ui._param7ValueLabel},   {ui._param8HorizontalSlider, ui._param8ValueLabel},
                 {ui._param9HorizontalSlider, ui._param9ValueLabel},   {ui._param10HorizontalSlider, ui._param10ValueLabel},
                 {ui._param11HorizontalSlider, ui._param11ValueLabel}, {ui._param12HorizontalSlider, ui._param12ValueLabel}}};
    }

    // Every slider's value marker and every label show `filter`'s values.
    static ::testing::AssertionResult showsValuesOf(FxFilterReverb& filter, Ui_reverb_settings_pane& ui)
    {
        const auto all = rows(ui);
        for (int i = 0; i < kRows; ++i) {
            const float value = filter.GetParam(i);
            const auto& table = dj::audio::FxFilterReverb_minmax[i];
            // The tolerance unit is a ten-thousandth of the table range; for a 0..10 range that is
            // 0.001, so the marker may be off by up to 0.0015.
            const float step = (table.max - table.min) / 10000.f;
            // The marker stays within the table's range and the row's markers.
            const auto row = filter.rangeRowCopy(i);
            // The value is clamped into the table range first, then between the row's two range
            // markers; std::min/std::max take the markers in whichever order they are stored.
            const float shown = std::clamp(std::clamp(value, table.min, table.max), std::min(row.min, row.max),
                                           std::max(row.min, row.max));
            // The value marker is found by object name inside the triple slider; the min and max
            // markers are not checked here.
            auto* marker = all[size_t(i)].slider->findChild<CustomSlider*>(QStringLiteral("_valFloatSlider"));
            // The label must match the filter value printed with two decimals, such as 7.5 giving
            // "7.50".
            if (all[size_t(i)].label->text() != QString::number(double(value), 'f', 2))
                return ::testing::AssertionFailure()
                       << "row " << i + 1 << " reads " << all[size_t(i)].label->text().toStdString() << ", the filter has "
                       << value;
            if (std::abs(marker->getValue() - shown) > 1.5f * step)
                return ::testing::AssertionFailure()
                       << "row " << i + 1 << "'s marker holds " << marker->getValue() << ", the filter has " << value;
        }
        return ::testing::AssertionSuccess();
    }

    static ReverbPane* paneOf(FxFilterReverb& filter)
    {
        // GetSettingsUi(nullptr) hands back the filter's pane; qobject_cast yields null if that
        // pane is not a ReverbPane, which each test asserts against.
        return qobject_cast<ReverbPane*>(filter.GetSettingsUi(nullptr));
    }

    // `filter` with its pane in a master effect, and its copy in the engine thread.
    struct Deployed {
        CAudioEffectChain* master;
        ReverbPane* pane;
        FxFilterReverb* copy;
    };
    // The pane is built before the filter joins the master, and the engine copy is made last. The
    // caller owns the master and must call dropCopies before deleting it. QVector::value(0) yields
    // null on an empty copy list, so copy may come back null.
    Deployed deploy(FxFilterReverb* filter)
    {
        auto* master = new CAudioEffectChain(0);
        ReverbPane* pane = paneOf(*filter);
        EXPECT_TRUE(master->addFilter(filter));
        CAudioEffectChain* copy = copyInEngine(master);
        return {master, pane, qobject_cast<FxFilterReverb*>(copy->getFilterList().value(0))};
    }
};

TEST_F(ReverbPaneTest, BuildingThePaneLoadsNoRoomAndSetsNoHoldMode)
{
    FxFilterReverb filter(44100.f, 2);
    // Values are set before the pane exists, so asserts 100-101 can show that building the pane
    // leaves them untouched.
    filter.SetParam(kReverbTime, 7.5f);
    filter.SetHold(kHoldOff);
    // The mapping is read back after building: the twelfth row's combo shows 3, and parameter 11
    // still maps to exactly {3}.
    filter.updateParamMap(3, 12);
    ReverbPane* pane = paneOf(filter);
    ASSERT_NE(pane, nullptr);
    Ui_reverb_settings_pane& ui = pane->form();
    EXPECT_FLOAT_EQ(filter.GetParam(kReverbTime), 7.5f);
    EXPECT_EQ(filter.GetHold(), kHoldOff);
    // The preset list shows this name without the filter's parameters changing, and the hold list
    // shows Off to match the filter's hold mode.
    EXPECT_EQ(ui._loadPresetComboBox->currentText(), QStringLiteral("Medium sized concert hall"));
    EXPECT_EQ(ui._holdComboBox->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(ui._param6ValueLabel->text(), QStringLiteral("7.50"));
    EXPECT_EQ(ui._param12UIDComboBox->currentIndex(), 3);
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_TRUE(showsValuesOf(filter, ui));
    EXPECT_EQ(filter.getEffectMapingsForFilterParam(11), QVector<int>{3});
}

TEST_F(ReverbPaneTest, ChosenRoomReachesMasterAndCopyAndThePaneShowsTheMaster)
{
    auto* filter = new FxFilterReverb(44100.f, 2);
    const auto [master, pane, copyFilter] = deploy(filter);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(copyFilter, nullptr);
    Ui_reverb_settings_pane& ui = pane->form();
    // A spy on every row proves that showing the loaded room does not echo back through the
    // sliders as user changes.
    std::vector<std::unique_ptr<QSignalSpy>> moves;
    for (const Row& row : rows(ui))
        moves.push_back(std::make_unique<QSignalSpy>(row.slider, &FloatTripleSlider::signalChangeValue));
    // The reverb time row's range markers are saved so the test can check that loading a room
    // leaves them where they were.
    const auto before = filter->rangeRowCopy(kReverbTime);

    // "Rich plate", picked from the keyboard.
    ui._loadPresetComboBox->setFocus();
    QTest::keyClick(ui._loadPresetComboBox, Qt::Key_Down);
    QTest::keyClick(ui._loadPresetComboBox, Qt::Key_Down);
    ASSERT_EQ(ui._loadPresetComboBox->currentText(), QStringLiteral("Rich plate"));

    // The reference gets the room straight from receiveLoadPreset, giving the values the pane's
    // path should reproduce in both the master and the copy.
    FxFilterReverb reference(44100.f, 2);
    reference.receiveLoadPreset(kRichPlate);
    for (int i = 0; i < kRows; ++i)
        EXPECT_FLOAT_EQ(filter->GetParam(i), reference.GetParam(i)) << i;
    EXPECT_TRUE(showsValuesOf(*filter, ui));
    // Shown, not written back: no slider signalled, the ranges stand.
    for (const auto& spy : moves)
        EXPECT_EQ(spy->count(), 0);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(kReverbTime).min, before.min);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(kReverbTime).max, before.max);
    // The copy only sees the room after the engine thread has handled its queued notices.
    drainEngine();
    for (int i = 0; i < kRows; ++i)
        EXPECT_FLOAT_EQ(copyFilter->GetParam(i), reference.GetParam(i)) << i;

    // A later slider move still reaches both.
    ui._param1HorizontalSlider->setValues(0.f, 1.f, 0.f, 1.f, 0.75f);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 0.75f);
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("0.75"));
    drainEngine();
    EXPECT_FLOAT_EQ(copyFilter->GetParam(0), 0.75f);

    dropCopies();
    delete master;
}

TEST_F(ReverbPaneTest, HoldListSetsTheHoldModeAndNoCurrentItemChangesNothing)
{
    auto* filter = new FxFilterReverb(44100.f, 2);
    filter->SetHold(kHoldOn);
    const auto [master, pane, copyFilter] = deploy(filter);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(copyFilter, nullptr);
    Ui_reverb_settings_pane& ui = pane->form();
    EXPECT_EQ(ui._holdComboBox->currentIndex(), kHoldOn);

    ui._holdComboBox->setCurrentIndex(kHoldAccumulate);
    EXPECT_EQ(filter->GetHold(), kHoldAccumulate);
    drainEngine();
    EXPECT_EQ(copyFilter->GetHold(), kHoldAccumulate);

    const float time = filter->GetParam(kReverbTime);
    // Index -1 leaves both lists with no current item; neither the hold mode nor the reverb time
    // may change, and the copy keeps the hold mode it had.
    ui._holdComboBox->setCurrentIndex(-1);
    ui._loadPresetComboBox->setCurrentIndex(-1);
    EXPECT_EQ(filter->GetHold(), kHoldAccumulate);
    EXPECT_FLOAT_EQ(filter->GetParam(kReverbTime), time);
    drainEngine();
    EXPECT_EQ(copyFilter->GetHold(), kHoldAccumulate);

    // A room keeps the hold list where it stands, and shows the master's mode.
    ui._loadPresetComboBox->setCurrentIndex(3);
    EXPECT_EQ(ui._holdComboBox->currentIndex(), filter->GetHold());
    EXPECT_EQ(ui._param6ValueLabel->text(), QStringLiteral("4.10"));

    // Unchecking the group box bypasses the filter, and after draining the engine it bypasses the
    // copy too.
    ui._filterEnabledGroupBox->setChecked(false);
    EXPECT_TRUE(filter->GetBypass());
    drainEngine();
    EXPECT_TRUE(copyFilter->GetBypass());
    dropCopies();
    delete master;
}

} // namespace reverb_pane_test
