/*
 * Installs a VerticalTabBar at construction. vertical_tab_bar() casts tabBar() back to that type.
 */
#include "app/core/vertical_tab_widget.h"

#include "app/core/vertical_tab_bar.h"

namespace dj {

VerticalTabWidget::VerticalTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setTabBar(new VerticalTabBar(this));
}

VerticalTabWidget::~VerticalTabWidget() = default;

VerticalTabBar* VerticalTabWidget::vertical_tab_bar() const
{
    return static_cast<VerticalTabBar*>(tabBar());
}

} // namespace dj

#include "moc_vertical_tab_widget.cpp"
