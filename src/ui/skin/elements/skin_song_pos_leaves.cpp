/*
 * Expands songpos_leaves.inc twice: first into each leaf's constructor, then into the entries of
 * one table that is returned as a span.
 */
#include "ui/skin/elements/skin_song_pos_leaves.h"

namespace dj::view {

#define SKIN_SONGPOS(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_song_pos, name, descriptor)
#include "ui/skin/elements/songpos_leaves.inc"
#undef SKIN_SONGPOS

namespace {

#define SKIN_SONGPOS(name, descriptor) SKIN_LEAF_ENTRY(skin_song_pos, name, descriptor)
const skin_leaf<skin_song_pos> kSongPosLeaves[] = {
#include "ui/skin/elements/songpos_leaves.inc"
};
#undef SKIN_SONGPOS

}  // namespace

// The span views a namespace-scope array, so it stays valid for the whole run.
std::span<const skin_leaf<skin_song_pos>> skin_song_pos_leaves() { return kSongPosLeaves; }

}  // namespace dj::view
