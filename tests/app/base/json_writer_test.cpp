/*
 * Runs QtJson::serialize over a table of QVariant values and compares the produced bytes with
 * exact expected text, then checks that values it cannot write give a null byte array and a false
 * flag. Each WriteCase or FailCase row becomes one named test through the two parameterized
 * suites, and PrintTo shows that name when a row fails. A last test checks that the success
 * out-parameter is set again on every call, not only cleared on failure.
 */
#include "app/base/qt_json.h"

#include <QDate>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// A type with no conversion the writer knows; the failure rows wrap it in a QVariant to stand for
// a value that cannot become JSON.
struct Opaque {
    int x = 0;
};

} // namespace

// Registers Opaque with the meta-type system, which QVariant::fromValue needs in order to hold it.
Q_DECLARE_METATYPE(Opaque)

namespace {

struct WriteCase {
    const char* name;
    QVariant value;
    QByteArray expected;
};

// Gives gtest the row's name to print instead of a byte dump of the struct.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JsonWriter, WritesExactText)
{
    const WriteCase& c = GetParam();
    // Starts false so that EXPECT_TRUE shows serialize set the flag itself.
    bool success = false;
    const QByteArray text = QtJson::serialize(c.value, success);
    EXPECT_TRUE(success);
    // Compared as std::string so that a mismatch prints as readable text.
    EXPECT_EQ(text.toStdString(), c.expected.toStdString());
}

// QVariantMap keeps its keys sorted, so the order of the pairs given here never reaches the
// output. A repeated key keeps the last value, because insert replaces it.
QVariantMap mapOf(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromUtf8(key), value);
    return map;
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

const WriteCase writeCases[] = {
    {"invalid_is_null", QVariant(), "null"},
    {"nullptr_is_null", QVariant::fromValue(nullptr), "null"},
    {"empty_map", QVariantMap(), "{  }"},
    {"empty_list", QVariantList(), "[  ]"},
    {"empty_string_list", QStringList(), "[  ]"},
    {"map_with_list",
     mapOf({{"b", 1}, {"a", QStringList{"x", "y"}}}),
     R"({ "a" : [ "x", "y" ], "b" : 1 })"},
    {"keys_in_code_unit_order", mapOf({{"b", 1}, {"a", 2}, {"C", 3}}), R"({ "C" : 3, "a" : 2, "b" : 1 })"},
    {"hash_single_entry", QVariantHash{{"k", true}}, R"({ "k" : true })"},
    {"nested_lists", QVariantList{QVariantList{}, QVariantList{1, "a"}, QVariant()}, R"([ [  ], [ 1, "a" ], null ])"},
    {"double_whole_gets_point_zero", 3.0, "3.0"},
    {"double_half", 0.5, "0.5"},
    {"double_twenty_digits", 0.1, "0.10000000000000000555"},
    {"double_negative", -2.25, "-2.25"},
    {"double_exponent", 1e21, "1e+21"},
    {"double_small_exponent", 1.5e-7, "1.4999999999999999321e-07"},
    {"float_written_as_number", QVariant(0.5f), "0.5"},
    {"int", 7, "7"},
    {"negative_int", -7, "-7"},
    {"bool_true", true, "true"},
    {"bool_false", false, "false"},
    {"unsigned_max", QVariant::fromValue(std::numeric_limits<quint64>::max()), "18446744073709551615"},
    {"signed_min", QVariant::fromValue(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
    {"unsigned_long_above_signed_range", QVariant::fromValue(static_cast<unsigned long>(1ULL << 63)),
     "9223372036854775808"},
    {"unsigned_int", QVariant::fromValue(4000000000u), "4000000000"},
    {"string_plain", "abc", R"("abc")"},
    {"string_tab_and_slash", "a\tb/c", R"("a\tb/c")"},
    {"string_short_escapes", "\"\\\b\f\n\r", R"("\"\\\b\f\n\r")"},
    {"string_other_controls_as_unicode_escapes", QString::fromUtf16(u"\x01\x1f\x7f"), "\"\\u0001\\u001f\x7f\""},
    {"string_non_ascii_as_utf8", QString::fromUtf16(u"café"), "\"caf\xc3\xa9\""},
    {"string_surrogate_pair_as_utf8", QString::fromUtf16(u"\U0001F3B5"), "\"\xf0\x9f\x8e\xb5\""},
    {"string_lone_surrogate_escaped", QString(QChar(0xd800)), "\"\\ud800\""},
    {"key_escaped", mapOf({{"a\"b", 1}}), R"({ "a\"b" : 1 })"},
    {"byte_array", QByteArray("ab\n"), R"("ab\n")"},
    {"date_as_text", QDate(2024, 1, 2), R"("2024-01-02")"},
    {"url_as_text", QUrl("https://example.org/a?b=c"), R"("https://example.org/a?b=c")"},
};

// Each row's name becomes the test name, so names must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JsonWriter, ::testing::ValuesIn(writeCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

struct FailCase {
    const char* name;
    QVariant value;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.name;
}

class JsonWriterFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(JsonWriterFailure, GivesNullTextAndFalse)
{
    // Starts true so that EXPECT_FALSE shows serialize cleared it.
    bool success = true;
    const QByteArray text = QtJson::serialize(GetParam().value, success);
    EXPECT_FALSE(success);
    // isNull rather than isEmpty: a failure must give a null array, not merely an empty one.
    EXPECT_TRUE(text.isNull());
}

// A bad value anywhere in the tree fails the whole call: a non-finite double inside a list or two
// levels down in a map, or an unconvertible value inside a hash.
const FailCase failCases[] = {
    {"infinity_in_list", QVariantList{1, infinity}},
    {"nan_deep_in_map", mapOf({{"a", QVariantList{mapOf({{"b", nan}})}}})},
    {"negative_infinity", -infinity},
    {"unconvertible_value", QVariant::fromValue(Opaque{})},
    {"unconvertible_in_hash", QVariantHash{{"k", QVariant::fromValue(Opaque{})}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonWriterFailure, ::testing::ValuesIn(failCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(JsonWriterFlag, SuccessIsSetAgainAfterAFailure)
{
    // One flag variable is reused: infinity leaves it false, and the following successful call
    // must set it back to true.
    bool success = true;
    QtJson::serialize(infinity, success);
    ASSERT_FALSE(success);
    EXPECT_EQ(QtJson::serialize(1, success), QByteArray("1"));
    EXPECT_TRUE(success);
}

} // namespace
