#pragma once
// The family base of the built-in skin's the zoomed waveforms of the decks and line inputs. Every
// element is a class of its own (skin_rhythm_view_leaves.h) whose only constructor hands one
// fixed descriptor to this base, which builds the rhythm_view from it unchanged.
// Neither the base nor a leaf adds members, signals or a meta-object: the
// meta-object system reports every one as a rhythm_view.
#include "ui/elements/rhythm_view.h"

namespace dj::view {

class skin_rhythm_views : public rhythm_view {
public:
    skin_rhythm_views(QWidget* parent, const QString& descriptor);
    ~skin_rhythm_views() override;
};

}  // namespace dj::view
