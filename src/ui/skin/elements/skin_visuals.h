#pragma once
// The family base of the built-in skin's the level meters, gauges, progress bars, album art and step marker. Every
// element is a class of its own (skin_visual_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the visual_view from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a visual_view.
#include "ui/elements/visual_view.h"

namespace dj::view {

class skin_visuals : public visual_view {
public:
    skin_visuals(QWidget* parent, const QString& descriptor);
    ~skin_visuals() override;
};

}  // namespace dj::view
