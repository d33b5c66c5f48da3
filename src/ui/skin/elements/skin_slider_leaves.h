#pragma once
// The 51 knobs, faders and range sliders of the built-in skin, one class each, declared from
// slider_leaves.inc (one line a class: SKIN_SLIDER(class, descriptor)).
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_sliders.h"

#include <span>

namespace dj::view {

#define SKIN_SLIDER(name, descriptor) SKIN_LEAF_CLASS(skin_sliders, name)
#include "ui/skin/elements/slider_leaves.inc"
#undef SKIN_SLIDER

using skin_slider_leaf = skin_leaf<skin_sliders>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_sliders>> skin_slider_leaves();

}  // namespace dj::view
