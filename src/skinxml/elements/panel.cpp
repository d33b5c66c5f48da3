/*
 * Loads, saves, lists and edits the two container elements, panel and group. A panel's four
 * texture points go through picture_points with the table kPanelPictures. That table's row order
 * must match the panel::picture enum, because m_points is indexed by that enum. A group handles
 * only its name and its visibility.
 */
#include "skinxml/elements/panel.h"

#include "skinxml/elements/element_values.h"
#include "skinxml/elements/picture_points.h"

namespace dj::model {

namespace {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

// Row i names point i of panel::picture. When the first name gives (-1, -1), "normal" falls back
// to the older "down" and "hidden-graphic" to "up".
constexpr std::array<picture_points::picture_name, panel::picture_count> kPanelPictures = {{
    {"normal", "down"},
    {"hidden-graphic", "up"},
    {"mask", nullptr},
    {"deck-mask", nullptr},
}};

// Only the exact text "no" hides; any other text leaves `visible` as it is.
void readVisible(const QDomElement& element, bool& visible)
{
    if (element.attribute(QStringLiteral("visible")) == QLatin1String("no"))
        visible = false;
}

}  // namespace

panel::panel()
{
    // Every point starts as kNone, so a point the file leaves out reads as no picture.
    m_points.fill(picture_points::kNone);
    add_ref();
}

void panel::load(const QDomElement& element)
{
    m_channel = read_channel(element);
    // Visibility only ever turns off here; with no "visible" attribute the constructor's true
    // stands.
    readVisible(element, m_visible);
    m_color = element.attribute(QStringLiteral("color"));
    m_id = element.attribute(QStringLiteral("id"));
    get_control_geometry(element);
    picture_points::read(*this, element, kPanelPictures, m_points);
}

QDomElement panel::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("panel"));
    // Visibility is always written, as whatever element_values::yesNo gives, so a file without the
    // attribute gains it on save.
    element.setAttribute(QStringLiteral("visible"), element_values::yesNo(m_visible));
    element.setAttribute(QStringLiteral("id"), m_id);
    write_channel(element, m_channel);
    put_control_geometry(document, element);
    picture_points::write(document, element, kPanelPictures, m_points);
    return element;
}

QList<ed_control_atribute> panel::get_all_atributes()
{
    atribute_tree tree;
    tree.add({QStringLiteral("id"), m_id})
        .add({QStringLiteral("visible"), m_visible})
        .add({QStringLiteral("size"), size()})
        .add_sub({QStringLiteral("pos"), position()});
    // The four picture points follow as records below "size", after "pos".
    picture_points::add_records(tree, kPanelPictures, m_points);
    // The channel comes last, as its own top-level record.
    tree.add(channel_atribute(m_channel));
    return tree.records();
}

void panel::set_atribute(const QString& name, const QVariant& value)
{
    // Names not matched here go to picture_points::set. A name it does not know either is ignored,
    // because its return value is dropped.
    if (name == QLatin1String("chann"))
        m_channel = value.toInt();
    else if (name == QLatin1String("id"))
        m_id = value.toString();
    else if (name == QLatin1String("visible"))
        m_visible = value.toBool();
    else if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else
        picture_points::set(name, value, kPanelPictures, m_points);
}

control* panel::copy() const
{
    auto* made = new panel;
    made->set_size(size());
    made->set_position(position());
    made->m_visible = m_visible;
    made->m_id = m_id;
    made->m_color = m_color;
    made->m_points = m_points;
    made->m_channel = m_channel;
    return made;
}

group::group() { add_ref(); }

void group::load(const QDomElement& element)
{
    // A group reads no geometry and save writes none, so size and position stay the base defaults
    // through a load and a save.
    readVisible(element, m_visible);
    m_id = element.attribute(QStringLiteral("id"));
}

QDomElement group::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("group"));
    element.setAttribute(QStringLiteral("visible"), element_values::yesNo(m_visible));
    element.setAttribute(QStringLiteral("id"), m_id);
    return element;
}

QList<ed_control_atribute> group::get_all_atributes()
{
    atribute_tree tree;
    tree.add({QStringLiteral("visible"), m_visible}).add({QStringLiteral("id"), m_id});
    return tree.records();
}

void group::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("visible"))
        m_visible = value.toBool();
    else if (name == QLatin1String("id"))
        m_id = value.toString();
}

control* group::copy() const
{
    auto* made = new group;
    // Size and position are still copied, so a group changed through the base setters keeps them
    // in the copy.
    made->set_size(size());
    made->set_position(position());
    made->m_id = m_id;
    made->m_visible = m_visible;
    return made;
}

}  // namespace dj::model
