// Step 8's modulation filters, the AGC and the dynamics, each added to the
// effect through the "+" menu: a delay, whose "Use BPM" click turns its mean
// delay row from divisions into seconds; a chorus/flanger, where "flanger"
// loads that preset into the master filter; a phaser, whose "Use BPM" click
// turns its frequency row into hertz while its stages row keeps a whole
// number; a resonant low-pass with the sine oscillator picked; an AGC as
// built; and a dynamics filter set to "Limiter", whose ratio row then reads
// "N/A". Each tab is saved beside the final screenshot.
#include "window_run.h"

#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/chorus_flanger_pane.h"
#include "audio/effects/editor/delay_pane.h"
#include "audio/effects/editor/dynamics_pane.h"
#include "audio/effects/editor/phaser_pane.h"
#include "audio/effects/editor/resonance_lp_pane.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "audio/effects/fx_filter_delay.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "audio/effects/fx_filter_phaser.h"
#include "audio/effects/fx_filter_resonance_lp.h"
#include "ui_chorusflanger_settings_pane.h"
#include "ui_delay_settings_pane.h"
#include "ui_dynamics_settings_pane.h"
#include "ui_phaser_settings_pane.h"
#include "ui_resonancelp_settings_pane.h"
#include "ui_settings_effects.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace orvane::e2e {

namespace {

// Zero-based parameter index of the delay's mean delay, shown in the form's _param3 row.
constexpr int kMeanDelayRow = 2;
// Zero-based parameter index of the phaser's frequency, shown in the form's _param2 row.
constexpr int kPhaserSweepRow = 1;
// Used both as the entry index in the operation mode list and as the value GetMode must return
// afterwards.
constexpr int kLimiterMode = 1;
// Third entry of the chorus/flanger preset list, and also the number GetPreset must return once
// "flanger" is loaded.
constexpr int kFlangerPreset = 2;
// Milliseconds allowed for the preset list to open, and again for it to close.
constexpr int kPopupMs = 10000;

dj::audio::CAudioEffectChain* currentEffect(dj::audio::settings_effects* page)
{
    // The effect selected in the custom filter list, so every check acts on the effect whose tabs
    // are shown.
    return page->effectConfig()->getEffect(page->widgets()._customFilterListWidget->currentRow());
}

// Null when there is no effect, its chain is empty or its newest filter is not a Filter. Because
// pickFilter appends, the newest filter is the one just added.
template <class Filter>
Filter* lastFilterOf(dj::audio::settings_effects* page)
{
    dj::audio::CAudioEffectChain* effect = currentEffect(page);
    return effect && !effect->getFilterList().isEmpty() ? qobject_cast<Filter*>(effect->getFilterList().last())
                                                        : nullptr;
}

}  // namespace

bool WindowRun::addModulationFilters(dj::audio::settings_effects* page)
{
    // Each check runs only after its own pickFilter has succeeded, because it reads the current
    // pane and the chain's last filter; the first failure stops the chain.
    return pickFilter(page, QStringLiteral("Delay")) && delayUseBpm(page) &&
           pickFilter(page, QStringLiteral("ChorusFlanger")) && chorusFlangerPreset(page);
}

bool WindowRun::addLfoAndGainFilters(dj::audio::settings_effects* page)
{
    // Same rule as addModulationFilters. The AGC has none of its settings checked; only its tab is
    // saved, right after it joins.
    return pickFilter(page, QStringLiteral("Phaser")) && phaserUseBpm(page) &&
           pickFilter(page, QStringLiteral("Resonance")) && lowPassSine(page) &&
           pickFilter(page, QStringLiteral("AGC")) && saveEffectsTab(page, QStringLiteral("agc")) &&
           pickFilter(page, QStringLiteral("Dynamics")) && dynamicsLimiter(page);
}

bool WindowRun::pickFilter(dj::audio::settings_effects* page, const QString& type)
{
    Ui_settings_effects& ui = page->widgets();
    // The "+" button is the tab widget's top-right corner widget; a missing or hidden one fails
    // before any click.
    auto* plus = qobject_cast<QPushButton*>(ui.tabWidget->cornerWidget(Qt::TopRightCorner));
    if (!plus || !plus->isVisible())
        return fail(QStringLiteral("the tab widget shows no \"+\" button"));
    // Tab count before the menu, compared afterwards to prove that exactly one tab was added.
    const int tabs = ui.tabWidget->count();
    bool picked = false;
    // The menu is modal: it is answered from a timer while it runs.
    QTimer answerer;
    // Each tick looks for the active popup. Ticks before the menu appears do nothing, and picked
    // makes the timer answer only one menu.
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || picked)
            return;
        // Set before the search, so a menu lacking the type is closed once rather than searched
        // again on every tick.
        picked = true;
        for (QAction* action : menu->actions()) {
            // The action text must equal type exactly, for example "Delay".
            if (action->text() == type) {
                // Making the action active first lets Return trigger that action rather than
                // whichever item holds the highlight.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // With no matching action, the menu is closed so the click returns, and the tab checks
        // below then fail.
        menu->close();
    });
    // Ticks every 50 ms. The timer can only fire while an event loop runs, which the modal menu's
    // loop provides during the click.
    answerer.start(50);
    QTest::mouseClick(plus, Qt::LeftButton);
    // Stopped once the click returns, so no later popup is answered by this timer.
    answerer.stop();
    dj::audio::CAudioEffectChain* effect = currentEffect(page);
    const int last = ui.tabWidget->count() - 1;
    // Passes only if one tab was added as the last tab, it carries the type's name, it is current,
    // and the current pane is the settings pane of the chain's newest filter.
    if (!effect || ui.tabWidget->count() != tabs + 1 || ui.tabWidget->tabText(last) != type ||
        ui.tabWidget->currentIndex() != last ||
        page->currentPane() != effect->getFilterList().last()->GetSettingsUi(nullptr))
        return fail(QStringLiteral("\"%1\" in the \"+\" menu gave %2 tabs (had %3) without its pane as the current one")
                        .arg(type)
                        .arg(ui.tabWidget->count())
                        .arg(tabs));
    log(QStringLiteral("\"%1\" joined the chain with its tab (%2 tabs)").arg(type).arg(ui.tabWidget->count()));
    return true;
}

bool WindowRun::delayUseBpm(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::DelayPane*>(page->currentPane());
    auto* delay = lastFilterOf<dj::audio::FxFilterDelay>(page);
    if (!pane || !delay)
        return fail(QStringLiteral("no delay pane is shown"));
    Ui_delay_settings_pane& form = pane->form();
    // The label text and the master's division are taken before the click, for the log and for the
    // check that the division is kept.
    const QString before = form._param3ValueLabel->text();
    const int division = delay->getBpmIndex();
    // The click must turn tempo mode off: afterwards the box is unchecked and the row's range is
    // no longer marked as BPM.
    QTest::mouseClick(form._useBpmCheckBox, Qt::LeftButton);
    // Read after the click, this parameter holds the mean delay in seconds.
    const float seconds = delay->GetParam(kMeanDelayRow);
    const QString after = form._param3ValueLabel->text();
    log(QStringLiteral("\"Use BPM\" clicked on the delay: the mean delay row read \"%1\" and reads \"%2\"; the master's "
                       "division stays %3")
            .arg(before, after)
            .arg(delay->getBpmIndex()));
    if (form._useBpmCheckBox->isChecked() || delay->rangeRowCopy(kMeanDelayRow).isBpm)
        return fail(QStringLiteral("the click left the mean delay in tempo mode"));
    // The row must show the seconds to two decimals (0.5 reads "0.50"), and the stored division
    // must not change on the way out of tempo mode.
    if (after != QString::number(double(seconds), 'f', 2) || delay->getBpmIndex() != division)
        return fail(QStringLiteral("the mean delay row shows \"%1\" for %2 s, division %3 (was %4)")
                        .arg(after)
                        .arg(double(seconds))
                        .arg(delay->getBpmIndex())
                        .arg(division));
    return saveEffectsTab(page, QStringLiteral("delay"));
}

bool WindowRun::chorusFlangerPreset(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::ChorusFlangerPane*>(page->currentPane());
    auto* chorus = lastFilterOf<dj::audio::FxFilterChorusFlanger>(page);
    if (!pane || !chorus)
        return fail(QStringLiteral("no chorus/flanger pane is shown"));
    Ui_chorusflanger_settings_pane& form = pane->form();
    QComboBox* presets = form._loadPresetComboBox;
    // The list is opened here by hand rather than with chooseInList, and the selection is moved
    // only downward.
    QTest::mouseClick(presets, Qt::LeftButton);
    if (!waitFor([&] { return presets->view()->isVisible(); }, kPopupMs))
        return fail(QStringLiteral("a click on the preset combo opened no list"));
    // In the open list: down to the third entry, then Return.
    QAbstractItemView* list = presets->view();
    // Presses Down from the current row until row 2: from row 0 that is two presses. A current row
    // at or past 2 gets no presses, and Return takes it as it is.
    for (int step = list->currentIndex().row(); step < kFlangerPreset; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    if (!waitFor([&] { return !list->isVisible(); }, kPopupMs))
        return fail(QStringLiteral("the preset list stayed open after Return"));
    // Read after the list has closed, so the label shows the value the preset loaded.
    const QString feedback = form._param4ValueLabel->text();
    log(QStringLiteral("\"%1\" picked on the chorus/flanger: the master's preset is %2, its feedback %3, shown \"%4\"")
            .arg(form._loadPresetComboBox->currentText())
            .arg(chorus->GetPreset())
            .arg(double(chorus->GetParam(3)))
            .arg(feedback));
    // Both the combo's text and the master's preset number must agree, so a change of label alone
    // does not pass.
    if (form._loadPresetComboBox->currentText() != QLatin1String("flanger") || chorus->GetPreset() != kFlangerPreset)
        return fail(QStringLiteral("the preset combo did not load \"flanger\""));
    // Parameter 3 is the one the form shows in _param4; its label must read the master's value to
    // two decimals.
    if (feedback != QString::number(double(chorus->GetParam(3)), 'f', 2))
        return fail(QStringLiteral("the feedback row shows \"%1\" after the preset").arg(feedback));
    return saveEffectsTab(page, QStringLiteral("chorusflanger"));
}

bool WindowRun::phaserUseBpm(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::PhaserPane*>(page->currentPane());
    auto* phaser = lastFilterOf<dj::audio::FxFilterPhaser>(page);
    if (!pane || !phaser)
        return fail(QStringLiteral("no phaser pane is shown"));
    Ui_phaser_settings_pane& form = pane->form();
    // As for the delay, the row's text and the division are taken before the click.
    const QString before = form._param2ValueLabel->text();
    const int division = phaser->getBpmIndex();
    QTest::mouseClick(form._useBpmCheckBox, Qt::LeftButton);
    const float hertz = phaser->GetParam(kPhaserSweepRow);
    const QString after = form._param2ValueLabel->text();
    // Read after the click, because the stages row must keep a whole number while the frequency
    // row changes unit.
    const QString stages = form._param9ValueLabel->text();
    log(QStringLiteral("\"Use BPM\" clicked on the phaser: the frequency row read \"%1\" and reads \"%2\"; the master's "
                       "division stays %3; %4 stages shown")
            .arg(before, after)
            .arg(phaser->getBpmIndex())
            .arg(stages));
    // The click must leave tempo mode: the box is unchecked and the sweep row's range is no longer
    // BPM.
    if (form._useBpmCheckBox->isChecked() || phaser->rangeRowCopy(kPhaserSweepRow).isBpm)
        return fail(QStringLiteral("the click left the phaser's frequency in tempo mode"));
    // The frequency row must read the master's hertz to two decimals, with the division unchanged.
    if (after != QString::number(double(hertz), 'f', 2) || phaser->getBpmIndex() != division)
        return fail(QStringLiteral("the phaser's frequency row shows \"%1\" for %2 Hz, division %3 (was %4)")
                        .arg(after)
                        .arg(double(hertz))
                        .arg(phaser->getBpmIndex())
                        .arg(division));
    // Compared with the integer count, without decimals: 4 stages must read "4", not "4.00".
    if (stages != QString::number(phaser->GetNumOfStages()))
        return fail(
            QStringLiteral("the stages row shows \"%1\" for %2 stages").arg(stages).arg(phaser->GetNumOfStages()));
    return saveEffectsTab(page, QStringLiteral("phaser"));
}

bool WindowRun::lowPassSine(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::ResonanceLpPane*>(page->currentPane());
    auto* lowPass = lastFilterOf<dj::audio::FxFilterResonanceLp>(page);
    if (!pane || !lowPass)
        return fail(QStringLiteral("no resonant low-pass pane is shown"));
    Ui_resonancelp_settings_pane& form = pane->form();
    // Entry 0 of the oscillator list is picked through the open list, even when it is already the
    // current one.
    if (!chooseInList(form._lfoTypeComboBox, 0))
        return false;
    log(QStringLiteral("\"%1\" picked on the resonant low-pass: the master's oscillator is %2; the frequency row "
                       "shows \"%3\"")
            .arg(form._lfoTypeComboBox->currentText())
            .arg(lowPass->GetLfoType())
            .arg(form._param2ValueLabel->text()));
    // Only the master's oscillator type is checked here; 0 is the value the failure text calls the
    // sine oscillator.
    if (lowPass->GetLfoType() != 0)
        return fail(QStringLiteral("the oscillator list did not set the sine oscillator"));
    return saveEffectsTab(page, QStringLiteral("resonancelp"));
}

bool WindowRun::dynamicsLimiter(dj::audio::settings_effects* page)
{
    auto* pane = qobject_cast<dj::audio::DynamicsPane*>(page->currentPane());
    auto* dynamics = lastFilterOf<dj::audio::FxFilterDynamics>(page);
    if (!pane || !dynamics)
        return fail(QStringLiteral("no dynamics pane is shown"));
    Ui_dynamics_settings_pane& form = pane->form();
    // Picks entry kLimiterMode of the operation mode list.
    if (!chooseInList(form._operationModeComboBox, kLimiterMode))
        return false;
    log(QStringLiteral("\"%1\" picked on the dynamics: the master's mode is %2, the ratio row shows \"%3\"")
            .arg(form._operationModeComboBox->currentText())
            .arg(dynamics->GetMode())
            .arg(form._param2ValueLabel->text()));
    // Three signs of the limiter must all hold: the master's mode, the ratio slider disabled and
    // the ratio label reading "N/A".
    if (dynamics->GetMode() != kLimiterMode || form._param2HorizontalSlider->isEnabled() ||
        form._param2ValueLabel->text() != QLatin1String("N/A"))
        return fail(QStringLiteral("the limiter left the ratio row in use"));
    return saveEffectsTab(page, QStringLiteral("dynamics"));
}

// Beside the final screenshot: "<name>-effects-<suffix>.png"; nothing
// without a screenshot.
bool WindowRun::saveEffectsTab(dj::audio::settings_effects* page, const QString& suffix)
{
    // Without a screenshot path the step passes and nothing is written.
    if (m_options.screenshot.isEmpty())
        return true;
    waitMs(200);
    const QFileInfo final(m_options.screenshot);
    const QString path =
        final.dir().filePath(final.completeBaseName() + QStringLiteral("-effects-%1.png").arg(suffix));
    // grab renders only the effects page, not the whole window.
    const QImage shot = page->grab().toImage();
    // Either a null image or a failed write fails the step, and the message names the path.
    if (shot.isNull() || !shot.save(path))
        return fail(QStringLiteral("could not save the effects tab to %1").arg(path));
    log(QStringLiteral("effects tab saved to %1 (%2 x %3)").arg(path).arg(shot.width()).arg(shot.height()));
    return true;
}

}  // namespace orvane::e2e
