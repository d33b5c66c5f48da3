// The effects step of the window run: the settings window opened through the
// main window's settings button, its "effects" tab picked, an effect created,
// a bit crusher added through the "+" menu and its first slider dragged; the
// master filter must take the value the slider and its label show.
#include "window_run.h"

#include "app/base/settings_manager.h"
#include "app/core/settings_window.h"
#include "app/core/vertical_tab_widget.h"
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/custom_slider.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/effect_config.h"
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "ui_bitcrush_settings_pane.h"
#include "ui_settings_effects.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTabBar>

#include <cmath>

namespace orvane::e2e {

namespace {

// The wait limit for each answer of the settings window in this file: the window showing, a tab
// showing and Cancel hiding it. openSettingsTab and closeSettingsWindow use it for every page, not
// only the effects page.
constexpr int kEffectsReplyMs = 10000;
// The drag gives up after 120 one-pixel moves, so a marker that never changes the filter ends the
// loop instead of moving on without end.
constexpr int kDragLimitPx = 120;
// A drag counts as moved once the master filter's parameter 0 is at least 1.0 away from where it
// started, e.g. 8.00 to 7.00.
constexpr float kMovedAtLeast = 1.0f;  // the bit depth a drag must change

// Where the slider draws its handle.
QRect handleRect(const QSlider* slider)
{
    // Fills a style option from the slider's live range, position, steps and direction, so the
    // style places the handle where the slider itself draws it; the drag presses at that
    // rectangle's centre.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

// The label must read exactly this text after the drag, in fixed notation with two places, e.g.
// 7.5f gives "7.50".
QString twoDecimals(float value) { return QString::number(double(value), 'f', 2); }

}  // namespace

bool WindowRun::editEffects()
{
    beginStep(8, QStringLiteral("the effects page"));
    auto* page = qobject_cast<dj::audio::settings_effects*>(
        dj::settings_manager::instance()->getSettingsPannel(dj::SETTINGS_effects));
    // Without an effects page the step passes, so a run without -debug goes on to its later steps.
    if (!page) {
        log(QStringLiteral("the program runs without -debug: no effects page, nothing to edit"));
        return true;
    }
    // The sub-steps run in this order and && stops at the first false. dragFirstSlider relies on
    // the bit crusher pane that addBitCrusher left current, and closeSettings runs only when every
    // earlier sub-step succeeded.
    return openEffectsTab(page) && addBitCrusher(page) && dragFirstSlider(page) && addModulationFilters(page) &&
           addEqAndReverb(page) && addLfoAndGainFilters(page) && closeSettings(page);
}

dj::settings_window* WindowRun::settingsWindowOf(QWidget* page)
{
    // Walks up from the page itself through its parents and returns the first settings_window;
    // null when no ancestor is one.
    for (QWidget* w = page; w; w = w->parentWidget()) {
        if (auto* window = qobject_cast<dj::settings_window*>(w))
            return window;
    }
    return nullptr;
}

bool WindowRun::openEffectsTab(dj::audio::settings_effects* page)
{
    return openSettingsTab(page, QStringLiteral("effects"));
}

bool WindowRun::openSettingsTab(QWidget* page, const QString& tabName)
{
    // The settings button is looked up in the title row's container, where find expects exactly
    // one match.
    QWidget* button = find("title_drag_zone_3", "button_settings");
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    dj::settings_window* window = nullptr;
    // The window is found through the page, not through the click, so it is the window that really
    // holds this page; the pointer is kept for the tab lookup below.
    if (!waitFor([&] { return (window = settingsWindowOf(page)) && window->isVisible(); }, kEffectsReplyMs))
        return fail(QStringLiteral("the settings button showed no settings window holding the %1 page").arg(tabName));
    dj::VerticalTabWidget* tabs = window->tab_widget();
    // Both the index and the tab's text must match. A page missing from the tabs reports index -1,
    // and a page under another name reports its real index.
    const int index = tabs->indexOf(page);
    if (index < 0 || tabs->tabText(index) != tabName)
        return fail(QStringLiteral("the settings window has no \"%1\" tab (index %2)").arg(tabName).arg(index));
    QTabBar* bar = tabs->tabBar();
    // Clicks the centre of the tab's rectangle on the bar, as a user would, so the bar's own click
    // handling picks the tab.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    if (!waitFor([&] { return tabs->currentWidget() == page && page->isVisible(); }, kEffectsReplyMs))
        return fail(QStringLiteral("a click on the \"%1\" tab did not show the page").arg(tabName));
    // The log counts tabs from 1, e.g. index 3 of 9 logs "tab 4 of 9".
    log(QStringLiteral("the settings button opened the settings window; tab %1 of %2, \"%3\", picked")
            .arg(index + 1)
            .arg(tabs->count())
            .arg(tabName));
    return true;
}

bool WindowRun::addBitCrusher(dj::audio::settings_effects* page)
{
    Ui_settings_effects& ui = page->widgets();
    dj::audio::EffectConfig* config = page->effectConfig();
    const int before = config->getEffectNames().size();
    QTest::mouseClick(ui._createEffectPushButton, Qt::LeftButton);
    const int row = ui._customFilterListWidget->currentRow();
    // Create effect must add exactly one effect and make it current at the old count, e.g. 2
    // effects before gives row 2; the detail pane must also be shown.
    if (config->getEffectNames().size() != before + 1 || row != before || ui._detailWidget->isHidden())
        return fail(QStringLiteral("\"Create effect\" gave %1 effects (had %2), row %3 current")
                        .arg(config->getEffectNames().size())
                        .arg(before)
                        .arg(row));
    const QString name = ui._currentEffectName->text();

    // The filter menu is modal: it is answered from a timer while it runs.
    auto* plus = qobject_cast<QPushButton*>(ui.tabWidget->cornerWidget(Qt::TopRightCorner));
    if (!plus || !plus->isVisible())
        return fail(QStringLiteral("the tab widget shows no \"+\" button"));
    QStringList offered;
    // Fires every 50 ms inside the menu's own event loop while the click below is running.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Waits while no popup menu is active; once a menu has been read into offered, later ticks
        // do nothing.
        if (!menu || !offered.isEmpty())
            return;
        QAction* bitCrush = nullptr;
        // Every entry goes into the report. Without a "BitCrush" entry the menu is closed, so the
        // click returns and the check below fails.
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->text() == QLatin1String("BitCrush"))
                bitCrush = action;
        }
        if (bitCrush) {
            // The entry is made active and then picked with Return, as a keyboard user would pick
            // it.
            menu->setActiveAction(bitCrush);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    answerer.start(50);
    QTest::mouseClick(plus, Qt::LeftButton);
    // Runs only after the menu closed and the click returned. The timer lives on this stack, next
    // to the locals its lambda captures.
    answerer.stop();
    // An empty list means the timer never saw a popup menu.
    if (offered.isEmpty())
        return fail(QStringLiteral("the \"+\" button showed no menu"));
    // A missing effect gives an empty chain, which fails below with 0 filters.
    dj::audio::CAudioEffectChain* effect = config->getEffect(row);
    const QVector<dj::audio::FxFilterBase*> chain = effect ? effect->getFilterList() : QVector<dj::audio::FxFilterBase*>{};
    if (chain.size() != 1 || !qobject_cast<dj::audio::FxFilterBitCrush*>(chain[0]))
        return fail(QStringLiteral("after \"BitCrush\" in the menu (%1) the effect holds %2 filters")
                        .arg(offered.join(QStringLiteral(", ")))
                        .arg(chain.size()));
    // The editor must show a single tab, "BitCrush", whose pane is both the one the filter's
    // GetSettingsUi(nullptr) returns and a BitCrushPane.
    if (ui.tabWidget->count() != 1 || ui.tabWidget->tabText(0) != QLatin1String("BitCrush") ||
        page->currentPane() != chain[0]->GetSettingsUi(nullptr) ||
        !qobject_cast<dj::audio::BitCrushPane*>(page->currentPane()))
        return fail(QStringLiteral("the new filter's pane is not the current tab \"BitCrush\""));
    log(QStringLiteral("\"Create effect\" made \"%1\"; the \"+\" menu offered %2; \"BitCrush\" joined its chain with "
                       "its tab")
            .arg(name, offered.join(QStringLiteral(", "))));
    return true;
}

bool WindowRun::dragFirstSlider(dj::audio::settings_effects* page)
{
    Ui_settings_effects& ui = page->widgets();
    auto* pane = qobject_cast<dj::audio::BitCrushPane*>(page->currentPane());
    // The current row is the effect addBitCrusher made.
    dj::audio::CAudioEffectChain* effect = page->effectConfig()->getEffect(ui._customFilterListWidget->currentRow());
    if (!pane || !effect || effect->getFilterList().isEmpty())
        return fail(QStringLiteral("no bit crusher pane is shown"));
    // The chain's first filter is the one whose parameter 0 the first slider drives; the log calls
    // it parameter 1.
    dj::audio::FxFilterBase* master = effect->getFilterList().first();
    Ui_bitcrush_settings_pane& form = pane->form();
    // The value marker is the CustomSlider named _valFloatSlider inside the first slider row. It
    // must be visible, since the drag acts on it directly.
    auto* marker = form._param1HorizontalSlider->findChild<CustomSlider*>(QStringLiteral("_valFloatSlider"));
    if (!marker || !marker->isVisible())
        return fail(QStringLiteral("the first slider shows no value marker"));
    // Value and label are read before the drag so the log can show both ends.
    const float start = master->GetParam(0);
    const QString startLabel = form._param1ValueLabel->text();
    // Towards the end with more room.
    const int room = marker->maximum() - marker->sliderPosition();
    // For example, range 0 to 100 at position 30 gives room 70 against 30, so the drag moves +1
    // per pixel; a tie also moves +1.
    const int direction = room >= marker->sliderPosition() - marker->minimum() ? 1 : -1;
    QPoint local = handleRect(marker).center();
    // The screen cursor is kept at the same point as the synthetic press and moves.
    QCursor::setPos(marker->mapToGlobal(local));
    QTest::mousePress(marker, Qt::LeftButton, Qt::NoModifier, local);
    bool moved = false;
    int dragged = 0;
    // One pixel per move, stopping at the first move that changes the parameter by kMovedAtLeast
    // or after kDragLimitPx moves; dragged counts the moves made.
    for (; dragged < kDragLimitPx && !moved; ++dragged) {
        local.rx() += direction;
        QCursor::setPos(marker->mapToGlobal(local));
        QTest::mouseMove(marker, local);
        moved = std::abs(master->GetParam(0) - start) >= kMovedAtLeast;
    }
    QTest::mouseRelease(marker, Qt::LeftButton, Qt::NoModifier, local);
    // Waits 100 ms of audio time (real, or granted on the manual clock) before the value and label
    // are read again.
    waitMs(100);
    const float value = master->GetParam(0);
    const QString label = form._param1ValueLabel->text();
    log(QStringLiteral("the output bit depth's marker dragged %1 px: the master filter's parameter 1 went from %2 to "
                       "%3; the marker holds %4, the label read \"%5\" and reads \"%6\"")
            .arg(dragged)
            .arg(twoDecimals(start), twoDecimals(value), twoDecimals(marker->getValue()), startLabel, label));
    if (!moved)
        return fail(QStringLiteral("the drag left the master filter's parameter 1 at %1").arg(twoDecimals(value)));
    // The marker must agree within 0.01 and the label must match the two-place text exactly, e.g.
    // a value of 7 needs "7.00".
    if (std::abs(marker->getValue() - value) > 0.01f || label != twoDecimals(value))
        return fail(QStringLiteral("the master filter's parameter 1 is %1, the marker shows %2, the label \"%3\"")
                        .arg(twoDecimals(value), twoDecimals(marker->getValue()), label));
    if (!m_options.screenshot.isEmpty()) {
        waitMs(200);
        // Saves only the settings window's tab widget, not the whole window.
        const QImage shot = settingsWindowOf(page)->tab_widget()->grab().toImage();
        if (shot.isNull() || !shot.save(effectsShotPath()))
            return fail(QStringLiteral("could not save the effects tab to %1").arg(effectsShotPath()));
        log(QStringLiteral("effects tab saved to %1 (%2 x %3)").arg(effectsShotPath()).arg(shot.width()).arg(shot.height()));
    }
    return true;
}

bool WindowRun::closeSettings(dj::audio::settings_effects* page)
{
    return closeSettingsWindow(page);
}

bool WindowRun::closeSettingsWindow(QWidget* page)
{
    dj::settings_window* window = settingsWindowOf(page);
    if (!window)
        return fail(QStringLiteral("the page left the settings window"));
    // The window is closed with Cancel, and the step passes only once it is hidden.
    QTest::mouseClick(window->cancel_button(), Qt::LeftButton);
    if (!waitFor([&] { return !window->isVisible(); }, kEffectsReplyMs))
        return fail(QStringLiteral("Cancel did not close the settings window"));
    log(QStringLiteral("Cancel closed the settings window"));
    return true;
}

// Beside the final screenshot: "<name>-effects-tab.png".
QString WindowRun::effectsShotPath() const
{
    // completeBaseName drops only the last suffix, e.g. "/out/run.v2.png" gives
    // "/out/run.v2-effects-tab.png".
    const QFileInfo final(m_options.screenshot);
    return final.dir().filePath(final.completeBaseName() + QStringLiteral("-effects-tab.png"));
}

}  // namespace orvane::e2e
