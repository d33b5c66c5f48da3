#pragma once
// The family base of the built-in skin's the knobs, faders and two-thumb range sliders. Every
// element is a class of its own (skin_slider_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the slider_view from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a slider_view.
#include "ui/elements/slider_view.h"

namespace dj::view {

class skin_sliders : public slider_view {
public:
    skin_sliders(QWidget* parent, const QString& descriptor);
    ~skin_sliders() override;
};

}  // namespace dj::view
