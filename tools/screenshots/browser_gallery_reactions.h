#pragma once
// The browser's engine-state pictures.
#include <QtGui/QPixmap>

namespace orvane::gallery {

// The browser in mapping mode: tree, table and search column hidden, a
// stand-in mapping editor (the one a test factory makes) in their place.
QPixmap mappingModeScene();

}  // namespace orvane::gallery
