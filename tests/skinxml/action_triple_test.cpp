// The action triple: which two triples are the same, and how the click
// triples follow a change of the main triple.
#include "skinxml/action_triple.h"

#include "app/vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using dj::model::action_triple;

// Builds a triple with action 9 and channel 1 fixed, so the cases below differ only in their value
// fields; fields not set here keep their defaults.
action_triple triple(int kind, double number, const QString& text = {})
{
    action_triple made;
    made.action = 9;
    made.channel = 1;
    made.value.kind = kind;
    made.value.value = number;
    made.value.text = text;
    return made;
}

struct SameCase {
    const char* what;
    action_triple other;
    bool same;
};

TEST(SkinActionTriple, SameTripleComparesActionChannelKindTemporaryAndTheKindsOwnField)
{
    const action_triple base = triple(dj::VALUE_set, 5.0, QStringLiteral("five"));
    const action_triple string = triple(dj::VALUE_string, 5.0, QStringLiteral("five"));
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Takes the triple by value, applies the change to that copy and returns it, so base itself is
    // never altered by a case.
    auto changed = [](action_triple from, auto change) {
        change(from);
        return from;
    };
    // The rows that expect true show what same_as ignores: the text of a number kind, the range
    // bounds, and extra, parser_flag, pressed and takeover.
    const SameCase cases[] = {
        {"itself", base, true},
        {"another action", changed(base, [](action_triple& t) { t.action = 10; }), false},
        {"another channel", changed(base, [](action_triple& t) { t.channel = -1; }), false},
        {"another kind", changed(base, [](action_triple& t) { t.value.kind = dj::VALUE_increment; }), false},
        {"temporary", changed(base, [](action_triple& t) { t.value.temporary = true; }), false},
        {"another number", changed(base, [](action_triple& t) { t.value.value = 5.5; }), false},
        {"a number kind ignores the text", changed(base, [](action_triple& t) { t.value.text = "six"; }), true},
        {"range bounds", changed(base, [](action_triple& t) { t.value.range_min = 1; t.value.range_max = 9; }),
         true},
        {"further words", changed(base, [](action_triple& t) {
             t.value.extra = 3;
             t.value.parser_flag = true;
             t.value.pressed = true;
             t.value.takeover = true;
         }),
         true},
    };
    // Each case is checked in both directions, so every row also requires same_as to be symmetric.
    for (const SameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(base.same_as(c.other), c.same);
        EXPECT_EQ(c.other.same_as(base), c.same);
    }

    // A string value compares its text and not its number.
    EXPECT_TRUE(string.same_as(changed(string, [](action_triple& t) { t.value.value = 7.0; })));
    // The text comparison is case-sensitive: "five" and "Five" differ.
    EXPECT_FALSE(string.same_as(changed(string, [](action_triple& t) { t.value.text = "Five"; })));
    EXPECT_FALSE(string.same_as(base));

    // A NaN number equals nothing, not even itself; a NaN text value is text.
    const action_triple not_a_number = triple(dj::VALUE_set, nan);
    // A triple holding NaN fails even against itself, because its number is compared and NaN
    // equals nothing.
    EXPECT_FALSE(not_a_number.same_as(not_a_number));
    const action_triple nan_string = triple(dj::VALUE_string, nan, QStringLiteral("x"));
    // For the string kind only the text is compared, so the NaN number has no effect.
    EXPECT_TRUE(nan_string.same_as(nan_string));
}

TEST(SkinActionTriple, ClickTriplesThatWereTheMainOneFollowItsChange)
{
    // All four start equal to main; left is then given its own value, so it no longer matches the
    // old main and must not follow.
    action_triple main = triple(dj::VALUE_set, 1.0);
    action_triple left = main;
    action_triple right = main;
    action_triple twice = main;
    left.value.value = 5.0;  // a left click of its own

    action_triple before = main;
    main.value.value = 3.0;
    // Only the triples that match the old main take the new one: right and twice become 3.0, and
    // left keeps 5.0.
    dj::model::follow_main_triple(before, main, {&left, &right, &twice});
    EXPECT_EQ(left.value.value, 5.0);
    EXPECT_EQ(right.value.value, 3.0);
    EXPECT_EQ(twice.value.value, 3.0);

    // The follower becomes a whole copy, the words that the test ignores too.
    before = main;
    main.value.kind = dj::VALUE_string;
    main.value.text = QStringLiteral("x");
    main.value.range_max = 4.0f;
    dj::model::follow_main_triple(before, main, {&left, &right, &twice});
    // Whole values are compared here, range_max included, which same_as would ignore.
    EXPECT_EQ(right.value, main.value);
    EXPECT_EQ(twice.value, main.value);
    EXPECT_EQ(left.value.kind, dj::VALUE_set);

    // A main triple holding NaN is the same as nothing: no click follows.
    before = main;
    // The old main is rewritten to a set kind holding NaN, so nothing can match it and nan_click
    // stays unchanged.
    before.value.kind = dj::VALUE_set;
    before.value.value = std::numeric_limits<double>::quiet_NaN();
    action_triple nan_click = before;
    dj::model::follow_main_triple(before, main, {&nan_click});
    EXPECT_EQ(nan_click.value.kind, dj::VALUE_set);
}

TEST(SkinActionTriple, ValueKindsAreOfferedWithTheStringKindAsSeven)
{
    // Eight names in index order, with "string" at index 7.
    EXPECT_EQ(dj::model::value_kind_names(),
              QStringList({"reset", "auto", "cut", "boost", "increment", "decrement", "set", "string"}));
    // Pairs of {kind, index}: kind 8 is offered at index 7, and every other kind listed, 9
    // included, maps to its own number.
    const int kinds[][2] = {{0, 0}, {1, 1}, {6, 6}, {7, 7}, {8, 7}, {9, 9}};
    for (const auto& kind : kinds)
        EXPECT_EQ(dj::model::value_kind_index(kind[0]), kind[1]) << kind[0];
    // Pairs of {index, kind}, the reverse mapping: index 7 gives kind 8, and index 8 also gives 8.
    const int indexes[][2] = {{0, 0}, {6, 6}, {7, 8}, {8, 8}, {9, 9}};
    for (const auto& index : indexes)
        EXPECT_EQ(dj::model::value_kind_of_index(index[0]), index[1]) << index[0];
}

}  // namespace
