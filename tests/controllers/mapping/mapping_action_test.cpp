// The catalogue of mappable actions: the compiled-in document as the mapping
// editor sees it, and the reading rules on small documents of the tests' own.
#include "controllers/mapping/mapping_action.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include "support/debug_lines.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const QList<dj::MappingAction>& catalogue()
{
    // The list is loaded only while it is empty, so every test after the first reuses one load; a
    // document that gave no entries would be read again on each call.
    if (dj::globalMappingActionList.isEmpty())
        dj::loadMappingActions();
    return dj::globalMappingActionList;
}

// Entry `number` as the document numbers it (from 1); the catalogue has no
// entry for the last element, so numbers match the document's elements.
const dj::MappingAction& entry(int number) { return catalogue().at(number - 1); }

// Collects the texts in order, so a whole value list can be compared in one check against a split
// string.
QStringList pairTexts(const QList<dj::StringValuePair>& pairs)
{
    QStringList texts;
    for (const dj::StringValuePair& pair : pairs)
        texts << pair.text;
    return texts;
}

// Values are compared exactly as doubles; the fractions used here, such as 1/32 = 0.03125, are
// exact in binary.
QList<double> pairValues(const QList<dj::StringValuePair>& pairs)
{
    QList<double> values;
    for (const dj::StringValuePair& pair : pairs)
        values << pair.value;
    return values;
}

// The pairs ("a", a) .. ("b", b).
QList<dj::StringValuePair> numbers(int first, int last)
{
    // When first is greater than last the loop gives an empty list; numbers(-1, 8) gives ten
    // pairs, from ("-1", -1) to ("8", 8).
    QList<dj::StringValuePair> pairs;
    for (int i = first; i <= last; ++i)
        pairs.append({QString::number(i), double(i)});
    return pairs;
}

TEST(MappingCatalogue, HoldsTheEntriesOfTheDocumentInOrder)
{
    // ASSERT and not EXPECT: entry() indexes with at(number - 1), so a shorter list would run past
    // its end in the checks below.
    ASSERT_EQ(catalogue().size(), 130);
    for (const dj::MappingAction& e : catalogue()) {
        EXPECT_FALSE(e.shortText.isEmpty());
        EXPECT_FALSE(e.longText.isEmpty()) << e.shortText.toStdString();
        EXPECT_GE(e.controlType, 0);
        EXPECT_LE(e.controlType, 2) << "no entry is an output";
    }
    // The texts stand as written, misspellings and double blanks included.
    EXPECT_EQ(entry(1).shortText, QStringLiteral("Start BMP tap"));
    EXPECT_EQ(entry(1).action, dj::ACTION_BPM_tap);
    EXPECT_EQ(entry(93).shortText, QStringLiteral("Picth Down"));
    EXPECT_EQ(entry(30).longText, QStringLiteral("Cue the song on deck  if it's paused"));
    EXPECT_EQ(entry(130).shortText, QStringLiteral("Scratch auto"));
    EXPECT_EQ(entry(130).action, dj::ACTION_scratch_touchwheel);
    EXPECT_EQ(entry(130).controlType, 2);
    EXPECT_EQ(entry(69).controlType, 1);  // "Bass EQ", a knob
    // A decrement entry keeps its number in value; 2048 is checked as stored, not as a step size.
    EXPECT_EQ(entry(59).actionValue.kind, dj::VALUE_decrement);
    EXPECT_EQ(entry(59).actionValue.value, 2048.0);
    EXPECT_EQ(entry(59).longText, QStringLiteral("Decrease the length of a manual loop"));
}

TEST(MappingCatalogue, UnknownActionNamesGiveNothing)
{
    // These five entries name actions that do not resolve and so read as ACTION_nothing; the loop
    // checks every other entry, one by one, for a resolved action.
    const std::set<int> unknown = {14, 48, 68, 71, 117};
    for (int number = 1; number <= catalogue().size(); ++number) {
        if (unknown.count(number)) {
            EXPECT_EQ(entry(number).action, dj::ACTION_nothing) << number;
        } else {
            EXPECT_NE(entry(number).action, dj::ACTION_nothing) << number;
        }
    }
}

TEST(MappingCatalogue, ValueListsAndTheirKinds)
{
    const dj::MappingAction& loop = entry(52);
    EXPECT_EQ(pairTexts(loop.valueList), QString("1/32;1/16;1/8;1/4;1/2;1;2;4;8;16;32;64").split(u';'));
    EXPECT_EQ(pairValues(loop.valueList), (QList<double>{0.03125, 0.0625, 0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64}));
    // A non-empty list turns the action value into set 0 while its text stays as written, here
    // "lenght"; the reader cases below show the same rule.
    EXPECT_EQ(loop.actionValue.kind, dj::VALUE_set);
    EXPECT_EQ(loop.actionValue.value, 0.0);
    EXPECT_EQ(loop.actionValue.text, QStringLiteral("lenght"));
    EXPECT_EQ(loop.parameter1Text, QStringLiteral("length"));

    for (int cue : {32, 33, 34}) {
        EXPECT_EQ(entry(cue).valueList, numbers(1, 32)) << cue;
        EXPECT_EQ(entry(cue).parameter1Text, QStringLiteral("cue number"));
    }
    for (int effect : {40, 41, 44})
        EXPECT_EQ(entry(effect).valueList, numbers(1, 4)) << effect;
    EXPECT_EQ(entry(42).valueList, numbers(0, 4));
    EXPECT_EQ(entry(44).actionValue.kind, dj::VALUE_set);
    EXPECT_EQ(entry(44).actionValue.text, QStringLiteral("effect"));
    // Entry 48 carries a list although its action is unknown, and the list runs from -1.
    EXPECT_EQ(entry(48).valueList, numbers(-1, 8));
    for (int sample : {55, 101, 102, 103, 104, 105})
        EXPECT_EQ(entry(sample).valueList, numbers(1, 4)) << sample;

    // "1?16" is no complete expression: no numbers, the value stays set 0.
    const dj::MappingAction& beat = entry(112);
    EXPECT_TRUE(beat.valueList.isEmpty());
    EXPECT_EQ(beat.actionValue.kind, dj::VALUE_set);
    EXPECT_EQ(beat.actionValue.value, 0.0);
    EXPECT_EQ(beat.parameter1Text, QStringLiteral("Beat"));

    // Exactly these fifteen entries have lists; the loop proves that every other entry has none.
    const std::set<int> withList = {32, 33, 34, 40, 41, 42, 44, 48, 52, 55, 101, 102, 103, 104, 105};
    for (int number = 1; number <= catalogue().size(); ++number) {
        EXPECT_EQ(entry(number).valueList.isEmpty(), withList.count(number) == 0) << number;
    }
}

TEST(MappingCatalogue, TemporaryFlagsStringValuesAndMultipliers)
{
    // Only these six entries are temporary; every other entry is checked to be false.
    const std::set<int> temporary = {30, 31, 45, 46, 92, 93};
    for (int number = 1; number <= catalogue().size(); ++number)
        EXPECT_EQ(entry(number).actionValue.temporary, temporary.count(number) == 1) << number;
    EXPECT_EQ(entry(45).actionValue.kind, dj::VALUE_string);
    EXPECT_EQ(entry(45).actionValue.text, QStringLiteral("panel_macro_fx1_A^panel_macro_fx2_A"));
    EXPECT_EQ(entry(92).actionValue.kind, dj::VALUE_increment);
    EXPECT_EQ(entry(93).actionValue.kind, dj::VALUE_decrement);
    EXPECT_EQ(entry(93).actionValue.value, 5.0);

    for (int number = 21; number <= 28; ++number) {
        EXPECT_EQ(entry(number).action, dj::ACTION_show_panel);
        EXPECT_EQ(entry(number).actionValue.kind, dj::VALUE_string) << number;
    }
    EXPECT_EQ(entry(24).actionValue.text, QStringLiteral("A_input*A_deck'panel_input_rhythm_A"));

    for (int number = 1; number <= catalogue().size(); ++number) {
        // Entries 101 to 105 multiply by 1000 and entries 106 to 113 by 10000, for example entry
        // 110 gives 10000; all others give 0.
        const int expected = number >= 101 && number <= 105 ? 1000 : number >= 106 && number <= 113 ? 10000 : 0;
        EXPECT_EQ(entry(number).channelMultiplier, expected) << number;
    }
    // Empty action values read as set 0.
    for (int number : {35, 47, 117}) {
        EXPECT_EQ(entry(number).actionValue.kind, dj::VALUE_set) << number;
        EXPECT_EQ(entry(number).actionValue.value, 0.0);
    }
}

using orvane::test::DebugLines;

// Wraps the bytes in an in-memory buffer for readMappingActions; the success flag is written only
// when a pointer is passed.
QList<dj::MappingAction> read(const QByteArray& document, bool* result = nullptr)
{
    QBuffer buffer;
    buffer.setData(document);
    QList<dj::MappingAction> entries;
    const bool ok = dj::readMappingActions(buffer, entries);
    if (result)
        *result = ok;
    return entries;
}

// The elements go between the document type line and the actions root, so each element must bring
// its own line break.
QByteArray document(const QByteArray& elements)
{
    return "<!DOCTYPE MidiMappingML>\n<actions>\n" + elements + "</actions>\n";
}

TEST(MappingCatalogueReader, SkipsNodesWithoutAKnownControlType)
{
    // Of these nine nodes only b, f and g survive: control types match exactly, so "Button", a
    // missing or empty type and " knob" are dropped, as are the comment and the text node.
    const QList<dj::MappingAction> entries = read(document(
        R"(<action shortText="a" action="play" controlType="Button"/>
           <!-- a comment -->
           some text
           <action shortText="b" action="play" controlType="button"/>
           <action shortText="c" action="play"/>
           <action shortText="d" action="play" controlType=""/>
           <action shortText="e" action="play" controlType=" knob"/>
           <other shortText="f" action="Play" controlType="output"><child/></other>
           <action shortText="g" action="stop" controlType="encoder" channelMultiplier="x1"/>
        )"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].shortText, QStringLiteral("b"));
    EXPECT_EQ(entries[0].controlType, 0);
    EXPECT_EQ(entries[0].action, dj::ACTION_play);
    // Element names do not count; action names are compared with case.
    EXPECT_EQ(entries[1].shortText, QStringLiteral("f"));
    // "output" reads as type 3 even though no catalogue entry uses it.
    EXPECT_EQ(entries[1].controlType, 3);
    EXPECT_EQ(entries[1].action, dj::ACTION_nothing);
    EXPECT_EQ(entries[2].controlType, 2);
    // The non-numeric multiplier "x1" reads as 0.
    EXPECT_EQ(entries[2].channelMultiplier, 0);
    // Missing attributes: empty texts and the value of an empty text.
    EXPECT_TRUE(entries[0].longText.isEmpty());
    EXPECT_EQ(entries[0].actionValue.kind, dj::VALUE_set);
}

TEST(MappingCatalogueReader, BuildsValueListsByItsRules)
{
    struct Case {
        const char* list;
        const char* actionValue;
        QList<dj::StringValuePair> pairs;
        int kind;  // of the action value afterwards
    };
    // Each case is traced through the reader: "-2...0" includes both ends and gives three pairs,
    // ";;1...2;;2*3;" skips empty pieces and works out 2*3 as 6, and "-4" is a decrement until a
    // non-empty list makes it set.
    const Case cases[] = {
        // A range whose first number is greater gives nothing and keeps the kind.
        {"8...1", "effect", {}, dj::VALUE_string},
        {"8...1", "+2", {}, dj::VALUE_increment},
        {"2...2", "effect", {{"2", 2}}, dj::VALUE_set},
        {"-2...0", "auto", {{"-2", -2}, {"-1", -1}, {"0", 0}}, dj::VALUE_set},
        {"1...2...3", "auto", {}, dj::VALUE_auto},
        {"a...3", "auto", {}, dj::VALUE_auto},
        {"1.5...3", "auto", {}, dj::VALUE_auto},
        {"...3", "auto", {}, dj::VALUE_auto},
        {"1/32", "auto", {{"1/32", 0.03125}}, dj::VALUE_set},
        {"1?16", "auto", {}, dj::VALUE_auto},
        {"undefinedName", "auto", {}, dj::VALUE_auto},
        {";;1...2;;2*3;", "-4", {{"1", 1}, {"2", 2}, {"2*3", 6}}, dj::VALUE_set},
        {"", "-4", {}, dj::VALUE_decrement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QByteArray element = QByteArray(R"(<action controlType="button" valueList=")") + c.list +
                                   R"(" actionValue=")" + c.actionValue + "\"/>\n";
        const QList<dj::MappingAction> entries = read(document(element));
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].valueList, c.pairs);
        EXPECT_EQ(entries[0].actionValue.kind, c.kind);
        // The stored text drops the sign characters, so "+2" is kept as "2" and "-4" as "4".
        EXPECT_EQ(entries[0].actionValue.text, QString::fromLatin1(c.actionValue).remove(u'+').remove(u'-'));
    }
}

TEST(MappingCatalogueReader, ReadsUpToTheFirstZeroByte)
{
    QByteArray text = document(R"(<action shortText="kept" controlType="knob"/>)");
    static const char tail[] = "\0<action controlType=\"button\"/> not xml <<";
    // Building from a pointer and a length keeps the leading zero byte, which a plain char pointer
    // would end at; sizeof - 1 drops only the literal's final terminator.
    text += QByteArray(tail, sizeof tail - 1);
    bool ok = false;
    const QList<dj::MappingAction> entries = read(text, &ok);
    // The reader stops at the zero byte, so the junk after it neither fails the read nor adds the
    // button entry.
    EXPECT_TRUE(ok);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].shortText, QStringLiteral("kept"));
}

TEST(MappingCatalogueReader, ADocumentThatDoesNotParseAddsNothing)
{
    const DebugLines capture;
    QBuffer buffer;
    buffer.setData(document(R"(<action controlType="button">)"));
    // The list starts with two entries so the test can show that a failed read neither appends to
    // it nor clears it.
    QList<dj::MappingAction> entries(2);
    EXPECT_FALSE(dj::readMappingActions(buffer, entries));
    EXPECT_EQ(entries.size(), 2);
    ASSERT_EQ(DebugLines::lines().size(), 1);
    // The message quotes the source name, followed by 3 and then one more number.
    const QRegularExpression line(QStringLiteral(R"(^could not load the mapping actions xml ".+" 3 \d+$)"));
    EXPECT_TRUE(line.match(DebugLines::lines()[0]).hasMatch()) << DebugLines::lines()[0].toStdString();

    QFile missing(QStringLiteral("/nonexistent/mappingActions.xml"));
    // A file that cannot be opened also fails and leaves the list alone, but it adds no debug
    // line, since the count stays at one.
    EXPECT_FALSE(dj::readMappingActions(missing, entries));
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(DebugLines::lines().size(), 1);
}

}  // namespace
