#pragma once
// The widget side of the services of app_base, installed by the program
// entry (and by tests that need it) before they are used.
class QString;

namespace dj {

// The settings store's pages and window (settings_window_host).
void install_settings_window();

// Shows `text` to the user as a modal dark warning box in the GUI thread
// (queued there from other threads; a warning line without a QApplication).
void show_warning(const QString& text);

// Messages of the settings store as a modal dark box in the GUI thread
// (queued there from other threads; a warning line without a QApplication),
// and FileUtils' Yes/No question as a box.
void install_message_boxes();

} // namespace dj
