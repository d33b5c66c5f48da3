/*
 * Checks dj::control_value in three ways. It tests the text form both ways
 * (get_value_by_string_value reads it, get_string_value_by_value writes it), the defaults and
 * QMetaType registration, and how dj::getNewAudioPropertyValue turns a value into a new
 * AudioProperty value. That last part covers linear and centred steps, soft takeover and temporary
 * presses. Fixed tables pin exact results, and a seeded fixture writes random values and reads
 * them back. getNewAudioPropertyValue returns the new value but leaves p.value as it was, so the
 * stateful tests copy the result into p.value before the next call.
 */
#include "app/vocabulary/control_value.h"

#include <gtest/gtest.h>

#include <QtCore/QMetaType>

#include <cstring>
#include <random>

namespace {

using dj::control_value;

// ---------------------------------------------------------------- text form

struct ParseCase {
    const char* input;
    int kind;
    double value;
    bool temporary;
    const char* text;
    float rangeMin;
    float rangeMax;
    // Expected parser_flag. In this table it is set for every string result and for the two inputs
    // that leave nothing once 'temporary' is gone ("" and "temporary").
    bool parserFlag;
};

// The table pins these reading rules. 'temporary' is taken out wherever it stands, together with a
// joining underscore or blank, and sets the flag. A leading + or - picks increment or decrement,
// and the value is the magnitude ("-5" gives decrement 5). Keywords match case-sensitively, so
// "Auto" is a string. Keyword forms keep the whole input as text ("reset:3"), other forms keep
// only what follows the sign or "range:". A keyword with no readable number after its colon still
// takes its kind, with value 0 ("reset:", "cut:abc").
TEST(ControlValueText, ParsesTheTextForms)
{
    const ParseCase cases[] = {
        {"", dj::VALUE_set, 0, false, "", 0, 0, true},
        {"temporary", dj::VALUE_set, 0, true, "", 0, 0, true},
        {"16383", dj::VALUE_set, 16383, false, "16383", 0, 0, false},
        {"+100", dj::VALUE_increment, 100, false, "100", 0, 0, false},
        {"-100", dj::VALUE_decrement, 100, false, "100", 0, 0, false},
        {"-5", dj::VALUE_decrement, 5, false, "5", 0, 0, false},
        {"boost_temporary", dj::VALUE_boost, 0, true, "boost", 0, 0, false},
        {"temporary_cut", dj::VALUE_cut, 0, true, "cut", 0, 0, false},
        {"temporary +5", dj::VALUE_increment, 5, true, "5", 0, 0, false},
        {"reset:3", dj::VALUE_reset, 3, false, "reset:3", 0, 0, false},
        {"reset:3 temporary", dj::VALUE_reset, 3, true, "reset:3", 0, 0, false},
        {"reset:", dj::VALUE_reset, 0, false, "reset:", 0, 0, false},
        {"cut:abc", dj::VALUE_cut, 0, false, "cut:abc", 0, 0, false},
        {"auto:2", dj::VALUE_auto, 2, false, "auto:2", 0, 0, false},
        {"Auto", dj::VALUE_string, 0, false, "Auto", 0, 0, true},
        {"range:0-100", dj::VALUE_range, 0, false, "0-100", 0, 100, false},
        {"range:0-1234", dj::VALUE_range, 0, false, "0-1234", 0, 1234, false},
        {"range:1.0625-2", dj::VALUE_range, 0, false, "1.0625-2", 1.0625f, 2, false},
        // A negative bound splits into three parts: a string.
        {"range:-5-5", dj::VALUE_string, 0, false, "-5-5", 0, 0, true},
        // Bounds are stored even when one does not read.
        {"range:a-5", dj::VALUE_string, 0, false, "a-5", 0, 5, true},
        {"deck", dj::VALUE_string, 0, false, "deck", 0, 0, true},
        {"deck temporary", dj::VALUE_string, 0, true, "deck", 0, 0, true},
        {"+1e+3", dj::VALUE_increment, 1000, false, "1e3", 0, 0, false},
        {"+abc", dj::VALUE_string, 0, false, "abc", 0, 0, true},
        // Numbers that are no finite value are not read.
        {"nan", dj::VALUE_string, 0, false, "nan", 0, 0, true},
        {"inf", dj::VALUE_string, 0, false, "inf", 0, 0, true},
        {"1e999", dj::VALUE_string, 0, false, "1e999", 0, 0, true},
    };
    // SCOPED_TRACE labels every failure inside the loop with the input text.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const control_value v = dj::get_value_by_string_value(QString::fromLatin1(c.input));
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.temporary, c.temporary);
        EXPECT_EQ(v.text, QString::fromLatin1(c.text));
        EXPECT_EQ(v.range_min, c.rangeMin);
        EXPECT_EQ(v.range_max, c.rangeMax);
        EXPECT_EQ(v.parser_flag, c.parserFlag);
        // Reading never sets pressed, takeover or extra, so they stay at their defaults for every
        // input.
        EXPECT_FALSE(v.pressed);
        EXPECT_FALSE(v.takeover);
        EXPECT_FALSE(v.extra.isValid());
    }
}

// Only kind, value and temporary are set; text, the range bounds and the other flags keep their
// defaults.
control_value makeValue(int kind, double number, bool temporary = false)
{
    control_value v;
    v.kind = kind;
    v.value = number;
    v.temporary = temporary;
    return v;
}

// value stays 0 and temporary false; only range_min and range_max carry data.
control_value makeRange(float low, float high)
{
    control_value v;
    v.kind = dj::VALUE_range;
    v.range_min = low;
    v.range_max = high;
    return v;
}

// The table pins these printing rules. Numbers get at most six significant digits, with an
// exponent for very large or small magnitudes (1234567 gives "1.23457e+06"). Steps get a sign
// prefix, and keyword kinds print "keyword:number", except that reset, auto and boost print the
// bare keyword at 0. A set flag adds " temporary". VALUE_temporary and an unknown kind such as 42
// print nothing else. A string prints only its text and a set only its number, whatever the other
// fields hold (extraFields).
TEST(ControlValueText, PrintsTheTextForms)
{
    control_value deck = makeValue(dj::VALUE_string, 7);
    deck.text = QStringLiteral("deck");
    control_value extraFields = makeValue(dj::VALUE_set, 5);
    extraFields.pressed = true;
    extraFields.takeover = true;
    extraFields.text = QStringLiteral("ignored");
    extraFields.extra = 3;

    const struct {
        control_value value;
        const char* text;
    } cases[] = {
        {control_value{}, "auto"},
        {makeValue(dj::VALUE_set, 16383), "16383"},
        {makeValue(dj::VALUE_set, 0), "0"},
        {makeValue(dj::VALUE_increment, 100), "+100"},
        {makeValue(dj::VALUE_decrement, 3.5), "-3.5"},
        {makeValue(dj::VALUE_set, -5), "-5"},
        {makeValue(dj::VALUE_set, 1234567), "1.23457e+06"},
        {makeValue(dj::VALUE_increment, 1.5e-7), "+1.5e-07"},
        // A decrement never prints an exponent sign it would lose on reading.
        {makeValue(dj::VALUE_decrement, 1.5e-7), "-0.00000015"},
        {makeValue(dj::VALUE_reset, 0), "reset"},
        {makeValue(dj::VALUE_reset, 3), "reset:3"},
        {makeValue(dj::VALUE_auto, 2), "auto:2"},
        {makeValue(dj::VALUE_cut, -4), "cut:-4"},
        {makeValue(dj::VALUE_boost, 0, true), "boost temporary"},
        {makeValue(dj::VALUE_temporary, 9), ""},
        {makeValue(dj::VALUE_temporary, 9, true), " temporary"},
        {makeValue(42, 9), ""},
        {deck, "deck"},
        {makeRange(0, 100), "range:0-100"},
        {makeRange(0, 1234), "range:0-1234"},
        {makeRange(1.0625f, 2), "range:1.0625-2"},
        {makeRange(0.1f, 1e-5f), "range:0.1-0.00001"},
        {makeRange(0, 3e20f), "range:0-3e+20"},
        {makeRange(-5, 5), "range:-5-5"},
        {extraFields, "5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dj::get_string_value_by_value(c.value), QString::fromLatin1(c.text)) << c.text;
}

// The text form loses two things. A negative set prints "-5", which reads back as a decrement of
// 5. A negative range bound splits the text into three parts, which reads back as a string. For
// this reason the round-trip fixture draws only non-negative set numbers and range bounds.
TEST(ControlValueText, NegativeSetValuesAndRangeBoundsDoNotSurvive)
{
    const control_value set = dj::get_value_by_string_value(
        dj::get_string_value_by_value(makeValue(dj::VALUE_set, -5)));
    EXPECT_EQ(set.kind, dj::VALUE_decrement);
    EXPECT_EQ(set.value, 5);

    const control_value range =
        dj::get_value_by_string_value(dj::get_string_value_by_value(makeRange(-5, 5)));
    EXPECT_EQ(range.kind, dj::VALUE_string);
}

// Random values of the kinds that shortcut and mapping files hold must read
// back as they were written.
class ControlValueRoundTrip : public ::testing::Test {
protected:
    // The fixed seed makes every run draw the same values, so a failure repeats.
    std::mt19937 random{20261212};

    // Both ends are inclusive.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool coin() { return between(0, 1) == 1; }

    // A non-negative number of at most 6 significant digits, over a wide
    // range of magnitudes.
    double sixDigitNumber()
    {
        // A mantissa of up to six digits times a power of ten: "123456e-3" reads as 123.456. The
        // written number therefore never needs more digits than the printer gives.
        const QString text = QStringLiteral("%1e%2").arg(between(0, 999999)).arg(between(-12, 12));
        return text.toDouble();
    }

    // A non-negative float: either a short decimal or any finite bit pattern.
    float rangeBound()
    {
        if (coin())
            return QStringLiteral("%1e%2").arg(between(0, 99999)).arg(between(-6, 6)).toFloat();
        // With the sign bit clear and the exponent field below all ones, every pattern up to
        // 0x7f7fffff is a finite non-negative float, subnormals included. This makes range bounds
        // print with enough digits to read back exactly.
        quint32 bits = std::uniform_int_distribution<quint32>(0, 0x7f7fffffu)(random);
        float bound;
        std::memcpy(&bound, &bits, sizeof bound);
        return bound;
    }

    QString randomText()
    {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCXYZ0123456789_ .:/&#";
        QString text;
        const int length = between(1, 12);
        for (int i = 0; i < length; ++i)
            text += QLatin1Char(alphabet[between(0, int(sizeof alphabet) - 2)]);
        return text;
    }

    // Only the field the kind uses is compared: text for strings, both bounds for ranges, value
    // for the rest.
    static void expectSurvives(const control_value& written)
    {
        const QString text = dj::get_string_value_by_value(written);
        SCOPED_TRACE(text.toStdString());
        const control_value read = dj::get_value_by_string_value(text);
        EXPECT_EQ(read.kind, written.kind);
        EXPECT_EQ(read.temporary, written.temporary);
        if (written.kind == dj::VALUE_string) {
            EXPECT_EQ(read.text, written.text);
        } else if (written.kind == dj::VALUE_range) {
            EXPECT_EQ(read.range_min, written.range_min);
            EXPECT_EQ(read.range_max, written.range_max);
        } else {
            EXPECT_EQ(read.value, written.value);
        }
    }
};

TEST_F(ControlValueRoundTrip, KeywordKindsWithIntegers)
{
    for (int i = 0; i < 2000; ++i) {
        // Half the draws are small and the rest span almost all of int. Keyword kinds must print
        // these integers in full, unlike set, where 1234567 is cut to six digits.
        const int number = coin() ? between(-50, 50) : between(-2147483647, 2147483647);
        // Kinds are drawn as an int interval from VALUE_reset to VALUE_boost, so the test relies
        // on those enumerators being contiguous.
        expectSurvives(makeValue(between(dj::VALUE_reset, dj::VALUE_boost), number, coin()));
        // Stopping at the first failure keeps one fault from flooding the output with thousands of
        // reports.
        if (HasFailure())
            return;
    }
}

TEST_F(ControlValueRoundTrip, StepAndSetKindsWithSixDigits)
{
    for (int i = 0; i < 5000; ++i) {
        // Likewise VALUE_increment through VALUE_set. With non-negative numbers, a set never
        // prints a leading minus.
        expectSurvives(
            makeValue(between(dj::VALUE_increment, dj::VALUE_set), sixDigitNumber(), coin()));
        if (HasFailure())
            return;
    }
}

TEST_F(ControlValueRoundTrip, Strings)
{
    int tried = 0;
    for (int i = 0; i < 3000; ++i) {
        const QString text = randomText();
        // Random text that reads as a number, keyword or range is skipped, since only texts that
        // parse as strings can be written back as strings.
        if (dj::get_value_by_string_value(text).kind != dj::VALUE_string)
            continue;
        ++tried;
        control_value v = makeValue(dj::VALUE_string, 0, coin());
        v.text = text;
        expectSurvives(v);
        if (HasFailure())
            return;
    }
    // More than a third of the 3000 draws must survive the filter, or the test would check almost
    // nothing.
    EXPECT_GT(tried, 1000);
}

TEST_F(ControlValueRoundTrip, RangesWithNonNegativeBounds)
{
    for (int i = 0; i < 5000; ++i) {
        control_value v = makeRange(rangeBound(), rangeBound());
        // makeRange leaves temporary false, so it is drawn here.
        v.temporary = coin();
        expectSurvives(v);
        if (HasFailure())
            return;
    }
}

// ---------------------------------------------------------------- value type

TEST(ControlValueType, DefaultIsAutoZeroAndTravelsAsMetaType)
{
    const control_value v;
    EXPECT_EQ(v.kind, dj::VALUE_auto);
    EXPECT_EQ(v.value, 0.0);
    EXPECT_FALSE(v.temporary || v.parser_flag || v.pressed || v.takeover);
    EXPECT_TRUE(v.text.isEmpty());
    EXPECT_EQ(v.range_min, 0.0f);
    EXPECT_EQ(v.range_max, 0.0f);
    EXPECT_FALSE(v.extra.isValid());

    // Registration must come before QMetaType::fromName, which finds a type only by a registered
    // name. This call registers both control_value and dj::UIActionEnum.
    dj::registerVocabularyMetaTypes();
    const QMetaType byName = QMetaType::fromName("control_value");
    ASSERT_TRUE(byName.isValid());
    EXPECT_EQ(byName, QMetaType::fromType<control_value>());
    EXPECT_EQ(QMetaType::fromName("UIActionEnum"), QMetaType::fromType<dj::UIActionEnum>());

    control_value sent = makeValue(dj::VALUE_set, 12);
    sent.pressed = true;
    sent.parser_flag = true;
    sent.extra = QStringLiteral("payload");
    const QVariant carried = QVariant::fromValue(sent);
    // pressed, parser_flag and extra are set beforehand, so the copy carried in the QVariant must
    // equal the value that went in.
    EXPECT_EQ(carried.value<control_value>(), sent);
}

// ---------------------------------------------------------------- audio properties

QString lastDebugLine;
// Keeps only the latest message text, so a test can check what a call logged.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    lastDebugLine = message;
}

// With AudioProperty(-12, 6, 0), the cases give reset 0, cut -12 and boost 6. p.value 3 is the
// current value. Auto takes autoValue when it is not negative and otherwise keeps the current
// value (1.5 versus 3.0). Set maps the UI position: on a centred scale 16383 gives the centre 0,
// and so does 16383.9.
TEST(AudioPropertyValue, EachKindGivesItsValue)
{
    const struct {
        int kind;
        double number;
        double autoValue;
        bool centred;
        double expected;
    } cases[] = {
        {dj::VALUE_reset, 0, -1, true, 0.0},
        {dj::VALUE_auto, 0, 1.5, true, 1.5},
        {dj::VALUE_auto, 0, -1, true, 3.0},
        {dj::VALUE_cut, 0, -1, true, -12.0},
        {dj::VALUE_boost, 0, -1, false, 6.0},
        {dj::VALUE_set, 16383, -1, true, 0.0},
        {dj::VALUE_set, 16383.9, -1, true, 0.0},
        {dj::VALUE_set, 0, -1, false, -12.0},
        {dj::VALUE_set, 32766, -1, true, 6.0},
    };
    for (const auto& c : cases) {
        // A fresh property for every case keeps saved or takeover state from leaking between
        // cases.
        AudioProperty p(-12, 6, 0);
        p.value = 3;
        control_value v = makeValue(c.kind, c.number);
        EXPECT_DOUBLE_EQ(dj::getNewAudioPropertyValue(v, &p, c.autoValue, c.centred), c.expected)
            << "kind " << c.kind << " number " << c.number;
        EXPECT_EQ(p.value, 3.0);
        // -1 means no soft takeover is pending.
        EXPECT_EQ(p.pending_ui_value, -1);
    }
}

TEST(AudioPropertyValue, UnknownKindsKeepTheCurrentValueAndSayWhy)
{
    // Only EXPECT checks run before the restore, so the previous handler is always put back.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    for (int kind : {int(dj::VALUE_temporary), int(dj::VALUE_string), int(dj::VALUE_range), 42}) {
        AudioProperty p(0, 1, 0.5);
        p.value = 0.8;
        control_value v = makeValue(kind, 7);
        lastDebugLine.clear();
        EXPECT_EQ(dj::getNewAudioPropertyValue(v, &p, -1, false), 0.8) << kind;
        EXPECT_EQ(lastDebugLine,
                  QStringLiteral("Unknown value type received %1 value = 7").arg(kind));
    }
    qInstallMessageHandler(previous);
}

TEST(AudioPropertyValue, StepsMoveLinearlyWithClampingOrAlongTheCentredScale)
{
    AudioProperty p(-12, 6, 0);
    p.value = 5.9;
    control_value up = makeValue(dj::VALUE_increment, 32766);
    // On the linear scale a full 32766 step is the whole span of 18, so from 5.9 it would pass 6
    // and is clamped there.
    EXPECT_EQ(dj::getNewAudioPropertyValue(up, &p, -1, false), 6.0);

    p.value = -11;
    control_value down = makeValue(dj::VALUE_decrement, 32766);
    EXPECT_EQ(dj::getNewAudioPropertyValue(down, &p, -1, false), -12.0);

    // Linear results are single-precision numbers.
    p.value = 0.1;
    control_value small = makeValue(dj::VALUE_increment, 100);
    const double linear = dj::getNewAudioPropertyValue(small, &p, -1, false);
    // 100 UI steps are 100 / 32766 of the span 18, about 0.0549, added to 0.1.
    EXPECT_NEAR(linear, 0.1 + 100.0 / 32766 * 18, 1e-6);
    EXPECT_EQ(linear, static_cast<double>(static_cast<float>(linear)));

    // Centred: half of the upper segment from the centre, then back down.
    p.value = 0;
    // From 0 at position 16383, +8191.5 reaches 24574.5. That is halfway along the upper segment
    // 0..6, which is 3.
    control_value half = makeValue(dj::VALUE_increment, 8191.5);
    const double raised = dj::getNewAudioPropertyValue(half, &p, -1, true);
    EXPECT_NEAR(raised, 3.0, 1e-3);
    p.value = raised;
    control_value back = makeValue(dj::VALUE_decrement, 8191);
    EXPECT_NEAR(dj::getNewAudioPropertyValue(back, &p, -1, true), 0.0, 1e-3);
    // Far beyond the end holds at the end.
    p.value = 5;
    // Up by 32766 from 5 holds at 6. Down from 5 passes the centre and holds at -12.
    EXPECT_EQ(dj::getNewAudioPropertyValue(up, &p, -1, true), 6.0);
    EXPECT_EQ(dj::getNewAudioPropertyValue(down, &p, -1, true), -12.0);
}

// A linear property whose UI position equals its value.
AudioProperty onUiScale(double value)
{
    // A 0..32766 linear range makes the returned value equal to the incoming UI position, so the
    // takeover numbers read directly.
    AudioProperty p(0, 32766, 0);
    p.value = value;
    return p;
}

// takeover is on unless the caller passes false; the scale is linear.
double sendSet(AudioProperty& p, int ui, bool takeover = true)
{
    control_value v = makeValue(dj::VALUE_set, ui);
    v.takeover = takeover;
    return dj::getNewAudioPropertyValue(v, &p, -1, false);
}

TEST(AudioPropertyValue, SoftTakeoverWaitsUntilTheControlMeetsTheValue)
{
    AudioProperty p = onUiScale(10000);
    // At 20000 the control is far from the value 10000, so the value holds and the position is
    // remembered as pending and last.
    EXPECT_EQ(sendSet(p, 20000), 10000.0);
    EXPECT_EQ(p.pending_ui_value, 20000);
    EXPECT_EQ(p.last_ui_value, 20000);
    EXPECT_FALSE(p.taken_over);

    EXPECT_EQ(sendSet(p, 15000), 10000.0); // not past 10000 coming from 20000
    EXPECT_EQ(p.last_ui_value, 15000);
    EXPECT_EQ(p.pending_ui_value, 15000);

    // Moving from 15000 to 5000, the control passes 10000, so it catches and the value follows to
    // 5000.
    EXPECT_NEAR(sendSet(p, 5000), 5000.0, 0.01); // crossed the value
    EXPECT_TRUE(p.taken_over);
    EXPECT_EQ(p.pending_ui_value, -1);
    p.value = 5000;

    EXPECT_NEAR(sendSet(p, 30000), 30000.0, 0.01); // caught: moves freely
    p.value = 30000;

    sendSet(p, 100, false); // a plain set releases the catch
    EXPECT_FALSE(p.taken_over);
    EXPECT_EQ(p.last_ui_value, -1);
}

TEST(AudioPropertyValue, SoftTakeoverCatchesWithinTheWindowAtOnce)
{
    const struct {
        int incoming;
        bool taken;
    } cases[] = {{11000, true}, {11638, true}, {8362, true}, {11639, false}, {8361, false}};
    for (const auto& c : cases) {
        AudioProperty p = onUiScale(10000);
        const double result = sendSet(p, c.incoming);
        EXPECT_EQ(p.taken_over, c.taken) << c.incoming;
        EXPECT_NEAR(result, c.taken ? c.incoming : 10000.0, 0.01) << c.incoming;
    }
}

TEST(AudioPropertyValue, TemporaryActionPutsTheOldValueBack)
{
    AudioProperty p(0, 1, 0.5);
    p.value = 0.25;
    control_value press = makeValue(dj::VALUE_boost, 0, true);
    press.pressed = true;
    // A pressed temporary boost gives the maximum 1.0 and stores the current 0.25 in saved_value.
    EXPECT_EQ(dj::getNewAudioPropertyValue(press, &p, -1, false), 1.0);
    EXPECT_EQ(p.saved_value, 0.25);
    p.value = 1.0;

    // A second press while held saves nothing new.
    EXPECT_EQ(dj::getNewAudioPropertyValue(press, &p, -1, false), 1.0);
    // Overwriting here would store 1.0, and the release would then restore the boost.
    EXPECT_EQ(p.saved_value, 0.25);

    control_value release = makeValue(dj::VALUE_boost, 0, true);
    // The release (pressed false) returns the saved 0.25 and clears saved_value to -1.
    EXPECT_EQ(dj::getNewAudioPropertyValue(release, &p, -1, false), 0.25);
    EXPECT_EQ(p.saved_value, -1.0);
    p.value = 0.25;

    // Nothing saved: the computed value stands.
    EXPECT_EQ(dj::getNewAudioPropertyValue(release, &p, -1, false), 1.0);
    EXPECT_EQ(p.saved_value, -1.0);
}

TEST(LoopLengths, OnlyTheTwelveLengthsAreDefined)
{
    for (double beats : dj::loop_value_vector)
        EXPECT_TRUE(dj::isDefinedLoopValue(beats)) << beats;
    // 0.03125 is 2^-5, the first entry of loop_value_vector.
    EXPECT_TRUE(dj::isDefinedLoopValue(0.03125));
    // Matching is exact. 1 + 1e-12 is rejected, 0.75 lies between defined lengths, and 128 is past
    // the largest length, 64.
    for (double beats : {0.0, 0.03, 0.75, 3.0, 128.0, -1.0, 1.0 + 1e-12})
        EXPECT_FALSE(dj::isDefinedLoopValue(beats)) << beats;
}

} // namespace
