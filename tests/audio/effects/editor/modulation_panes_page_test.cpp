// A delay and a chorus/flanger added to an effect through the editor page's
// "+" menu: their panes in the tabs, with the filters' initial states, and
// gone with their filters when their tabs close.
#include "audio/effects/editor/chorus_flanger_pane.h"
#include "audio/effects/editor/delay_pane.h"
#include "audio/effects/editor/settings_effects.h"
#include "audio/effects/fx_filter_chorus_flanger.h"
#include "effects_page_fixture.h"
#include "support/scripted_modals.h"
#include "ui_chorusflanger_settings_pane.h"
#include "ui_delay_settings_pane.h"
#include "ui_settings_effects.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

using dj::audio::FxFilterBase;

// Builds the effects page over a one-effect config and adds filters through its "+" menu as a user
// would.
class ModulationPanesOnPage : public orvane::test::EffectsEditorTest {
protected:
    void TearDown() override
    {
        // The page was made from config.get(), so it is destroyed before the config it points to.
        page.reset();
        config.reset();
        EffectsEditorTest::TearDown();
    }
    Ui_settings_effects& ui() { return page->widgets(); }
    // Picks `type` in the "+" menu of the selected effect.
    void addThroughMenu(const QString& type)
    {
        // When a menu opens, the handler finds the action with the wanted text and confirms it
        // with Return; if none matches, it closes the menu so the test does not block on the open
        // menu.
        orvane::test::ScriptedModals modals({{"QMenu", [type](QWidget* menu) {
                                                  for (QAction* action : menu->actions()) {
                                                      if (action->text() == type) {
                                                          static_cast<QMenu*>(menu)->setActiveAction(action);
                                                          QTest::keyClick(menu, Qt::Key_Return);
                                                          return;
                                                      }
                                                  }
                                                  menu->close();
                                              }}});
        // The corner widget of the tab bar is the "+" button that opens the filter menu.
        QTest::mouseClick(ui().tabWidget->cornerWidget(Qt::TopRightCorner), Qt::LeftButton);
        // Exactly one menu handled, so a single click opened a single menu.
        EXPECT_EQ(modals.done(), 1u);
    }

    std::unique_ptr<dj::audio::EffectConfig> config;
    std::unique_ptr<dj::audio::settings_effects> page;
};

TEST_F(ModulationPanesOnPage, MenuAddsPanesWithTheFiltersStatesAndClosingTabsTakesThemAway)
{
    config = configWith({QStringLiteral("one")});
    page = std::make_unique<dj::audio::settings_effects>(config.get());
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ui()._customFilterListWidget->setCurrentRow(0);
    // The per-deck copy is made before any filter exists, so its two filters below can only have
    // arrived through the engine thread.
    dj::audio::CAudioEffectChain* copy = copyInEngine(config->getEffect(0));

    addThroughMenu(QStringLiteral("Delay"));
    addThroughMenu(QStringLiteral("ChorusFlanger"));
    ASSERT_EQ(ui().tabWidget->count(), 2);
    EXPECT_EQ(ui().tabWidget->tabText(0), QStringLiteral("Delay"));
    EXPECT_EQ(ui().tabWidget->tabText(1), QStringLiteral("ChorusFlanger"));
    QPointer<dj::audio::DelayPane> delay = qobject_cast<dj::audio::DelayPane*>(page->paneAt(0));
    QPointer<dj::audio::ChorusFlangerPane> chorus =
        qobject_cast<dj::audio::ChorusFlangerPane*>(page->paneAt(1));
    ASSERT_FALSE(delay.isNull());
    ASSERT_FALSE(chorus.isNull());
    // With "Use BPM" checked, the delay's third row shows a note length instead of a number.
    EXPECT_EQ(delay->form()._param3ValueLabel->text(), QStringLiteral("1/32"));
    EXPECT_EQ(delay->form()._lfoTypeComboBox->currentIndex(), 0);
    EXPECT_TRUE(delay->form()._useBpmCheckBox->isChecked());
    EXPECT_EQ(chorus->form()._param2ValueLabel->text(), QStringLiteral("16 bars"));
    EXPECT_EQ(chorus->form()._loadPresetComboBox->currentText(), QStringLiteral("default chorus"));
    // The chorus's third value label is filter parameter 2 shown with two decimals, read straight
    // from the master filter.
    EXPECT_EQ(chorus->form()._param3ValueLabel->text(),
              QString::number(double(config->getEffect(0)->getFilterList()[1]->GetParam(2)), 'f', 2));
    drainEngine();
    ASSERT_EQ(copy->getFilterList().size(), 2);

    // The copy follows the pane too.
    chorus->form()._loadPresetComboBox->setCurrentIndex(4);
    drainEngine();
    auto* chorusCopy = qobject_cast<dj::audio::FxFilterChorusFlanger*>(copy->getFilterList()[1]);
    ASSERT_NE(chorusCopy, nullptr);
    EXPECT_EQ(chorusCopy->GetPreset(), 4);

    // Tab 1 is closed first so that index 0 still refers to the delay tab; closing 0 first would
    // shift the chorus to index 0.
    emit ui().tabWidget->tabCloseRequested(1);
    emit ui().tabWidget->tabCloseRequested(0);
    // QPointer turns null once a pane is deleted, so these checks show that the panes are
    // destroyed and not merely hidden.
    EXPECT_TRUE(delay.isNull());
    EXPECT_TRUE(chorus.isNull());
    EXPECT_EQ(ui().tabWidget->count(), 0);
    EXPECT_TRUE(config->getEffect(0)->getFilterList().isEmpty());
    drainEngine();
    // Removing the filters reaches the copy only after the engine thread has run.
    EXPECT_TRUE(copy->getFilterList().isEmpty());
}

} // namespace
