/*
 * Table-driven tests of QtJson::parse. Each case pairs an input text with the expected success
 * flag and the describe() form of the result, which shows each number's type as well as its value.
 * The cases cover lenient separators, escapes, integer limits, malformed input and text after the
 * value. Separate tests cover null text, resetting of the flag, the nesting limit and very deep
 * input.
 */
#include "app/base/json_test_support.h"
#include "app/base/qt_json.h"

#include <gtest/gtest.h>

namespace {

using json_test::describe;

// One parse case; name becomes the test's name, so it must be unique and use only letters, digits
// and underscores.
struct ReadCase {
    const char* name;
    QString text;
    bool success;
    QString expected; // describe() of the result
};

// Lets gtest print the case name in failure output instead of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonReader, ReadsValueAndTypes)
{
    const ReadCase& c = GetParam();
    // Set to the opposite of the expected flag, so a pass proves parse wrote the flag rather than
    // leaving it alone.
    bool success = !c.success;
    const QVariant result = QtJson::parse(c.text, success);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(describe(result), c.expected);
}

// The expected results show the typing rules: non-negative integers read as unsigned, negative
// ones (and -0) as signed, and anything with a point or an exponent as double (1e3 gives d:1000).
// On failure, an error inside a container leaves that container empty ([] or {}), while a bad
// top-level scalar or text after the value gives null.
const ReadCase readCases[] = {
    // Values and their types.
    {"numbers_typed", "[1, -2, 3.5, 1e3, 2E-1, -0]", true, "[u:1,s:-2,d:3.5,d:1000,d:0.20000000000000001,s:0]"},
    {"literals", "[true, false, null]", true, "[b:true,b:false,null]"},
    {"nested", R"({"a": {"b": [1, {"c": "d"}]}, "e": []})", true, R"({a:{b:[u:1,{c:"d"}]},e:[]})"},
    {"repeated_key_keeps_last", R"({"a": 1, "a": 2})", true, "{a:u:2}"},
    {"blanks_are_four_characters", " \t\n\r[ 1 ]\r\n", true, "[u:1]"},
    {"blanks_after_the_value", "[1] \r\n\t ", true, "[u:1]"},
    // Lenient separators.
    {"array_without_commas", "[1 2\t3]", true, "[u:1,u:2,u:3]"},
    {"array_repeated_commas", "[,1,,2,]", true, "[u:1,u:2]"},
    {"object_without_commas", R"({"a":1 "b":2})", true, "{a:u:1,b:u:2}"},
    {"object_repeated_commas", R"({,"a":1,,"b":2,})", true, "{a:u:1,b:u:2}"},
    // Strings and escapes.
    {"short_escapes", R"("\"\\\/\b\f\n\r\t")", true, QString::fromUtf16(u"\"\"\\/\b\f\n\r\t\"")},
    {"unknown_escape_dropped", R"("a\qb")", true, "\"ab\""},
    {"unicode_escape", R"("caf\u00e9 \u00E9")", true, QString::fromUtf16(u"\"café é\"")},
    {"surrogate_pair_escapes", R"("\ud83c\udfb5")", true, QString::fromUtf16(u"\"\U0001F3B5\"")},
    {"surrogate_pair_escapes_in_list_and_key", R"({"\ud83c\udf00": ["\ud83c\udf00", "a\uD83C\uDF00b"]})", true,
     QString::fromUtf16(u"{\U0001F300:[\"\U0001F300\",\"a\U0001F300b\"]}")},
    {"escaped_character_outside_the_bmp_dropped_whole", QString::fromUtf16(u"[\"a\\\U0001F3B5b\"]"), true,
     QString::fromUtf16(u"[\"ab\"]")},
    {"raw_control_characters_accepted", QString::fromUtf16(u"\"a\tb\x01\""), true, QString::fromUtf16(u"\"a\tb\x01\"")},
    {"non_latin_text", QString::fromUtf16(u"[\"日本\"]"), true, QString::fromUtf16(u"[\"日本\"]")},
    // Integer limits.
    {"unsigned_max", "18446744073709551615", true, "u:18446744073709551615"},
    {"signed_min", "-9223372036854775808", true, "s:-9223372036854775808"},
    // Errors.
    {"empty_text", "", false, "null"},
    {"only_blanks", " \t ", false, "null"},
    {"form_feed_is_not_blank", "\f1", false, "null"},
    {"unclosed_array", "[1, 2,", false, "[]"},
    {"unclosed_object", R"({"a": 1)", false, "{}"},
    {"missing_colon", R"({"a" 1})", false, "{}"},
    {"error_inside_nested_level", R"([1, {"a": ]}])", false, "[]"},
    {"unterminated_string", R"("abc)", false, "null"},
    {"backslash_at_end", "\"abc\\", false, "null"},
    {"short_unicode_escape", R"("\u12)", false, "null"},
    {"short_literal", "tru", false, "null"},
    {"capitalised_literal", "True", false, "null"},
    {"closing_bracket_as_value", "]", false, "null"},
    {"colon_in_array", "[1 : 2]", false, "[]"},
    {"character_above_255_is_no_token", QString::fromUtf16(u"[日]"), false, "[]"},
    {"unsigned_overflow", "18446744073709551616", false, "null"},
    {"signed_underflow", "-9223372036854775809", false, "null"},
    {"double_overflow", "[1e999]", false, "[]"},
    {"malformed_number", "1-2", false, "null"},
    {"lone_minus", "-", false, "null"},
    {"double_point", "1..2", false, "null"},
    // Text after the value: only blanks may follow it.
    {"second_document_after_the_value", R"({"k":"v"}{"other":"doc"})", false, "null"},
    {"text_after_an_array", "[1]x", false, "null"},
    {"surplus_closing_brace", "{}}", false, "null"},
    {"surplus_closing_brackets", "[1]]]", false, "null"},
    {"character_after_a_number", "2@", false, "null"},
    {"words_after_a_literal", "true and more", false, "null"},
    // Escapes that are not four hexadecimal digits.
    {"non_hex_escape", R"(["a\uqqqqb"])", false, "[]"},
    {"partly_hex_escape", R"("\u12zz")", false, "null"},
    // Keys without their opening quotation mark.
    {"key_starting_with_a_digit", R"({1":2})", false, "{}"},
    {"key_starting_with_a_literal", R"({true":1})", false, "{}"},
    {"key_without_quotes", R"({a:1})", false, "{}"},
};

// Names each instance after its case, so a failure names the input that broke.
INSTANTIATE_TEST_SUITE_P(Cases, JsonReader, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                             return std::string(info.param.name);
                         });

// Unlike the "empty_text" case, a null QString counts as success and gives an invalid QVariant.
TEST(JsonReaderEdges, NullTextIsSuccessWithInvalidValue)
{
    bool success = false;
    EXPECT_FALSE(QtJson::parse(QString(), success).isValid());
    EXPECT_TRUE(success);
}

TEST(JsonReaderEdges, SuccessFlagIsResetOnEveryCall)
{
    // Starts true so the failure on "[" shows the flag being cleared; the same variable must then
    // go back to true.
    bool success = true;
    QtJson::parse(QStringLiteral("["), success);
    ASSERT_FALSE(success);
    QtJson::parse(QStringLiteral("[]"), success);
    EXPECT_TRUE(success);
}

// Repeats open depth times, then "1", then close depth times; nested(2, "[", "]") gives "[[1]]".
QString nested(int depth, QStringView open, QStringView close)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += u"1";
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

TEST(JsonReaderEdges, NestingIsLimited)
{
    const int limit = QtJson::maximumDepth;
    struct Shape {
        QStringView open;
        QStringView close;
        int levels; // nesting levels per repetition
    };
    // The third shape adds two levels per repetition. If the limit were 100, it would use 50
    // repetitions (100 levels, accepted) and then 51 (102 levels, refused).
    const Shape shapes[] = {{u"[", u"]", 1}, {u"{\"k\":", u"}", 1}, {u"[{\"k\":", u"}]", 2}};
    for (const Shape& shape : shapes) {
        bool success = false;
        QtJson::parse(nested(limit / shape.levels, shape.open, shape.close), success);
        EXPECT_TRUE(success) << shape.open.toString().toStdString();
        QtJson::parse(nested(limit / shape.levels + 1, shape.open, shape.close), success);
        EXPECT_FALSE(success) << shape.open.toString().toStdString();
    }
}

TEST(JsonReaderEdges, VeryDeepInputFailsWithoutExhaustingTheStack)
{
    bool success = true;
    // The input never closes, so it fails either way; the test really shows that parse returns at
    // all, since a stack overflow would end the whole binary.
    QtJson::parse(QString(200000, u'['), success);
    EXPECT_FALSE(success);
}

} // namespace
