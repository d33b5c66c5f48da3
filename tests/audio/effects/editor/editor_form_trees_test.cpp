// The effects editor's forms against their tree fixtures (<form>.tree beside
// this test): the page's form and the bit crusher pane's form, each after
// setupUi with the group box style the page and the panes put on their
// groups.
#include "audio/effects/editor/effects_style.h"
#include "audio/effects/editor/filter_tab_widget.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/equalizer_graph_widget.h"
#include "ui/support/widget_tree_dump.h"
#include "ui_agc_settings_pane.h"
#include "ui_bitcrush_settings_pane.h"
#include "ui_chorusflanger_settings_pane.h"
#include "ui_delay_settings_pane.h"
#include "ui_dynamics_settings_pane.h"
#include "ui_parameq_settings_pane.h"
#include "ui_phaser_settings_pane.h"
#include "ui_resonancelp_settings_pane.h"
#include "ui_reverb_settings_pane.h"
#include "ui_settings_effects.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// The tree of `root` against editor/<form>.tree; a failure shows the whole
// live tree, from which a changed form's fixture is checked line by line.
::testing::AssertionResult matchesEditorTree(const QWidget& root, const char* form)
{
    // The fixture directory comes from the ORVANE_EDITOR_TREES macro, so the form name only picks
    // the file, for example "agc_settings_pane" gives <dir>/agc_settings_pane.tree.
    const QString path = QStringLiteral(ORVANE_EDITOR_TREES "/%1.tree").arg(QString::fromLatin1(form));
    ::testing::AssertionResult result = orvane::test::views::treeMatchesFixture(&root, path);
    // The full dump is built and appended only when the comparison fails, one widget-tree line per
    // text line, so passing runs skip that cost.
    if (!result)
        result << "\nthe live tree:\n" << orvane::test::views::dumpWidgetTree(&root).join(QLatin1Char('\n')).toStdString();
    return result;
}

class EditorFormTrees : public ::testing::Test {
protected:
    // Fusion is set before every test so the dumped sizes and hints do not follow the platform's
    // default style, which would make one fixture fit only one machine.
    void SetUp() override { QApplication::setStyle(QStringLiteral("Fusion")); }
};

TEST_F(EditorFormTrees, BitCrushPaneForm)
{
    // The root on the stack owns every child that setupUi creates, while the Ui struct only points
    // at them, so all of them go away with the root at the end of the test.
    QWidget root;
    Ui_bitcrush_settings_pane ui;
    ui.setupUi(&root);
    // The style goes on the root, so every group box in this pane is covered, unlike the page
    // test, which styles only one frame.
    dj::audio::applyGroupBoxStyle(&root);
    EXPECT_TRUE(matchesEditorTree(root, "bitcrush_settings_pane"));
}

TEST_F(EditorFormTrees, EffectsPageForm)
{
    QWidget root;
    Ui_settings_effects ui;
    ui.setupUi(&root);
    // Only the main settings frame gets the group box style, so widgets outside that frame appear
    // in the fixture with just the form's own style sheets.
    dj::audio::applyGroupBoxStyle(ui._mainSettingsFrame);
    EXPECT_TRUE(matchesEditorTree(root, "settings_effects"));
}

TEST_F(EditorFormTrees, ParamEqPaneForm)
{
    QWidget root;
    Ui_parameq_settings_pane ui;
    ui.setupUi(&root);
    // No group box style is applied here, so this fixture records the form as setupUi alone leaves
    // it, as do the phaser, resonance, AGC and dynamics tests.
    EXPECT_TRUE(matchesEditorTree(root, "parameq_settings_pane"));
}

TEST_F(EditorFormTrees, ReverbPaneForm)
{
    QWidget root;
    Ui_reverb_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_TRUE(matchesEditorTree(root, "reverb_settings_pane"));
}

TEST_F(EditorFormTrees, DelayPaneForm)
{
    QWidget root;
    Ui_delay_settings_pane ui;
    ui.setupUi(&root);
    dj::audio::applyGroupBoxStyle(&root);
    EXPECT_TRUE(matchesEditorTree(root, "delay_settings_pane"));
}

TEST_F(EditorFormTrees, ChorusFlangerPaneForm)
{
    QWidget root;
    Ui_chorusflanger_settings_pane ui;
    ui.setupUi(&root);
    dj::audio::applyGroupBoxStyle(&root);
    EXPECT_TRUE(matchesEditorTree(root, "chorusflanger_settings_pane"));
}

TEST_F(EditorFormTrees, PhaserPaneForm)
{
    QWidget root;
    Ui_phaser_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_TRUE(matchesEditorTree(root, "phaser_settings_pane"));
}

TEST_F(EditorFormTrees, ResonanceLpPaneForm)
{
    QWidget root;
    Ui_resonancelp_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_TRUE(matchesEditorTree(root, "resonancelp_settings_pane"));
}

TEST_F(EditorFormTrees, AgcPaneForm)
{
    QWidget root;
    Ui_agc_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_TRUE(matchesEditorTree(root, "agc_settings_pane"));
}

TEST_F(EditorFormTrees, DynamicsPaneForm)
{
    QWidget root;
    Ui_dynamics_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_TRUE(matchesEditorTree(root, "dynamics_settings_pane"));
}

} // namespace
