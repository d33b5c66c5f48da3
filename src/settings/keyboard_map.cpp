/*
 * Finds the keyboard mapping file and converts the stored keyboard shortcuts to and from action
 * strings in the shared action-string head format.
 */
#include "settings/keyboard_map.h"

#include "app/base/app_settings.h"
#include "app/base/folders.h"
#include "controllers/mapping/action_string.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace dj {

namespace detail {

QString keyboard_map_path_in(const QString& userDirectory, const QString& applicationDirectory, bool forWriting)
{
    const QString folder = userDirectory + QStringLiteral("/keyboard");
    // The user keyboard folder is created on every call, whether reading or writing.
    QDir().mkpath(folder);
    const QString candidate = folder + QStringLiteral("/keyboard.xml");
    // Reading falls back to the shipped file only when the user has none; if neither exists, the
    // user path is returned.
    if (!forWriting && !QFileInfo::exists(candidate)) {
        const QString shipped = applicationDirectory + QStringLiteral("/keyboard/keyboard.xml");
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    return candidate;
}

}  // namespace detail

QString get_keyboard_map_path(bool forWriting)
{
    return detail::keyboard_map_path_in(get_user_directory(), get_application_directory(), forWriting);
}

QString keyboard_action_string(const KeyboardShorcut& shortcut)
{
    return printActionStringHead(shortcut.channel, shortcut.action, shortcut.value);
}

QString get_keyboard_action_string(int row)
{
    const QList<KeyboardShorcut> shortcuts = global_settings.keyboard_shortcuts.get();
    if (row < 0 || row >= shortcuts.size())
        return QString();
    return keyboard_action_string(shortcuts.at(row));
}

QString get_string_from_action(int row) { return get_keyboard_action_string(row); }

bool get_keyboard_action_from_string(QString text, UIActionEnum& action, UIChannelIdEnum& channel, control_value& value)
{
    const ActionStringHead head = readActionStringHead(text);
    action = head.action;
    // action and channel are written even when the call then returns false.
    channel = static_cast<UIChannelIdEnum>(head.channel);
    if (!head.value)
        return false;
    value = *head.value;
    // Success needs a value plus an action and a channel that were both present and named.
    return head.hasAction && head.actionNamed && head.hasChannel && head.channelNamed;
}

bool equalsKey(KeyboardShorcut a, KeyboardShorcut b)
{
    // value is not compared, so two shortcuts that differ only in value count as the same key.
    return a.action == b.action && a.key == b.key && a.channel == b.channel;
}

}  // namespace dj
