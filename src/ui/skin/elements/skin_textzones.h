#pragma once
// The family base of the built-in skin's text zones: labels and readouts.
// Every text of the skin is a class of its own (skin_textzone_leaves.h)
// whose only constructor hands one fixed descriptor to this base, which
// builds the text zone view from it unchanged. Neither the base nor a leaf
// adds members, signals or a meta-object: the meta-object system reports
// every one as a textzone_view.
#include "ui/elements/textzone_view.h"

namespace dj::view {

class skin_textzones : public textzone_view {
public:
    skin_textzones(QWidget* parent, const QString& descriptor);
    ~skin_textzones() override;
};

}  // namespace dj::view
