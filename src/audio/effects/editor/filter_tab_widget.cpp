/*
 * Forwards the tab bar's tabMoved as the widget's own signal through a signal-to-signal
 * connection.
 */
#include "audio/effects/editor/filter_tab_widget.h"

#include <QtWidgets/QTabBar>

FilterTabWidget::FilterTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    connect(tabBar(), &QTabBar::tabMoved, this, &FilterTabWidget::tabMoved);
}

#include "moc_filter_tab_widget.cpp"
