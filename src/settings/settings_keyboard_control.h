#pragma once
// The keyboard shortcut page (settings category keyboard): the hub's
// keyboard_shortcuts list as a two-column table, key and action, edited in
// place through KeyboardShortcutItemDelegate, with add, delete, factory
// settings, import, export and learning an action from a skin control.
// Applying writes the user's shortcut file and announces the change; cancel
// restores the list as the settings window opened it. GUI thread only.
//
// The static operations on the list and the shortcut file use no state of the
// page and live alone in settings_keyboard_control.cpp (the shortcut file
// fuzzer compiles that file without the page). None of them clears the list,
// refreshes a table or announces the change; callers do.
#include "app/core/settings_panel.h"
#include "app/vocabulary/control_value.h"
#include "settings/types/keyboard_shorcut.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class Ui_settings_keyboard_control;

namespace dj {

class KeyboardShortcutItemDelegate;

class settings_keyboard_control : public settings_panel {
    Q_OBJECT
public:
    // The largest shortcut file read, and the most maps it may hold; a larger
    // file is refused like an unreadable one.
    static constexpr qint64 kMaximumFileBytes = 1024 * 1024;
    static constexpr int kMaximumMaps = 10000;

    // Fills the hub's list from the user's shortcut file, or with the
    // built-in shortcuts when there is none that reads.
    explicit settings_keyboard_control(QWidget* parent = nullptr);
    ~settings_keyboard_control() override;
    settings_keyboard_control(const settings_keyboard_control&) = delete;
    settings_keyboard_control& operator=(const settings_keyboard_control&) = delete;

    void open_settings() override;
    // False, with a box naming the file, when the file cannot be written: the
    // saved list stays and no change is announced.
    bool apply_settings() override;
    void cancel_settings() override;

    // Rebuilds the table's items from the list.
    void update_keyboard_table();
    // The list as the settings window last opened or applied the page.
    const QList<KeyboardShorcut>& saved_shortcuts() const { return _saved_shortcuts; }
    // Whether a learning started by this page waits for a skin control.
    bool learning() const { return _learning; }

    // Why load_keyboard_map refused a file.
    enum class LoadRefusal {
        Unreadable,  // cannot be read, too large, too many maps, not well-formed XML
        OtherKind,   // well-formed, but its root is not a <keyboard> element (or
                     // its document type is not "KeyboardML"): another kind of file
    };

    // Reads a shortcut file (empty path: get_keyboard_map_path(false)) and
    // appends its maps to the list. False, with a debug line naming the file,
    // the list unchanged and the reason in `refusal` when given, when the file
    // cannot be read, is too large, holds too many maps, is not well-formed
    // XML or is a document of another kind. A map whose action text does not
    // parse is skipped with the debug line "could not parse action string" and
    // the text; a name that names no key gives an empty key.
    static bool load_keyboard_map(QString path, LoadRefusal* refusal = nullptr);
    // Reads a shortcut file as load_keyboard_map does, into `read` (replacing
    // what it held) instead of the list; `read` is untouched when false.
    static bool read_keyboard_map(QString path, QList<KeyboardShorcut>& read, LoadRefusal* refusal = nullptr);

    // Writes the whole list (empty path: get_keyboard_map_path(true)). An
    // empty list writes nothing and gives true: a file already there keeps
    // its shortcuts. The old file stays whole until the new one is complete;
    // false when it cannot be written, with the reason in `error` when given.
    static bool save_keyboard_map(QString path, QString* error = nullptr);

    // Puts each built-in shortcut that the list lacks (by equalsKey) at the
    // front of the list.
    static void addDefaultShortcuts();

public slots:
    void on__addKeyboardMapPushButton_clicked();
    void on__delKeyboardMapPushButton_clicked();
    void on__factoryKeyboardMapPushButton_clicked();
    void on__ImportKeyboardMapPushButton_clicked();
    void on__ExportKeyboardMapPushButton_clicked();
    void on__learnKeyboardMapPushButton_clicked();
    void receive_keyboard_learn(dj::UIActionEnum action, int channel, dj::control_value value);

private:
    void setUpLook();
    void setUpTable();
    // Ends a learning this page started (endLearning).
    void stopLearning();
    // Disconnects the learning and clears learn_mode.
    void endLearning();
    // The row of the selected cell, or -1.
    int selectedRow() const;

    std::unique_ptr<Ui_settings_keyboard_control> form;
    KeyboardShortcutItemDelegate* delegate = nullptr;  // owned by the table
    QList<KeyboardShorcut> _saved_shortcuts;
    bool _learning = false;
};

}  // namespace dj
