/*
 * Gives the abstract panel base its constructor and destructor; subclasses supply the id and
 * group.
 */
#include "ui/elements/types/virtual_panel.h"

namespace dj {

Virtual_panel::Virtual_panel(QWidget* parent)
    : QWidget(parent)
{
}

Virtual_panel::~Virtual_panel() = default;

} // namespace dj

#include "moc_virtual_panel.cpp"
