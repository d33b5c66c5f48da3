#pragma once
// The 18 drop zones of the built-in skin, one class each, declared from
// dropzone_leaves.inc (one line a class: SKIN_DROPZONE(class, descriptor)).
// The forms lay a part's controls out on its zone, so a file dropped over
// any of them loads that deck, sample slot or sequencer row.
#include "ui/skin/elements/skin_dropzones.h"
#include "ui/skin/elements/skin_leaf.h"

#include <span>

namespace dj::view {

#define SKIN_DROPZONE(name, descriptor) SKIN_LEAF_CLASS(skin_dropzones, name)
#include "ui/skin/elements/dropzone_leaves.inc"
#undef SKIN_DROPZONE

using skin_dropzone_leaf = skin_leaf<skin_dropzones>;

// Every drop zone leaf, in table order.
std::span<const skin_dropzone_leaf> skin_dropzone_leaves();

}  // namespace dj::view
