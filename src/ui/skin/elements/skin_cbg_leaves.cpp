/*
 * Expands beat_strip_leaves.inc twice: into each beat strip leaf's constructor and into the
 * kBeatStripLeaves records that skin_cbg_leaves returns in table order.
 */
#include "ui/skin/elements/skin_cbg_leaves.h"

namespace dj::view::rhythm {

#define SKIN_CBG(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_cbgs, name, descriptor)
#include "ui/skin/elements/beat_strip_leaves.inc"
#undef SKIN_CBG

namespace {

#define SKIN_CBG(name, descriptor) SKIN_LEAF_ENTRY(skin_cbgs, name, descriptor)
const skin_leaf<skin_cbgs> kBeatStripLeaves[] = {
#include "ui/skin/elements/beat_strip_leaves.inc"
};
#undef SKIN_CBG

}  // namespace

std::span<const skin_leaf<skin_cbgs>> skin_cbg_leaves() { return kBeatStripLeaves; }

}  // namespace dj::view::rhythm
