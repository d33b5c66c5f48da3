/*
 * Converts control values to and from their text form and computes an audio parameter's new value
 * for an action. Parsing runs in steps: strip the temporary marker, turn empty text into set 0,
 * then try a keyword, a signed or plain number, a range, and finally fall back to a string.
 * Writing picks number forms that read back the same. getNewAudioPropertyValue maps each kind onto
 * the property and keeps its soft takeover and temporary state.
 */
#include "app/vocabulary/control_value.h"

#include "app/vocabulary/ui_value_scale.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace dj {

namespace {

const QString kTemporaryWord = QStringLiteral("temporary");
const QString kRangePrefix = QStringLiteral("range:");

// The number of a reset/auto/cut/boost value: an integer; other numbers keep
// their shortest form.
QString keywordNumberText(double number)
{
    // Only a whole number whose size fits in int is printed as an integer, so that parseKeyword's
    // toInt can read it back. For example, 2.0 gives "2", while 2.5 takes the shortest form.
    if (std::trunc(number) == number && std::fabs(number) <= std::numeric_limits<int>::max())
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Shortest decimal text that reads back as the same float. Never an exponent
// with a minus sign, since '-' separates the two bounds of a range.
// Three significant digits would turn a typed bound such as 1234 or 1.0625 into another number on every save.
QString rangeBoundText(float bound)
{
    std::array<char, 128> buffer{};
    // Without a format, to_chars gives the shortest text that reads back as the same float, and
    // that text may be scientific: 0.00001f comes out as "1e-05".
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bound);
    std::string_view text(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    // Only a negative exponent is rewritten, in fixed form with the same round trip, so 0.00001f
    // becomes "0.00001". A form such as "1e+20" is kept, because '+' does not split a range.
    if (text.find("e-") != std::string_view::npos) {
        result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bound,
                               std::chars_format::fixed);
        text = std::string_view(buffer.data(), static_cast<size_t>(result.ptr - buffer.data()));
    }
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The number of an increment, decrement or set value: 6 significant digits.
// A decrement writes a negative exponent out in fixed form, because reading a
// decrement drops every '-' of its text.
QString stepNumberText(double number, bool decrement)
{
    QString text = QString::number(number, 'g', 6);
    if (!decrement || !text.contains(QLatin1String("e-")))
        return text;
    // The six-digit value, not the original number, is printed in fixed form, so "1e-05" becomes
    // "0.00001".
    const double rounded = text.toDouble();
    std::array<char, 512> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded,
                                      std::chars_format::fixed);
    if (result.ec != std::errc())
        return text;
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
}

// Reads a decimal number; infinities and NaN count as unreadable.
bool readNumber(const QString& text, double* number)
{
    bool ok = false;
    const double read = text.toDouble(&ok);
    if (!ok || !std::isfinite(read)) {
        *number = 0.0;
        return false;
    }
    *number = read;
    return true;
}

bool readBound(const QString& text, float* bound)
{
    bool ok = false;
    const float read = text.toFloat(&ok);
    *bound = read;
    return ok && std::isfinite(read);
}

// Step 1 of parsing: finds and removes the temporary marker.
bool takeTemporaryMarker(QString& text)
{
    // Markers are tried in order, and only the first one found is removed, every occurrence of it.
    // So "reset_temporary" becomes "reset" and "+5 temporary" becomes "+5".
    static const std::array<QString, 4> markers = {
        QStringLiteral("_temporary"), QStringLiteral("temporary_"),
        QStringLiteral("temporary "), QStringLiteral(" temporary"),
    };
    for (const QString& marker : markers) {
        if (text.contains(marker)) {
            text.remove(marker);
            return true;
        }
    }
    // The bare word also counts as a marker; it leaves empty text, which the caller turns into set
    // 0.
    if (text == kTemporaryWord) {
        text.clear();
        return true;
    }
    return false;
}

// Step 3: "reset", "auto", "cut", "boost", optionally followed by ":n".
bool parseKeyword(const QString& text, control_value& result)
{
    // Only the part before the first ':' names the keyword. A second part is read with toInt,
    // which gives 0 for "2.5" or "x", and any further parts are ignored. Without a ':', the value
    // stays 0.
    const QStringList parts = text.split(QLatin1Char(':'));
    for (int kind = VALUE_reset; kind <= VALUE_boost; ++kind) {
        if (parts.first() != QLatin1String(UIValues[kind].token))
            continue;
        result.kind = kind;
        if (parts.size() >= 2)
            result.value = parts.at(1).toInt(nullptr, 10);
        return true;
    }
    return false;
}

// Step 4: "+n", "-n" or a plain number.
bool parseNumber(QString& text, control_value& result)
{
    if (text.startsWith(QLatin1Char('+'))) {
        result.kind = VALUE_increment;
        // remove() drops every '+', not only the leading one, so "+1e+3" still reads as 1000.
        text.remove(QLatin1Char('+'));
        return readNumber(text, &result.value);
    }
    if (text.startsWith(QLatin1Char('-'))) {
        result.kind = VALUE_decrement;
        // Every '-' goes too, so "-1e-05" would read as 100000. After a failed read the kind stays
        // decrement, and the caller overwrites it.
        text.remove(QLatin1Char('-'));
        return readNumber(text, &result.value);
    }
    if (readNumber(text, &result.value)) {
        result.kind = VALUE_set;
        return true;
    }
    return false;
}

// Step 5: "range:min-max".
bool parseRange(QString& text, control_value& result)
{
    if (!text.startsWith(kRangePrefix))
        return false;
    text.remove(kRangePrefix);
    // "range:0.5-2" gives the bounds 0.5 and 2. Any extra '-' yields more than two parts, and the
    // text is then not a range.
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return false;
    const bool minRead = readBound(parts.at(0), &result.range_min);
    const bool maxRead = readBound(parts.at(1), &result.range_max);
    if (!minRead || !maxRead)
        return false;
    result.kind = VALUE_range;
    return true;
}

} // namespace

QString get_string_value_by_value(const control_value& value)
{
    QString text;
    switch (value.kind) {
    case VALUE_reset:
    case VALUE_auto:
    case VALUE_cut:
    case VALUE_boost:
        // A zero number is left out, so reset with 0 writes the bare token, which reads back as 0.
        text = QLatin1String(UIValues[value.kind].token);
        // The skin and mapping writers print values back: "reset:2" on an effect knob must not come back as "reset".
        if (value.value != 0.0)
            text += QLatin1Char(':') + keywordNumberText(value.value);
        break;
    case VALUE_increment:
    case VALUE_decrement:
    case VALUE_set:
        text = QLatin1String(UIValues[value.kind].token) + stepNumberText(value.value, value.kind == VALUE_decrement);
        break;
    case VALUE_string:
        text = value.text;
        break;
    case VALUE_range:
        // For example, bounds of 0.5 and 2 are written as "range:0.5-2".
        text = kRangePrefix + rangeBoundText(value.range_min) + QLatin1Char('-')
               + rangeBoundText(value.range_max);
        break;
    default:
        break;
    }
    // The value is written with " temporary" after it, which takeTemporaryMarker removes on
    // reading: "reset temporary" reads back as "reset" with temporary set.
    if (value.temporary)
        text += QLatin1Char(' ') + kTemporaryWord;
    return text;
}

control_value get_value_by_string_value(const QString& input)
{
    control_value result;
    QString text = input;
    result.temporary = takeTemporaryMarker(text);

    // Empty text, including text that was only the marker, becomes set 0 with parser_flag raised.
    if (text.isEmpty()) {
        result.kind = VALUE_set;
        result.value = 0.0;
        result.parser_flag = true;
        return result;
    }

    // When no keyword matched, both number and range parsing run. Text starting with "range:"
    // never reads as a number, so at most one of them succeeds. A kind left by a failed number
    // parse is overwritten by the range or string branch.
    if (!parseKeyword(text, result)) {
        bool recognised = parseNumber(text, result);
        if (parseRange(text, result))
            recognised = true;
        if (!recognised) {
            result.kind = VALUE_string;
            result.parser_flag = true;
        }
    }
    // text keeps the input after the marker and the parsers' edits: "+5" leaves "5" and
    // "range:0-1" leaves "0-1".
    result.text = text;
    return result;
}

void registerVocabularyMetaTypes()
{
    // Each type is registered under its own name and under the plain name, so queued signals
    // declared with either spelling can carry it.
    qRegisterMetaType<control_value>();
    qRegisterMetaType<control_value>("control_value");
    qRegisterMetaType<UIActionEnum>();
    qRegisterMetaType<UIActionEnum>("UIActionEnum");
}

namespace {

// A UI position from a control value's number: truncated toward zero; numbers
// beyond the int range are held at its ends.
int uiPosition(double number)
{
    // NaN becomes 0. Otherwise 3.9 gives 3, -3.9 gives -3, and 1e12 gives the largest int.
    if (std::isnan(number))
        return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(number, lowest, highest));
}

double toAudio(int ui, const AudioProperty& property, bool centred)
{
    return centred ? UIValue2AudioValue(ui, property.min, property.max, property.default_value)
                   : UIValue2AudioValue(ui, property.min, property.max);
}

double toUi(double audio, const AudioProperty& property, bool centred)
{
    return centred ? AudioValue2UIValue(audio, property.min, property.max, property.default_value)
                   : AudioValue2UIValue(audio, property.min, property.max);
}

double stepped(const AudioProperty& property, double number, int sign, bool centred)
{
    // A centred step passes the signed step and the current value to the conversion, whose result
    // is the new value. Steps are truncated first, so 0.5 becomes 0.
    if (centred) {
        return UIValue2AudioValueIncrement(uiPosition(sign * number), property.value,
                                           property.min, property.max, property.default_value);
    }
    // A step that is not centred converts only the step size, then adds it with its sign to the
    // current value.
    const double amount = UIValue2AudioValueIncrement(uiPosition(number), property.min,
                                                      property.max);
    // The sum is kept in float and held between min and max, whichever way round they are. For
    // example, 0.95 plus 0.1 on a 0..1 range gives 1.
    const float sum = static_cast<float>(property.value + sign * amount);
    const float low = static_cast<float>(std::min(property.min, property.max));
    const float high = static_cast<float>(std::max(property.min, property.max));
    return std::clamp(sum, low, high);
}

// A set value under soft takeover. Returns false when the value is refused.
bool softTakeover(AudioProperty& property, int incoming, bool centred)
{
    // The current value is compared on the UI scale. A reading within UIValueTakeoverWindow of it
    // is accepted, and so is any reading once the control has been caught.
    const double current = toUi(property.value, property, centred);
    const bool near = current - UIValueTakeoverWindow <= incoming
                      && incoming <= current + UIValueTakeoverWindow;
    if (near || property.taken_over) {
        property.taken_over = true;
        return true;
    }
    // Otherwise the control counts as caught when it passed the current position between two
    // readings. For example, with a last reading of 40, a new reading of 60 and a current position
    // of 50, the reading is accepted.
    if (property.last_ui_value >= 0) {
        const double low = std::min(property.last_ui_value, incoming);
        const double high = std::max(property.last_ui_value, incoming);
        if (low < current && current < high) {
            property.taken_over = true;
            return true;
        }
    }
    property.last_ui_value = incoming;
    property.pending_ui_value = incoming;
    return false;
}

} // namespace

double getNewAudioPropertyValue(control_value& value, AudioProperty* property, double auto_value,
                                bool centred)
{
    AudioProperty& p = *property;
    double result = p.value;
    bool refused = false;

    switch (value.kind) {
    case VALUE_reset:
        result = p.default_value;
        break;
    case VALUE_auto:
        // An auto_value of -1 means the parameter has no auto value, so the current value is kept.
        result = auto_value == -1.0 ? p.value : auto_value;
        break;
    case VALUE_cut:
        result = p.min;
        break;
    case VALUE_boost:
        result = p.max;
        break;
    case VALUE_increment:
        result = stepped(p, value.value, +1, centred);
        break;
    case VALUE_decrement:
        result = stepped(p, value.value, -1, centred);
        break;
    case VALUE_set: {
        const int ui = uiPosition(value.value);
        // A set without takeover moves the parameter at once and clears the takeover state, so a
        // later takeover set must catch the control again.
        if (!value.takeover) {
            p.last_ui_value = -1;
            p.taken_over = false;
            result = toAudio(ui, p, centred);
        } else if (softTakeover(p, ui, centred)) {
            result = toAudio(ui, p, centred);
        } else {
            refused = true;
        }
        break;
    }
    default:
        // A mistyped value must not silence or detune anything: keep the value.
        qDebug().nospace() << "Unknown value type received " << value.kind << " value = "
                           << value.value;
        result = p.value;
        break;
    }

    // An accepted value clears the pending position; a refused set keeps the position that
    // softTakeover just stored.
    if (!refused)
        p.pending_ui_value = -1;

    if (value.temporary) {
        // The first press saves the current value, and repeated presses keep it. Release returns
        // the saved value instead of the computed one, then clears it. For example, with a value
        // of 0.7 and a temporary cut, the press gives min and the release gives 0.7.
        if (value.pressed) {
            if (p.saved_value == -1.0)
                p.saved_value = p.value;
        } else {
            if (p.saved_value != -1.0)
                result = p.saved_value;
            p.saved_value = -1.0;
        }
    }
    return result;
}

bool isDefinedLoopValue(double beats)
{
    // The comparison is exact, with no tolerance, so a computed 0.2500001 does not count as a
    // defined loop value.
    return std::find(loop_value_vector.begin(), loop_value_vector.end(), beats)
           != loop_value_vector.end();
}

} // namespace dj
