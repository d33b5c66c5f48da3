#pragma once
// The element factory of skin documents: one element class per kind of
// dj::UIElements. A kind whose class is not part of the program gives no
// element; its nodes are written back as empty tags holding their children.
#include "app/vocabulary/vocabulary.h"

namespace dj::model {

class control;

// A new element of `kind` with its class defaults and one reference owned by
// the caller; null for kind 14 (skin), a kind outside 0..13, or a kind
// without class.
control* make_element(dj::UIElementsEnum kind);

}  // namespace dj::model
