/*
 * Reads, writes, lists and edits a grabzone, which holds nothing but its geometry.
 */
#include "skinxml/elements/grabzone.h"

namespace dj::model {

grabzone::grabzone() { add_ref(); }

// Attributes of the element are ignored.
void grabzone::load(const QDomElement& element) { get_control_geometry(element); }

// Only the geometry is written, so any other attribute of a loaded grabzone is dropped.
QDomElement grabzone::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("grabzone"));
    put_control_geometry(document, element);
    return element;
}

QList<dj::editor::ed_control_atribute> grabzone::get_all_atributes()
{
    using dj::editor::ed_control_atribute;
    dj::editor::atribute_tree tree;
    tree.add(ed_control_atribute(QStringLiteral("size"), size()))
        .add_sub(ed_control_atribute(QStringLiteral("pos"), position()));
    return tree.records();
}

// Names other than "pos" and "size" are ignored.
void grabzone::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
}

control* grabzone::copy() const
{
    // The copy starts with one reference and takes only the size and position.
    auto* made = new grabzone;
    made->set_size(size());
    made->set_position(position());
    return made;
}

}  // namespace dj::model
