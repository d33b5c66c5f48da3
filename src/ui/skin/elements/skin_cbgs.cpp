#include "ui/skin/elements/skin_cbgs.h"

namespace dj::view::rhythm {

// Hands parent and descriptor unchanged to cbg; nothing else is set up.
skin_cbgs::skin_cbgs(QWidget* parent, const QString& descriptor) : cbg(parent, descriptor) {}

skin_cbgs::~skin_cbgs() = default;

}  // namespace dj::view::rhythm
