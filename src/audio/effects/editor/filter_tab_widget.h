#pragma once
// The tab widget of the effects editor page: one tab per filter of the
// effect being edited; it reports the tab bar's moves as its own signal.
#include <QtWidgets/QTabWidget>

class FilterTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit FilterTabWidget(QWidget* parent = nullptr);

signals:
    void tabMoved(int from, int to);
};
