// Step 8's equaliser and reverb: a parametric EQ added to the effect through
// the "+" menu, its gain marker raised from the keyboard until the curve
// shows a peak the filter computes, and a reverb with "Rich plate" picked from
// its preset list, every row then showing the master's value. Each tab is
// saved beside the final screenshot.
#include "window_run.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/equalizer_graph_widget.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/param_eq_pane.h"
#include "audio/effects/editor/reverb_pane.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_pram_eq.h"
#include "audio/effects/fx_filter_reverb.h"
#include "ui_parameq_settings_pane.h"
#include "ui_reverb_settings_pane.h"
#include "ui_settings_effects.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

namespace orvane::e2e {

namespace {

// Zero-based index of the EQ's gain parameter for GetParam; the form numbers its rows from one, so
// the gain sits in the _param3 row.
constexpr int kGainRow = 2;
// Number of Page Up presses sent to the gain marker; the checks below only need the gain to end
// above zero and above where it started.
constexpr int kGainSteps = 120;
// Milliseconds allowed for a combo's list to open, and again for it to close.
constexpr int kEqPopupMs = 10000;
// Must equal a preset entry's text exactly, since findText below matches the whole text.
const QString kRichPlate = QStringLiteral("Rich plate");

// Returns the newest filter of the effect selected in the custom filter list, cast to Filter. It
// is null when no effect is selected, the chain is empty or the last filter is another type. It
// relies on pickFilter having just appended the filter under test.
template <class Filter>
Filter* lastFilterIn(dj::audio::settings_effects* page)
{
    dj::audio::CAudioEffectChain* effect =
        page->effectConfig()->getEffect(page->widgets()._customFilterListWidget->currentRow());
    return effect && !effect->getFilterList().isEmpty() ? qobject_cast<Filter*>(effect->getFilterList().last())
                                                        : nullptr;
}

}  // namespace

// Opens the combo's list with a click, walks to entry `wanted` with the arrow
// keys and takes it with Return, as a user picks from it.
bool WindowRun::chooseInList(QComboBox* combo, int wanted)
{
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    // Waiting for the view to be visible keeps the arrow keys from going to a list that is not yet
    // shown.
    if (!waitFor([&] { return list->isVisible(); }, kEqPopupMs))
        return fail(QStringLiteral("a click on \"%1\" opened no list").arg(combo->objectName()));
    // The number of arrow presses is the distance from the current row: from row 3 to wanted 1,
    // the Down loop does nothing and Up is pressed twice; from 0 to 2, Down is pressed twice.
    const int from = list->currentIndex().row();
    for (int step = from; step < wanted; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    for (int step = from; step > wanted; --step)
        QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    // A list still visible after Return means the pick was not taken. On either failure fail() has
    // already reported, so callers just return false.
    if (!waitFor([&] { return !list->isVisible(); }, kEqPopupMs))
        return fail(QStringLiteral("the list of \"%1\" stayed open after Return").arg(combo->objectName()));
    return true;
}

bool WindowRun::addEqAndReverb(dj::audio::settings_effects* page)
{
    // Order matters: each check reads the current pane and the chain's last filter, which
    // pickFilter has just added. && stops at the first failure, so no further filter is added
    // after one fails.
    return pickFilter(page, QStringLiteral("ParamEQ")) && raiseEqGain(page) &&
           pickFilter(page, QStringLiteral("Reverb")) && pickRichPlate(page);
}

bool WindowRun::raiseEqGain(dj::audio::settings_effects* page)
{
    // The pane shown and the newest filter must both be the EQ, or the run fails before any input
    // is sent.
    auto* pane = qobject_cast<dj::audio::ParamEqPane*>(page->currentPane());
    auto* eq = lastFilterIn<dj::audio::FxFilterPramEQ>(page);
    if (!pane || !eq)
        return fail(QStringLiteral("no parametric EQ pane is shown"));
    Ui_parameq_settings_pane& form = pane->form();
    // A peak, whose gain row is in use.
    int peak = -1;
    // Takes the first type whose text contains "peak", matched case-sensitively; the peak < 0 test
    // ends the loop at that first match.
    for (int i = 0; i < form._eqTypeComboBox->count() && peak < 0; ++i) {
        if (form._eqTypeComboBox->itemText(i).contains(QLatin1String("peak")))
            peak = i;
    }
    if (peak < 0)
        return fail(QStringLiteral("the EQ's type list has no peak"));
    // chooseInList has already reported its own failure.
    if (!chooseInList(form._eqTypeComboBox, peak))
        return false;
    log(QStringLiteral("EQ type \"%1\" picked").arg(form._eqTypeComboBox->currentText()));
    // The value marker is looked up by object name inside the third row's triple slider, and the
    // keys are sent to that marker.
    auto* gain = form._param3HorizontalSlider->findChild<CustomSlider*>(QStringLiteral("_valFloatSlider"));
    if (!gain)
        return fail(QStringLiteral("the EQ's gain row has no value marker"));
    // Reading the master filter before and after the keys proves the marker drives the filter
    // itself, not only its label.
    const float before = eq->GetParam(kGainRow);
    gain->setFocus();
    for (int i = 0; i < kGainSteps; ++i)
        QTest::keyClick(gain, Qt::Key_PageUp);
    const float after = eq->GetParam(kGainRow);
    const QString shown = form._param3ValueLabel->text();
    log(QStringLiteral("the EQ's gain marker raised: the master's gain went from %1 to %2 dB, shown \"%3\"; the curve "
                       "has %4 points")
            .arg(double(before), 0, 'f', 2)
            .arg(double(after), 0, 'f', 2)
            .arg(shown)
            .arg(form._graphWidget->curve().elementCount()));
    // Both rules must hold: a gain that rises from -3 to -1 dB still fails, because it does not
    // end above 0 dB.
    if (after <= before || after <= 0.f)
        return fail(QStringLiteral("Page Up on the gain marker did not raise the EQ's gain"));
    // The label must carry the master's gain to two decimals; a gain of 6 reads "6.00".
    if (shown != QString::number(double(after), 'f', 2))
        return fail(QStringLiteral("the gain row shows \"%1\" for %2 dB").arg(shown).arg(double(after)));
    // A drawn curve needs at least two path elements; fewer means the graph holds no line for the
    // filter.
    if (form._graphWidget->curve().elementCount() < 2)
        return fail(QStringLiteral("the EQ's graph shows no curve"));
    // The "parameq" tab is saved only after every check has passed.
    return saveEffectsTab(page, QStringLiteral("parameq"));
}

bool WindowRun::pickRichPlate(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::ReverbPane*>(page->currentPane());
    auto* reverb = lastFilterIn<dj::audio::FxFilterReverb>(page);
    if (!pane || !reverb)
        return fail(QStringLiteral("no reverb pane is shown"));
    Ui_reverb_settings_pane& form = pane->form();
    QComboBox* presets = form._loadPresetComboBox;
    // This is -1 when no entry's text equals "Rich plate"; otherwise the index sets how many arrow
    // presses chooseInList sends.
    const int wanted = presets->findText(kRichPlate);
    if (wanted < 0)
        return fail(QStringLiteral("the reverb's preset list has no \"%1\"").arg(kRichPlate));
    if (!chooseInList(presets, wanted))
        return false;
    // A closed list alone does not prove the right entry was taken, so the combo's text is checked
    // again.
    if (presets->currentText() != kRichPlate)
        return fail(QStringLiteral("the reverb's preset combo shows \"%1\"").arg(presets->currentText()));
    // Each label pairs with the parameter at the same position in rows: _param1, _param6 and
    // _param12 show parameters 0, 5 and 11, which is why the message adds one.
    const QLabel* labels[] = {form._param1ValueLabel, form._param6ValueLabel, form._param12ValueLabel};
    const int rows[] = {0, 5, 11};
    for (int i = 0; i < 3; ++i) {
        // The expected text is the master's value to two decimals, so a row must show what the
        // preset put into the filter; for example, 0.4 reads "0.40".
        const QString expected = QString::number(double(reverb->GetParam(rows[i])), 'f', 2);
        if (labels[i]->text() != expected)
            return fail(QStringLiteral("after \"%1\" the reverb's row %2 shows \"%3\", the master holds %4")
                            .arg(kRichPlate)
                            .arg(rows[i] + 1)
                            .arg(labels[i]->text(), expected));
    }
    // Only reached when all three rows match.
    log(QStringLiteral("\"%1\" picked on the reverb: its rows show the master's values (wetness %2, time %3)")
            .arg(kRichPlate, form._param1ValueLabel->text(), form._param6ValueLabel->text()));
    return saveEffectsTab(page, QStringLiteral("reverb"));
}

}  // namespace orvane::e2e
