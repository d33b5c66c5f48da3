// The bit crusher pane's form on its own (no filter): names, texts, initial
// states, sizes and the order of its rows.
#include "audio/effects/editor/float_triple_slider.h"
#include "ui_bitcrush_settings_pane.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

TEST(BitCrushForm, SetupAloneGivesTheInitialStates)
{
    // A widget with no name, so setupUi gives it the form's own object name.
    QWidget unnamed;
    Ui_bitcrush_settings_pane ui;
    ui.setupUi(&unnamed);
    EXPECT_EQ(unnamed.objectName(), QStringLiteral("bitcrush_settings_pane"));
    EXPECT_EQ(unnamed.size(), QSize(394, 380));
    EXPECT_TRUE(ui._filterEnabledGroupBox->isCheckable());
    EXPECT_TRUE(ui._filterEnabledGroupBox->isChecked());
    EXPECT_FALSE(ui._overflowCheckBox->isChecked());
    EXPECT_EQ(ui._overflowCheckBox->text(), QStringLiteral("Enable overflow of values above clipping threshold"));
    // The bare form shows the reset button; the filled panes in the other tests hide it.
    EXPECT_FALSE(ui._resetFilterPushButton->isHidden());
    EXPECT_EQ(ui._resetFilterPushButton->text(), QStringLiteral("Reset filter"));
    EXPECT_GE(ui._resetFilterPushButton->minimumWidth(), 133);
    // In this list the index equals the effect ID for 1..6, with index 0 meaning no mapping.
    const QStringList ids{"NA", "1", "2", "3", "4", "5", "6"};
    for (QComboBox* combo : {ui._param1UIDComboBox, ui._param2UIDComboBox, ui._param3UIDComboBox}) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, ids);
        EXPECT_EQ(combo->currentIndex(), 0);
    }
    // Each value label starts as "100" until a pane writes the real value, and keeps at least 40
    // px.
    for (QLabel* value : {ui._param1ValueLabel, ui._param2ValueLabel, ui._param3ValueLabel}) {
        EXPECT_EQ(value->text(), QStringLiteral("100"));
        EXPECT_EQ(value->minimumWidth(), 40);
    }
    // Each row's ID label carries the same text.
    for (QLabel* id : {ui.label, ui.label_7, ui.label_9})
        EXPECT_EQ(id->text(), QStringLiteral("Effect uinique ID"));
    // The bit depth slider expands sideways and lives inside the first group box.
    EXPECT_EQ(ui._param1HorizontalSlider->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(ui._param1HorizontalSlider->parentWidget(), ui.groupBox);
}

TEST(BitCrushForm, NamedContainerKeepsItsNameAndRowsStandInOrder)
{
    // This widget is named before setupUi, and it must keep that name.
    QWidget named;
    named.setObjectName(QStringLiteral("mine"));
    Ui_bitcrush_settings_pane ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
    QStringList order;
    // Walks the main layout in order and records each item as a widget name, a nested layout name,
    // or "spacer".
    for (int i = 0; i < ui.verticalLayout_2->count(); ++i) {
        if (QWidget* widget = ui.verticalLayout_2->itemAt(i)->widget())
            order << widget->objectName();
        else if (QLayout* layout = ui.verticalLayout_2->itemAt(i)->layout())
            order << layout->objectName();
        else
            order << QStringLiteral("spacer");
    }
    // The rows run from top to bottom as bit depth, downsample, threshold, overflow checkbox,
    // button line, then a trailing spacer.
    EXPECT_EQ(order, (QStringList{"groupBox", "groupBox_2", "groupBox_3", "_overflowCheckBox", "horizontalLayout_4",
                                  "spacer"}));
    EXPECT_EQ(ui.groupBox->title(), QStringLiteral("Output bit depth"));
    EXPECT_EQ(ui.groupBox_2->title(), QStringLiteral("Downsample factor"));
    EXPECT_EQ(ui.groupBox_3->title(), QStringLiteral("Clipping threshold in dB"));
    // The first item of horizontalLayout takes stretch 1.
    EXPECT_EQ(ui.horizontalLayout->stretch(0), 1);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Only the right and bottom margins of this layout are checked.
    ui.horizontalLayout_3->getContentsMargins(&left, &top, &right, &bottom);
    EXPECT_EQ(right, 9);
    EXPECT_EQ(bottom, 4);
}

} // namespace
