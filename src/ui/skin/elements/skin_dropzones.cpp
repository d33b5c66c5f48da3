#include "ui/skin/elements/skin_dropzones.h"

namespace dj::view {

// Hands parent and descriptor unchanged to dropzone_view; nothing else is set up.
skin_dropzones::skin_dropzones(QWidget* parent, const QString& descriptor) : dropzone_view(parent, descriptor) {}

skin_dropzones::~skin_dropzones() = default;

}  // namespace dj::view
