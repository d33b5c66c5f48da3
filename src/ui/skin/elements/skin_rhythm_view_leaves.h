#pragma once
// The 4 rhythm views of the built-in skin, one class each, declared from
// rhythm_view_leaves.inc (one line a class: SKIN_RHYTHM_VIEW(class, descriptor)).
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_rhythm_views.h"

#include <span>

namespace dj::view {

#define SKIN_RHYTHM_VIEW(name, descriptor) SKIN_LEAF_CLASS(skin_rhythm_views, name)
#include "ui/skin/elements/rhythm_view_leaves.inc"
#undef SKIN_RHYTHM_VIEW

using skin_rhythm_view_leaf = skin_leaf<skin_rhythm_views>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_rhythm_views>> skin_rhythm_view_leaves();

}  // namespace dj::view
