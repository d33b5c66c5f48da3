// The parametric EQ's settings pane: filled from its master filter, its
// response curve drawn from the filter's own magnitudes, driving the master
// (with the pane's labels and graph) and the per-deck copies in their thread.
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/equalizer_graph_widget.h"
#include "audio/effects/editor/param_eq_pane.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "effects_page_fixture.h"
#include "ui_parameq_settings_pane.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtXml/QDomDocument>

#include <cmath>

namespace param_eq_pane_test {

using dj::audio::CAudioEffectChain;
using dj::audio::FxFilterPramEQ;
using dj::audio::ParamEqPane;

// Indices into the pane's EQ type combo box; the tests show they are also the filter's GetEQType
// values, since setting either one makes the other match.
constexpr int kPeak = 9;
constexpr int kLowPass2 = 1;
constexpr int kLowPass1 = 0;

// Shared helpers: a fixed filter state, the pane lookup, a check that the curve matches the
// filter, and the lookup for a slider's value marker.
class ParamEqPaneTest : public orvane::test::EffectsEditorTest {
protected:
    // A peak of +6 dB at 2 kHz, Q 2, with noise addition, gain driven by
    // effect parameter 4.
    static void knownState(FxFilterPramEQ& filter)
    {
        filter.SetEQType(kPeak);
        filter.SetParam(0, 2000.f);
        filter.SetParam(1, 2.f);
        filter.SetParam(2, 6.f);
        filter.SetAddDenormalNoise(true);
        // The second argument counts the pane's rows from 1. Row 3 is filter parameter 2, which is
        // why the tests find mapping {4} on parameter 2 and index 4 in the third ID combo.
        filter.updateParamMap(4, 3);
    }

    static ParamEqPane* paneOf(FxFilterPramEQ& filter)
    {
        // GetSettingsUi builds the pane on its first call and returns the same pane afterwards, as
        // the first test checks. A pane that is not a ParamEqPane gives null here.
        return qobject_cast<ParamEqPane*>(filter.GetSettingsUi(nullptr));
    }

    // The graph's curve against the filter's magnitudes at the same
    // frequencies: 1, 11, 21 ... Hz below half the sample rate, sign inverted.
    static ::testing::AssertionResult curveFollowsFilter(FxFilterPramEQ& filter, ParamEqPane& pane)
    {
        const QPainterPath& curve = pane.form()._graphWidget->curve();
        // The point count comes from the sample rate. At 44100 Hz, (22050 - 1) / 10 = 2204.9,
        // rounded up to 2205. At 2 Hz the result is 0, so an empty curve passes.
        const int expected = int(std::ceil((filter.getSampleRate() / 2.f - 1.f) / 10.f));
        if (curve.elementCount() != expected)
            return ::testing::AssertionFailure() << curve.elementCount() << " points, not " << expected;
        for (int i = 0; i < curve.elementCount(); ++i) {
            const QPainterPath::Element point = curve.elementAt(i);
            // Point i sits at 1 + 10 i Hz, so at 44100 Hz the last point (i = 2204) is at 22041
            // Hz, just under half the rate.
            const float f = float(1 + 10 * i);
            // The graph draws gain as screen y, so a boost has a negative y. The filter's dB value
            // is negated before the comparison.
            const double db = -double(filter.GetMagnitudeInDb(f));
            // x must match exactly and y within 1e-4 dB. Only the first element may be a move-to,
            // so the curve must be one unbroken line.
            if (point.x != f || std::abs(point.y - db) > 1e-4 || point.isMoveTo() != (i == 0))
                return ::testing::AssertionFailure()
                       << "point " << i << " is (" << point.x << ", " << point.y << "), the filter gives (" << f
                       << ", " << db << ")";
        }
        // The graph's marked centre must equal filter parameter 0, the frequency row.
        if (pane.form()._graphWidget->centreFrequency() != filter.GetParam(0))
            return ::testing::AssertionFailure() << "centre " << pane.form()._graphWidget->centreFrequency();
        return ::testing::AssertionSuccess();
    }

    static CustomSlider* valueMarker(FloatTripleSlider* slider)
    {
        // The value marker is the slider's child named _valFloatSlider. This returns null if the
        // triple slider has no such child.
        return slider->findChild<CustomSlider*>(QStringLiteral("_valFloatSlider"));
    }
};

TEST_F(ParamEqPaneTest, PaneShowsTheFilterStateAndItsCurve)
{
    FxFilterPramEQ filter(44100.f, 2);
    knownState(filter);
    ParamEqPane* pane = paneOf(filter);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(filter.GetSettingsUi(nullptr), pane);  // built once
    Ui_parameq_settings_pane& ui = pane->form();
    EXPECT_TRUE(ui._resetFilterPushButton->isHidden());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._eqTypeComboBox->currentIndex(), kPeak);
    EXPECT_EQ(ui._eqTypeComboBox->maxVisibleItems(), 13);
    EXPECT_TRUE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("2000.00"));
    EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("2.00"));
    EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("6.00"));
    for (FloatTripleSlider* slider : {ui._param1HorizontalSlider, ui._param2HorizontalSlider, ui._param3HorizontalSlider})
        EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(ui._param1UIDComboBox->currentIndex(), 0);
    EXPECT_EQ(ui._param3UIDComboBox->currentIndex(), 4);
    // The tolerance allows for the marker's stepping over its range; the label above carries the
    // exact value.
    EXPECT_NEAR(valueMarker(ui._param1HorizontalSlider)->getValue(), 2000.f, 2.f);
    EXPECT_NEAR(valueMarker(ui._param3HorizontalSlider)->getValue(), 6.f, 0.01f);
    EXPECT_TRUE(curveFollowsFilter(filter, *pane));
    // 2205 is the count worked out in curveFollowsFilter for 44100 Hz.
    EXPECT_EQ(ui._graphWidget->curve().elementCount(), 2205);
    // The curve peaks at the filter's gain (inverted: upwards).
    EXPECT_NEAR(ui._graphWidget->curve().boundingRect().top(), -6.0, 0.05);
    // Filling sent nothing back.
    EXPECT_EQ(filter.getEffectMapingsForFilterParam(2), QVector<int>{4});
    // Parameter 0 has no mapping, so filling the first ID combo at index 0 did not add one.
    EXPECT_EQ(filter.getEffectMapingsForFilterParam(0), QVector<int>{});
    // The frequency row's lower bound is still 20 Hz after filling.
    EXPECT_FLOAT_EQ(filter.rangeRowCopy(0).min, 20.f);
}

TEST_F(ParamEqPaneTest, RowsFollowTheParametersTheTypeListsAndKeepTheirValues)
{
    // At 48000 Hz each step below checks ceil(23999 / 10) = 2400 curve points.
    FxFilterPramEQ filter(48000.f, 2);
    knownState(filter);
    ParamEqPane* pane = paneOf(filter);
    ASSERT_NE(pane, nullptr);
    Ui_parameq_settings_pane& ui = pane->form();
    // Spies on the Q and gain rows. Any emission during the type changes would mean a refresh
    // wrote a slider value back into the filter.
    QSignalSpy moved2(ui._param2HorizontalSlider, &FloatTripleSlider::signalChangeValue);
    QSignalSpy moved3(ui._param3HorizontalSlider, &FloatTripleSlider::signalChangeValue);

    struct Step {
        int type;
        const char* q;
        const char* gain;
    };
    // Each step lists the Q and gain labels the type should show; N/A also means that row's slider
    // is disabled. The list ends on kPeak, so later checks see the starting type again.
    const Step steps[] = {{kLowPass2, "2.00", "N/A"}, {kLowPass1, "N/A", "N/A"}, {5, "N/A", "6.00"}, {kPeak, "2.00", "6.00"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        ui._eqTypeComboBox->setCurrentIndex(step.type);
        EXPECT_EQ(filter.GetEQType(), step.type);
        EXPECT_EQ(ui._param2ValueLabel->text(), QString::fromLatin1(step.q));
        EXPECT_EQ(ui._param3ValueLabel->text(), QString::fromLatin1(step.gain));
        EXPECT_EQ(ui._param2HorizontalSlider->isEnabled(), QByteArray(step.q) != "N/A");
        EXPECT_EQ(ui._param3HorizontalSlider->isEnabled(), QByteArray(step.gain) != "N/A");
        EXPECT_TRUE(ui._param1HorizontalSlider->isEnabled());
        EXPECT_TRUE(curveFollowsFilter(filter, *pane));
    }
    // The refreshes moved no slider: nothing was written back.
    EXPECT_EQ(moved2.count(), 0);
    EXPECT_EQ(moved3.count(), 0);
    // The gain stayed at 6 dB, and its -24..24 range survived the types that showed N/A for it.
    EXPECT_FLOAT_EQ(filter.GetParam(2), 6.f);
    EXPECT_FLOAT_EQ(filter.rangeRowCopy(2).min, -24.f);
    EXPECT_FLOAT_EQ(filter.rangeRowCopy(2).max, 24.f);
    // The rows follow the item texts, which agree with the filter's table.
    for (int type = 0; type < dj::audio::FxFilterPramEQ_type_count; ++type) {
        ui._eqTypeComboBox->setCurrentIndex(type);
        EXPECT_EQ(ui._param2HorizontalSlider->isEnabled(), dj::audio::FxFilterPramEQ_available_parameters[type].usesQ)
            << type;
        EXPECT_EQ(ui._param3HorizontalSlider->isEnabled(),
                  dj::audio::FxFilterPramEQ_available_parameters[type].usesGain)
            << type;
    }
}

TEST_F(ParamEqPaneTest, MovingTheFrequencySliderRedrawsTheFiltersCurve)
{
    FxFilterPramEQ filter(44100.f, 2);
    knownState(filter);
    ParamEqPane* pane = paneOf(filter);
    ASSERT_NE(pane, nullptr);
    Ui_parameq_settings_pane& ui = pane->form();
    // Showing the pane at a set size gives the sliders real geometry, so key clicks reach the
    // focused marker.
    pane->resize(445, 434);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane));
    const QPainterPath before = ui._graphWidget->curve();
    CustomSlider* marker = valueMarker(ui._param1HorizontalSlider);
    ASSERT_NE(marker, nullptr);
    marker->setFocus();
    // Twenty Page Up presses raise the frequency from 2000 Hz; the test only requires that it
    // passes 2100 Hz.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(marker, Qt::Key_PageUp);
    const float fc = filter.GetParam(0);
    EXPECT_GT(fc, 2100.f);
    // The marker, the label and the curve must all follow the new frequency read back from the
    // filter.
    EXPECT_NEAR(marker->getValue(), fc, 0.01f);
    EXPECT_EQ(ui._param1ValueLabel->text(), QString::number(double(fc), 'f', 2));
    EXPECT_NE(ui._graphWidget->curve(), before);
    EXPECT_TRUE(curveFollowsFilter(filter, *pane));

    // The gain the same way.
    CustomSlider* gain = valueMarker(ui._param3HorizontalSlider);
    gain->setFocus();
    // Thirty Page Down presses must bring the gain from 6 dB to below 5 dB.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(gain, Qt::Key_PageDown);
    EXPECT_LT(filter.GetParam(2), 5.f);
    EXPECT_EQ(ui._param3ValueLabel->text(), QString::number(double(filter.GetParam(2)), 'f', 2));
    EXPECT_TRUE(curveFollowsFilter(filter, *pane));
}

TEST_F(ParamEqPaneTest, ControlsReachMasterAndCopyOnlyTheMasterDraws)
{
    // The chain and the filter live on the heap. The filter is added to the chain, and the chain
    // is deleted at the end once its engine copies are dropped.
    auto* master = new CAudioEffectChain(0);
    auto* filter = new FxFilterPramEQ(44100.f, 2);
    knownState(*filter);
    ParamEqPane* pane = paneOf(*filter);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(master->addFilter(filter));
    // copyInEngine returns the chain's copy in the engine; that copy's first filter must also be
    // an FxFilterPramEQ.
    CAudioEffectChain* copy = copyInEngine(master);
    auto* copyFilter = qobject_cast<FxFilterPramEQ*>(copy->getFilterList().value(0));
    ASSERT_NE(copyFilter, nullptr);
    Ui_parameq_settings_pane& ui = pane->form();

    // The argument order, as the checks bear out: the slider's bounds 20..20000, then the row's
    // range 100..8000, then the value 4000.
    ui._param1HorizontalSlider->setValues(20.f, 20000.f, 100.f, 8000.f, 4000.f);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 4000.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(0).min, 100.f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(0).max, 8000.f);
    EXPECT_EQ(ui._param1ValueLabel->text(), QStringLiteral("4000.00"));
    EXPECT_TRUE(curveFollowsFilter(*filter, *pane));
    ui._eqTypeComboBox->setCurrentIndex(3);
    ui._enableNosieAdditionCheckBox->setChecked(false);
    ui._param2UIDComboBox->setCurrentIndex(6);
    EXPECT_EQ(filter->GetEQType(), 3);
    EXPECT_FALSE(filter->GetAddDenormalNoise());
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(1), QVector<int>{6});
    // Saved so the end of the test can show that a change made on the copy leaves the graph
    // untouched.
    const QPainterPath masterCurve = ui._graphWidget->curve();
    EXPECT_TRUE(curveFollowsFilter(*filter, *pane));

    ui._filterEnabledGroupBox->setChecked(false);
    EXPECT_TRUE(filter->GetBypass());
    // Changes reach the copy only after the engine's queue is drained, which is why the copy is
    // not checked before this.
    drainEngine();
    EXPECT_FLOAT_EQ(copyFilter->GetParam(0), 4000.f);
    EXPECT_FLOAT_EQ(copyFilter->rangeRowCopy(0).max, 8000.f);
    EXPECT_EQ(copyFilter->GetEQType(), 3);
    EXPECT_FALSE(copyFilter->GetAddDenormalNoise());
    EXPECT_EQ(copyFilter->getEffectMapingsForFilterParam(1), QVector<int>{6});
    EXPECT_TRUE(copyFilter->GetBypass());
    // A copy's own change draws nothing: the graph keeps the master's curve.
    copyFilter->SetParam(0, 300.f);
    EXPECT_EQ(ui._graphWidget->curve(), masterCurve);

    // The engine copies are dropped before the master chain is deleted.
    dropCopies();
    delete master;
}

TEST_F(ParamEqPaneTest, HostileStatesBuildAUsablePane)
{
    {
        // Half of 2 Hz minus 1 is 0, so the point count is 0 and no point is drawn.
        SCOPED_TRACE("a rate of 2 Hz: no curve");
        FxFilterPramEQ filter(2.f, 2);
        ParamEqPane* pane = paneOf(filter);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(pane->form()._graphWidget->curve().isEmpty());
    }
    {
        SCOPED_TRACE("192 kHz: 9600 points");
        // (96000 - 1) / 10 = 9599.9, rounded up to 9600 points.
        FxFilterPramEQ filter(192000.f, 2);
        ParamEqPane* pane = paneOf(filter);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->form()._graphWidget->curve().elementCount(), 9600);
        EXPECT_TRUE(curveFollowsFilter(filter, *pane));
    }
    {
        SCOPED_TRACE("no current type");
        FxFilterPramEQ filter(44100.f, 2);
        knownState(filter);
        ParamEqPane* pane = paneOf(filter);
        ASSERT_NE(pane, nullptr);
        Ui_parameq_settings_pane& ui = pane->form();
        const QPainterPath curve = ui._graphWidget->curve();
        // Clearing the combo's selection changes nothing: the type, the labels and the curve stay
        // as they were.
        ui._eqTypeComboBox->setCurrentIndex(-1);
        EXPECT_EQ(filter.GetEQType(), kPeak);
        EXPECT_EQ(ui._param3ValueLabel->text(), QStringLiteral("6.00"));
        EXPECT_EQ(ui._graphWidget->curve(), curve);
        // Picking a type from there works.
        ui._eqTypeComboBox->setCurrentIndex(kLowPass1);
        EXPECT_EQ(filter.GetEQType(), kLowPass1);
        EXPECT_EQ(ui._param2ValueLabel->text(), QStringLiteral("N/A"));
        EXPECT_TRUE(curveFollowsFilter(filter, *pane));
    }
    {
        SCOPED_TRACE("a notch right on a curve point stays drawable");
        FxFilterPramEQ filter(44100.f, 2);
        filter.SetEQType(10);
        // 1001 Hz is exactly point 100 (1 + 10 * 100), so the magnitude is evaluated right at the
        // centre frequency. A deep cut there must still give finite values.
        filter.SetParam(0, 1001.f);
        filter.SetParam(1, 24.f);
        ParamEqPane* pane = paneOf(filter);
        ASSERT_NE(pane, nullptr);
        const QRectF box = pane->form()._graphWidget->curve().boundingRect();
        EXPECT_TRUE(std::isfinite(box.top()) && std::isfinite(box.bottom()));
        // A bottom above 10 means some point lies more than 10 dB below 0.
        EXPECT_GT(box.bottom(), 10.0);  // the notch points down
    }
    {
        SCOPED_TRACE("a bypassed filter");
        FxFilterPramEQ filter(44100.f, 2);
        // A filter bypassed before its pane is built shows the enabled group unchecked. Checking
        // the group clears the bypass.
        filter.SetBypass(true);
        ParamEqPane* pane = paneOf(filter);
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->form()._filterEnabledGroupBox->isChecked());
        pane->form()._filterEnabledGroupBox->setChecked(true);
        EXPECT_FALSE(filter.GetBypass());
    }
}

} // namespace param_eq_pane_test
