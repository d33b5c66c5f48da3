/*
 * Paints each tab in two passes. The style draws the tab's shape and icon with the text cleared. A
 * plain painter then writes the upper-cased title in white, left-aligned, in the style painter's
 * font made bold.
 */
#include "app/core/vertical_tab_bar.h"

#include "app/base/app_settings.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionTab>
#include <QtWidgets/QStylePainter>

namespace dj {

VerticalTabBar::VerticalTabBar(QWidget* parent)
    : QTabBar(parent)
{
}

VerticalTabBar::~VerticalTabBar() = default;

QString VerticalTabBar::label_text(const QString& title)
{
    return title.toUpper();
}

QFont VerticalTabBar::label_font(const QFont& base, bool touch)
{
    QFont font = base;
    if (touch)
        font.setPointSize(10);
    font.setWeight(QFont::Bold);
    return font;
}

void VerticalTabBar::paintEvent(QPaintEvent* /*event*/)
{
    // The setting is read once per paint, so a change of touch mode shows at the next repaint.
    const bool touch = global_settings.touch_used;
    for (int index = 0; index < count(); ++index) {
        QFont font;
        {
            // The style draws the tab's shape and icon; the label comes after.
            QStylePainter painter(this);
            QStyleOptionTab option;
            initStyleOption(&option, index);
            option.text.clear();
            painter.drawControl(QStyle::CE_TabBarTab, option);
            font = painter.font();
        }
        QPainter painter(this);
        painter.setPen(Qt::white);
        painter.setFont(label_font(font, touch));
        painter.drawText(tabRect(index), Qt::AlignLeft, label_text(tabText(index)));
    }
}

} // namespace dj

#include "moc_vertical_tab_bar.cpp"
