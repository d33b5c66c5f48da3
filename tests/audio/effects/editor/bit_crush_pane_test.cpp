// The bit crusher's settings pane: filled from its master filter, driving the
// master (with the pane's labels) and the per-deck copies in their thread.
#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "effects_page_fixture.h"
#include "ui_bitcrush_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::BitCrushPane;
using dj::audio::CAudioEffectChain;
using dj::audio::FxFilterBitCrush;

// The fixture supplies bitCrushWithPane, copyInEngine, drainEngine, holdEngine, releaseEngine and
// dropCopies for the engine-thread copies.
class BitCrushPaneTest : public orvane::test::EffectsEditorTest {};

TEST_F(BitCrushPaneTest, PaneShowsTheFilterStateAndItsMappings)
{
    // A filter on the stack with no chain: the pane is filled from the state set here, and no copy
    // exists.
    FxFilterBitCrush filter(44100.f, 2);
    filter.SetParam(0, 12.f);
    // Index 3 has no slider; setting it to 1 is what the overflow checkbox is expected to show as
    // checked.
    filter.SetParam(3, 1.f);
    // Effect ID 2 goes to parameter number 1 and ID 5 to number 3, so the first combo should sit
    // at index 2, the third at index 5, and the second stays at 0.
    filter.updateParamMap(2, 1);
    filter.updateParamMap(5, 3);
    auto* pane = qobject_cast<BitCrushPane*>(filter.GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    // A second call returns the same widget rather than building another pane.
    EXPECT_EQ(filter.GetSettingsUi(nullptr), pane);  // built once
    Ui_bitcrush_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._overflowCheckBox->isChecked());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._param1UIDComboBox->currentIndex(), 2);
    EXPECT_EQ(ui._param2UIDComboBox->currentIndex(), 0);
    EXPECT_EQ(ui._param3UIDComboBox->currentIndex(), 5);
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("12.00"));
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("1.00"));
    EXPECT_EQ(ui._param1UIDComboBox->count(), 7);
    EXPECT_EQ(ui._param1UIDComboBox->itemText(0), QStringLiteral("NA"));
    EXPECT_EQ(pane->styleSheet(), dj::audio::effectsEditorStyleSheet());
    // Filling sent nothing back: the mappings are the ones set above.
    EXPECT_EQ(filter.getEffectMapingsForFilterParam(0), QVector<int>{2});
}

TEST_F(BitCrushPaneTest, SliderDrivesMasterLabelAndCopyInItsThread)
{
    // The master chain owns the filter once it is added; deleting the chain at the end also takes
    // the pane.
    auto* master = new CAudioEffectChain(0);
    FxFilterBitCrush* filter = bitCrushWithPane();
    ASSERT_TRUE(master->addFilter(filter));
    // copyInEngine gives a copy of the master chain whose changes are applied in the engine
    // thread.
    CAudioEffectChain* copy = copyInEngine(master);
    // The copy chain's first filter is the duplicate of the master's bit crusher.
    auto* copyFilter = qobject_cast<FxFilterBitCrush*>(copy->getFilterList().value(0));
    ASSERT_NE(copyFilter, nullptr);
    auto* pane = qobject_cast<BitCrushPane*>(filter->GetSettingsUi(nullptr));
    Ui_bitcrush_settings_pane& ui = pane->form();

    // Moving the value marker updates the master and its label at once; the copy changes only
    // after drainEngine.
    ui._param1HorizontalSlider->setCursorValue(6.f);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 6.f);
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("6.00"));
    drainEngine();
    EXPECT_FLOAT_EQ(copyFilter->GetParam(0), 6.f);

    // The swept range's ends move with the markers: the range row follows.
    ui._param1HorizontalSlider->setValues(1.f, 16.f, 4.f, 12.f, 10.f);
    // setValues(1, 16, 4, 12, 10) sets the slider bounds 1..16, the markers 4 and 12 as the range
    // row's min and max, and 10 as the value.
    EXPECT_FLOAT_EQ(filter->GetParam(0), 10.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(0).min, 4.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(0).max, 12.f);
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("10.00"));
    drainEngine();
    EXPECT_FLOAT_EQ(copyFilter->GetParam(0), 10.f);
    EXPECT_FLOAT_EQ(copyFilter->rangeRowCopy(0).min, 4.f);
    EXPECT_FLOAT_EQ(copyFilter->rangeRowCopy(0).max, 12.f);

    // Combo index 4 is effect ID 4, mapped onto index 1 (the downsample row).
    ui._param2UIDComboBox->setCurrentIndex(4);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(1), QVector<int>{4});
    drainEngine();
    EXPECT_EQ(copyFilter->getEffectMapingsForFilterParam(1), QVector<int>{4});

    // Unchecking the enabled box bypasses the filter and disables every control inside it,
    // including the overflow checkbox and the threshold row.
    ui._filterEnabledGroupBox->setChecked(false);
    EXPECT_TRUE(filter->GetBypass());
    EXPECT_FALSE(ui._param1HorizontalSlider->isEnabled());
    EXPECT_FALSE(ui._overflowCheckBox->isEnabled());
    EXPECT_FALSE(ui.groupBox_3->isEnabled());
    drainEngine();
    EXPECT_TRUE(copyFilter->GetBypass());
    // Checking it again re-enables the controls.
    ui._filterEnabledGroupBox->setChecked(true);
    EXPECT_TRUE(ui._overflowCheckBox->isEnabled());

    // The engine copies are released first, then the master chain, which takes the filter and its
    // pane with it.
    dropCopies();
    delete master;  // the pane goes with its filter
}

TEST_F(BitCrushPaneTest, RetiredFilterLosesItsPaneAndALateCopyConnectsNothing)
{
    auto* master = new CAudioEffectChain(0);
    FxFilterBitCrush* filter = bitCrushWithPane();
    // QPointer clears itself when the widget is destroyed, so it can show the pane is gone without
    // touching freed memory.
    QPointer<QWidget> pane = filter->GetSettingsUi(nullptr);
    ASSERT_TRUE(master->addFilter(filter));
    ASSERT_TRUE(master->removeFilter(0));
    // After releaseSettingsUi, GetSettingsUi returns null instead of building a fresh pane.
    filter->releaseSettingsUi();
    EXPECT_TRUE(pane.isNull());
    EXPECT_EQ(filter->GetSettingsUi(nullptr), nullptr);
    // A copy of the retired filter (as from a queued add notice).
    std::unique_ptr<dj::audio::FxFilterBase> late(dj::audio::FxFilterBase::DuplicateFilterInstance(filter));
    // A duplicate made from the retired filter also builds no pane, so it cannot connect to
    // widgets that no longer exist.
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetSettingsUi(nullptr), nullptr);
    delete master;
}

TEST_F(BitCrushPaneTest, QueuedAddOfAFilterRemovedMeanwhileConnectsNothing)
{
    auto* master = new CAudioEffectChain(0);
    CAudioEffectChain* copy = copyInEngine(master);
    // While the engine is held, the add and remove notices for the copy queue up instead of
    // running.
    holdEngine();  // the notices below queue up
    FxFilterBitCrush* filter = bitCrushWithPane();
    QPointer<QWidget> pane = filter->GetSettingsUi(nullptr);
    ASSERT_TRUE(master->addFilter(filter));
    ASSERT_TRUE(master->removeFilter(0));
    filter->releaseSettingsUi();
    EXPECT_TRUE(pane.isNull());
    // Releasing the engine runs the queued add and remove; the copy chain ends empty and no pane
    // is connected.
    releaseEngine();
    EXPECT_TRUE(copy->getFilterList().isEmpty());
    dropCopies();
    delete master;
}

TEST_F(BitCrushPaneTest, WithoutBuilderNoPaneIsBuilt)
{
    // With no pane builder, GetSettingsUi yields null and doUIConnects has no widgets to connect;
    // the test passes as long as nothing crashes.
    dj::audio::setPaneBuilder(nullptr);
    FxFilterBitCrush filter(44100.f, 2);
    EXPECT_EQ(filter.GetSettingsUi(nullptr), nullptr);
    filter.doUIConnects();
}

} // namespace
