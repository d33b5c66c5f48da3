#pragma once
// The 16 fixed pictures of the built-in skin, one class each, declared from
// logo_leaves.inc (one line a class: SKIN_LOGO(class, descriptor)).
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_logos.h"

#include <span>

namespace dj::view {

#define SKIN_LOGO(name, descriptor) SKIN_LEAF_CLASS(skin_logos, name)
#include "ui/skin/elements/logo_leaves.inc"
#undef SKIN_LOGO

using skin_logo_leaf = skin_leaf<skin_logos>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_logos>> skin_logo_leaves();

}  // namespace dj::view
