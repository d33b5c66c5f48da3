#pragma once
// The tab bar of the settings window: tabs stand one under the other at the
// left and carry their labels upper-cased, in bold white, horizontally.
#include <QtGui/QFont>
#include <QtWidgets/QTabBar>

namespace dj {

class VerticalTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit VerticalTabBar(QWidget* parent = nullptr);
    ~VerticalTabBar() override;

    // The text drawn for a tab titled `title`.
    static QString label_text(const QString& title);
    // The font of the labels: `base` in bold, at 10 points once touch is used.
    static QFont label_font(const QFont& base, bool touch);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dj
