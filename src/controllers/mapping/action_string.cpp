/*
 * Reads and writes the action string form of a binding. Parsing goes key by key: actionStringToken
 * finds a key anywhere in the text and cuts its token at the next blank, without quotes.
 * readActionStringHead turns the action, channel and value tokens into ids through the vocabulary
 * lookups, and get_midi_action_from_string adds the conditions and takeover. Writing prints the
 * head and appends the conditions and takeover in the same quoted key form, so a written string
 * reads back through the same keys.
 */
#include "controllers/mapping/action_string.h"

namespace dj {

namespace {

// Keys are found by plain substring search, so their order in the text does not matter.
const QLatin1String kChannelKey("chann=");
const QLatin1String kActionKey("action=");
const QLatin1String kValueKey("value=");
const QLatin1String kConditionsKey("conditions=");
const QLatin1String kTakeoverKey("takeover=");
const QLatin1String kTemporaryWord("temporary");
const QLatin1String kNothingWord("nothing");
const QLatin1String kDefaultWord("default");
constexpr QChar kBlank = u' ';
constexpr QChar kQuote = u'"';
// The four condition slots match the keys condition1..condition4 and bits 0..3 of the mask.
constexpr int kConditionCount = 4;

QString tokenBetween(const QString& text, qsizetype start, qsizetype end)
{
    // An end of -1 (no blank after the key) makes mid take the rest of the text. For example,
    // value="0.5" followed by a blank gives "0.5" with its quotes, then 0.5.
    QString token = text.mid(start, end < 0 ? -1 : end - start);
    token.remove(kQuote);
    return token;
}

const char* actionName(UIActionEnum action)
{
    const bool known = action >= 0 && action < UIActionCount;
    // An action outside the table prints under the name of ACTION_nothing.
    return UIActions[known ? action : ACTION_nothing].name;
}

void readConditionMask(const QString& mask, int* conditions)
{
    bool ok = false;
    // If the mask is not hexadecimal, all four conditions stay -1. Bits that are not set also
    // leave their condition at -1: mask 5 sets conditions 1 and 3 to 1, and 8000000F sets all four
    // to 0.
    const uint bits = mask.toUInt(&ok, 16);
    if (!ok)
        return;
    const int bound = (bits & 0x80000000u) != 0 ? 0 : 1;
    for (int i = 0; i < kConditionCount; ++i) {
        if ((bits >> i) & 1u)
            conditions[i] = bound;
    }
}

void readConditions(const QString& text, int* conditions)
{
    // Every slot is reset first, so a condition the text does not name reads as none.
    for (int i = 0; i < kConditionCount; ++i)
        conditions[i] = -1;
    // When a mask is present, it wins and the per-condition keys are ignored.
    if (const auto mask = actionStringToken(text, kConditionsKey)) {
        readConditionMask(*mask, conditions);
        return;
    }
    for (int i = 0; i < kConditionCount; ++i) {
        const QByteArray key = "condition" + QByteArray::number(i + 1) + '=';
        const auto token = actionStringToken(text, QLatin1String(key));
        if (!token)
            continue;
        bool ok = false;
        const int number = token->toInt(&ok, 10);
        // A token that is not a decimal integer leaves its condition at -1.
        if (ok)
            conditions[i] = number;
    }
}

bool readTakeover(const QString& text)
{
    const auto token = actionStringToken(text, kTakeoverKey);
    if (!token)
        return false;
    bool ok = false;
    const int number = token->toInt(&ok, 10);
    // A missing key, a token that is not a number, or 0 all give false.
    return ok && number != 0;
}

}  // namespace

std::optional<QString> actionStringToken(const QString& text, QLatin1String key)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + key.size();
    return tokenBetween(text, start, text.indexOf(kBlank, start));
}

std::optional<QString> actionStringValueToken(const QString& text)
{
    const qsizetype at = text.indexOf(kValueKey);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + kValueKey.size();
    const qsizetype word = text.indexOf(kTemporaryWord);
    // A result of -1 means "temporary" is missing, and 0 means it opens the text; in both cases
    // the token is cut at the next blank. With value="0.5 temporary" later in the text, the token
    // runs through the word and gives 0.5 temporary.
    if (word <= 0)
        return tokenBetween(text, start, text.indexOf(kBlank, start));
    const qsizetype end = text.indexOf(kBlank, word);
    // If that blank lies before the value, or there is none, the token runs to the end of the
    // text.
    return tokenBetween(text, start, end < start ? -1 : end);
}

ActionStringHead readActionStringHead(const QString& text)
{
    ActionStringHead head;
    if (const auto token = actionStringToken(text, kActionKey)) {
        head.hasAction = true;
        head.action = get_action_id_by_name(*token);
        // An unknown name and the name "nothing" both map to ACTION_nothing, so only a token
        // containing the word counts as named.
        head.actionNamed = head.action != ACTION_nothing || token->contains(kNothingWord, Qt::CaseInsensitive);
    }
    if (const auto token = actionStringToken(text, kChannelKey)) {
        head.hasChannel = true;
        head.channel = get_channel_id_by_name(*token);
        // Channel 0 is named only when the token contains "default"; otherwise the name was not
        // recognised.
        head.channelNamed = head.channel != CHANNEL_default || token->contains(kDefaultWord, Qt::CaseInsensitive);
    }
    if (const auto token = actionStringValueToken(text))
        head.value = get_value_by_string_value(*token);
    return head;
}

QString printActionStringHead(int channel, UIActionEnum action, const control_value& value)
{
    // Two blanks go between the channel and the action, and one before the value, matching the
    // form the reader accepts.
    return kChannelKey + get_channel_name(channel) + QLatin1String("  ") + kActionKey +
           QLatin1String(actionName(action)) + kBlank + kValueKey + kQuote + get_string_value_by_value(value) + kQuote;
}

QString get_string_from_midi_action(const ConsoleAction& binding)
{
    QString text = printActionStringHead(binding.channel, binding.action, binding.value);
    for (int i = 0; i < kConditionCount; ++i) {
        const int condition = binding.conditions[static_cast<size_t>(i)];
        // Negative conditions are left out, so -1 (none) reads back as -1.
        if (condition >= 0)
            text += QStringLiteral(" condition%1=\"%2\"").arg(i + 1).arg(condition);
    }
    if (binding.takeover)
        text += QLatin1String(" takeover=\"1\"");
    return text;
}

bool get_midi_action_from_string(QString text, UIActionEnum& action, UIChannelIdEnum& channel, control_value& value,
                                 int* conditions, bool& takeover)
{
    const ActionStringHead head = readActionStringHead(text);
    action = head.action;
    channel = static_cast<UIChannelIdEnum>(head.channel);
    // Without a value key, the caller's value is left as it was.
    if (head.value)
        value = *head.value;
    readConditions(text, conditions);
    takeover = readTakeover(text);
    // A missing key keeps its default of "named", so text without action= or chann= still returns
    // true.
    return head.actionNamed && head.channelNamed;
}

}  // namespace dj
