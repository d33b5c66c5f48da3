/*
 * Expands rhythm_view_leaves.inc twice: into each rhythm view leaf's constructor and into the
 * kRhythmViewLeaves records that skin_rhythm_view_leaves returns in table order.
 */
#include "ui/skin/elements/skin_rhythm_view_leaves.h"

namespace dj::view {

#define SKIN_RHYTHM_VIEW(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_rhythm_views, name, descriptor)
#include "ui/skin/elements/rhythm_view_leaves.inc"
#undef SKIN_RHYTHM_VIEW

namespace {

#define SKIN_RHYTHM_VIEW(name, descriptor) SKIN_LEAF_ENTRY(skin_rhythm_views, name, descriptor)
// Each maker allocates its leaf with new on the given parent, which then owns it; with a null
// parent the caller must delete it.
const skin_leaf<skin_rhythm_views> kRhythmViewLeaves[] = {
#include "ui/skin/elements/rhythm_view_leaves.inc"
};
#undef SKIN_RHYTHM_VIEW

}  // namespace

std::span<const skin_leaf<skin_rhythm_views>> skin_rhythm_view_leaves() { return kRhythmViewLeaves; }

}  // namespace dj::view
