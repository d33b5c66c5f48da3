#pragma once
// What the generated element families share. A family is a class over one
// element view whose constructor takes (parent, descriptor); each leaf of it
// is a class of its own whose only constructor takes the parent and hands the
// family one fixed descriptor. A family's leaves are declared from a table of
// lines (name, descriptor) with the three macros below, and listed as
// skin_leaf records for the tests and the contact sheets; the program creates
// leaves by class.
class QWidget;

namespace dj::view {

template <class Family>
struct skin_leaf {
    const char* name;        // the class name, without the namespace
    const char* descriptor;  // the literal the leaf hands its family
    Family* (*make)(QWidget* parent);
};

}  // namespace dj::view

// The declaration of one leaf of `family`.
#define SKIN_LEAF_CLASS(family, name)                                                                                  \
    class name : public family {                                                                                       \
    public:                                                                                                            \
        explicit name(QWidget* parent);                                                                                \
    };
// Its constructor.
#define SKIN_LEAF_CONSTRUCTOR(family, name, descriptor)                                                                \
    name::name(QWidget* parent) : family(parent, QStringLiteral(descriptor)) {}
// Its record in the family's list.
#define SKIN_LEAF_ENTRY(family, name, descriptor)                                                                      \
    {#name, descriptor, [](QWidget* parent) -> family* { return new name(parent); }},
