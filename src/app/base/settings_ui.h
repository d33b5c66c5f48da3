#pragma once
// The widget side of the settings store: the registered settings pages, the
// settings window and the main window it sits on. The store holds no widget
// itself; the program entry installs a factory of this interface
// (settings_manager::set_window_factory), and the store forwards its page and
// window calls to the object made by it. The calls have the meaning given in
// settings_manager.h.
#include "app/vocabulary/vocabulary.h"

class QWidget;

namespace dj {

class settings_panel;

class settings_ui {
public:
    virtual ~settings_ui() = default;

    virtual void register_settings_panel(SettingsCategory_enum category, settings_panel* page) = 0;
    virtual settings_panel* settings_page(SettingsCategory_enum category) const = 0;
    virtual void show_settings_window(bool rebuild) = 0;
    virtual void hide_settings_window(bool close_pages) = 0;
    virtual void set_main_window(QWidget* previous, QWidget* main_window) = 0;
    virtual QWidget* main_window() const = 0;
    virtual QWidget* settings_window() const = 0;
    // Deletes every page (the store's release()).
    virtual void delete_pages() = 0;
};

} // namespace dj
