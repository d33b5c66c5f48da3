#pragma once
// The 4 beat strips of the built-in skin, one class each, declared from
// beat_strip_leaves.inc (one line a class: SKIN_CBG(class, descriptor)).
#include "ui/skin/elements/skin_cbgs.h"
#include "ui/skin/elements/skin_leaf.h"

#include <span>

namespace dj::view::rhythm {

#define SKIN_CBG(name, descriptor) SKIN_LEAF_CLASS(skin_cbgs, name)
#include "ui/skin/elements/beat_strip_leaves.inc"
#undef SKIN_CBG

using skin_cbg_leaf = skin_leaf<skin_cbgs>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_cbgs>> skin_cbg_leaves();

}  // namespace dj::view::rhythm
