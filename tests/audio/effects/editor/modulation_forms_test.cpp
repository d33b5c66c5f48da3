// The delay and chorus/flanger panes' forms on their own (no filter): names,
// texts, combo entries, initial states and the sizes the forms set.
#include "audio/effects/editor/float_triple_slider.h"
#include "audio/effects/editor/modulation_pane_parts.h"
#include "ui_chorusflanger_settings_pane.h"
#include "ui_delay_settings_pane.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

QStringList entries(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// What both forms share, right after setupUi on an unnamed container.
template <class Form>
void expectSharedInitialStates(QWidget& root, Form& ui)
{
    EXPECT_EQ(root.windowTitle(), QStringLiteral("Form"));
    EXPECT_TRUE(ui._filterEnabledGroupBox->isCheckable());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_EQ(ui._filterEnabledGroupBox->title(), QStringLiteral("Enabled"));
    EXPECT_TRUE(ui._useBpmCheckBox->isChecked());
    EXPECT_EQ(ui._useBpmCheckBox->text(), QStringLiteral("Use BPM"));
    EXPECT_EQ(ui._useBpmCheckBox->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(root.findChildren<QCheckBox*>(QStringLiteral("_useBpmCheckBox")).size(), 1);
    EXPECT_FALSE(ui._enableNosieAdditionCheckBox->isChecked());
    EXPECT_EQ(ui._enableNosieAdditionCheckBox->text(), QStringLiteral("Enable noise addition to avoid denormals"));
    EXPECT_EQ(entries(ui._lfoTypeComboBox), (QStringList{"Sinusoidal oscillator", "Saw oscillator",
                                                         "Triangular oscillator", "No oscillator"}));
    EXPECT_EQ(ui._lfoTypeComboBox->currentIndex(), 0);
    EXPECT_EQ(entries(ui._phaseDifferenceComboBox), (QStringList{"0", "90", "180", "270"}));
    EXPECT_EQ(ui._phaseDifferenceComboBox->currentIndex(), 0);
    EXPECT_LE(ui._phaseDifferenceComboBox->maximumWidth(), 40);
    EXPECT_EQ(ui.label_2->text(), QStringLiteral("Lfo type:"));
    EXPECT_EQ(ui.label_3->text(), QStringLiteral("Phase difference between channels"));
    EXPECT_FALSE(ui._resetFilterPushButton->isHidden());
    EXPECT_EQ(ui._resetFilterPushButton->text(), QStringLiteral("Reset filter"));
    EXPECT_GE(ui._resetFilterPushButton->minimumWidth(), 133);
    for (const dj::audio::PaneRow& row : dj::audio::modulationRowsOf(ui)) {
        EXPECT_EQ(entries(row.mapping), (QStringList{"NA", "1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(row.mapping->currentIndex(), 0);
        EXPECT_EQ(row.value->text(), QStringLiteral("100"));
        EXPECT_GE(row.value->minimumWidth(), 40);
        EXPECT_EQ(row.slider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
    const QString id = QStringLiteral("Effect uinique ID");
    int idLabels = 0;
    for (const QLabel* label : root.findChildren<QLabel*>())
        idLabels += label->text() == id ? 1 : 0;
    EXPECT_EQ(idLabels, 9);
}

// The row titles, top to bottom of the left column and then the right.
template <class Form>
QStringList titles(Form& ui)
{
    QStringList texts;
    for (const dj::audio::PaneRow& row : dj::audio::modulationRowsOf(ui))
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
    expectSharedInitialStates(root, ui);
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox_4);  // the mean delay's row
    EXPECT_EQ(titles(ui), (QStringList{"Modulation range in relation to current delay", "Modulation frequency (Hz)",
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
    expectSharedInitialStates(root, ui);
    EXPECT_EQ(ui._useBpmCheckBox->parentWidget(), ui.groupBox);  // the modulation frequency's row
    EXPECT_EQ(ui.label_4->text(), QStringLiteral("Load preset"));
    EXPECT_EQ(entries(ui._loadPresetComboBox), (QStringList{"default chorus", "white chorus (feedback)", "flanger",
                                                            "flanger (feedback)", "vibrato"}));
    EXPECT_EQ(ui._loadPresetComboBox->currentIndex(), 0);
    EXPECT_GE(ui._loadPresetComboBox->minimumWidth(), 160);
    EXPECT_EQ(titles(ui), (QStringList{"Modulation range peak to peak that is added to delay",
                                       "Modulation frequency (Hz)", "Delay (seconds)", "Amount of feedback",
                                       "Amount of feedforward (modulation output)",
                                       "Amount of blend (modulation input)", "Amount of low pass filtering in feedback",
                                       "Amount of cross feedback between channels",
                                       "Amount of effect (this is closely related to blend)"}));
}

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
}

} // namespace
