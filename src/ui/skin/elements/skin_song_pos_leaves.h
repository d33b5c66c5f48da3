#pragma once
// The 14 song position displays of the built-in skin, one class each, declared from
// songpos_leaves.inc (one line a class: SKIN_SONGPOS(class, descriptor)).
#include "ui/skin/elements/skin_leaf.h"
#include "ui/skin/elements/skin_song_pos.h"

#include <span>

namespace dj::view {

#define SKIN_SONGPOS(name, descriptor) SKIN_LEAF_CLASS(skin_song_pos, name)
#include "ui/skin/elements/songpos_leaves.inc"
#undef SKIN_SONGPOS

using skin_song_pos_leaf = skin_leaf<skin_song_pos>;

// Every leaf of the family, in table order.
std::span<const skin_leaf<skin_song_pos>> skin_song_pos_leaves();

}  // namespace dj::view
