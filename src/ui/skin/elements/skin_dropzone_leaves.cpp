/*
 * Expands dropzone_leaves.inc twice: into each drop zone leaf's constructor and into the
 * kDropzoneLeaves records that skin_dropzone_leaves returns, one record a table line, in order.
 */
#include "ui/skin/elements/skin_dropzone_leaves.h"

namespace dj::view {

#define SKIN_DROPZONE(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_dropzones, name, descriptor)
#include "ui/skin/elements/dropzone_leaves.inc"
#undef SKIN_DROPZONE

namespace {

#define SKIN_DROPZONE(name, descriptor) SKIN_LEAF_ENTRY(skin_dropzones, name, descriptor)
const skin_dropzone_leaf kDropzoneLeaves[] = {
#include "ui/skin/elements/dropzone_leaves.inc"
};
#undef SKIN_DROPZONE

}  // namespace

std::span<const skin_dropzone_leaf> skin_dropzone_leaves() { return kDropzoneLeaves; }

}  // namespace dj::view
