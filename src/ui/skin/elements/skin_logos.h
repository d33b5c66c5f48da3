#pragma once
// The family base of the built-in skin's the fixed pictures (icons, marks, the logo and backgrounds). Every
// element is a class of its own (skin_logo_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the logo_view from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a logo_view.
#include "ui/elements/logo_view.h"

namespace dj::view {

class skin_logos : public logo_view {
public:
    skin_logos(QWidget* parent, const QString& descriptor);
    ~skin_logos() override;
};

}  // namespace dj::view
