#pragma once
// The 90 text zones of the built-in skin, one class each, declared from the
// tables beside this header (one line a class: SKIN_TEXTZONE(class,
// descriptor)):
//   textzone_labels.inc    the 44 fixed captions
//   textzone_readouts.inc  the 46 texts expanded from the engine's reports
// The forms create a leaf with its container as parent and then set its
// object name and usually its size.
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_textzones.h"

#include <span>

namespace dj::view {

#define SKIN_TEXTZONE(name, descriptor) SKIN_LEAF_CLASS(skin_textzones, name)
#include "ui/skin/elements/textzone_labels.inc"
#include "ui/skin/elements/textzone_readouts.inc"
#undef SKIN_TEXTZONE

using skin_textzone_leaf = skin_leaf<skin_textzones>;

// Every text leaf: the labels, then the readouts, in table order.
std::span<const skin_textzone_leaf> skin_textzone_leaves();

}  // namespace dj::view
