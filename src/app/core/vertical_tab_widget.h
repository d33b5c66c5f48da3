#pragma once
// The page tab widget of the settings window, with a VerticalTabBar.
#include <QtWidgets/QTabWidget>

namespace dj {

class VerticalTabBar;

class VerticalTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit VerticalTabWidget(QWidget* parent = nullptr);
    ~VerticalTabWidget() override;

    VerticalTabBar* vertical_tab_bar() const;
};

} // namespace dj
