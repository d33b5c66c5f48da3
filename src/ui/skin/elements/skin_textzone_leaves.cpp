/*
 * Expands the two text tables twice: first into each leaf's constructor, then into the entries of
 * one table that is returned as a span.
 */
#include "ui/skin/elements/skin_textzone_leaves.h"

namespace dj::view {

#define SKIN_TEXTZONE(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_textzones, name, descriptor)
#include "ui/skin/elements/textzone_labels.inc"
#include "ui/skin/elements/textzone_readouts.inc"
#undef SKIN_TEXTZONE

namespace {

#define SKIN_TEXTZONE(name, descriptor) SKIN_LEAF_ENTRY(skin_textzones, name, descriptor)
// The labels are included before the readouts, and that sets the order the span reports.
const skin_textzone_leaf kTextzoneLeaves[] = {
#include "ui/skin/elements/textzone_labels.inc"
#include "ui/skin/elements/textzone_readouts.inc"
};
#undef SKIN_TEXTZONE

}  // namespace

std::span<const skin_textzone_leaf> skin_textzone_leaves() { return kTextzoneLeaves; }

}  // namespace dj::view
