#include "ui/skin/elements/skin_logos.h"

namespace dj::view {

// Hands parent and descriptor unchanged to logo_view.
skin_logos::skin_logos(QWidget* parent, const QString& descriptor) : logo_view(parent, descriptor) {}

skin_logos::~skin_logos() = default;

}  // namespace dj::view
