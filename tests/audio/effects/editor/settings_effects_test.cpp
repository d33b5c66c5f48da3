// The custom effects editor page over a master effect list read from a test
// document, with per-deck copies in a second thread.
#include "audio/effects/editor/always_show_corner_widget_style.h"
#include "audio/effects/editor/bit_crush_pane.h"
#include "audio/effects/editor/filter_tab_widget.h"
#include "audio/effects/editor/settings_effects.h"
#include "effects_page_fixture.h"
#include "support/scripted_modals.h"
#include "ui_bitcrush_settings_pane.h"
#include "ui_settings_effects.h"

#include "app/base/app_settings.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>

namespace {

using dj::audio::CAudioEffectChain;
using dj::audio::EffectConfig;
using dj::audio::FxFilterBase;
using dj::audio::settings_effects;

// Fixture for one settings page built over an effect list made from given names, with an engine
// thread for effect copies.
class EffectsPageTest : public orvane::test::EffectsEditorTest {
protected:
    void open(const QStringList& names)
    {
        config = configWith(names);
        page = std::make_unique<settings_effects>(config.get());
        page->resize(900, 600);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Clearing the selection leaves the detail widget hidden, so each test starts with no
        // effect selected.
        ui()._customFilterListWidget->setCurrentRow(-1);  // the list's focus may have picked row 0
    }
    // The page goes first, then the effects it was built over, then the base fixture's engine
    // state.
    void TearDown() override
    {
        page.reset();
        config.reset();
        EffectsEditorTest::TearDown();
    }
    Ui_settings_effects& ui() { return page->widgets(); }
    // Names are returned in list row order, so a test can check where a new effect was added.
    QStringList listed()
    {
        QStringList names;
        for (int i = 0; i < ui()._customFilterListWidget->count(); ++i)
            names << ui()._customFilterListWidget->item(i)->text();
        return names;
    }
    // Effect 0 with three bit crushers, selected; their panes in chain order.
    QVector<FxFilterBase*> selectThreeFilters()
    {
        // The filters are added before row 0 is selected, so selecting builds one tab for each of
        // them.
        CAudioEffectChain* effect = config->getEffect(0);
        for (int i = 0; i < 3; ++i)
            effect->addFilter(bitCrushWithPane());
        ui()._customFilterListWidget->setCurrentRow(0);
        return effect->getFilterList();
    }
    void expectTabsInChainOrder()
    {
        const QVector<FxFilterBase*> chain = config->getEffect(0)->getFilterList();
        // Tab i must hold the pane that chain[i] returns, so the tab order and the filter order
        // are the same.
        ASSERT_EQ(ui().tabWidget->count(), chain.size());
        for (int i = 0; i < chain.size(); ++i)
            EXPECT_EQ(page->paneAt(i), chain[i]->GetSettingsUi(nullptr)) << i;
    }

    std::unique_ptr<EffectConfig> config;
    std::unique_ptr<settings_effects> page;
};

TEST_F(EffectsPageTest, CreateTakesTheFirstFreeNumberRenameAndDelete)
{
    open({QStringLiteral("Custom effect 1"), QStringLiteral("Custom effect 3")});
    EXPECT_TRUE(ui()._detailWidget->isHidden());
    QTest::mouseClick(ui()._createEffectPushButton, Qt::LeftButton);
    // Names 1 and 3 are taken, so the first free number is 2; the new effect is added as the last
    // row and selected.
    EXPECT_EQ(listed(), (QStringList{"Custom effect 1", "Custom effect 3", "Custom effect 2"}));
    EXPECT_EQ(ui()._customFilterListWidget->currentRow(), 2);
    EXPECT_FALSE(ui()._detailWidget->isHidden());
    EXPECT_EQ(ui()._currentEffectName->text(), QStringLiteral("Custom effect 2"));

    // Setting the field's text to effect 0's name renames neither effect 2 nor its row; the key
    // typed afterwards renames both to the edited text.
    ui()._currentEffectName->setText(QStringLiteral("Custom effect 1"));
    EXPECT_EQ(config->getEffect(2)->GetName(), QStringLiteral("Custom effect 2"));
    EXPECT_EQ(listed().at(2), QStringLiteral("Custom effect 2"));
    QTest::keyClick(ui()._currentEffectName, Qt::Key_X);
    EXPECT_EQ(config->getEffect(2)->GetName(), QStringLiteral("Custom effect 1x"));
    EXPECT_EQ(listed().at(2), QStringLiteral("Custom effect 1x"));

    // Deleting removes the selected effect, clears the selection and hides the details; a second
    // click with nothing selected deletes nothing.
    QTest::mouseClick(ui()._deleteEffectPushButton, Qt::LeftButton);
    EXPECT_EQ(config->getEffectNames(), (QStringList{"Custom effect 1", "Custom effect 3"}));
    EXPECT_EQ(ui()._customFilterListWidget->currentRow(), -1);
    EXPECT_TRUE(ui()._detailWidget->isHidden());
    QTest::mouseClick(ui()._deleteEffectPushButton, Qt::LeftButton);  // no selection: nothing
    EXPECT_EQ(config->getEffectNames().size(), 2);
}

TEST_F(EffectsPageTest, SelectingRunsNoSetterAndFieldsWriteThrough)
{
    open({QStringLiteral("one")});
    CAudioEffectChain* effect = config->getEffect(0);
    // These values are set before selecting, so the fields have stored values to show. The spies
    // then prove that filling the fields calls no setter.
    effect->setSmoothFactor(0.5f);
    effect->setOnTransitionTime(250);
    QSignalSpy enabled(effect, &CAudioEffectChain::notifySetAllwayEnabled);
    QSignalSpy hidden(effect, &CAudioEffectChain::notifySetHidden);
    QSignalSpy on(effect, &CAudioEffectChain::notifySetOnTransitionTime);
    QSignalSpy off(effect, &CAudioEffectChain::notifySetOffTransitionTime);
    QSignalSpy smoothing(effect, &CAudioEffectChain::notifySetSmoothingEnabled);
    QSignalSpy factor(effect, &CAudioEffectChain::notifySetSmoothFactor);
    ui()._customFilterListWidget->setCurrentRow(0);
    for (QSignalSpy* spy : {&enabled, &hidden, &on, &off, &smoothing, &factor})
        EXPECT_EQ(spy->count(), 0);
    // The smoothing slider runs on a scale of 10000, so a factor of 0.5 shows as 5000 and 2500
    // writes back 0.25.
    EXPECT_EQ(ui()._smoothingHorizontalSlider->value(), 5000);
    EXPECT_EQ(ui()._effectOnTransitionTimeSpinBox->value(), 250);

    ui()._smoothingHorizontalSlider->setValue(2500);
    EXPECT_FLOAT_EQ(effect->getSmoothFactor(), 0.25f);
    ui()._hiddenCheckBox->setChecked(true);
    EXPECT_TRUE(effect->getHidden());
    // The spin box clamps -30001 to its minimum, so the effect receives -30000.
    ui()._effectOffTransitionTimeSpinBox->setValue(-30001);
    EXPECT_EQ(effect->getOffTransitionTime(), -30000);
}

TEST_F(EffectsPageTest, PlusMenuListsTheNineTypesAndAppendsADelay)
{
    open({QStringLiteral("one")});
    ui()._customFilterListWidget->setCurrentRow(0);
    QStringList offered;
    // When the QMenu opens, the handler records the text of every action, makes Delay the active
    // action and presses Return, which chooses Delay.
    orvane::test::ScriptedModals modals({{"QMenu", [&offered](QWidget* menu) {
                                              QAction* delay = nullptr;
                                              for (QAction* action : menu->actions()) {
                                                  offered << action->text();
                                                  if (action->text() == QLatin1String("Delay"))
                                                      delay = action;
                                              }
                                              ASSERT_NE(delay, nullptr);
                                              static_cast<QMenu*>(menu)->setActiveAction(delay);
                                              QTest::keyClick(menu, Qt::Key_Return);
                                          }}});
    // The plus button is the tab widget's top-right corner widget.
    auto* plus = qobject_cast<QPushButton*>(ui().tabWidget->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->text(), QStringLiteral("+"));
    QTest::mouseClick(plus, Qt::LeftButton);
    // Exactly one menu has to have been handled by the click.
    EXPECT_EQ(modals.done(), 1u);
    EXPECT_EQ(offered, (QStringList{"BitCrush", "ChorusFlanger", "Delay", "Dynamics", "ParamEQ", "Phaser",
                                    "Resonance", "Reverb", "AGC"}));
    const QVector<FxFilterBase*> chain = config->getEffect(0)->getFilterList();
    ASSERT_EQ(chain.size(), 1);
    EXPECT_EQ(chain[0]->filterIDString(), QStringLiteral("Delay"));
    EXPECT_EQ(ui().tabWidget->count(), 1);
    EXPECT_EQ(ui().tabWidget->tabText(0), QStringLiteral("Delay"));
    EXPECT_EQ(ui().tabWidget->currentIndex(), 0);
}

TEST_F(EffectsPageTest, TabMovesKeepTheChainInTabOrder)
{
    open({QStringLiteral("one")});
    const QVector<FxFilterBase*> before = selectThreeFilters();
    expectTabsInChainOrder();

    // Moving tab 0 to 2 gives the order [1, 2, 0], and the chain must follow it.
    ui().tabWidget->tabBar()->moveTab(0, 2);
    expectTabsInChainOrder();
    EXPECT_EQ(config->getEffect(0)->getFilterList(), (QVector<FxFilterBase*>{before[1], before[2], before[0]}));

    // The first tab dragged past the two others.
    QTabBar* bar = ui().tabWidget->tabBar();
    const QPoint start = bar->tabRect(0).center();
    // The drag ends 2 px short of the third tab's right edge, past its middle, so the first tab
    // lands last.
    const QPoint end = bar->tabRect(2).center() + QPoint(bar->tabRect(2).width() / 2 - 2, 0);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = start + (end - start) * step / 10;
        // Moves with no button changing and the left button held form a drag; ten even steps take
        // it from start to end.
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, end);
    // A long wait covers any delay before the bar reports the move; the drag takes before[1],
    // first at that point, to the end, giving [2, 0, 1].
    EXPECT_TRUE(QTest::qWaitFor([&] { return config->getEffect(0)->getFilterList().last() == before[1]; }, 120000));
    expectTabsInChainOrder();
}

TEST_F(EffectsPageTest, ClosingATabRemovesItsFilterAndTheRemovedPaneGoes)
{
    open({QStringLiteral("one")});
    const QVector<FxFilterBase*> before = selectThreeFilters();
    QPointer<QWidget> pane = before[1]->GetSettingsUi(nullptr);
    // The signal is emitted directly, as a click on the close button would emit it.
    emit ui().tabWidget->tabCloseRequested(1);
    EXPECT_EQ(config->getEffect(0)->getFilterList(), (QVector<FxFilterBase*>{before[0], before[2]}));
    // The QPointer going null shows that the removed filter's pane was destroyed.
    EXPECT_TRUE(pane.isNull());
    expectTabsInChainOrder();
}

TEST_F(EffectsPageTest, CancelAnnouncesTheCurrentEffect)
{
    open({QStringLiteral("one"), QStringLiteral("two")});
    ui()._customFilterListWidget->setCurrentRow(1);
    ui()._currentEffectName->setText(QStringLiteral("renamed"));
    QSignalSpy edits(config.get(), &EffectConfig::customEffectEdit);
    QSignalSpy changed(&dj::global_settings, &dj::app_settings::settings_changed);
    // Cancel then close announces the current effect, row 1, exactly once, and the first
    // settings_changed emission carries SETTINGS_effects.
    page->cancel_settings();
    page->close_settings();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).value<CAudioEffectChain*>(), config->getEffect(1));
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), int(dj::SETTINGS_effects));
}

TEST_F(EffectsPageTest, CornerStyleKeepsTheButtonAtTheTopRight)
{
    FilterTabWidget tabs;
    tabs.resize(300, 200);
    dj::audio::AlwaysShowCornerWidgetStyle style(QStringLiteral("Fusion"));
    tabs.setStyle(&style);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(&tabs);
    // On a 300x200 widget, the tab bar rect and the right corner rect both come back as the same
    // square at the top right.
    for (QStyle::SubElement element : {QStyle::SE_TabWidgetTabBar, QStyle::SE_TabWidgetRightCorner})
        EXPECT_EQ(style.subElementRect(element, &option, &tabs), QRect(QPoint(278, 0), QPoint(301, 23)));
    QStyle* fusion = QApplication::style();
    EXPECT_EQ(style.subElementRect(QStyle::SE_TabWidgetTabPane, &option, &tabs),
              fusion->subElementRect(QStyle::SE_TabWidgetTabPane, &option, &tabs));
    // The style lives on the stack and is destroyed before the tab widget, so the tab widget is
    // taken off it first.
    tabs.setStyle(nullptr);
}

// The effect is deleted on the page while a copy's notice of its new filter
// waits in the engine thread: the copy still takes the filter (the list keeps
// a removed effect, and so its filters and their panes, until it goes), the
// pane drives it, and everything goes cleanly.
TEST_F(EffectsPageTest, EffectDeletedWhileACopysAddNoticeIsQueued)
{
    open({QStringLiteral("one")});
    CAudioEffectChain* effect = config->getEffect(0);
    CAudioEffectChain* copy = copyInEngine(effect);
    ui()._customFilterListWidget->setCurrentRow(0);
    // Holding the engine keeps the copy's notice of the new filter queued until releaseEngine.
    holdEngine();
    auto* filter = bitCrushWithPane();
    ASSERT_TRUE(effect->addFilter(filter));
    QTest::mouseClick(ui()._deleteEffectPushButton, Qt::LeftButton);
    EXPECT_TRUE(config->getEffectNames().isEmpty());
    EXPECT_TRUE(ui()._detailWidget->isHidden());
    EXPECT_EQ(ui().tabWidget->count(), 0);
    // Only now does the copy handle the queued notice and take the filter, even though the effect
    // was deleted.
    releaseEngine();
    ASSERT_EQ(copy->getFilterList().size(), 1);
    auto* pane = qobject_cast<dj::audio::BitCrushPane*>(filter->GetSettingsUi(nullptr));
    ASSERT_NE(pane, nullptr);
    pane->form()._filterEnabledGroupBox->setChecked(false);
    drainEngine();
    EXPECT_TRUE(copy->getFilterList().first()->GetBypass());
    // The copies are dropped before the page and the effects are reset.
    dropCopies();
    page.reset();
    config.reset();
}

TEST_F(EffectsPageTest, PageAndEffectsGoInEitherOrder)
{
    open({QStringLiteral("one")});
    selectThreeFilters();
    page.reset();  // the panes stay with their filters
    config.reset();
    // Opening again builds a fresh effect list and page, so the second order starts from nothing.
    open({QStringLiteral("two")});
    selectThreeFilters();
    config.reset();  // the panes go with their filters, out of the tabs
    EXPECT_EQ(ui().tabWidget->count(), 0);
    page.reset();
}

} // namespace
