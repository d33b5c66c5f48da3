// The browser's focus looks and its reactions to settings changes.
#include "ui/browser/browser_view.h"

#include "ui/browser/explorer_tree_view.h"

namespace dj::view {

void browser_view::FocusChanged(bool treeFocused) { m_treeFocus = treeFocused; }
void browser_view::received_settings_changed(dj::SettingsCategory_enum category)
{
    if (category == dj::SETTINGS_browser)
        m_tree->UpdateSettings();
}

}  // namespace dj::view
