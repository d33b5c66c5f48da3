// The AGC filter's settings pane: its form on its own (rows 1, 2, 3, 5 and
// 6, no row 4, the attack row's ID line without stretch) and the pane filled
// from its master filter, its rows 5 and 6 driving the filter's attack and
// release on the master and on the per-deck copy in its thread.
#include "audio/effects/editor/agc_pane.h"
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/fx_filter_agc.h"
#include "modulation_pane_fixture.h"
#include "ui_agc_settings_pane.h"

#include <QtTest/QTest>

namespace {

using dj::audio::AgcPane;
using dj::audio::FxFilterAGC;

constexpr int kAgcAttack = 3;
constexpr int kAgcRelease = 4;

// Builds the generated form on a bare widget with no filter, so every value checked here is the
// form's own starting state, before any pane fills it.
TEST(AgcPaneForm, RowsOneToThreeFiveAndSixWithoutRowFour)
{
    QWidget root;
    Ui_agc_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("agc_settings_pane"));
    EXPECT_EQ(root.size(), QSize(583, 493));
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Form"));
    // Each fourth-row widget is looked up by object name and must be absent; the streamed name
    // shows which lookup failed.
    for (const char* missing : {"_param4HorizontalSlider", "_param4ValueLabel", "_param4UIDComboBox"})
        EXPECT_EQ(root.findChild<QWidget*>(QString::fromLatin1(missing)), nullptr) << missing;
    // The group box names do not follow screen order, so this array lists them top to bottom to
    // line up with the expected titles.
    const QGroupBox* rows[] = {ui.groupBox_3, ui.groupBox, ui.groupBox_4, ui.groupBox_5, ui.groupBox_7};
    QStringList titles;
    for (const QGroupBox* row : rows)
        titles << row->title();
    EXPECT_EQ(titles, (QStringList{"Gain(dB)", "Threshold(dB)", "Target(dB)", "Attack(ms)", "Release(ms)"}));
    const QComboBox* ids[] = {ui._param1UIDComboBox, ui._param2UIDComboBox, ui._param3UIDComboBox,
                              ui._param5UIDComboBox, ui._param6UIDComboBox};
    // Each ID combo holds "NA" followed by six IDs, and each starts on "NA".
    for (const QComboBox* id : ids) {
        EXPECT_EQ(id->count(), 7);
        EXPECT_EQ(id->itemText(0), QStringLiteral("NA"));
        EXPECT_EQ(id->currentIndex(), 0);
    }
    EXPECT_EQ(ui.label_14->text(), QStringLiteral("Effect uinique ID"));
    EXPECT_EQ(ui._param5ValueLabel->text(), QStringLiteral("100"));
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    // No widget in the form has a tooltip; a failure names the widget that has one.
    for (const QWidget* w : root.findChildren<QWidget*>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();

    // When setupUi is given a widget that already has a name, it keeps that name instead of taking
    // the form's default.
    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    Ui_agc_settings_pane namedUi;
    namedUi.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
}

// Wider than its own size: only the attack row's ID combo shares the spare
// width with its label; the left rows stand 1 px apart, the right 3 px, and
// no gap parts a row's slider line from its ID line.
TEST(AgcPaneForm, LinesInALargerPane)
{
    // The style is set before any widget is built, so the pixel distances below are measured in
    // one fixed style.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget root;
    Ui_agc_settings_pane ui;
    ui.setupUi(&root);
    root.resize(1100, 700);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // The resize takes effect through the event loop, so the test waits up to 120 s for the attack
    // row to grow past 400 px before it measures anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.groupBox_5->width() > 400; }, 120000));
    // Only the attack combo gets stretch: it must be wider than each other ID combo, and each of
    // those stays exactly at its size hint.
    const int attack = ui._param5UIDComboBox->width();
    for (const QComboBox* id :
         {ui._param1UIDComboBox, ui._param2UIDComboBox, ui._param3UIDComboBox, ui._param6UIDComboBox}) {
        EXPECT_GT(attack, id->width()) << id->objectName().toStdString();
        EXPECT_EQ(id->width(), id->sizeHint().width()) << id->objectName().toStdString();
    }
    // QRect::bottom() is top + height - 1, so one more is subtracted to count the empty pixels
    // between boxes; for example, a bottom of 100 and a next top of 102 give a gap of 1.
    EXPECT_EQ(ui.groupBox->geometry().top() - ui.groupBox_3->geometry().bottom() - 1, 1);
    EXPECT_EQ(ui.groupBox_4->geometry().top() - ui.groupBox->geometry().bottom() - 1, 1);
    EXPECT_EQ(ui.groupBox_7->geometry().top() - ui.groupBox_5->geometry().bottom() - 1, 3);
    EXPECT_LE(ui._param5UIDComboBox->geometry().top() - ui._param5HorizontalSlider->geometry().bottom() - 1,
              4);  // the slider line's bottom margin only
}

// The shared modulation-pane fixture, run on the AGC filter, supplies addWithCopy, drainEngine and
// expectUncheckingBypasses.
class AgcPaneTest : public orvane::test::ModulationPaneTest<FxFilterAGC> {
protected:
    // Fetches the filter's pane through GetSettingsUi and returns its generated form, so tests can
    // drive the widgets as a user would.
    static Ui_agc_settings_pane& formOf(FxFilterAGC& filter)
    {
        auto* pane = qobject_cast<AgcPane*>(filter.GetSettingsUi(nullptr));
        EXPECT_NE(pane, nullptr);
        return pane->form();
    }
};

TEST_F(AgcPaneTest, PaneShowsValuesAndTheMappingsOfAttackAndRelease)
{
    auto* filter = new FxFilterAGC(44100.f, 2);
    // updateParamMap takes an effect ID and a one-based parameter number, so ID 6 lands on index 4
    // (kAgcRelease) and the sixth row's combo must then show "6".
    filter->updateParamMap(6, 5);  // the release, parameter number 5
    // Effect ID 1 goes to parameter number 2, which is index 1 and the second row's combo.
    filter->updateParamMap(1, 2);
    // The filter joins a chain with a per-deck copy, and the pane is built afterwards, so it is
    // filled from the mappings set above.
    addWithCopy(filter);
    auto* pane = qobject_cast<AgcPane*>(filter->GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->styleSheet(), dj::audio::effectsEditorStyleSheet());
    Ui_agc_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._param6UIDComboBox->currentText(), QStringLiteral("6"));
    EXPECT_EQ(ui._param2UIDComboBox->currentText(), QStringLiteral("1"));
    // The attack parameter was never mapped, so its combo stays on "NA".
    EXPECT_EQ(ui._param5UIDComboBox->currentIndex(), 0);
    // Value labels show the filter's current value with two decimals.
    EXPECT_EQ(ui._param5ValueLabel->text(), QString::number(double(filter->GetParam(kAgcAttack)), 'f', 2));
    EXPECT_EQ(ui._param6ValueLabel->text(), QString::number(double(filter->GetParam(kAgcRelease)), 'f', 2));
    // The release row's range runs from 0 to 90000, and the gain row's lower bound is -96.
    CustomSlider* release = orvane::test::maxMarker(ui._param6HorizontalSlider);
    EXPECT_FLOAT_EQ(release->minRangeValue(), 0.f);
    EXPECT_FLOAT_EQ(release->maxRangeValue(), 90000.f);
    EXPECT_FLOAT_EQ(orvane::test::maxMarker(ui._param1HorizontalSlider)->minRangeValue(), -96.f);
    // Filling sent nothing back.
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(kAgcRelease), QVector<int>{6});
}

TEST_F(AgcPaneTest, AttackRowDrivesParameterThreeOnMasterAndCopy)
{
    auto* filter = new FxFilterAGC(44100.f, 2);
    FxFilterAGC* copy = addWithCopy(filter);
    ASSERT_NE(copy, nullptr);
    Ui_agc_settings_pane& ui = formOf(*filter);

    // The arguments are the slider bounds 0..9999, the swept range markers 100 and 8000, and the
    // value 2500; the last three land in the value and the range row of index 3.
    ui._param5HorizontalSlider->setValues(0.f, 9999.f, 100.f, 8000.f, 2500.f);
    EXPECT_NEAR(filter->GetParam(kAgcAttack), 2500.f, 1.f);
    EXPECT_NEAR(filter->rangeRowCopy(kAgcAttack).min, 100.f, 1.f);
    EXPECT_NEAR(filter->rangeRowCopy(kAgcAttack).max, 8000.f, 1.f);
    EXPECT_EQ(ui._param5ValueLabel->text(), QString::number(double(filter->GetParam(kAgcAttack)), 'f', 2));
    // The per-deck copy only changes once its thread has run the queued changes; before
    // drainEngine it still holds the old values.
    drainEngine();
    EXPECT_NEAR(copy->GetParam(kAgcAttack), 2500.f, 1.f);
    EXPECT_NEAR(copy->rangeRowCopy(kAgcAttack).max, 8000.f, 1.f);

    // The attack's ID combo maps parameter number 4.
    ui._param5UIDComboBox->setCurrentIndex(2);
    // ID combo items are "NA", "1" .. "6", so index 2 maps effect ID 2 onto index 3.
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(kAgcAttack), QVector<int>{2});
    drainEngine();
    EXPECT_EQ(copy->getEffectMapingsForFilterParam(kAgcAttack), QVector<int>{2});

    // The shared check that unchecking the enabled box bypasses both the master and the copy.
    expectUncheckingBypasses(ui._filterEnabledGroupBox, filter, copy);
}

} // namespace
