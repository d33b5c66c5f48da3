// The binding dialogs' live widget trees against their fixtures
// (trees/<form>.tree), and the ranges and starting values of their spin
// boxes, which the tree does not show.
#include "controllers/editor/hid_message_edit.h"
#include "controllers/editor/midi_message_edit.h"
#include "controllers/editor/value_edit.h"

#include "controllers/editor/binding_dialog_support.h"
#include "ui/support/widget_tree_dump.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <array>

namespace {

using binding_dialog_test::child;

// The tree of `root` against trees/<form>.tree; a failure shows the whole
// live tree, from which a changed form's fixture is checked line by line.
::testing::AssertionResult matchesTree(const QWidget& root, const char* form)
{
    // The folder comes from ORVANE_BINDING_DIALOG_TREES; "midi_message_edit", for example, is read
    // from that folder's midi_message_edit.tree.
    const QString path = QStringLiteral(ORVANE_BINDING_DIALOG_TREES "/%1.tree").arg(QString::fromLatin1(form));
    ::testing::AssertionResult result = orvane::test::views::treeMatchesFixture(&root, path);
    // The full dump is appended only on a mismatch, so a passing test prints nothing.
    if (!result)
        result << "\nthe live tree:\n"
               << orvane::test::views::dumpWidgetTree(&root).join(QLatin1Char('\n')).toStdString();
    return result;
}

// One expected spin box: its object name, and the minimum, maximum and starting value it must
// have.
struct SpinRange {
    const char* name;
    int minimum;
    int maximum;
    int value;
};

// Checks each listed QSpinBox by object name. A name with no match is already a failure from
// child() and is skipped.
void expectRanges(const QWidget& dialog, std::initializer_list<SpinRange> ranges)
{
    for (const SpinRange& range : ranges) {
        const auto* spin = child<QSpinBox>(dialog, range.name);
        if (spin == nullptr)
            continue;
        // The name goes into each message, so a failure says which box is wrong.
        EXPECT_EQ(spin->minimum(), range.minimum) << range.name;
        EXPECT_EQ(spin->maximum(), range.maximum) << range.name;
        EXPECT_EQ(spin->value(), range.value) << range.name;
    }
}

class BindingDialogTrees : public ::testing::Test {
protected:
    // Every dialog is built under the Fusion style, whatever the platform's default style is.
    void SetUp() override { QApplication::setStyle(QStringLiteral("Fusion")); }
};

TEST_F(BindingDialogTrees, ValueDialog)
{
    dj::UIActionEnum action = dj::ACTION_play;
    dj::UIChannelIdEnum channel = dj::CHANNEL_deck1;
    dj::control_value value;
    value.kind = dj::VALUE_set;
    // Four condition slots, all -1, passed to the dialog as a raw array.
    std::array<int, 4> conditions{-1, -1, -1, -1};
    // The dialog gets pointers to these locals, which are declared before it and so outlive it.
    dj::value_edit dialog(&action, &channel, &value, conditions.data());
    EXPECT_TRUE(matchesTree(dialog, "value_edit"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Form"));
    expectRanges(dialog, {{"_valueIntSpinBox", 0, 16384, 0}});
    EXPECT_FALSE(child<QGroupBox>(dialog, "groupBox")->isCheckable());
}

TEST_F(BindingDialogTrees, MidiControlDialog)
{
    // A default control gives the dialog its starting values, which the ranges below check.
    dj::midi_message_edit dialog(dj::ConsoleControl{});
    EXPECT_TRUE(matchesTree(dialog, "midi_message_edit"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MIDI message editor"));
    expectRanges(dialog, {{"_intervalSpinBox", 0, 10000, 0},
                          {"_minIntervalMinSpinBox", 0, 127, 127},
                          {"_minIntervalMaxSpinBox", 0, 127, 64},
                          {"_maxIntervalMinSpinBox", 0, 127, 1},
                          {"_maxIntervalMaxSpinBox", 0, 127, 63},
                          {"_inputOnSpinBox", 0, 127, 127},
                          {"_inputOffSpinBox", 0, 127, 0},
                          {"_lsbitOnSpinBox", 0, 127, 127},
                          {"_lsbitOffSpinBox", 0, 127, 0},
                          {"_output1OnSpinBox", 0, 127, 127},
                          {"_output1OffSpinBox", 0, 127, 0},
                          {"_output2OnSpinBox", 0, 127, 127},
                          {"_output2OffSpinBox", 0, 127, 0}});
    // The ratio is a QDoubleSpinBox, so expectRanges does not cover it and it is checked here: no
    // decimals, maximum 1024, steps of 4, starting at 128.
    const auto* ratio = child<QDoubleSpinBox>(dialog, "_ratioSpinBox");
    EXPECT_EQ(ratio->decimals(), 0);
    EXPECT_EQ(ratio->maximum(), 1024.0);
    EXPECT_EQ(ratio->singleStep(), 4.0);
    EXPECT_EQ(ratio->value(), 128.0);
    // These four groups can be switched on and off, while the plain "groupBox" cannot.
    for (const char* group : {"_inputGroupBox", "_lsbitGroupBox", "_output1GroupBox", "_output2GroupBox"})
        EXPECT_TRUE(child<QGroupBox>(dialog, group)->isCheckable()) << group;
    EXPECT_FALSE(child<QGroupBox>(dialog, "groupBox")->isCheckable());
    // The input type radios form a group of three and the output type radios a group of two, each
    // under its object name.
    const auto* inputTypes = child<QRadioButton>(dialog, "_typePadRadioButton")->group();
    ASSERT_NE(inputTypes, nullptr);
    EXPECT_EQ(inputTypes->objectName(), QStringLiteral("inputTypeButtonGroup"));
    EXPECT_EQ(inputTypes->buttons().size(), 3);
    const auto* outputTypes = child<QRadioButton>(dialog, "_outputTypeSliderRadioButton")->group();
    ASSERT_NE(outputTypes, nullptr);
    EXPECT_EQ(outputTypes->objectName(), QStringLiteral("outputTypeButtonGroup"));
    EXPECT_EQ(outputTypes->buttons().size(), 2);
}

TEST_F(BindingDialogTrees, HidControlDialog)
{
    dj::hid_message_edit dialog(dj::ConsoleControl{});
    EXPECT_TRUE(matchesTree(dialog, "hid_message_edit"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Form"));
    // One below INT_MAX (2147483647).
    constexpr int kLargest = 2147483646;
    expectRanges(dialog, {{"_stepsPerTurnSpinBox", 0, 9999999, 0},
                          {"_inputReportIDSpinBox", 0, 255, 0},
                          {"_inputBitOffsetSpinBox", 0, kLargest, 0},
                          {"_inputBitLengthSpinBox", 1, 512, 1},
                          {"_inputMinSpinBox", 0, kLargest, 0},
                          {"_inputMaxSpinBox", 0, kLargest, 1},
                          {"_outputReportIDSpinBox", 0, 127, 0},
                          {"_outputReportLengthSpinBox", 0, kLargest, 0},
                          {"_outputBitOffsetSpinBox", 0, kLargest, 0},
                          {"_outputBitLengthSpinBox", 1, 512, 1},
                          {"_outputMinSpinBox", 0, kLargest, 0},
                          {"_outputMaxSpinBox", 0, kLargest, 1}});
    for (const char* group : {"_inputGroupBox", "_outputGroupBox", "_output2GroupBox"})
        EXPECT_TRUE(child<QGroupBox>(dialog, group)->isCheckable()) << group;
    EXPECT_FALSE(child<QGroupBox>(dialog, "groupBox")->isCheckable());
    // Ok is the default button, so Enter in the dialog presses it.
    EXPECT_TRUE(child<QPushButton>(dialog, "_OKPushButton")->isDefault());
}

}  // namespace
