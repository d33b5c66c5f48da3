#pragma once
// The widget side of the services of app_base, installed by the program
// entry (and by tests that need it) before they are used.
namespace dj {

// The settings store's pages and window (settings_window_host).
void install_settings_window();

// Messages of the settings store as a modal dark box in the GUI thread
// (queued there from other threads; a warning line without a QApplication),
// and FileUtils' Yes/No question as a box.
void install_message_boxes();

} // namespace dj
