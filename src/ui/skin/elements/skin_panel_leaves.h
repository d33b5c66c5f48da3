#pragma once
// The 24 panels of the built-in skin, one class each, declared from
// panel_leaves.inc (one line a class: SKIN_PANEL(class, descriptor)): the
// four column panels of each deck, the song information and beat-grid
// editing rows, the effect range-slider and macro effect places and the
// output and line-input rhythm zones.
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_panels.h"

#include <span>

namespace dj::view {

#define SKIN_PANEL(name, descriptor) SKIN_LEAF_CLASS(skin_panels, name)
#include "ui/skin/elements/panel_leaves.inc"
#undef SKIN_PANEL

using skin_panel_leaf = skin_leaf<skin_panels>;

// Every panel leaf, in table order.
std::span<const skin_panel_leaf> skin_panel_leaves();

}  // namespace dj::view
