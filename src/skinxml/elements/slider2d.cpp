/*
 * Reads, writes, lists and edits the two-dimensional slider: two click_triples, one per axis, plus
 * pictures, a sensitivity and the relative flag. load fills each axis's main triple from the same
 * channel and value and copies it into its click triples before their click values are read. save
 * and the records take the channel or the values from one axis. A channel edit sets both axes, and
 * a click value edit is copied from the vertical axis to the horizontal one, so the axes keep
 * agreeing.
 */
#include "skinxml/elements/slider2d.h"

#include "skinxml/elements/element_values.h"

#include <algorithm>

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

slider2d::slider2d() { add_ref(); }

void slider2d::load(const QDomElement& element)
{
    // Each axis's main triple must be set and copied into its clicks before read_click_values, so
    // clicks without values of their own inherit it.
    load_axis(m_horizontal, element, QStringLiteral("actionH"));
    load_axis(m_vertical, element, QStringLiteral("actionV"));
    m_horizontal.read_click_values(element);
    m_vertical.read_click_values(element);
    // Only turns relative on; "no" or a missing attribute leaves the current value.
    if (element_values::isYes(element.attribute(QStringLiteral("relative"))))
        m_relative = true;
    const QString sensibility = element.attribute(QStringLiteral("thumb-sensibility"));
    // An empty or missing sensitivity keeps the current value; a given one is stored unclamped.
    if (!sensibility.isEmpty())
        m_thumb_sensibility = read_int(sensibility);
    get_control_geometry(element);
    load_pictures(element);
}

// The axis's action from the attribute `action`, the channel and the value;
// its click triples become copies of its main triple.
void slider2d::load_axis(click_triples& axis, const QDomElement& element, const QString& action) const
{
    // Only the action attribute differs between the axes; the channel and "value" are the same
    // attributes for both.
    axis.main.action = get_action_id(element.attribute(action));
    axis.main.channel = read_channel(element, true);
    axis.main.value = get_value_by_string_value(element.attribute(QStringLiteral("value")));
    axis.copy_main_to_clicks();
}

void slider2d::load_pictures(const QDomElement& element)
{
    // Unlike the slider, no older picture names are tried here.
    m_pictures.normal = get_point(element, QStringLiteral("normal"));
    m_pictures.selected = get_point(element, QStringLiteral("selected"));
    m_pictures.thumb_size = get_size(element, QStringLiteral("thumb-size"));
    m_pictures.thumb_normal = get_point(element, QStringLiteral("thumb-normal"));
    m_pictures.thumb_hover = get_point(element, QStringLiteral("thumb-hover"));
    m_pictures.thumb_pushed = get_point(element, QStringLiteral("thumb-pushed"));
    m_pictures.mask = get_point(element, QStringLiteral("mask"));
    m_pictures.mask_rect = get_rect(element, QStringLiteral("mask-rect"));
    m_pictures.deck_mask = get_point(element, QStringLiteral("deck-mask"));
    m_pictures.read_elliptic(element);
}

QDomElement slider2d::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("slider2d"));
    element.setAttribute(QStringLiteral("actionH"), action_name(m_horizontal.main.action));
    // The channel and the values are written once, from the vertical axis; load gives both axes
    // the same ones.
    write_channel(element, m_vertical.main.channel);
    element.setAttribute(QStringLiteral("actionV"), action_name(m_vertical.main.action));
    m_vertical.write_values(element);
    element.setAttribute(QStringLiteral("relative"), element_values::yesNo(m_relative));
    // Only a positive sensitivity is written; load then keeps the default of 0.
    if (m_thumb_sensibility > 0)
        element.setAttribute(QStringLiteral("thumb-sensibility"), m_thumb_sensibility);
    put_control_geometry(document, element);
    m_pictures.save(document, element);
    return element;
}

QList<ed_control_atribute> slider2d::get_all_atributes()
{
    atribute_tree tree;
    tree.add(action_atribute(QStringLiteral("actionH"), m_horizontal.main.action))
        .add(action_atribute(QStringLiteral("actionV"), m_vertical.main.action))
        .add(channel_atribute(m_horizontal.main.channel));
    m_vertical.add_value_records(tree);
    tree.add({QStringLiteral("relative"), m_relative}).add({QStringLiteral("thumb-sensibility"), m_thumb_sensibility});
    // Two thumb blocks, applying to dependencies 0 and 1, both below the last top-level record,
    // "thumb-sensibility".
    m_pictures.add_thumb_records(tree, 0);
    m_pictures.add_thumb_records(tree, 1);
    m_pictures.add_area_records(tree, *this);
    return tree.records();
}

void slider2d::set_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("chann")) {
        m_horizontal.set_channel(value.toInt());
        m_vertical.set_channel(value.toInt());
    } else if (name == QLatin1String("actionH")) {
        m_horizontal.set_action(value.toInt());
    } else if (name == QLatin1String("actionV")) {
        m_vertical.set_action(value.toInt());
    } else if (m_vertical.set_value(name, value)) {
        // Both axes hold the same click values.
        for (int click = 0; click < click_triples::kClicks; ++click)
            m_horizontal.clicks[std::size_t(click)].value = m_vertical.clicks[std::size_t(click)].value;
    } else if (name == QLatin1String("relative")) {
        m_relative = value.toBool();
    } else if (name == QLatin1String("thumb-sensibility")) {
        // Negative sensitivities are stored as 0.
        m_thumb_sensibility = std::max(0, value.toInt());
    } else if (name == QLatin1String("size")) {
        set_size(value.toSize());
    } else if (name == QLatin1String("pos")) {
        set_position(value.toPoint());
    } else {
        // Picture names come last; set's false for an unknown name is ignored.
        m_pictures.set(name, value);
    }
}

control* slider2d::copy() const
{
    // The new slider holds its own reference from the constructor; each member is copied by
    // assignment.
    auto* made = new slider2d();
    made->set_size(size());
    made->set_position(position());
    made->m_horizontal = m_horizontal;
    made->m_vertical = m_vertical;
    made->m_pictures = m_pictures;
    made->m_thumb_sensibility = m_thumb_sensibility;
    made->m_relative = m_relative;
    return made;
}

}  // namespace dj::model
