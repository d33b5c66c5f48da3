/*
 * Reads, writes, lists and copies a logo: the base element geometry plus one texture point,
 * "graph-pos", which every method handles next to that geometry.
 */
#include "skinxml/elements/logo.h"

namespace dj::model {

logo::logo() { add_ref(); }

void logo::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_graph_pos = get_point(element, QStringLiteral("graph-pos"));
}

QDomElement logo::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("logo"));
    put_control_geometry(document, element);
    // The point is written under the same name that load reads, so a saved logo loads back with
    // the same picture point.
    put_point(document, element, QStringLiteral("graph-pos"), m_graph_pos, true);
    return element;
}

QList<dj::editor::ed_control_atribute> logo::get_all_atributes()
{
    using dj::editor::ed_control_atribute;
    dj::editor::atribute_tree tree;
    // "pos" and "graph-pos" go below the "size" record.
    tree.add(ed_control_atribute(QStringLiteral("size"), size()))
        .add_sub(ed_control_atribute(QStringLiteral("pos"), position()))
        .add_sub(ed_control_atribute(QStringLiteral("graph-pos"), m_graph_pos));
    return tree.records();
}

void logo::set_atribute(const QString& name, const QVariant& value)
{
    // Any other name is ignored and leaves the logo unchanged.
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("graph-pos"))
        m_graph_pos = value.toPoint();
}

control* logo::copy() const
{
    auto* made = new logo;
    made->set_size(size());
    made->set_position(position());
    made->m_graph_pos = m_graph_pos;
    return made;
}

}  // namespace dj::model
