#pragma once
// The keyboard shortcut page. So far only its operations on the hub's
// keyboard_shortcuts list and the shortcut file, which use no state of the
// page. None of them clears the list, refreshes a table or announces the
// change; callers do. GUI thread only.
#include <QtCore/QString>

namespace dj {

class settings_keyboard_control {
public:
    // The largest shortcut file read, and the most maps it may hold; a larger
    // file is refused like an unreadable one.
    static constexpr qint64 kMaximumFileBytes = 1024 * 1024;
    static constexpr int kMaximumMaps = 10000;

    // Reads a shortcut file (empty path: get_keyboard_map_path(false)) and
    // appends its maps to the list. False, with a debug line and the list
    // unchanged, when the file cannot be read, is too large, holds too many
    // maps or is not well-formed XML. A map whose action text does not parse
    // is skipped with the debug line "could not parse action string" and the
    // text; a name that names no key gives an empty key.
    static bool load_keyboard_map(QString path);

    // Writes the whole list (empty path: get_keyboard_map_path(true)); an
    // empty list writes an empty document. The old file stays whole until the
    // new one is complete; false when it cannot be written.
    static bool save_keyboard_map(QString path);

    // Puts each built-in shortcut that the list lacks (by equalsKey) at the
    // front of the list.
    static void addDefaultShortcuts();
};

}  // namespace dj
