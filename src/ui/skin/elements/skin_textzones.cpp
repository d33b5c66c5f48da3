/*
 * Passes the descriptor to textzone_view unchanged; the class adds nothing of its own.
 */
#include "ui/skin/elements/skin_textzones.h"

namespace dj::view {

skin_textzones::skin_textzones(QWidget* parent, const QString& descriptor) : textzone_view(parent, descriptor) {}

skin_textzones::~skin_textzones() = default;

}  // namespace dj::view
