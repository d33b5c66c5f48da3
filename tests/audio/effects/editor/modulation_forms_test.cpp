// The delay, chorus/flanger and phaser panes' forms on their own (no
// filter): names, texts, combo entries, initial states, the sizes the forms
// set and how their lines share a wider pane.
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "audio/effects/editor/resonance_lp_pane.h"
#include "ui_chorusflanger_settings_pane.h"
#include "ui_delay_settings_pane.h"
#include "ui_phaser_settings_pane.h"
#include "ui_resonancelp_settings_pane.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>

#include <gtest/gtest.h>

namespace {

// Lists a combo's item texts in index order so that a whole combo can be compared with one
// QStringList.
QStringList entries(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// What the forms share, right after setupUi on an unnamed container; the
// phase combo is at most `phaseWidth` wide.
template <class Form, std::size_t N>
void expectSharedInitialStates(QWidget& root, Form& ui, const std::array<dj::audio::PaneRow, N>& rows,
                               int phaseWidth)
{
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Form"));
    EXPECT_TRUE(ui._filterEnabledGroupBox->isCheckable());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._filterEnabledGroupBox->title(), QStringLiteral("Enabled"));
    EXPECT_TRUE(ui._useBpmCheckBox->isChecked());
    EXPECT_EQ(ui._useBpmCheckBox->text(), QStringLiteral("Use BPM"));
    EXPECT_EQ(ui._useBpmCheckBox->layoutDirection(), Qt::RightToLeft);
    // Exactly one "Use BPM" box per form, which is why each form test can locate it by its parent
    // alone.
    EXPECT_EQ(root.findChildren<QCheckBox*>(QStringLiteral("_useBpmCheckBox")).size(), 1);
    EXPECT_FALSE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_EQ(ui._enableNosieAdditionCheckBox->text(), QStringLiteral("Enable noise addition to avoid denormals"));
    EXPECT_EQ(entries(ui._lfoTypeComboBox), (QStringList{"Sinusoidal oscillator", "Saw oscillator",
                                                         "Triangular oscillator", "No oscillator"}));
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), 0);
    EXPECT_EQ(entries(ui._phaseDifferenceComboBox), (QStringList{"0", "90", "180", "270"}));
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), 0);
    // The cap differs by form: 40 for the delay, chorus/flanger and low-pass forms, 45 for the
    // phaser.
    EXPECT_EQ(ui._phaseDifferenceComboBox->maximumWidth(), phaseWidth);
    EXPECT_EQ(ui.label_2->text(), QStringLiteral("Lfo type:"));
    EXPECT_EQ(ui.label_3->text(), QStringLiteral("Phase difference between channels"));
    EXPECT_FALSE(ui._resetFilterPushButton->isHidden());
    EXPECT_EQ(ui._resetFilterPushButton->text(), QStringLiteral("Reset filter"));
    // A lower bound, because the style may make the button wider than the form's minimum.
    EXPECT_GE(ui._resetFilterPushButton->minimumWidth(), 133);
    // Each row has a mapping combo of "NA" plus 1 to 6 starting on "NA", a value label reading
    // "100" and a slider that grows sideways.
    for (const dj::audio::PaneRow& row : rows) {
        EXPECT_EQ(entries(row.mapping), (QStringList{"NA", "1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(row.mapping->currentIndex(), 0);
        EXPECT_EQ(row.value->text(), QStringLiteral("100"));
        EXPECT_GE(row.value->minimumWidth(), 40);
        EXPECT_EQ(row.slider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
    // Compared letter for letter with the text the forms set, including its spelling.
    const QString id = QStringLiteral("Effect uinique ID");
    int idLabels = 0;
    for (const QLabel* label : root.findChildren<QLabel*>())
        idLabels += label->text() == id ? 1 : 0;
    // One ID label per row, so the count must equal the number of rows passed in.
    EXPECT_EQ(idLabels, int(N));
}

// The box layout below `layout` that holds `widget`.
QBoxLayout* lineOf(QLayout* layout, QWidget* widget)
{
    // Depth-first: the layout that directly holds the widget wins. If that holder is not a box
    // layout, the qobject_cast yields null and the search stops there with null.
    if (layout->indexOf(widget) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        // Only nested layouts are followed; a widget placed inside a child widget's own layout is
        // not reached.
        if (QLayout* inner = layout->itemAt(i)->layout()) {
            if (QBoxLayout* found = lineOf(inner, widget))
                return found;
        }
    }
    // Null when no layout under `layout` holds the widget.
    return nullptr;
}

// The row titles, top to bottom of the left column and then the right.
template <std::size_t N>
QStringList titles(const std::array<dj::audio::PaneRow, N>& rows)
{
    QStringList texts;
    for (const dj::audio::PaneRow& row : rows)
        texts << static_cast<QGroupBox*>(row.slider->parentWidget())->title();
    return texts;
}

TEST(ModulationPaneForms, DelayFormAlone)
{
    QWidget root;
    Ui_delay_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("delay_settings_pane"));
    EXPECT_EQ(root.size(), QSize(611, 524));
    // The delay rows come from modulationRowsOf, the same helper the titles check uses, so both
    // checks see the same nine rows in the same order.
    expectSharedInitialStates(root, ui, dj::audio::modulationRowsOf(ui), 40);
    // In the delay form "Use BPM" sits in the mean delay's group box, while the other forms put it
    // in the modulation frequency's group box.
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox_4);  // the mean delay's row
    EXPECT_EQ(titles(dj::audio::modulationRowsOf(ui)), (QStringList{"Modulation range in relation to current delay", "Modulation frequency (Hz)",
                                       "Mean delay (seconds)", "Amount of feedback", "Amount of dry", "Amount of wet",
                                       "Low pass amount in feedback", "Amount of cross feedback between channels",
                                       "Amount of wetness(this is closely related to blend)"}));
}

TEST(ModulationPaneForms, ChorusFlangerFormAlone)
{
    QWidget root;
    Ui_chorusflanger_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("chorusflanger_settings_pane"));
    EXPECT_EQ(root.size(), QSize(649, 552));
    expectSharedInitialStates(root, ui, dj::audio::modulationRowsOf(ui), 40);
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox);  // the modulation frequency's row
    EXPECT_EQ(ui.label_4->text(), QStringLiteral("Load preset"));
    EXPECT_EQ(entries(ui._loadPresetComboBox), (QStringList{"default chorus", "white chorus (feedback)", "flanger",
                                                            "flanger (feedback)", "vibrato"}));
    EXPECT_EQ(ui._loadPresetComboBox->currentIndex(), 0);
    // A lower bound, because the longest preset text may need more width than the minimum the form
    // sets.
    EXPECT_GE(ui._loadPresetComboBox->minimumWidth(), 160);
    EXPECT_EQ(titles(dj::audio::modulationRowsOf(ui)), (QStringList{"Modulation range peak to peak that is added to delay",
                                       "Modulation frequency (Hz)", "Delay (seconds)", "Amount of feedback",
                                       "Amount of feedforward (modulation output)",
                                       "Amount of blend (modulation input)", "Amount of low pass filtering in feedback",
                                       "Amount of cross feedback between channels",
                                       "Amount of effect (this is closely related to blend)"}));
}

TEST(ModulationPaneForms, PhaserFormAlone)
{
    QWidget root;
    Ui_phaser_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("phaser_settings_pane"));
    EXPECT_EQ(root.size(), QSize(567, 522));
    expectSharedInitialStates(root, ui, dj::audio::modulationRowsOf(ui), 45);
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox);  // the modulation frequency's row
    EXPECT_EQ(titles(dj::audio::modulationRowsOf(ui)), (QStringList{"Modulation range", "Modulation frequency (Hz)", "Amount of feedback",
                                       "Amount of feedforward (modulation output)",
                                       "Amount of blend (modulation input)", "Low pass amount in feedback",
                                       "Crosschannel amount of processed samples", "Amount of effect(Wetness)",
                                       "Number of phaser stages"}));
    // No widget in the phaser form carries a tooltip; the object name identifies any widget that
    // does.
    for (const QWidget* w : root.findChildren<QWidget*>())
        EXPECT_TRUE(w->toolTip().isEmpty()) << w->objectName().toStdString();
}

TEST(ModulationPaneForms, ResonanceLpFormAlone)
{
    QWidget root;
    Ui_resonancelp_settings_pane ui;
    ui.setupUi(&root);
    EXPECT_EQ(root.objectName(), QStringLiteral("resonancelp_settings_pane"));
    EXPECT_EQ(root.size(), QSize(673, 446));
    // The low-pass form has only the four rows from lowPassRowsOf, yet the shared checks
    // (oscillator combos, "Use BPM", one ID label per row) still apply.
    expectSharedInitialStates(root, ui, dj::audio::lowPassRowsOf(ui), 40);
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox);  // the modulation frequency's row
    EXPECT_EQ(titles(dj::audio::lowPassRowsOf(ui)),
              (QStringList{"Modulation between the CutOff and the Depth(Hz)", "Modulation frequency(Hz)",
                           "Cut-off frequency(Hz)", "Filter resonance at cutoff"}));
    // A Maximum policy keeps the ID label no wider than its size hint, which the larger-pane test
    // below relies on.
    EXPECT_EQ(ui.label->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

// Wider and taller than its own size, the resonant low-pass keeps the phase
// combo at 40 px with the label taking the line, and row 2's ID label right
// beside its combo, the spacer taking the spare width after "Use BPM".
TEST(ModulationPaneForms, ResonanceLpLinesInALargerPane)
{
    // Fusion fixes the widget metrics, so widths can be compared with fixed pixel numbers on any
    // platform.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget root;
    Ui_resonancelp_settings_pane ui;
    ui.setupUi(&root);
    root.resize(1200, 900);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // Layout finishes only after the window appears; waiting until the group box has widened past
    // 500 px makes sure the geometries below are final, with a generous timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.groupBox->width() > 500; }, 120000));
    EXPECT_EQ(ui._phaseDifferenceComboBox->width(), 40);
    EXPECT_GT(ui.label_3->width(), ui.label_3->sizeHint().width());
    QBoxLayout* line = lineOf(ui.groupBox->layout(), ui.label);
    ASSERT_NE(line, nullptr);
    // Item 0 of the line is the "Use BPM" box and item 1 the spacer that takes up the spare width.
    const QRect spacer = line->itemAt(1)->geometry();
    const QRect id = ui.label->geometry();
    const QRect combo = ui._param2UIDComboBox->geometry();
    EXPECT_EQ(ui._useBpmCheckBox->geometry().left(), line->geometry().left());
    EXPECT_GT(spacer.width(), 40);
    EXPECT_EQ(id.width(), ui.label->sizeHint().width());
    // QRect::right() is inclusive, so the combo starts one pixel after the label's right edge plus
    // the line's spacing.
    EXPECT_EQ(combo.left(), id.right() + 1 + line->spacing());
    EXPECT_EQ(combo.right(), line->geometry().right());
}

// Wider and taller than its own size, the phaser keeps the phase combo at
// 45 px with the label taking the line, row 2's "Use BPM" box at the left
// end with the ID text starting right after the 40 px spacer and the ID combo
// at the right end, and the rows 3 px apart.
TEST(ModulationPaneForms, PhaserLinesInALargerPane)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QWidget root;
    Ui_phaser_settings_pane ui;
    ui.setupUi(&root);
    root.resize(1100, 900);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.groupBox->width() > 400; }, 120000));
    EXPECT_EQ(ui._phaseDifferenceComboBox->width(), 45);
    EXPECT_GT(ui.label_3->width(), ui.label_3->sizeHint().width());
    QBoxLayout* line = lineOf(ui.groupBox->layout(), ui.label);
    ASSERT_NE(line, nullptr);
    // Asserted so that the geometry read next really belongs to the spacer and not to a widget.
    ASSERT_NE(line->itemAt(1)->spacerItem(), nullptr);
    const QRect spacer = line->itemAt(1)->geometry();
    const QRect id = ui.label->geometry();
    EXPECT_EQ(ui._useBpmCheckBox->geometry().left(), line->geometry().left());
    // Exactly 40: in this form the spacer stays fixed and the ID label takes the spare width.
    EXPECT_EQ(spacer.width(), 40);
    EXPECT_EQ(id.left(), spacer.right() + 1);  // no spacing beside a spacer
    EXPECT_GT(id.width(), ui.label->sizeHint().width());
    EXPECT_EQ(ui._param2UIDComboBox->geometry().right(), line->geometry().right());
    // bottom() is inclusive, so top − bottom − 1 is the gap in pixels between neighbouring group
    // boxes.
    EXPECT_EQ(ui.groupBox->geometry().top() - ui.groupBox_3->geometry().bottom() - 1, 3);
    EXPECT_EQ(ui.groupBox_8->geometry().top() - ui.groupBox_7->geometry().bottom() - 1, 3);
}

// setupUi sets its own object name only on a container that has none, so a name given beforehand
// survives in all four forms.
TEST(ModulationPaneForms, NamedContainersKeepTheirNames)
{
    QWidget delay;
    delay.setObjectName(QStringLiteral("mine"));
    Ui_delay_settings_pane delayUi;
    delayUi.setupUi(&delay);
    EXPECT_EQ(delay.objectName(), QStringLiteral("mine"));
    QWidget chorus;
    chorus.setObjectName(QStringLiteral("ours"));
    Ui_chorusflanger_settings_pane chorusUi;
    chorusUi.setupUi(&chorus);
    EXPECT_EQ(chorus.objectName(), QStringLiteral("ours"));
    QWidget phaser;
    phaser.setObjectName(QStringLiteral("theirs"));
    Ui_phaser_settings_pane phaserUi;
    phaserUi.setupUi(&phaser);
    EXPECT_EQ(phaser.objectName(), QStringLiteral("theirs"));
    QWidget lowPass;
    lowPass.setObjectName(QStringLiteral("yours"));
    Ui_resonancelp_settings_pane lowPassUi;
    lowPassUi.setupUi(&lowPass);
    EXPECT_EQ(lowPass.objectName(), QStringLiteral("yours"));
}

} // namespace
