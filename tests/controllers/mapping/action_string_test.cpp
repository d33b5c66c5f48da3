// The action string: golden printed forms, the parser's rules case by case,
// and printing and reading back every action on the channels, values,
// conditions and takeover a binding can carry.
#include "controllers/mapping/action_string.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace {

using Conditions = std::array<int, 4>;

// Builds the ConsoleAction that the printer takes and the round trip compares against. Conditions
// default to all -1, which the golden strings show is never printed, so {-1, 1, -1, -1} prints
// only condition2="1". Takeover false prints nothing; true prints takeover="1".
dj::ConsoleAction binding(dj::UIActionEnum action, int channel, const dj::control_value& value,
                          Conditions conditions = {-1, -1, -1, -1}, bool takeover = false)
{
    dj::ConsoleAction result;
    result.action = action;
    result.channel = channel;
    result.value = value;
    result.conditions = conditions;
    result.takeover = takeover;
    return result;
}

// Fills kind, number, temporary flag and text. The range fields keep their default, so sameValue
// can compare them exactly against values the parser returns.
dj::control_value value(int kind, double number = 0.0, bool temporary = false, const QString& text = {})
{
    dj::control_value result;
    result.kind = kind;
    result.value = number;
    result.temporary = temporary;
    result.text = text;
    return result;
}

// Only the kind and the two bounds are set. Number, temporary flag and text keep their default, so
// a range case differs from a default value only in these three fields.
dj::control_value range(float low, float high)
{
    dj::control_value result;
    result.kind = dj::VALUE_range;
    result.range_min = low;
    result.range_max = high;
    return result;
}

// Channel 0 prints as "default" and -1 as "active". Two blanks follow the channel token. A
// temporary increment prints as "+5 temporary" inside one pair of quotes.
TEST(ActionStringPrinter, GoldenStrings)
{
    struct Case {
        dj::ConsoleAction binding;
        const char* text;
    };
    // The last two rows feed action numbers just past the table and below zero. Both must fall
    // back to the "nothing" name and must not read outside the name table.
    const Case cases[] = {
        {binding(dj::ACTION_play, 1, value(dj::VALUE_set, 0.5), {-1, 1, -1, -1}, true),
         R"(chann=1  action=play value="0.5" condition2="1" takeover="1")"},
        {binding(dj::ACTION_nothing, 0, value(dj::VALUE_auto)), R"(chann=default  action=nothing value="auto")"},
        {binding(dj::ACTION_pitch_bend, -1, value(dj::VALUE_increment, 5, true), {-1, 2, -1, 0}),
         R"(chann=active  action=pitch_bend value="+5 temporary" condition2="2" condition4="0")"},
        {binding(dj::ACTION_sample_play, 1003, value(dj::VALUE_set, 1), {3, -1, 0, -1}, false),
         R"(chann=1003  action=sample_play value="1" condition1="3" condition3="0")"},
        {binding(dj::ACTION_show_panel, 2, value(dj::VALUE_string, 0, false, "A_deck'panel_output_rhythm_A")),
         R"(chann=2  action=show_panel value="A_deck'panel_output_rhythm_A")"},
        // A number outside the action table (a fault elsewhere) prints as row 0.
        {binding(static_cast<dj::UIActionEnum>(dj::UIActionCount), 1, value(dj::VALUE_set, 1)),
         R"(chann=1  action=nothing value="1")"},
        {binding(static_cast<dj::UIActionEnum>(-7), 1, value(dj::VALUE_set, 1)),
         R"(chann=1  action=nothing value="1")"},
    };
    // The expected text is streamed with each failure, so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(dj::get_string_from_midi_action(c.binding), QString::fromUtf8(c.text)) << c.text;
}

// The head holds channel, action and value in the same spelling as the full form. The full form
// only appends the condition and takeover keys after a blank.
TEST(ActionStringPrinter, HeadIsTheFirstThreeParts)
{
    EXPECT_EQ(dj::printActionStringHead(-1, dj::ACTION_BPM_tap, value(dj::VALUE_set, 1)),
              QStringLiteral(R"(chann=active  action=BPM_tap value="1")"));
    // Conditions and takeover belong to the full form only.
    const dj::ConsoleAction full = binding(dj::ACTION_BPM_tap, -1, value(dj::VALUE_set, 1), {0, -1, -1, -1}, true);
    // Appending the blank to the head checks that the head is followed by a separator, and not
    // merely that it is a prefix of a longer action name.
    EXPECT_TRUE(dj::get_string_from_midi_action(full).startsWith(
        dj::printActionStringHead(full.channel, full.action, full.value) + QLatin1Char(' ')));
}

// One parser case: the text and everything the out-arguments hold afterwards.
// `valueText` is the text form of the expected value, or null when the value
// must stay as the caller passed it.
struct ParseCase {
    // Shown by SCOPED_TRACE so a failing row can be found.
    const char* name;
    const char* text;
    dj::UIActionEnum action;
    int channel;
    // Four slots, as the parser writes them. -1 means the condition is absent.
    Conditions conditions;
    bool takeover;
    // What get_midi_action_from_string returns. Several rows expect false while channel or value
    // were still read.
    bool result;
    // When null, the value must stay as the caller passed it, because the text has no value key.
    const char* valueText = nullptr;
};

// Some rules the table pins down. Action names are matched without case. A conditions="…" hex mask
// overrides every conditionN key, even when the mask cannot be read ("zz"). The mask sets flagged
// conditions to 1, except that with bit 31 set ("8000000A") the flags for conditions 2 and 4 read
// 0. Unreadable or out-of-int condition numbers leave the slot at -1 and still succeed. Takeover
// is true only for a nonzero number. Keys are found anywhere in the text, and the first occurrence
// wins.
TEST(ActionStringParser, ReadsEachKeyByTheGrammar)
{
    using enum dj::UIActionEnum;
    // The state every condition slot must hold when the text sets none. The parser overwrites the
    // caller's 9s even then.
    constexpr Conditions none{-1, -1, -1, -1};
    const ParseCase cases[] = {
        {"empty text", "", ACTION_nothing, 0, none, false, true},
        {"action in capitals", "chann=1  action=PLAY", ACTION_play, 1, none, false, true},
        {"action misspelt", "chann=1  action=plya", ACTION_nothing, 1, none, false, false},
        {"action nothing", "chann=1  action=nothing", ACTION_nothing, 1, none, false, true},
        {"action NOTHING", "chann=1  action=NOTHING", ACTION_nothing, 1, none, false, true},
        {"action with quotes", R"(chann=1  action="play")", ACTION_play, 1, none, false, true},
        {"channel 2", "chann=2  action=play", ACTION_play, 2, none, false, true},
        {"channel Active", "chann=Active  action=play", ACTION_play, -1, none, false, true},
        {"channel x", "chann=x  action=play", ACTION_play, 0, none, false, false},
        {"channel default in quotes", R"(chann="default"  action=play)", ACTION_play, 0, none, false, true},
        {"channel Default", "chann=Default  action=play", ACTION_play, 0, none, false, true},
        {"channel 0 without the word default", "chann=0  action=play", ACTION_play, 0, none, false, false},
        {"channel beyond int", "chann=99999999999  action=play", ACTION_play, 0, none, false, false},
        {"channel and action unknown", "chann=x  action=y", ACTION_nothing, 0, none, false, false},
        {"value only", R"(value="+2")", ACTION_nothing, 0, none, false, true, "+2"},
        {"empty value", R"(chann=1  action=play value="")", ACTION_play, 1, none, false, true, ""},
        {"mask beside a condition2 key",
         R"(chann=1  action=play value="1" conditions="5" condition2="3")",
         ACTION_play,
         1,
         {1, -1, 1, -1},
         false,
         true,
         "1"},
        {"mask with bit 31",
         R"(chann=1  action=play conditions="8000000A")",
         ACTION_play,
         1,
         {-1, 0, -1, 0},
         false,
         true},
        {"mask bits above 3 ignored", R"(chann=1  action=play conditions="F0")", ACTION_play, 1, none, false, true},
        {"mask zz", R"(chann=1  action=play conditions="zz" condition2="3")", ACTION_play, 1, none, false, true},
        {"mask wider than 32 bits", R"(chann=1  action=play conditions="1FFFFFFFF")", ACTION_play, 1, none, false,
         true},
        {"condition1 x",
         R"(chann=1  action=play condition1="x" condition3="7")",
         ACTION_play,
         1,
         {-1, -1, 7, -1},
         false,
         true},
        {"conditions negative and large",
         R"(chann=1  action=play condition2="-3" condition4="2147483647")",
         ACTION_play,
         1,
         {-1, -3, -1, INT_MAX},
         false,
         true},
        {"condition beyond int", R"(chann=1  action=play condition1="2147483648")", ACTION_play, 1, none, false, true},
        {"takeover 0", R"(chann=1  action=play takeover="0")", ACTION_play, 1, none, false, true},
        {"takeover yes", R"(chann=1  action=play takeover="yes")", ACTION_play, 1, none, false, true},
        {"takeover 2", R"(chann=1  action=play takeover="2")", ACTION_play, 1, none, true, true},
        {"keys in another order",
         R"(value="0.5" condition2="1" chann=1 takeover="1" action=play)",
         ACTION_play,
         1,
         {-1, 1, -1, -1},
         true,
         true,
         "0.5"},
        {"keys glued to other text", R"(xchann=2 ;action=playvalue="3")", ACTION_nothing, 2, none, false, false, "3"},
        {"first occurrence counts", "chann=1  action=play action=stop chann=2", ACTION_play, 1, none, false, true},
        {"value with temporary in quotes",
         R"(chann=1  action=play value="0.5 temporary" condition1="2")",
         ACTION_play,
         1,
         {2, -1, -1, -1},
         false,
         true,
         "0.5 temporary"},
        {"two-word value is cut", R"(chann=1  action=show_panel value="two words")", ACTION_show_panel, 1, none, false,
         true, "two"},
        // "temporary" before "value=": the value token runs to the end.
        {"temporary before the value key",
         R"(chann=1 temporary action=play value="5" condition1="2")",
         ACTION_play,
         1,
         {2, -1, -1, -1},
         false,
         true,
         "5 condition1=2"},
        // The word at the text's very start does not count.
        {"temporary at the start", R"(temporary chann=1  action=play value="5" takeover="1")", ACTION_play, 1, none,
         true, true, "5"},
        {"keys without tokens", "chann= action= value= condition1= takeover=", ACTION_nothing, 0, none, false, false,
         ""},
        {"unclosed quotes", R"(chann="1  action="play value="0.25)", ACTION_play, 1, none, false, true, "0.25"},
    };
    // Each out-argument starts at a value that no row expects. A parser that skips writing one
    // therefore fails the row.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A kind, number, flag and text that no case produces, so any write to the value shows.
        const dj::control_value untouched = value(dj::VALUE_string, 42, true, QStringLiteral("untouched"));
        dj::UIActionEnum action = ACTION_stop;
        // Every row expects channel 0, -1, 1 or 2, never this starting channel, so the parser must
        // always write the channel, even on failure.
        dj::UIChannelIdEnum channel = dj::CHANNEL_deck2_input;
        dj::control_value read = untouched;
        int conditions[4] = {9, 9, 9, 9};
        // Starting at the opposite of the expected flag makes the takeover check prove that the
        // parser wrote it.
        bool takeover = !c.takeover;
        const bool result =
            dj::get_midi_action_from_string(QString::fromUtf8(c.text), action, channel, read, conditions, takeover);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ((Conditions{conditions[0], conditions[1], conditions[2], conditions[3]}), c.conditions);
        EXPECT_EQ(takeover, c.takeover);
        // The expected value goes through get_value_by_string_value, so each row ties the action
        // parser's value reading to that function, for example "0.5 temporary" or the cut "two".
        const dj::control_value expected =
            c.valueText ? dj::get_value_by_string_value(QString::fromUtf8(c.valueText)) : untouched;
        // On failure the read value is printed in its own text form, which is easier to compare
        // with valueText than the raw fields.
        EXPECT_TRUE(read == expected) << "value read as \"" << dj::get_string_value_by_value(read).toStdString()
                                      << "\"";
    }
}

// A quoted "0.5 temporary" yields a set kind with the temporary flag, not a separate temporary
// kind.
TEST(ActionStringParser, ValueWithTemporaryReadsAsTemporarySet)
{
    dj::UIActionEnum action{};
    dj::UIChannelIdEnum channel{};
    dj::control_value read;
    int conditions[4];
    bool takeover = false;
    ASSERT_TRUE(dj::get_midi_action_from_string(QStringLiteral(R"(chann=1  action=play value="0.5 temporary")"), action,
                                                channel, read, conditions, takeover));
    EXPECT_EQ(read.kind, dj::VALUE_set);
    EXPECT_EQ(read.value, 0.5);
    EXPECT_TRUE(read.temporary);
}

// readActionStringHead reports presence and naming apart from the parsed fields. A missing chann
// key counts as named. "chann=0" is present but not named, because only the word default names
// channel 0. A misspelt action is not named, and a missing value key leaves the optional empty.
TEST(ActionStringParser, HeadReportsWhichKeysOccur)
{
    const dj::ActionStringHead bare = dj::readActionStringHead(QStringLiteral(R"(action=play value="1")"));
    EXPECT_TRUE(bare.hasAction);
    EXPECT_FALSE(bare.hasChannel);
    EXPECT_TRUE(bare.channelNamed);
    ASSERT_TRUE(bare.value.has_value());
    EXPECT_EQ(bare.value->value, 1.0);

    const dj::ActionStringHead zero = dj::readActionStringHead(QStringLiteral("chann=0 action=nothin"));
    EXPECT_TRUE(zero.hasChannel);
    EXPECT_FALSE(zero.channelNamed);
    EXPECT_FALSE(zero.actionNamed);
    EXPECT_FALSE(zero.value.has_value());

    // Quotes are dropped wherever they fall and the token runs to the next blank, so "x"y reads as
    // xy.
    EXPECT_EQ(dj::actionStringToken(QStringLiteral(R"(a key="x"y z)"), QLatin1String("key=")).value_or("none"),
              QStringLiteral("xy"));
    // Key matching keeps case, so "Key=" does not find "key=".
    EXPECT_FALSE(dj::actionStringToken(QStringLiteral("a key=x"), QLatin1String("Key=")).has_value());
}

// Printing and reading back: a value, what reading its printed form gives.
struct ValueCase {
    const char* name;
    // The value given to the printer.
    dj::control_value printed;
    // The value that parsing the printed text must give. It differs from printed only where the
    // text form loses something.
    dj::control_value read;
};

// The first twelve rows read back unchanged. In the last four, a negative set prints as -2 and
// reads back as a decrement by 2, 1.23456789 keeps six significant digits (1.23457), the temporary
// kind reads back as set 0, and a blank inside a string ends the token.
std::vector<ValueCase> valueCases()
{
    using enum dj::UIValueEnum;
    std::vector<ValueCase> cases = {
        {"reset", value(VALUE_reset), value(VALUE_reset)},
        {"auto", value(VALUE_auto), value(VALUE_auto)},
        {"cut", value(VALUE_cut), value(VALUE_cut)},
        {"boost", value(VALUE_boost), value(VALUE_boost)},
        {"increment", value(VALUE_increment, 3), value(VALUE_increment, 3)},
        {"decrement", value(VALUE_decrement, 2.5), value(VALUE_decrement, 2.5)},
        {"set", value(VALUE_set, 0.5), value(VALUE_set, 0.5)},
        {"set temporary", value(VALUE_set, 0.5, true), value(VALUE_set, 0.5, true)},
        {"auto temporary", value(VALUE_auto, 0, true), value(VALUE_auto, 0, true)},
        {"string", value(VALUE_string, 0, false, "A_deck'panel_output_rhythm_A"),
         value(VALUE_string, 0, false, "A_deck'panel_output_rhythm_A")},
        {"string temporary", value(VALUE_string, 0, true, "panel_macro_fx1_A^panel_macro_fx2_A"),
         value(VALUE_string, 0, true, "panel_macro_fx1_A^panel_macro_fx2_A")},
        {"range", range(0.25f, 0.75f), range(0.25f, 0.75f)},
        // What the value text form itself does not keep.
        {"negative set", value(VALUE_set, -2), value(VALUE_decrement, 2)},
        {"set beyond six digits", value(VALUE_set, 1.23456789), value(VALUE_set, 1.23457)},
        {"temporary kind", value(VALUE_temporary, 4), value(VALUE_set, 0)},
        // What the action string loses: a blank ends the value token.
        {"two-word string", value(VALUE_string, 0, false, "two words"), value(VALUE_string, 0, false, "two")},
    };
    return cases;
}

// Text is compared only when either side is a string, so text that a non-string value might carry
// cannot cause a false mismatch. Range bounds are compared exactly, which holds because the range
// cases use 0.25 and 0.75.
bool sameValue(const dj::control_value& a, const dj::control_value& b)
{
    const bool textMatters = a.kind == dj::VALUE_string || b.kind == dj::VALUE_string;
    return a.kind == b.kind && a.value == b.value && a.temporary == b.temporary && a.range_min == b.range_min &&
           a.range_max == b.range_max && (!textMatters || a.text == b.text);
}

TEST(ActionStringRoundTrip, EveryActionChannelValueAndCondition)
{
    // The channels cover "default" (0), "active" (-1), small numbers, sampler-style numbers such
    // as 1003, and larger numbers.
    constexpr int channels[] = {0, -1, 1, 2, 1003, 20004, 100000};
    struct Extras {
        Conditions conditions;
        bool takeover;
    };
    // The three rows give no conditions and no takeover, two conditions with takeover, and
    // condition 4 at INT_MAX.
    constexpr Extras extras[] = {
        {{-1, -1, -1, -1}, false},
        {{-1, 2, -1, 0}, true},
        {{5, -1, -1, INT_MAX}, false},
    };
    const std::vector<ValueCase> values = valueCases();
    // Mismatches are counted rather than failed one by one, because the loop runs every action row
    // times 7 channels times 16 values times 3 extras.
    int mismatches = 0;
    // Rows run from 0 to UIActionCount - 1, so every entry of the action table is printed and read
    // back.
    for (int row = 0; row < dj::UIActionCount; ++row) {
        const auto action = static_cast<dj::UIActionEnum>(row);
        // The one action name with blanks is cut at its first blank.
        const bool cut = row == dj::ACTION_update_all_tracks_tables;
        for (int channel : channels) {
            for (const ValueCase& v : values) {
                for (const Extras& e : extras) {
                    const QString text =
                        dj::get_string_from_midi_action(binding(action, channel, v.printed, e.conditions, e.takeover));
                    dj::UIActionEnum readAction{};
                    dj::UIChannelIdEnum readChannel{};
                    dj::control_value readValue;
                    int conditions[4];
                    bool takeover = false;
                    const bool result =
                        dj::get_midi_action_from_string(text, readAction, readChannel, readValue, conditions, takeover);
                    // For the cut action the parse must fail and yield nothing, yet channel,
                    // value, conditions and takeover must still read back. A bad action token does
                    // not stop the other keys.
                    const bool same =
                        result == !cut && readAction == (cut ? dj::ACTION_nothing : action) && readChannel == channel &&
                        sameValue(readValue, v.read) &&
                        (Conditions{conditions[0], conditions[1], conditions[2], conditions[3]}) == e.conditions &&
                        takeover == e.takeover;
                    // Only the first ten mismatches are printed, to keep the output readable.
                    if (!same && ++mismatches <= 10)
                        ADD_FAILURE() << v.name << ": " << text.toStdString();
                }
            }
        }
    }
    // This final count also catches mismatches beyond the ten printed.
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
