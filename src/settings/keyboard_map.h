#pragma once
// The keyboard shortcut file "keyboard.xml" (document type "KeyboardML"):
// where it lives, and the short form of the action string its maps hold,
//   chann=default  action=BPM_tap value="1"
// (channel, action and value only). The list itself is the hub's
// keyboard_shortcuts; settings_keyboard_control reads and writes the file.
#include "app/vocabulary/control_value.h"
#include "settings/types/keyboard_shorcut.h"

#include <QtCore/QString>

namespace dj {

// The shortcut file: "keyboard/keyboard.xml" in the user folder (the
// "keyboard" folder is created). For reading (`forWriting` false) the
// application folder's "keyboard/keyboard.xml" stands in when the user has
// none and it exists.
QString get_keyboard_map_path(bool forWriting);

// The keyboard action string of entry `row` of the hub's keyboard_shortcuts;
// an empty text for a row outside the list (a table may ask with a stale row).
QString get_keyboard_action_string(int row);
// The same as get_keyboard_action_string.
QString get_string_from_action(int row);

// The keyboard action string of one record.
QString keyboard_action_string(const KeyboardShorcut& shortcut);

// Reads a keyboard action string. Action and channel are always written;
// without a "value=" key the result is false and `value` stays as passed.
// Otherwise `value` is replaced, and the result is true only when "action="
// names an action (or contains "nothing") and "chann=" gives a channel other
// than 0 (or contains "default").
bool get_keyboard_action_from_string(QString text, UIActionEnum& action, UIChannelIdEnum& channel,
                                     control_value& value);

// Same action, key sequence and channel; the value is not compared.
bool equalsKey(KeyboardShorcut a, KeyboardShorcut b);

namespace detail {
// get_keyboard_map_path() with the user and application folders given.
QString keyboard_map_path_in(const QString& userDirectory, const QString& applicationDirectory, bool forWriting);
}  // namespace detail

}  // namespace dj
