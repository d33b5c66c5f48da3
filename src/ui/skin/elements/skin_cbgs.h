#pragma once
// The family base of the built-in skin's the beat strips under the output rhythm views. Every
// element is a class of its own (skin_cbg_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the cbg from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a cbg.
#include "ui/elements/beat_strip.h"

namespace dj::view::rhythm {

class skin_cbgs : public cbg {
public:
    skin_cbgs(QWidget* parent, const QString& descriptor);
    ~skin_cbgs() override;
};

}  // namespace dj::view::rhythm
