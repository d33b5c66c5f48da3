#pragma once
// One fuzz input for the action string parser, shared by the libFuzzer target
// and the corpus replay test. The bytes are read as text (UTF-8, and UTF-16
// when the size allows); the parser must keep its promises on it, and what it
// read must print and read back the same.
#include "controllers/mapping/action_string.h"

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace action_string_fuzz {

// The number a condition key's token reads as, when the key occurs and its
// token reads as a decimal integer.
inline bool conditionTokenReads(const QString& text, int index, int number)
{
    const QString key = QStringLiteral("condition%1=").arg(index + 1);
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype start = at + key.size();
    const qsizetype end = text.indexOf(u' ', start);
    QString token = text.mid(start, end < 0 ? -1 : end - start);
    token.remove(u'"');
    bool ok = false;
    return token.toInt(&ok, 10) == number && ok;
}

// Each condition is -1, a 0 or 1 from a mask, or the number its key gave.
inline bool conditionsKeepPromises(const QString& text, const int* conditions)
{
    const bool mask = text.contains(QLatin1String("conditions="));
    for (int i = 0; i < 4; ++i) {
        const int c = conditions[i];
        if (c == -1)
            continue;
        if (mask ? (c != 0 && c != 1) : !conditionTokenReads(text, i, c))
            return false;
    }
    return true;
}

inline bool checkText(const QString& text)
{
    const dj::control_value sentinel = dj::get_value_by_string_value(QStringLiteral("sentinel"));
    dj::UIActionEnum action = dj::ACTION_stop;
    dj::UIChannelIdEnum channel = dj::CHANNEL_deck2;
    dj::control_value value = sentinel;
    int conditions[4] = {7, 7, 7, 7};
    bool takeover = true;
    const bool result = dj::get_midi_action_from_string(text, action, channel, value, conditions, takeover);
    if (action < 0 || action >= dj::UIActionCount || !conditionsKeepPromises(text, conditions))
        return false;
    // Only an unknown action or channel fails, and each then reads as 0.
    if (!result && action != dj::ACTION_nothing && channel != dj::CHANNEL_default)
        return false;
    if (!text.contains(QLatin1String("value=")) && !(value == sentinel))
        return false;
    if ((!text.contains(QLatin1String("action=")) && action != dj::ACTION_nothing) ||
        (!text.contains(QLatin1String("chann=")) && channel != dj::CHANNEL_default))
        return false;

    // What was read prints and reads back to the same action, channel,
    // conditions (a negative one is not printed) and takeover, unless the
    // value's text itself holds a key.
    if (dj::get_string_value_by_value(value).contains(u'='))
        return true;
    dj::ConsoleAction binding;
    binding.action = action;
    binding.channel = channel;
    binding.value = value;
    for (int i = 0; i < 4; ++i)
        binding.conditions[static_cast<std::size_t>(i)] = conditions[i] < 0 ? -1 : conditions[i];
    binding.takeover = takeover;
    const QString printed = dj::get_string_from_midi_action(binding);
    dj::UIActionEnum againAction{};
    dj::UIChannelIdEnum againChannel{};
    dj::control_value againValue;
    int again[4];
    bool againTakeover = false;
    if (!dj::get_midi_action_from_string(printed, againAction, againChannel, againValue, again, againTakeover))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (again[i] != binding.conditions[static_cast<std::size_t>(i)])
            return false;
    }
    return againAction == action && againChannel == channel && againTakeover == takeover;
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    bool ok = checkText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (size % 2 == 0 && size > 0) {
        QString units(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size);
        ok = checkText(units) && ok;
    }
    return ok;
}

}  // namespace action_string_fuzz
