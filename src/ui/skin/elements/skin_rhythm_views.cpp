#include "ui/skin/elements/skin_rhythm_views.h"

namespace dj::view {

// Hands parent and descriptor unchanged to rhythm_view; the destructor adds nothing.
skin_rhythm_views::skin_rhythm_views(QWidget* parent, const QString& descriptor) : rhythm_view(parent, descriptor) {}

skin_rhythm_views::~skin_rhythm_views() = default;

}  // namespace dj::view
