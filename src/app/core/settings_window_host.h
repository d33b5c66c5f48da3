#pragma once
// The widget side of the settings store (settings_ui.h): it owns the
// registered pages and the settings window, created on first use over the
// main window. Made by the factory that install_settings_window() gives the
// store; every call may come from any thread except those that touch the
// window (show, hide, set_main_window), which belong to the GUI thread.
#include "app/base/settings_ui.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>
#include <mutex>

namespace dj {

class settings_window;

class settings_window_host : public settings_ui {
public:
    settings_window_host();
    ~settings_window_host() override;

    // A different page already in the slot is deleted; a category above 19
    // is ignored.
    void register_settings_panel(SettingsCategory_enum category, settings_panel* page) override;
    settings_panel* settings_page(SettingsCategory_enum category) const override;
    void show_settings_window(bool rebuild) override;
    void hide_settings_window(bool close_pages) override;
    void set_main_window(QWidget* previous, QWidget* main_window) override;
    QWidget* main_window() const override;
    QWidget* settings_window() const override;
    void delete_pages() override;

private:
    dj::settings_window* window_frame();

    mutable std::mutex m_mutex;  // the pages and both windows
    std::array<QPointer<settings_panel>, SettingsCategorySlotCount> m_pages{};
    QPointer<dj::settings_window> m_window;
    QPointer<QWidget> m_mainWindow;
};

} // namespace dj
