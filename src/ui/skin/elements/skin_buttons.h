#pragma once
// The family base of the built-in skin's buttons. Every button of the skin is
// a class of its own (skin_button_leaves.h) whose only constructor takes the
// parent widget and hands one fixed descriptor to this base; the base builds
// the button view from it and lets layouts place the button by its own
// rectangle. Neither the base nor a leaf adds members, signals or a
// meta-object: the meta-object system reports every one as a button_view.
#include "ui/elements/button_view.h"

namespace dj::view {

class skin_buttons : public button_view {
public:
    skin_buttons(QWidget* parent, const QString& descriptor);
    ~skin_buttons() override;
};

}  // namespace dj::view
