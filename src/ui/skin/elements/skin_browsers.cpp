#include "ui/skin/elements/skin_browsers.h"

namespace dj::view {

// Hands parent and descriptor unchanged to browser_view; nothing else is set up.
skin_browsers::skin_browsers(QWidget* parent, const QString& descriptor) : browser_view(parent, descriptor) {}

skin_browsers::~skin_browsers() = default;

}  // namespace dj::view
