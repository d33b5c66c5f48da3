/*
 * Loads, saves, lists and edits a scratch element: its geometry, a channel, a mask picture point,
 * a mask rectangle and whether that rectangle is elliptic. The elliptic flag is stored as an
 * attribute of the "mask-rect" child, not beside the other fields of the element.
 */
#include "skinxml/elements/scratch.h"

#include "skinxml/elements/element_values.h"

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

scratch::scratch() { add_ref(); }

void scratch::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_channel = read_channel(element);
    m_mask = get_point(element, QStringLiteral("mask"));
    // "mousemask" is the older name, read only when "mask" gives (-1, -1).
    if (m_mask == QPoint(-1, -1))
        m_mask = get_point(element, QStringLiteral("mousemask"));
    m_mask_rect = get_rect(element, QStringLiteral("mask-rect"));
    // An invalid rectangle (QRect::isValid needs a positive width and height) falls back to the
    // older "mouserect".
    if (!m_mask_rect.isValid())
        m_mask_rect = get_rect(element, QStringLiteral("mouserect"));
    const QDomElement rect = element.firstChildElement(QStringLiteral("mask-rect"));
    // Only a value that isYes accepts sets the flag; any other value, or no child, leaves it at
    // its earlier value.
    if (!rect.isNull() && element_values::isYes(rect.attribute(QStringLiteral("elliptic"))))
        m_elliptic = true;
}

QDomElement scratch::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("scratch"));
    put_control_geometry(document, element);
    write_channel(element, m_channel);
    put_point(document, element, QStringLiteral("mask"), m_mask, true);
    put_rect(document, element, QStringLiteral("mask-rect"), m_mask_rect);
    // Must follow put_rect. The flag goes on whatever "mask-rect" child exists after that call;
    // when there is none, the flag is not written.
    QDomElement rect = element.firstChildElement(QStringLiteral("mask-rect"));
    if (!rect.isNull())
        rect.setAttribute(QStringLiteral("elliptic"), element_values::yesNo(m_elliptic));
    return element;
}

QList<ed_control_atribute> scratch::get_all_atributes()
{
    atribute_tree tree;
    // "pos" and "mask" go below "size", "chann" stands alone, and "elliptic" goes below
    // "mask-rect".
    tree.add({QStringLiteral("size"), size()})
        .add_sub({QStringLiteral("pos"), position()})
        .add_sub({QStringLiteral("mask"), m_mask})
        .add({QStringLiteral("chann"), m_channel})
        .add({QStringLiteral("mask-rect"), m_mask_rect})
        .add_sub({QStringLiteral("elliptic"), m_elliptic});
    return tree.records();
}

void scratch::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("mask"))
        m_mask = value.toPoint();
    else if (name == QLatin1String("mask-rect"))
        m_mask_rect = value.toRect();
    else if (name == QLatin1String("elliptic"))
        m_elliptic = value.toBool();
}

control* scratch::copy() const
{
    auto* made = new scratch();
    made->set_size(size());
    made->set_position(position());
    made->m_channel = m_channel;
    made->m_mask = m_mask;
    made->m_mask_rect = m_mask_rect;
    made->m_elliptic = m_elliptic;
    return made;
}

}  // namespace dj::model
