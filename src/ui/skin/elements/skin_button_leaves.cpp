/*
 * Expands the button tables twice: into each leaf's constructor, and into kLeaves, the records of
 * name, descriptor and maker that skin_button_leaves returns in table order.
 */
#include "ui/skin/elements/skin_button_leaves.h"

namespace dj::view {

#define SKIN_BUTTON(name, descriptor) SKIN_LEAF_CONSTRUCTOR(skin_buttons, name, descriptor)
#define SKIN_BUTTON_HIDDEN(name, descriptor)                                                                           \
    name::name(QWidget* parent) : skin_buttons(parent, QStringLiteral(descriptor)) { setVisible(false); }
#include "ui/skin/elements/skin_button_tables.inc"
#undef SKIN_BUTTON_HIDDEN
#undef SKIN_BUTTON

namespace {

#define SKIN_BUTTON(name, descriptor) SKIN_LEAF_ENTRY(skin_buttons, name, descriptor)
// A hidden leaf gets an ordinary record; its hiding lives in its constructor, which the maker
// runs.
#define SKIN_BUTTON_HIDDEN SKIN_BUTTON
const skin_button_leaf kLeaves[] = {
#include "ui/skin/elements/skin_button_tables.inc"
};
#undef SKIN_BUTTON_HIDDEN
#undef SKIN_BUTTON

}  // namespace

std::span<const skin_button_leaf> skin_button_leaves() { return kLeaves; }

}  // namespace dj::view
