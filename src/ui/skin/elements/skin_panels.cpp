#include "ui/skin/elements/skin_panels.h"

namespace dj::view {

// Hands parent and descriptor unchanged to panel_view; nothing else is set up.
skin_panels::skin_panels(QWidget* parent, const QString& descriptor) : panel_view(parent, descriptor) {}

skin_panels::~skin_panels() = default;

}  // namespace dj::view
