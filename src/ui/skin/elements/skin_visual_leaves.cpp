/*
 * Expands visual_leaves.inc twice: first into each leaf's constructor, then into the entries of
 * one table that is returned as a span.
 */
#include "ui/skin/elements/skin_visual_leaves.h"

namespace dj::view {

#define SKIN_VISUAL(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_visuals, name, descriptor)
#include "ui/skin/elements/visual_leaves.inc"
#undef SKIN_VISUAL

namespace {

#define SKIN_VISUAL(name, descriptor) SKIN_LEAF_ENTRY(skin_visuals, name, descriptor)
const skin_leaf<skin_visuals> kVisualLeaves[] = {
#include "ui/skin/elements/visual_leaves.inc"
};
#undef SKIN_VISUAL

}  // namespace

// The span views a namespace-scope array, so it stays valid for the whole run.
std::span<const skin_leaf<skin_visuals>> skin_visual_leaves() { return kVisualLeaves; }

}  // namespace dj::view
