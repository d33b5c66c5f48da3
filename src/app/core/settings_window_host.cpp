/*
 * Keeps one settings page per category slot under a mutex, together with the lazily created
 * settings window and the main window it sits on. Registering or deleting pages takes the lock
 * only to swap pointers, and deletion happens after it is released. Showing with a rebuild re-adds
 * the stored pages as tabs in slot order. Guarded pointers drop to null when a page or window is
 * destroyed elsewhere.
 */
#include "app/core/settings_window_host.h"

#include "app/base/settings_document.h"
#include "app/core/settings_panel.h"
#include "app/core/settings_window.h"

#include <vector>

namespace dj {

settings_window_host::settings_window_host() = default;

settings_window_host::~settings_window_host()
{
    // If the window was already destroyed, for example along with a parent, the guarded pointer is
    // null and nothing is deleted.
    delete m_window.data();
}

void settings_window_host::register_settings_panel(SettingsCategory_enum category, settings_panel* page)
{
    const int slot = int(category);
    // An out-of-range category is neither stored nor deleted, so the caller keeps ownership of the
    // page.
    if (slot < 0 || slot >= SettingsCategorySlotCount)
        return;
    settings_panel* previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Registering the page already in the slot returns before the delete below, which would
        // otherwise destroy the page just registered.
        if (m_pages[slot] == page)
            return;
        previous = m_pages[slot];
        m_pages[slot] = page;
    }
    // Deleted outside the lock. Passing a null page clears the slot and deletes the previous one.
    delete previous;
}

settings_panel* settings_window_host::settings_page(SettingsCategory_enum category) const
{
    const int slot = int(category);
    if (slot < 0 || slot >= SettingsCategorySlotCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pages[slot];
}

void settings_window_host::delete_pages()
{
    // Guarded pointers: a page registered twice, or a child of another page,
    // is deleted once.
    std::vector<QPointer<settings_panel>> pages;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slots are emptied under the lock, so settings_page() returns null while the deletes
        // below run.
        for (QPointer<settings_panel>& page : m_pages) {
            pages.push_back(page);
            page = nullptr;
        }
    }
    // When an earlier delete destroyed this page as a child, its guarded pointer is already null
    // and the delete does nothing.
    for (const QPointer<settings_panel>& page : pages)
        delete page.data();
}

// The settings window, created on first use under the main window (GUI
// thread only).
dj::settings_window* settings_window_host::window_frame()
{
    QWidget* main = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_window)
            return m_window;
        main = m_mainWindow;
    }
    // The window is built outside the lock, as a child of the main window captured above, or as a
    // top-level window when none is set.
    auto* window = new dj::settings_window(main);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window = window;
    return window;
}

void settings_window_host::show_settings_window(bool rebuild)
{
    dj::settings_window* window = window_frame();
    window->applyStyles();
    if (rebuild) {
        window->remove_all_panels();
        // The slots are copied under the lock and the tabs added without it.
        std::array<QPointer<settings_panel>, SettingsCategorySlotCount> pages;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pages = m_pages;
        }
        // Slot order is tab order, and empty slots are skipped. Each tab is titled with
        // settings_category_name() of its slot.
        for (int slot = 0; slot < SettingsCategorySlotCount; ++slot) {
            if (pages[slot])
                window->add_panel(settings_category_name(SettingsCategory_enum(slot)), pages[slot]);
        }
    }
    // Covers the main window, starting at its top-left corner.
    if (QWidget* main = main_window())
        window->setGeometry(0, 0, main->width(), main->height());
    // Without a rebuild, the window is only made visible: pages are not reopened and the window is
    // not raised.
    if (!rebuild) {
        window->setVisible(true);
        return;
    }
    window->show_settings(true);
    window->activateWindow();
    window->raise();
}

void settings_window_host::hide_settings_window(bool close_pages)
{
    QPointer<dj::settings_window> window;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        window = m_window;
    }
    // Never creates the window; before the first show this does nothing.
    if (window)
        window->hide_settings(close_pages);
}

void settings_window_host::set_main_window(QWidget* previous, QWidget* main_window)
{
    QPointer<dj::settings_window> window;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A call whose `previous` differs from the set main window is ignored. Example: with A
        // set, set_main_window(B, C) changes nothing, while set_main_window(A, nullptr) clears it.
        if (m_mainWindow && previous != m_mainWindow)
            return;
        m_mainWindow = main_window;
        window = m_window;
    }
    // The settings window sits on the main window; when the main window goes
    // away it becomes a window of its own again, so it and the pages on it
    // are not destroyed with the main window.
    if (window)
        window->setParent(main_window);
}

QWidget* settings_window_host::main_window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mainWindow;
}

QWidget* settings_window_host::settings_window() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

} // namespace dj
