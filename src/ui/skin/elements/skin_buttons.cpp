/*
 * Builds the family's button view and sets WA_LayoutUsesWidgetRect so layouts place each button by
 * its widget rectangle.
 */
#include "ui/skin/elements/skin_buttons.h"

namespace dj::view {

skin_buttons::skin_buttons(QWidget* parent, const QString& descriptor) : button_view(parent, descriptor)
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect, true);
}

skin_buttons::~skin_buttons() = default;

}  // namespace dj::view
