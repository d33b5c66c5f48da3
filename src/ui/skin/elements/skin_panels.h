#pragma once
// The family base of the built-in skin's panels: the named areas that the
// main window shows and hides by name and group. Every panel of the skin is
// a class of its own (skin_panel_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the panel view from it
// unchanged. Neither the base nor a leaf adds members, signals or a
// meta-object: the meta-object system reports every one as a panel_view.
#include "ui/elements/panel_view.h"

namespace dj::view {

class skin_panels : public panel_view {
public:
    skin_panels(QWidget* parent, const QString& descriptor);
    ~skin_panels() override;
};

}  // namespace dj::view
