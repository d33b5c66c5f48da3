#pragma once
// The 12 visuals of the built-in skin, one class each, declared from
// visual_leaves.inc (one line a class: SKIN_VISUAL(class, descriptor)).
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_visuals.h"

#include <span>

namespace dj::view {

#define SKIN_VISUAL(name, descriptor) SKIN_LEAF_CLASS(skin_visuals, name)
#include "ui/skin/elements/visual_leaves.inc"
#undef SKIN_VISUAL

using skin_visual_leaf = skin_leaf<skin_visuals>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_visuals>> skin_visual_leaves();

}  // namespace dj::view
