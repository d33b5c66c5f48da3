/*
 * Reads, writes, lists and edits a picture button of a skin document. load and save follow the
 * same order: the action, channel and values held in click_triples, then the geometry, the texture
 * points named by kPictures, the mask rectangle, and an optional "text" child that holds the
 * caption. get_all_atributes lists these as editor records, and set_atribute routes an edited
 * record back by its name, so both must use the same record names. copy builds a fresh button and
 * copies every field into it.
 */
#include "skinxml/elements/button.h"

#include "skinxml/elements/element_values.h"
#include "skinxml/elements/picture_points.h"
#include "skinxml/elements/text_line_xml.h"

namespace dj::model {

namespace {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

// There is one row per button::picture, in that enum's order, so a row's index is also its index
// into m_points. Each row pairs a name with a second name or null, and picture_points reads,
// writes, lists and sets the points by these rows.
constexpr std::array<picture_points::picture_name, button::picture_count> kPictures = {{
    {"normal", "up"},
    {"hover", "over"},
    {"pressed", "down"},
    {"selected", nullptr},
    {"seleted-hover", nullptr},
    {"seleted-pushed", nullptr},
    {"custom", nullptr},
    {"mask", "clipmask"},
    {"deck-mask", nullptr},
}};

}  // namespace

button::button()
{
    // Every picture starts as kNone, so a picture the file does not name stays absent. add_ref
    // gives the caller its one reference.
    m_points.fill(picture_points::kNone);
    add_ref();
}

void button::load(const QDomElement& element)
{
    // The main triple is read first and copied to the clicks before their own values are read, so
    // a click without its attribute keeps the main value. For example, value="1" leftclick="0"
    // gives the left click 0 and the right and double clicks 1.
    m_triples.main.action = get_action_id(element.attribute(QStringLiteral("action")));
    m_triples.main.channel = read_channel(element);
    m_triples.main.value = dj::get_value_by_string_value(element.attribute(QStringLiteral("value")));
    m_triples.copy_main_to_clicks();
    m_triples.read_click_values(element);

    get_control_geometry(element);
    picture_points::read(*this, element, kPictures, m_points);
    m_mask_rect = text_line_xml::readMaskRect(element, m_elliptic);

    // The caption is loaded only when a "text" child exists; otherwise m_caption keeps what it
    // had.
    const QDomElement text = element.firstChildElement(QStringLiteral("text"));
    if (!text.isNull())
        load_caption(text);
}

void button::load_caption(const QDomElement& text)
{
    text_line_xml::read(text, m_caption);
    m_caption.capitals = text_line_xml::notNo(text.attribute(QStringLiteral("capslock")));
    // The file holds no reset-counter flag, so a loaded caption always has it off.
    m_caption.reset_counter = false;
    m_caption.dx = read_int(text.attribute(QStringLiteral("dx")));
    m_caption.dy = read_int(text.attribute(QStringLiteral("dy")));
    m_caption.width = read_int(text.attribute(QStringLiteral("width")));
}

QDomElement button::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("button"));
    element.setAttribute(QStringLiteral("action"), action_name(m_triples.main.action));
    write_channel(element, m_triples.main.channel);
    // Writes "value" and only those click values that differ from the main triple; load reads
    // these back to the same triples.
    m_triples.write_values(element);

    put_control_geometry(document, element);
    picture_points::write(document, element, kPictures, m_points);
    text_line_xml::writeMaskRect(document, element, m_mask_rect, m_elliptic);
    // A caption with an empty format is not written, so its offsets, font and other settings are
    // not kept in the file.
    if (has_caption())
        save_caption(document, element);
    return element;
}

void button::save_caption(QDomDocument& document, QDomElement& element) const
{
    QDomElement text = document.createElement(QStringLiteral("text"));
    text.setAttribute(QStringLiteral("dx"), m_caption.dx);
    text.setAttribute(QStringLiteral("dy"), m_caption.dy);
    text.setAttribute(QStringLiteral("width"), m_caption.width);
    text_line_xml::write(text, m_caption);
    text.setAttribute(QStringLiteral("capslock"), element_values::yesNo(m_caption.capitals));
    element.appendChild(text);
}

QList<ed_control_atribute> button::get_all_atributes()
{
    // An action only set_atribute can store outside the table is listed as
    // the table's first row, as save writes it.
    const int action = m_triples.main.action;
    const bool known = action >= 0 && action < int(UIActions.size());
    atribute_tree tree;
    tree.add(action_atribute(QStringLiteral("action"), known ? action : int(ACTION_nothing)))
        .add(channel_atribute(m_triples.main.channel));
    m_triples.add_value_records(tree);

    tree.add({QStringLiteral("size"), size()}).add_sub({QStringLiteral("pos"), position()});
    picture_points::add_records(tree, kPictures, m_points);
    tree.add({QStringLiteral("mask-rect"), m_mask_rect}).add_sub({QStringLiteral("elliptic"), m_elliptic});

    tree.add({QStringLiteral("format"), m_caption.text})
        .add_sub({QStringLiteral("dx"), m_caption.dx})
        .add_sub({QStringLiteral("dy"), m_caption.dy})
        .add_sub({QStringLiteral("textwidth"), m_caption.width})
        .add_sub({QStringLiteral("font"), element_values::fontValue(m_caption.font)})
        .add_sub({QStringLiteral("color"), element_values::colorValue(m_caption.color)})
        .add_sub(text_line_xml::alignAtribute(QStringLiteral("align"), m_caption.align))
        .add_sub({QStringLiteral("scroll"), m_caption.scroll})
        .add_sub({QStringLiteral("resetcounter"), m_caption.reset_counter})
        .add_sub({QStringLiteral("capslock"), m_caption.capitals});
    return tree.records();
}

void button::set_atribute(const QString& name, const QVariant& value)
{
    // Names are tried in a fixed order. Channel and action go to all four triples, then come the
    // value records, the geometry, the pictures and the mask. The caption comes last, and it
    // ignores any name it does not know.
    if (name == QLatin1String("chann")) {
        m_triples.set_channel(value.toInt());
        return;
    }
    if (name == QLatin1String("action")) {
        m_triples.set_action(value.toInt());
        return;
    }
    if (m_triples.set_value(name, value))
        return;
    if (name == QLatin1String("pos")) {
        set_position(value.toPoint());
        return;
    }
    if (name == QLatin1String("size")) {
        set_size(value.toSize());
        return;
    }
    if (picture_points::set(name, value, kPictures, m_points))
        return;
    if (name == QLatin1String("mask-rect"))
        m_mask_rect = value.toRect();
    else if (name == QLatin1String("elliptic"))
        m_elliptic = value.toBool();
    else
        set_caption_atribute(name, value);
}

void button::set_caption_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("dx"))
        m_caption.dx = value.toInt();
    else if (name == QLatin1String("dy"))
        m_caption.dy = value.toInt();
    else if (name == QLatin1String("textwidth"))
        m_caption.width = value.toInt();
    else if (name == QLatin1String("font")) {
        // A font or colour is replaced only when the value converts. A string that names an
        // unknown colour still converts, to an invalid colour.
        if (const auto font = element_values::fontOf(value))
            m_caption.font = *font;
    } else if (name == QLatin1String("color")) {
        if (const auto colour = element_values::colorOf(value))
            m_caption.color = *colour;
    } else if (name == QLatin1String("align"))
        m_caption.align = value.toInt();
    else if (name == QLatin1String("format"))
        m_caption.text = value.toString();
    else if (name == QLatin1String("scroll"))
        m_caption.scroll = value.toBool();
    else if (name == QLatin1String("resetcounter"))
        m_caption.reset_counter = value.toBool();
    else if (name == QLatin1String("capslock"))
        m_caption.capitals = value.toBool();
}

control* button::copy() const
{
    // A fresh button holds the defaults and one reference. The geometry goes through the setters,
    // and every other field is copied whole.
    auto* made = new button;
    made->set_size(size());
    made->set_position(position());
    made->m_triples = m_triples;
    made->m_points = m_points;
    made->m_mask_rect = m_mask_rect;
    made->m_elliptic = m_elliptic;
    made->m_caption = m_caption;
    return made;
}

}  // namespace dj::model
