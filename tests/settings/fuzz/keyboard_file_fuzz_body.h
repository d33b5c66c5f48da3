#pragma once
// One fuzz input for the keyboard shortcut file reader, shared by the
// libFuzzer target and the corpus replay test. The bytes are written as a
// shortcut file and read into an empty list: a file that does not load adds
// nothing, and every shortcut a loaded file adds has an action text that
// parses; no file adds more than the map limit.
#include "app/base/app_settings.h"
#include "settings/keyboard_map.h"
#include "settings/settings_keyboard_control.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace keyboard_file_fuzz {

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keyboard.xml"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    dj::global_settings.keyboard_shortcuts.set({});
    const bool loaded = dj::settings_keyboard_control::load_keyboard_map(path);
    const QList<dj::KeyboardShorcut> shortcuts = dj::global_settings.keyboard_shortcuts.get();
    dj::global_settings.keyboard_shortcuts.set({});
    if (!loaded)
        return shortcuts.isEmpty();
    if (shortcuts.size() > dj::settings_keyboard_control::kMaximumMaps)
        return false;
    for (const dj::KeyboardShorcut& shortcut : shortcuts) {
        dj::UIActionEnum action{};
        dj::UIChannelIdEnum channel{};
        dj::control_value value;
        if (!dj::get_keyboard_action_from_string(dj::keyboard_action_string(shortcut), action, channel, value))
            return false;
        if (action != shortcut.action || channel != shortcut.channel)
            return false;
    }
    return true;
}

}  // namespace keyboard_file_fuzz
