// Display texts of durations, sizes and bit rates, and the path clean-ups.
#include "library/models/types/text_formatting.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace dj::dbase;

template <typename In>
struct TextCase {
    In input;
    const char* expected;
};

TEST(PrettyTime, SecondsTable)
{
    // The text is m:ss below an hour and h:mm:ss from 3600 seconds on, with a leading minus for
    // negatives. INT_MIN is 2147483648 seconds, which is 596523 h 14 m 8 s. That is one second
    // more than INT_MAX, so the magnitude must be taken without int overflow.
    const TextCase<int> cases[] = {
        {0, "0:00"},        {59, "0:59"},       {61, "1:01"},        {75, "1:15"},
        {600, "10:00"},     {3599, "59:59"},    {3600, "1:00:00"},   {3661, "1:01:01"},
        {3725, "1:02:05"},  {7322, "2:02:02"},  {36000, "10:00:00"}, {-75, "-1:15"},
        {INT_MAX, "596523:14:07"}, {INT_MIN, "-596523:14:08"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secToPrettyTime(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PrettyTime, MillisecondsTruncateToWholeSeconds)
{
    // Milliseconds are truncated toward zero, so 999 gives 0:00 and -1500 gives -0:01. Values
    // beyond the int range of seconds, down to LLONG_MIN, still format correctly.
    const TextCase<long long> cases[] = {
        {0, "0:00"}, {999, "0:00"}, {59999, "0:59"}, {3600000, "1:00:00"}, {-1500, "-0:01"},
        // Beyond the int range of seconds the text stays right.
        {2147483648000LL, "596523:14:08"},
        {LLONG_MIN, "-2562047788015:12:55"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msToPrettyTime(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PrettyFilesize, BoundsBelongToTheLowerUnit)
{
    // A unit is used only above 1024 of the unit below it: 1024 stays "1024 bytes" and 1025
    // becomes 1.00KB. GB is the largest unit, so ULLONG_MAX, about 2^64 bytes, gives 2^34 GB.
    const TextCase<unsigned long long> cases[] = {
        {0, "0 bytes"},
        {1024, "1024 bytes"},
        {1025, "1.00KB"},
        {1536, "1.50KB"},
        {1048576, "1024.00KB"},
        {1048577, "1.00MB"},
        {1073741824, "1024.00MB"},
        {1073741825, "1.00GB"},
        {5368709120ULL, "5.00GB"},
        {ULLONG_MAX, "17179869184.00GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prettyFilesize(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PrettyBitrate, QuestionMarkOnlyForZero)
{
    // Only 0 becomes "?"; every other value, negative ones included, prints as a plain decimal.
    const TextCase<int> cases[] = {
        {0, "?"},   {32, "32"},   {128, "128"}, {256, "256"}, {288, "288"},
        {320, "320"}, {100, "100"}, {-32, "-32"}, {INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prettyBitrate(c.input), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PathCleanUp, CleanPathSpellsOutAndDropsAccents)
{
    // Umlauts and ø are spelled out with an added e, ß becomes ss and Æ becomes AE. Other accents
    // are dropped.
    const TextCase<const char*> cases[] = {
        {"Ångström", "Angstroem"}, {"crème", "creme"},   {"Straße", "Strasse"},
        {"Ærø", "AEroe"},          {"Ünïcödé", "Uenicoede"}, {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PathCleanUp, AsciiPathKeepsTheLengthInCodeUnits)
{
    // The embedded NUL shows that it is replaced like any other character and does not end the
    // string.
    const QString withNul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    // Each code unit outside the kept ASCII range becomes "_". An emoji is two UTF-16 code units,
    // so it yields two underscores, and the length is unchanged.
    const TextCase<QString> cases[] = {
        {QStringLiteral("plain ~text"), "plain ~text"},
        {QString::fromUtf8("caf\u00e9"), "caf_"},
        {QString::fromUtf8("x\U0001F600y"), "x__y"},
        {withNul, "a_b"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asciiPath(c.input), QString::fromUtf8(c.expected)) << c.input.toStdString();
        EXPECT_EQ(asciiPath(c.input).size(), c.input.size());
    }
}

TEST(HtmlEscapes, EscapeAndUnescapeTables)
{
    // %, ", ', # and ? become %XX with upper-case hex, and % is escaped too, so "%25" becomes
    // "%2525".
    EXPECT_EQ(escapeHTMLAttr("100% \"live\" it's #1?"), "100%25 %22live%22 it%27s %231%3F");
    EXPECT_EQ(escapeHTMLAttr("%25"), "%2525");
    // Only upper-case hex is decoded, so "%3f" stays as it is.
    EXPECT_EQ(unescapeHTMLAttr("a%20b%3f%3F"), "a b%3f?");
    // "%2520" decodes to a blank: %25 is decoded first, and the %20 it forms is then decoded too.
    EXPECT_EQ(unescapeHTMLAttr("%2520"), " ");
    EXPECT_EQ(escapeHTMLAttr(""), "");
    EXPECT_EQ(unescapeHTMLAttr(""), "");
}

TEST(HtmlEscapes, RoundTripGivesTheInputBackExceptPercentTwenty)
{
    // Escaping "a%20b" and unescaping it gives "a b", by the same double decoding.
    EXPECT_EQ(unescapeHTMLAttr(escapeHTMLAttr("a%20b")), "a b");

    // Random texts over the characters that matter; fixed seed.
    const QString alphabet = QStringLiteral("%'\"#?2053Fa f");
    // A fixed seed makes every run test the same texts.
    QRandomGenerator random(31);
    for (int i = 0; i < 2000; ++i) {
        QString text;
        const int length = random.bounded(12);
        for (int k = 0; k < length; ++k)
            text += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
        // Texts containing "%20" are skipped because they come back with a blank.
        if (text.contains(QLatin1String("%20")))
            continue;
        ASSERT_EQ(unescapeHTMLAttr(escapeHTMLAttr(text)), text) << text.toStdString();
    }
}

TEST(PathCleanUp, VfatPathTable)
{
    const TextCase<const char*> cases[] = {
        {"con.mp3", "_con.mp3"},   {"CON", "_CON"},           {"COM1", "_COM1"},
        {"lpt9.txt", "_lpt9.txt"}, {"com10", "com10"},        {"auxiliary", "auxiliary"},
        {"comx.txt", "comx.txt"},  {"clock$", "_clock$"},     {"CLOCK$", "_CLOCK$"},
        {"a:b?", "a_b_"},          {"[live]", "(live)"},      {"x*y<z>|\"q", "x_y_z___q"},
        {"a\\b/c", "a_b/c"},       {"name .mp3", "name_.mp3"}, {"folder /file", "folder_/file"},
        {"ends in blank ", "ends in blank_"}, {" .x", "_.x"}, {".x", ".x"}, {"a\tb\x7f", "a_b_"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vfatPath(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(PathCleanUp, VfatPathKeepsAtMost255CodeUnits)
{
    const QString longName = QString(300, QLatin1Char('a'));
    // Names are cut to 255 code units.
    EXPECT_EQ(vfatPath(longName), QString(255, QLatin1Char('a')));
    // The blank that the cut leaves at the end is replaced too.
    const QString cutAtBlank = QString(254, QLatin1Char('a')) + QStringLiteral(" tail");
    // The cut leaves "aaa… " with a trailing blank, which is then replaced by "_".
    EXPECT_EQ(vfatPath(cutAtBlank), QString(254, QLatin1Char('a')) + QLatin1Char('_'));
}

} // namespace
