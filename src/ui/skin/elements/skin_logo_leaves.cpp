/*
 * Expands logo_leaves.inc twice: into each picture leaf's constructor and into the kLogoLeaves
 * records that skin_logo_leaves returns in table order.
 */
#include "ui/skin/elements/skin_logo_leaves.h"

namespace dj::view {

#define SKIN_LOGO(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_logos, name, descriptor)
#include "ui/skin/elements/logo_leaves.inc"
#undef SKIN_LOGO

namespace {

#define SKIN_LOGO(name, descriptor) SKIN_LEAF_ENTRY(skin_logos, name, descriptor)
const skin_leaf<skin_logos> kLogoLeaves[] = {
#include "ui/skin/elements/logo_leaves.inc"
};
#undef SKIN_LOGO

}  // namespace

std::span<const skin_leaf<skin_logos>> skin_logo_leaves() { return kLogoLeaves; }

}  // namespace dj::view
