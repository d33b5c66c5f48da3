/*
 * Gives each page operation an empty default, with apply accepting, so a page overrides only what
 * it needs; the category is fixed at construction.
 */
#include "app/core/settings_panel.h"

namespace dj {

settings_panel::settings_panel(SettingsCategory_enum category, QWidget* parent)
    : QWidget(parent)
    , m_category(category)
{
}

settings_panel::~settings_panel() = default;

void settings_panel::open_settings() {}

void settings_panel::close_settings() {}

bool settings_panel::apply_settings()
{
    return true;
}

void settings_panel::cancel_settings() {}

void settings_panel::default_settings() {}

} // namespace dj

#include "moc_settings_panel.cpp"
