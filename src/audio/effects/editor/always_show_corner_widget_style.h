#pragma once
// The style of the effects editor's tab widget: the tab bar and the right
// corner widget (the add-filter button) always lie in a 24 by 24 square at
// the widget's top right, so the button stays on screen.
#include "audio/effects/editor/proxy_style.h"

namespace dj::audio {

class AlwaysShowCornerWidgetStyle : public ProxyStyle {
    Q_OBJECT
public:
    explicit AlwaysShowCornerWidgetStyle(const QString& name);

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};

} // namespace dj::audio
