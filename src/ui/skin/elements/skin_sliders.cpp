#include "ui/skin/elements/skin_sliders.h"

namespace dj::view {

// Hands parent and descriptor unchanged to slider_view; nothing else is set up.
skin_sliders::skin_sliders(QWidget* parent, const QString& descriptor) : slider_view(parent, descriptor) {}

skin_sliders::~skin_sliders() = default;

}  // namespace dj::view
