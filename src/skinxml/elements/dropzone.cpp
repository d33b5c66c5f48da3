/*
 * Reads, writes, lists and edits a dropzone, which holds its geometry, its channel and its id. The
 * editor lists "id", "size" with "pos" under it, and the channel record. set_atribute takes these
 * back, with the channel as "chann".
 */
#include "skinxml/elements/dropzone.h"

namespace dj::model {

// The caller owns the one reference that add_ref gives.
dropzone::dropzone() { add_ref(); }

void dropzone::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_channel = read_channel(element);
    m_id = read_int(element.attribute(QStringLiteral("id")));
}

QDomElement dropzone::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("dropzone"));
    put_control_geometry(document, element);
    write_channel(element, m_channel);
    element.setAttribute(QStringLiteral("id"), m_id);
    return element;
}

QList<dj::editor::ed_control_atribute> dropzone::get_all_atributes()
{
    using dj::editor::ed_control_atribute;
    dj::editor::atribute_tree tree;
    tree.add(ed_control_atribute(QStringLiteral("id"), m_id))
        .add(ed_control_atribute(QStringLiteral("size"), size()))
        .add_sub(ed_control_atribute(QStringLiteral("pos"), position()))
        .add(channel_atribute(m_channel));
    return tree.records();
}

void dropzone::set_atribute(const QString& name, const QVariant& value)
{
    // Any other name is ignored.
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("id"))
        m_id = value.toInt();
}

control* dropzone::copy() const
{
    // The new dropzone starts with its defaults and one reference, then takes the geometry,
    // channel and id.
    auto* made = new dropzone;
    made->set_size(size());
    made->set_position(position());
    made->m_channel = m_channel;
    made->m_id = m_id;
    return made;
}

}  // namespace dj::model
