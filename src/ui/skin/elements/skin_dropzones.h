#pragma once
// The family base of the built-in skin's drop zones: the areas of a deck, a
// sample slot or a sequencer row on which a file is dropped to load it there.
// Every zone of the skin is a class of its own (skin_dropzone_leaves.h)
// whose only constructor hands one fixed descriptor to this base, which
// builds the drop zone view from it unchanged. Neither the base nor a leaf
// adds members, signals or a meta-object: the meta-object system reports
// every one as a dropzone_view.
#include "ui/elements/dropzone_view.h"

namespace dj::view {

class skin_dropzones : public dropzone_view {
public:
    skin_dropzones(QWidget* parent, const QString& descriptor);
    ~skin_dropzones() override;
};

}  // namespace dj::view
