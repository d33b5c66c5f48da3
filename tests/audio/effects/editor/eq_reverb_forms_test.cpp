// The parametric EQ and reverb panes' forms on their own (no filter): names,
// texts and lists, initial states, style sheets, and where the layouts put
// the rows and the spare room at two sizes.
#include "audio/effects/editor/equalizer_graph_widget.h"
#include "audio/effects/editor/float_triple_slider.h"
#include "ui_parameq_settings_pane.h"
#include "ui_reverb_settings_pane.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace eq_reverb_forms_test {

// This is compared with string equality against each box's style sheet, so any change to spacing,
// the line breaks or the space after the unchecked rule fails the tests.
const QString kGroupStyle = QStringLiteral(
    "QGroupBox{border: 2px solid #333333;font-weight: bold;color:white;margin-top: 2ex;}\n"
    "QGroupBox::title{subcontrol-origin:margin;padding: 0 3px;background-color:transparent;}\n"
    "QGroupBox::indicator {width: 15px;height: 15px;}\n"
    "QGroupBox::indicator:unchecked {image:url(:/sampler/checkbox_normal_settings.png);} \n"
    "QGroupBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}");
// This is identical to kGroupStyle except for margin-bottom:10px on the title.
const QString kTitledGroupStyle = QStringLiteral(
    "QGroupBox{border: 2px solid #333333;font-weight: bold;color:white;margin-top: 2ex;}\n"
    "QGroupBox::title{subcontrol-origin:margin;padding: 0 3px;background-color:transparent;margin-bottom:10px;}\n"
    "QGroupBox::indicator {width: 15px;height: 15px;}\n"
    "QGroupBox::indicator:unchecked {image:url(:/sampler/checkbox_normal_settings.png);} \n"
    "QGroupBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}");
// These are the items of every unique-ID combo, and index 0, "NA", is the choice the tests expect
// after setup.
const QStringList kIds{"NA", "1", "2", "3", "4", "5", "6"};

// The item texts are returned in index order, and an empty combo gives an empty list.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// A container that already has a name keeps it.
template <class Form>
bool keepsItsName()
{
    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    Form form;
    // setupUi sets the form's own name on the container only when that container's name is empty,
    // so "mine" must survive.
    form.setupUi(&named);
    return named.objectName() == QLatin1String("mine");
}

// The root shown at `size` (or at the least its layout allows) with its
// layouts settled.
void settle(QWidget& root, QSize size)
{
    root.resize(size);
    root.show();
    // An ASSERT in a void helper only returns from settle, so the caller's later expectations
    // still run, on an unsettled root.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // Layout requests are flushed, then the queued show and resize events are processed, then the
    // requests are flushed again, because activating an outer layout resizes nested widgets whose
    // layouts post new requests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The gap between two widgets stacked in the same parent.
int gapBelow(const QWidget* upper, const QWidget* lower) { return lower->y() - upper->geometry().bottom() - 1; }
// bottom() is the last row inside, so touching items give 0. For example, a box at y 10 with
// height 20 ends on row 29, and a layout starting at row 30 has a gap of 30 - 29 - 1 = 0. Both
// layouts must belong to the same parent, so that their geometries share coordinates.
int gapBelow(const QLayout* upper, const QLayout* lower)
{
    return lower->geometry().top() - upper->geometry().bottom() - 1;
}

class ParamEqForm : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setStyle(QStringLiteral("Fusion")); }
};
// This inherits the Fusion setup and only gives the reverb tests a suite name of their own.
class ReverbForm : public ParamEqForm {};

TEST_F(ParamEqForm, SetupAloneGivesTheInitialStatesAndLists)
{
    QWidget unnamed;
    Ui_parameq_settings_pane ui;
    ui.setupUi(&unnamed);
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("parameq_settings_pane"));
    // Without a layout pass, the container keeps the form's designed size.
    EXPECT_EQ(unnamed.size(), QSize(445, 434));
    EXPECT_EQ(unnamed.windowTitle(), QStringLiteral("Form"));
    const QStringList types{
        "first order low pass (6dB/oct), parameters: f_c",
        "second order low pass (12dB/oct), parameters: f_c, Q (Resonance)",
        "first order high pass (6dB/oct), parameters: f_c",
        "second order high pass (12dB/oct), parameters: f_c, Q (Resonance)",
        "second order band pass, parameters: f_c, Q",
        "first order low shelving, parameters: f_c, Gain",
        "second order low shelving, parameters: f_c, Q, Gain",
        "first order high shelving, parameters: f_c, Gain",
        "second order high shelving, parameters: f_c, Q, Gain",
        "second order peak, parameters: f_c, Q, Gain",
        "second order notch, parameters: f_c, Q",
        "first order all pass, parameters: f_c",
        "second order all pass, parameters: f_c, Q"};
    EXPECT_EQ(itemsOf(ui._eqTypeComboBox), types);
    EXPECT_EQ(ui._eqTypeComboBox->currentIndex(), 0);
    // 13 is the number of EQ types listed above, so the whole list opens without scrolling.
    EXPECT_EQ(ui._eqTypeComboBox->maxVisibleItems(), 13);
    EXPECT_EQ(ui.label_2->text(), QStringLiteral("EQ type:"));
    EXPECT_TRUE(ui._filterEnabledGroupBox->isCheckable());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._filterEnabledGroupBox->title(), QStringLiteral("Enabled"));
    EXPECT_FALSE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_EQ(ui._enableNosieAdditionCheckBox->text(), QStringLiteral("Enable noise addition to avoid denormals"));
    EXPECT_EQ(ui._resetFilterPushButton->text(), QStringLiteral("Reset filter"));
    EXPECT_EQ(ui._resetFilterPushButton->minimumWidth(), 133);
    // The graph starts with an empty curve, and only a filter later hands one over.
    EXPECT_TRUE(ui._graphWidget->curve().isEmpty());
    EXPECT_EQ(ui._graphWidget->parentWidget(), ui._filterEnabledGroupBox);
    EXPECT_EQ(ui._graphWidget->minimumHeight(), 50);
    for (QComboBox* combo : {ui._param1UIDComboBox, ui._param2UIDComboBox, ui._param3UIDComboBox}) {
        EXPECT_EQ(itemsOf(combo), kIds);
        EXPECT_EQ(combo->currentIndex(), 0);
    }
    for (QLabel* value : {ui._param1ValueLabel, ui._param2ValueLabel, ui._param3ValueLabel}) {
        EXPECT_EQ(value->text(), QStringLiteral("100"));
        EXPECT_EQ(value->minimumWidth(), 40);
    }
    for (QLabel* id : {ui.label_9, ui.label, ui.label_13})
        EXPECT_EQ(id->text(), QStringLiteral("Effect uinique ID"));
    EXPECT_EQ(ui.groupBox_3->title(), QStringLiteral("Frequency in Hz, CutOff or Mid"));
    EXPECT_EQ(ui.groupBox->title(), QStringLiteral("Q"));
    EXPECT_EQ(ui.groupBox_4->title(), QStringLiteral("Amplification in dB"));
    EXPECT_EQ(ui._param1HorizontalSlider->parentWidget(), ui.groupBox_3);
    EXPECT_EQ(ui._param2HorizontalSlider->parentWidget(), ui.groupBox);
    EXPECT_EQ(ui._param3HorizontalSlider->parentWidget(), ui.groupBox_4);
    // Only row 1 keeps room under its title.
    EXPECT_EQ(ui.groupBox_3->styleSheet(), kTitledGroupStyle);
    EXPECT_EQ(ui.groupBox->styleSheet(), kGroupStyle);
    EXPECT_EQ(ui.groupBox_4->styleSheet(), kGroupStyle);
    EXPECT_EQ(ui._filterEnabledGroupBox->styleSheet(), kGroupStyle);
    EXPECT_TRUE(keepsItsName<Ui_parameq_settings_pane>());
}

TEST_F(ParamEqForm, TheGraphTakesTheSpareHeight)
{
    QWidget root;
    Ui_parameq_settings_pane ui;
    ui.setupUi(&root);
    settle(root, {445, 434});
    const int graph = ui._graphWidget->height();
    // This is the room between the reset button's last row and the group box's bottom edge, and it
    // must stay fixed while the pane grows for the growth to be credited to the graph.
    const int belowReset = ui._filterEnabledGroupBox->height() - ui._resetFilterPushButton->geometry().bottom();
    EXPECT_GE(graph, 50);
    // right() + 1 is the first pixel after the label, so the combo must start exactly one layout
    // spacing later.
    EXPECT_EQ(ui._eqTypeComboBox->x(), ui.label_2->geometry().right() + 1 + ui.horizontalLayout_6->spacing());
    EXPECT_GT(ui._eqTypeComboBox->width(), ui.label_2->width());
    // The layout may ask for a little more than the form's own size (the
    // type list is as wide as its longest item): the taller pane grows from
    // what the first one got.
    const QSize first = root.size();
    settle(root, first + QSize(0, 300));
    ASSERT_EQ(root.size(), first + QSize(0, 300));
    // All 300 extra pixels go to the graph, for example from 120 to 420, and none of them go below
    // the reset button.
    EXPECT_EQ(ui._graphWidget->height(), graph + 300);
    EXPECT_EQ(ui._filterEnabledGroupBox->height() - ui._resetFilterPushButton->geometry().bottom(), belowReset);
    // Too low a pane still leaves the graph 50 pixels.
    settle(root, {445, 200});
    EXPECT_GE(ui._graphWidget->height(), 50);
    EXPECT_GE(root.minimumSizeHint().height(), ui._graphWidget->height());
}

TEST_F(ReverbForm, SetupAloneGivesTheInitialStatesAndLists)
{
    QWidget unnamed;
    Ui_reverb_settings_pane ui;
    ui.setupUi(&unnamed);
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("reverb_settings_pane"));
    EXPECT_EQ(unnamed.size(), QSize(583, 493));
    EXPECT_EQ(itemsOf(ui._loadPresetComboBox),
              (QStringList{"Medium sized concert hall", "Large concert hall", "Rich plate", "Large cathedral",
                           "Small room", "Alternative room 1", "Alternative room 2"}));
    EXPECT_EQ(ui._loadPresetComboBox->currentIndex(), 0);
    EXPECT_EQ(ui.label_4->text(), QStringLiteral("Load preset"));
    EXPECT_EQ(itemsOf(ui._holdComboBox), (QStringList{"On", "Off", "Accumulate"}));
    EXPECT_EQ(ui._holdComboBox->currentIndex(), 0);
    EXPECT_EQ(ui.label_2->text(), QStringLiteral("Hold reverb(experimental):"));
    EXPECT_EQ(ui._holdComboBox->toolTip(),
              QStringLiteral(
                  "<html><head/><body><p>experimental/effect function: if hold is set to _HOLD_ON, the current "
                  "reverberation tail is repeated until the function is called with parameter _HOLD_OFF.</p><p> The "
                  "sound color will change dependent of fLPAmount.</p><p> If eHold is set to _HOLD_ACCUMULATE, the "
                  "reverb tail will accumulate with the new input signal  (THIS COULD LEAD TO CLIPPING VERY "
                  "FAST!)</p></body></html>"));
    // findChildren searches all descendants, not just direct children, so every nested label and
    // slider is checked for an empty tooltip.
    const QList<QWidget*> all = unnamed.findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (widget != ui._holdComboBox) {
            EXPECT_TRUE(widget->toolTip().isEmpty()) << widget->objectName().toStdString();
        }
    }
    const QStringList titles{"Wetness(dry when 0 to wet when 1)", "Predelay(seconds)", "Bass boost(dB)",
                             "Low pass cutoff frequency", "Amount of low pass filtering(percents)",
                             "Reverberation time(seconds)", "Amount of ER/LR gain",
                             "Amount of the early reflections(dB)", "Amount of the late reverberation(dB)",
                             "Liveness of the reverberation tail(percent)",
                             "Diffusion of the reverberation tail(percent)",
                             "Steepenss of the reverberation tail(percent)"};
    // The boxes are listed in parameter order, not in name order, so the i-th box holds the
    // widgets numbered i + 1. For example, groupBox_2 is fourth and holds _param4HorizontalSlider.
    const QList<QGroupBox*> boxes{ui.groupBox_3, ui.groupBox,    ui.groupBox_4,  ui.groupBox_2,
                                  ui.groupBox_5, ui.groupBox_7,  ui.groupBox_8,  ui.groupBox_9,
                                  ui.groupBox_10, ui.groupBox_11, ui.groupBox_12, ui.groupBox_13};
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->title(), titles[i]);
        EXPECT_EQ(boxes[i]->styleSheet(), kGroupStyle);
        auto* slider = boxes[i]->findChild<FloatTripleSlider*>(QStringLiteral("_param%1HorizontalSlider").arg(i + 1));
        // The slider is only checked, not used, so a missing one is reported and the loop goes on,
        // while the label and combo below must exist before they are read.
        EXPECT_NE(slider, nullptr) << i + 1;
        auto* value = boxes[i]->findChild<QLabel*>(QStringLiteral("_param%1ValueLabel").arg(i + 1));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), QStringLiteral("100"));
        auto* ids = boxes[i]->findChild<QComboBox*>(QStringLiteral("_param%1UIDComboBox").arg(i + 1));
        ASSERT_NE(ids, nullptr);
        EXPECT_EQ(itemsOf(ids), kIds);
        EXPECT_EQ(ids->currentIndex(), 0);
        EXPECT_EQ(boxes[i]->findChildren<QCheckBox*>().size(), 0);
    }
    EXPECT_EQ(ui._filterEnabledGroupBox->styleSheet(), kGroupStyle);
    EXPECT_TRUE(ui._filterEnabledGroupBox->isCheckable());
    EXPECT_EQ(ui._resetFilterPushButton->minimumWidth(), 133);
    EXPECT_TRUE(keepsItsName<Ui_reverb_settings_pane>());
}

TEST_F(ReverbForm, ColumnsPackUnderTheCentredPresetLineAndTheSpacerTakesTheRest)
{
    QWidget root;
    Ui_reverb_settings_pane ui;
    ui.setupUi(&root);
    settle(root, {583, 493});
    const QList<QGroupBox*> left{ui.groupBox_3, ui.groupBox, ui.groupBox_4, ui.groupBox_2, ui.groupBox_5, ui.groupBox_7};
    const QList<QGroupBox*> right{ui.groupBox_8,  ui.groupBox_9,  ui.groupBox_10,
                                  ui.groupBox_11, ui.groupBox_12, ui.groupBox_13};
    // i runs from 1 to 5, so five neighbouring pairs per column are checked. The left column packs
    // its boxes one pixel apart and the right column three.
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(gapBelow(left[i - 1], left[i]), 1) << i;
        EXPECT_EQ(gapBelow(right[i - 1], right[i]), 3) << i;
    }
    EXPECT_EQ(ui.groupBox_3->y(), ui.groupBox_8->y());
    // Within a row the ID line follows the slider line without a gap, but
    // row 3 keeps the style's spacing.
    for (QGroupBox* box : left + right) {
        auto* rows = qobject_cast<QVBoxLayout*>(box->layout());
        ASSERT_NE(rows, nullptr);
        // The first two items of each box's vertical layout are the slider line and the ID line,
        // and their gap is measured between those two layouts.
        const int gap = gapBelow(rows->itemAt(0)->layout(), rows->itemAt(1)->layout());
        if (box == ui.groupBox_4) {
            EXPECT_GT(gap, 0);
        } else {
            EXPECT_EQ(gap, 0) << box->objectName().toStdString();
        }
    }
    for (int width : {583, 1100}) {
        SCOPED_TRACE(width);
        settle(root, {width, 493});
        // before is the room left of the label less 9 pixels, and after is the room right of the
        // combo. Equal rooms within two spacings plus one, for example 13 pixels at a spacing of
        // 6, mean the label and combo sit centred at both widths.
        const int before = ui.label_4->x() - 9 - ui.horizontalLayout_3->geometry().left();
        const int after = ui.horizontalLayout_3->geometry().right() - ui._loadPresetComboBox->geometry().right();
        EXPECT_NEAR(before, after, 2 * ui.horizontalLayout_3->spacing() + 1);
        EXPECT_GE(ui._loadPresetComboBox->width(), 160);
    }
    settle(root, {583, 493});
    // Everything above the spacer is recorded at the designed height, so the taller pane can show
    // that the extra 407 pixels land below the hold line.
    const int holdY = ui._holdComboBox->y();
    const int firstRowY = ui.groupBox_3->y();
    const int underColumns = ui._holdComboBox->y() - ui.groupBox_7->geometry().bottom();
    EXPECT_LT(ui._holdComboBox->x(), ui._resetFilterPushButton->x());
    settle(root, {583, 900});
    EXPECT_EQ(ui._holdComboBox->y(), holdY);
    EXPECT_EQ(ui.groupBox_3->y(), firstRowY);
    // The hold combo's distance from the left column's last box is unchanged, so neither the
    // columns nor their rows stretch with the height.
    EXPECT_EQ(ui._holdComboBox->y() - ui.groupBox_7->geometry().bottom(), underColumns);
}

} // namespace eq_reverb_forms_test
