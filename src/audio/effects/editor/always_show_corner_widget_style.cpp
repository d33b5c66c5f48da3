/*
 * Moves the tab widget's tab bar and right corner into one fixed square at the top right; every
 * other sub-element keeps the base style's rectangle.
 */
#include "audio/effects/editor/always_show_corner_widget_style.h"

#include <QtWidgets/QWidget>

namespace dj::audio {

namespace {
constexpr int kCornerSide = 24;
constexpr int kCornerInset = 22;
} // namespace

AlwaysShowCornerWidgetStyle::AlwaysShowCornerWidgetStyle(const QString& name)
    : ProxyStyle(name)
{
}

QRect AlwaysShowCornerWidgetStyle::subElementRect(SubElement element, const QStyleOption* option,
                                                  const QWidget* widget) const
{
    const QRect base = ProxyStyle::subElementRect(element, option, widget);
    if (widget == nullptr || (element != SE_TabWidgetTabBar && element != SE_TabWidgetRightCorner))
        return base;
    // For a widget 300 wide the square spans x 278 to 301 and y 0 to 23; without a widget, the
    // base rectangle is returned.
    return QRect(widget->width() - kCornerInset, 0, kCornerSide, kCornerSide);
}

} // namespace dj::audio

#include "moc_always_show_corner_widget_style.cpp"
