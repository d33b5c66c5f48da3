// The binding value dialog, offscreen: what opening writes (nothing but a
// temporary kind), what each widget writes through the pointers, the preview
// line, the lists it offers, and the opener keeping the copies only when the
// dialog was accepted.
#include "controllers/editor/value_edit.h"

#include "controllers/editor/binding_dialog_support.h"
#include "controllers/mapping/action_string.h"
#include "controllers/types/console_action.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using binding_dialog_test::child;
using binding_dialog_test::click;

// The four things a binding value dialog edits, as an opener holds them.
struct Binding {
    dj::UIActionEnum action = dj::ACTION_nothing;
    dj::UIChannelIdEnum channel = dj::CHANNEL_default;
    dj::control_value value;
    // -1 in a slot means no condition. The array's data() goes to the dialog as a plain int
    // pointer to four slots.
    std::array<int, 4> conditions{-1, -1, -1, -1};

    // The defaulted == compares all four fields, so one check shows that nothing at all was
    // written.
    bool operator==(const Binding&) const = default;
};

// Builds a value from its kind, number, temporary flag and text; any other field, such as the
// range bounds, keeps its default.
dj::control_value valueOf(int kind, double number = 0.0, bool temporary = false, const QString& text = {})
{
    dj::control_value value;
    value.kind = kind;
    value.value = number;
    value.temporary = temporary;
    value.text = text;
    return value;
}

// The action string of the binding without its takeover part.
QString actionStringOf(const Binding& binding)
{
    // takeover is forced off so the string can be compared with the dialog's preview, which the
    // tests expect never to contain takeover.
    dj::ConsoleAction action;
    action.action = binding.action;
    action.channel = binding.channel;
    action.value = binding.value;
    action.conditions = binding.conditions;
    action.takeover = false;
    return dj::get_string_from_midi_action(action);
}

// The opener: the dialog runs on working copies, which replace the binding
// only when exec() returned Accepted.
bool editBinding(Binding& binding, const std::function<void(QWidget&)>& act)
{
    // The dialog receives pointers into work and writes into it with every edit, so binding
    // changes only through the copy-back below.
    Binding work = binding;
    dj::value_edit dialog(&work.action, &work.channel, &work.value, work.conditions.data());
    // act is given the dialog while exec() runs and must close it itself; the tests do this with
    // OK or Cancel.
    const bool accepted =
        binding_dialog_test::runModal(dialog, {binding_dialog_test::onDialog("dj::value_edit", act)}) ==
        QDialog::Accepted;
    if (accepted)
        binding = work;
    return accepted;
}

class ValueEditDialog : public ::testing::Test {
protected:
    // A shown dialog on `binding`'s own fields.
    dj::value_edit& open()
    {
        // The dialog points straight at the fixture's binding, so each widget change shows up
        // there immediately. A later open() destroys the previous dialog.
        dialog = std::make_unique<dj::value_edit>(&binding.action, &binding.channel, &binding.value,
                                                  binding.conditions.data());
        dialog->show();
        return *dialog;
    }
    QString preview() const { return child<QLabel>(*dialog, "_outputStringLabel")->text(); }
    void choose(const char* comboName, const QString& text) const
    {
        auto* combo = child<QComboBox>(*dialog, comboName);
        // findText gives -1 for a missing row. The ASSERT then ends only this helper, with the
        // text named in the failure.
        const int row = combo->findText(text);
        ASSERT_GE(row, 0) << text.toStdString();
        combo->setCurrentIndex(row);
    }
    void typeInto(const char* lineEditName, const QString& text) const
    {
        auto* edit = child<QLineEdit>(*dialog, lineEditName);
        // Selecting everything first makes the typed keys replace the old text instead of being
        // appended to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    Binding binding;
    std::unique_ptr<dj::value_edit> dialog;
};

TEST_F(ValueEditDialog, OpeningWritesNothingButTheKind)
{
    binding.action = dj::ACTION_play;
    binding.channel = dj::CHANNEL_deck1_sample1;
    // 32766 is above what the spin box shows (16384), yet it stays stored, as the check after the
    // deck change confirms.
    binding.value = valueOf(dj::VALUE_set, 32766.0, true, QStringLiteral("kept"));
    binding.value.range_min = 2.0f;
    binding.conditions = {2, -1, 11, 8};  // 11 has no row in the condition lists
    const Binding before = binding;
    open();
    // Deck, spin box, condition and radio widgets are all set from the fields, yet opening writes
    // none of them back.
    EXPECT_EQ(binding, before);
    // This channel has no row of its own in the list, so the list shows "active" while the preview
    // keeps the channel's own text.
    EXPECT_EQ(child<QComboBox>(*dialog, "_deckComboBox")->currentText(), QStringLiteral("active"));
    EXPECT_EQ(child<QSpinBox>(*dialog, "_valueIntSpinBox")->value(), 16384);
    EXPECT_EQ(child<QComboBox>(*dialog, "comboBoxCondition1")->currentText(), QStringLiteral("2"));
    // Condition 11 selects no row at all rather than a wrong one, and the stored 11 stays.
    EXPECT_EQ(child<QComboBox>(*dialog, "comboBoxCondition3")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(*dialog, "comboBoxCondition4")->currentText(), QStringLiteral("8"));
    EXPECT_TRUE(child<QRadioButton>(*dialog, "_temporaryYesRadioButton")->isChecked());
    EXPECT_TRUE(preview().startsWith(QStringLiteral("chann=1001  action=play"))) << preview().toStdString();

    // Picking a deck writes only the channel; the value keeps 32766, not the 16384 the spin box
    // shows.
    choose("_deckComboBox", QStringLiteral("default"));
    EXPECT_EQ(binding.channel, dj::CHANNEL_default);
    EXPECT_EQ(binding.value.value, 32766.0);  // the spin box was not touched
    EXPECT_TRUE(preview().startsWith(QStringLiteral("chann=default  "))) << preview().toStdString();
}

TEST_F(ValueEditDialog, TemporaryKindOpensAsReset)
{
    binding.value = valueOf(dj::VALUE_temporary, 3.0);
    open();
    // A temporary kind is rewritten to reset on opening, the only write that opening makes; the
    // number 3 stays.
    EXPECT_EQ(binding.value.kind, dj::VALUE_reset);
    EXPECT_EQ(binding.value.value, 3.0);
    EXPECT_EQ(child<QComboBox>(*dialog, "_typeComboBox")->currentText(), QStringLiteral("reset"));
}

TEST_F(ValueEditDialog, PreviewIsTheActionStringWithoutTakeover)
{
    struct Case {
        dj::UIChannelIdEnum channel;
        dj::UIActionEnum action;
        dj::control_value value;
        std::array<int, 4> conditions;
    };
    // The cases cover auto with the temporary flag and one condition, set, decrement with the last
    // condition slot, and string text with all four slots filled.
    const Case cases[] = {
        {dj::CHANNEL_deck1, dj::ACTION_play, valueOf(dj::VALUE_auto, 0, true), {-1, 3, -1, -1}},
        {dj::CHANNEL_active, dj::ACTION_pitch, valueOf(dj::VALUE_set, 200), {-1, -1, -1, -1}},
        {dj::CHANNEL_deck2, dj::ACTION_cue_play, valueOf(dj::VALUE_decrement, 12), {-1, -1, -1, 8}},
        {dj::CHANNEL_default, dj::ACTION_nothing, valueOf(dj::VALUE_string, 0, false, QStringLiteral("abc")),
         {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Case lists channel before action, but Binding's first field is action, so the order is
        // swapped here.
        binding = Binding{c.action, c.channel, c.value, c.conditions};
        open();
        // The preview must equal the library's action string for the same binding.
        EXPECT_EQ(preview(), actionStringOf(binding)) << preview().toStdString();
        EXPECT_FALSE(preview().contains(QStringLiteral("takeover")));
    }
    binding = Binding{dj::ACTION_play, dj::CHANNEL_deck1, valueOf(dj::VALUE_auto, 0, true), {-1, 3, -1, -1}};
    open();
    // Worked example: deck1 prints as "1", auto with the temporary flag becomes one quoted value,
    // and only slot 2, which is set, appears.
    EXPECT_EQ(preview(), QStringLiteral("chann=1  action=play value=\"auto temporary\" condition2=\"3\""));
    // "-" clears slot 2 to -1 and "8" fills slot 4, so condition2 leaves the preview and
    // condition4 appears in it.
    choose("comboBoxCondition2", QStringLiteral("-"));
    choose("comboBoxCondition4", QStringLiteral("8"));
    EXPECT_EQ(binding.conditions, (std::array<int, 4>{-1, -1, -1, 8}));
    EXPECT_EQ(preview(), QStringLiteral("chann=1  action=play value=\"auto temporary\" condition4=\"8\""));
}

TEST_F(ValueEditDialog, RangeTextSetsBothBoundsOrNone)
{
    struct Case {
        const char* text;
        float min;
        float max;
    };
    // Worked rows: "0.1-0.9" sets both bounds. "-5-10" and "7" keep the old 2 and 3. "a-b" sets
    // both to 0. The text itself is stored in every case.
    const Case cases[] = {{"0.1-0.9", 0.1f, 0.9f}, {"-5-10", 2.0f, 3.0f}, {"a-b", 0.0f, 0.0f}, {"7", 2.0f, 3.0f}};
    for (const Case& c : cases) {
        // Each case starts from bounds 2 and 3, so a bound the text did not set still shows as 2
        // or 3.
        binding.value = valueOf(dj::VALUE_range);
        binding.value.range_min = 2.0f;
        binding.value.range_max = 3.0f;
        open();
        // One change of the whole text, as a paste makes it.
        child<QLineEdit>(*dialog, "_valueStringLineEdit")->setText(QString::fromLatin1(c.text));
        EXPECT_FLOAT_EQ(binding.value.range_min, c.min) << c.text;
        EXPECT_FLOAT_EQ(binding.value.range_max, c.max) << c.text;
        EXPECT_EQ(binding.value.text, QString::fromLatin1(c.text));
    }
}

TEST_F(ValueEditDialog, TypedStringStaysWhenTheKindChanges)
{
    binding.value = valueOf(dj::VALUE_string);
    open();
    typeInto("_valueStringLineEdit", QStringLiteral("deck name"));
    EXPECT_EQ(binding.value.text, QStringLiteral("deck name"));
    // Switching the kind to set keeps the typed text in the value and hides the line edit.
    choose("_typeComboBox", QStringLiteral("set"));
    EXPECT_EQ(binding.value.kind, dj::VALUE_set);
    EXPECT_EQ(binding.value.text, QStringLiteral("deck name"));
    EXPECT_TRUE(child<QLineEdit>(*dialog, "_valueStringLineEdit")->isHidden());
    // Typing into a hidden line edit of another kind stores nothing.
    child<QLineEdit>(*dialog, "_valueStringLineEdit")->setText(QStringLiteral("other"));
    EXPECT_EQ(binding.value.text, QStringLiteral("deck name"));

    // The spin box writes its number as soon as it is typed; the radio buttons below write the
    // temporary flag both ways.
    auto* spin = child<QSpinBox>(*dialog, "_valueIntSpinBox");
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("250"));
    EXPECT_EQ(binding.value.value, 250.0);
    click(*dialog, "_temporaryYesRadioButton");
    EXPECT_TRUE(binding.value.temporary);
    click(*dialog, "_temporaryNoRadioButton");
    EXPECT_FALSE(binding.value.temporary);
    choose("_actionComboBox", QStringLiteral("loop_in"));
    // The expected action is looked up by name, so the check does not depend on the enum's
    // numbering.
    EXPECT_EQ(binding.action, dj::get_action_id_by_name(QStringLiteral("loop_in")));
}

TEST_F(ValueEditDialog, ValueWidgetsFollowTheKind)
{
    struct Case {
        const char* kind;
        int id;
        bool label;
        bool number;
        bool text;
    };
    // Kinds 4 to 6 show the label and the spin box, 8 and 9 the label and the line edit, and 0 to
    // 3 none of them; kind 7 has no row.
    const Case cases[] = {{"increment", 4, true, true, false}, {"decrement", 5, true, true, false},
                          {"set", 6, true, true, false},       {"string", 8, true, false, true},
                          {"range", 9, true, false, true},     {"reset", 0, false, false, false},
                          {"auto", 1, false, false, false},    {"cut", 2, false, false, false},
                          {"boost", 3, false, false, false}};
    // One dialog serves every case, so each choice starts from the widgets the previous kind left
    // visible.
    open();
    for (const Case& c : cases) {
        choose("_typeComboBox", QString::fromLatin1(c.kind));
        EXPECT_EQ(child<QLabel>(*dialog, "_valueLabel")->isVisible(), c.label) << c.kind;
        EXPECT_EQ(child<QSpinBox>(*dialog, "_valueIntSpinBox")->isVisible(), c.number) << c.kind;
        EXPECT_EQ(child<QLineEdit>(*dialog, "_valueStringLineEdit")->isVisible(), c.text) << c.kind;
        EXPECT_EQ(binding.value.kind, c.id) << c.kind;
    }
}

TEST_F(ValueEditDialog, ListsOfferTheirRows)
{
    open();
    auto* actions = child<QComboBox>(*dialog, "_actionComboBox");
    // Each of the 212 rows carries as data an index into UIActions, and the entry at that index
    // has the same value.
    ASSERT_EQ(actions->count(), 212);
    for (int row = 0; row < actions->count(); ++row) {
        const int data = actions->itemData(row).toInt();
        ASSERT_TRUE(data >= 0 && data < 212);
        EXPECT_EQ(actions->itemText(row), QString::fromLatin1(dj::UIActions[static_cast<std::size_t>(data)].name));
        EXPECT_EQ(dj::UIActions[static_cast<std::size_t>(data)].value, data);
        if (row > 0) {
            // Rows are in strictly rising QString order, which compares UTF-16 code units
            // case-sensitively; that is why "BPM_tap_listen_toggle" comes before "about".
            EXPECT_LT(actions->itemText(row - 1), actions->itemText(row)) << row;
        }
    }
    EXPECT_LT(actions->findText(QStringLiteral("BPM_tap_listen_toggle")), actions->findText(QStringLiteral("about")));
    EXPECT_GE(actions->findText(QStringLiteral("nothing")), 0);

    // Pairs each row's text with its data as "text=data", so the lists below check both at once.
    const auto texts = [](const QComboBox* combo) {
        QStringList list;
        for (int row = 0; row < combo->count(); ++row)
            list << combo->itemText(row) + QLatin1Char('=') + combo->itemData(row).toString();
        return list;
    };
    EXPECT_EQ(texts(child<QComboBox>(*dialog, "_deckComboBox")),
              QStringList({"active=-1", "default=0", "1=1", "2=2"}));
    EXPECT_EQ(texts(child<QComboBox>(*dialog, "_typeComboBox")),
              QStringList({"reset=0", "auto=1", "cut=2", "boost=3", "increment=4", "decrement=5", "set=6",
                           "string=8", "range=9"}));
    QStringList conditions;
    auto* condition = child<QComboBox>(*dialog, "comboBoxCondition2");
    for (int row = 0; row < condition->count(); ++row)
        conditions << condition->itemText(row);
    // The condition lists offer "-" for none, then 0 to 8.
    EXPECT_EQ(conditions, QStringList({"-", "0", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(ValueEditDialog, OpenerKeepsTheCopiesOnlyWhenAccepted)
{
    Binding opener{dj::ACTION_play, dj::CHANNEL_deck1, valueOf(dj::VALUE_set, 10), {-1, -1, -1, -1}};
    const Binding before = opener;
    const auto edit = [](QWidget& dialog) {
        auto* deck = child<QComboBox>(dialog, "_deckComboBox");
        deck->setCurrentIndex(deck->findText(QStringLiteral("2")));
        auto* spin = child<QSpinBox>(dialog, "_valueIntSpinBox");
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("99"));
        // Row 4 of a condition list is "3", because row 0 is "-".
        child<QComboBox>(dialog, "comboBoxCondition1")->setCurrentIndex(4);
    };
    EXPECT_FALSE(editBinding(opener, [&](QWidget& dialog) {
        edit(dialog);
        click(dialog, "_cancelPushButton");
    }));
    // After Cancel, every edit went only to the working copy, so the opener equals its starting
    // state.
    EXPECT_EQ(opener, before);

    EXPECT_TRUE(editBinding(opener, [&](QWidget& dialog) {
        edit(dialog);
        click(dialog, "_okPushButton");
    }));
    // After OK the copy is taken whole: deck "2" maps to deck2, the typed 99 and condition 3
    // arrive, and the action is unchanged.
    EXPECT_EQ(opener.channel, dj::CHANNEL_deck2);
    EXPECT_EQ(opener.value.value, 99.0);
    EXPECT_EQ(opener.conditions[0], 3);
    EXPECT_EQ(opener.action, dj::ACTION_play);
}

}  // namespace
