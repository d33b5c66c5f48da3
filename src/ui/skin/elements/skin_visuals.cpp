/*
 * Passes the descriptor to visual_view unchanged; the class adds nothing of its own.
 */
#include "ui/skin/elements/skin_visuals.h"

namespace dj::view {

skin_visuals::skin_visuals(QWidget* parent, const QString& descriptor) : visual_view(parent, descriptor) {}

skin_visuals::~skin_visuals() = default;

}  // namespace dj::view
