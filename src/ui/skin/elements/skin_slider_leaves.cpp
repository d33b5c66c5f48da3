/*
 * Expands slider_leaves.inc twice: into each slider leaf's constructor and into the kSliderLeaves
 * records that skin_slider_leaves returns in table order.
 */
#include "ui/skin/elements/skin_slider_leaves.h"

namespace dj::view {

#define SKIN_SLIDER(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_sliders, name, descriptor)
#include "ui/skin/elements/slider_leaves.inc"
#undef SKIN_SLIDER

namespace {

#define SKIN_SLIDER(name, descriptor) SKIN_LEAF_ENTRY(skin_sliders, name, descriptor)
const skin_leaf<skin_sliders> kSliderLeaves[] = {
#include "ui/skin/elements/slider_leaves.inc"
};
#undef SKIN_SLIDER

}  // namespace

std::span<const skin_leaf<skin_sliders>> skin_slider_leaves() { return kSliderLeaves; }

}  // namespace dj::view
