#include "ui/skin/resizable_skin_view.h"

#include "app/base/settings_manager.h"

namespace dj::view {

resizable_skin_view::resizable_skin_view(QWidget* parent)
    : GUIView(parent)
{
    setObjectName(QStringLiteral("resizable_skin"));
    setWindowTitle(QStringLiteral("ORVANE 40"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#resizable_skin{background:#000000;}"));
    settings_manager* settings = settings_manager::instance();
    settings->set_main_window(settings->main_window(), this);
}

// The store keeps a newer main window that already took over.
resizable_skin_view::~resizable_skin_view()
{
    settings_manager::instance()->set_main_window(this, nullptr);
}

} // namespace dj::view
