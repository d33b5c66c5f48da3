#pragma once
// The style sheets the browser gives its two halves when the focus moves
// between them (K is the half's background: the highlight colour or the
// plain background).
#include <QtCore/QString>

namespace dj::view {

// The source tree's look with K as its background.
QString focusTreeLook(const QString& k);
// The tree's horizontal scroll bar over `background` (no side margins, no
// arrows); the unfocused tree's reads " transparent".
QString focusTreeScrollBarLook(const QString& background);
// A scroll slider's look over K, `width` pixels wide with a handle `handle`
// pixels high that reaches half the width (rounded down) to each side.
QString focusSliderLook(const QString& k, int width, int handle);

}  // namespace dj::view
