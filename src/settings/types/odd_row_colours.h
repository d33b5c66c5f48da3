#pragma once
// The two end colours of the horizontal gradient that fills the odd rows of
// the track tables (and the browser page's preview of them), made from the
// browser's highlight colour and its colour intensity.
#include <QtGui/QColor>

namespace dj {

struct OddRowColours {
    QColor left;   // at the row's left edge
    QColor right;  // at its right edge
};

// left: red, green and blue each raised to c + c x intensity (single
// precision, truncated, kept within 0 to 255), the alpha of `highlight`;
// right: left's red / 2.6, green / 2.7 and blue / 1.4 (truncated), opaque.
OddRowColours oddRowColours(const QColor& highlight, float intensity);

} // namespace dj
