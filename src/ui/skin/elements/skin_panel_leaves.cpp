/*
 * Expands panel_leaves.inc twice: into each panel leaf's constructor and into the kPanelLeaves
 * records that skin_panel_leaves returns in table order.
 */
#include "ui/skin/elements/skin_panel_leaves.h"

namespace dj::view {

#define SKIN_PANEL(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_panels, name, descriptor)
#include "ui/skin/elements/panel_leaves.inc"
#undef SKIN_PANEL

namespace {

#define SKIN_PANEL(name, descriptor) SKIN_LEAF_ENTRY(skin_panels, name, descriptor)
const skin_panel_leaf kPanelLeaves[] = {
#include "ui/skin/elements/panel_leaves.inc"
};
#undef SKIN_PANEL

}  // namespace

std::span<const skin_panel_leaf> skin_panel_leaves() { return kPanelLeaves; }

}  // namespace dj::view
