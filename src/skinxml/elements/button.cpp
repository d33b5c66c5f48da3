#include "skinxml/elements/button.h"

#include "skinxml/elements/element_values.h"
#include "skinxml/elements/text_line_xml.h"

namespace dj::model {

namespace {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

const QPoint kNoPicture(-1, -1);

// The attribute of each click triple's value; the main triple's is "value".
constexpr std::array<const char*, button::triple_count> kTripleAttributes = {"", "leftclick", "rightclick",
                                                                             "dblclick"};

struct PictureName {
    const char* name;
    const char* older;  // read when the name gives no picture
};
constexpr std::array<PictureName, button::picture_count> kPictures = {{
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

// The prefix of a triple's record names: none for the main triple,
// "leftclick-" and so on for the click triples.
QString recordPrefix(std::size_t triple)
{
    return triple == 0 ? QString() : QLatin1String(kTripleAttributes[triple]) + QLatin1Char('-');
}

// The records of a triple's value: its kind, with the number of the kinds
// that carry one, the text of the string kind and the temporary flag below.
void addValueRecords(atribute_tree& tree, const QString& prefix, const dj::control_value& value)
{
    static const QStringList kinds = value_kind_names();
    tree.add(ed_control_atribute::enumeration(prefix + QStringLiteral("value"), value_kind_index(value.kind), kinds));
    for (int kind : {VALUE_increment, VALUE_decrement, VALUE_set})
        tree.add_sub(ed_control_atribute(prefix + QStringLiteral("value-int"), value.value, kind));
    tree.add_sub(ed_control_atribute(prefix + QStringLiteral("value-string"), value.text,
                                     value_kind_index(VALUE_string)));
    tree.add_sub(ed_control_atribute(prefix + QStringLiteral("temporary"), value.temporary));
}

// Sets the part of `value` that `field` names; false for any other field.
bool setValueField(dj::control_value& value, QStringView field, const QVariant& given)
{
    if (field == u"value")
        value.kind = value_kind_of_index(given.toInt());
    else if (field == u"value-int")
        value.value = given.toInt();
    else if (field == u"value-string")
        value.text = given.toString();
    else if (field == u"temporary")
        value.temporary = given.toBool();
    else
        return false;
    return true;
}

}  // namespace

button::button()
{
    m_points.fill(kNoPicture);
    add_ref();
}

void button::load(const QDomElement& element)
{
    action_triple& main = m_triples[main_triple];
    main.action = get_action_id(element.attribute(QStringLiteral("action")));
    main.channel = read_channel(element);
    main.value = dj::get_value_by_string_value(element.attribute(QStringLiteral("value")));
    for (std::size_t i = left_click; i < triple_count; ++i) {
        m_triples[i] = main;
        const QString value = element.attribute(QLatin1String(kTripleAttributes[i]));
        if (!value.isEmpty())
            m_triples[i].value = dj::get_value_by_string_value(value);
    }

    get_control_geometry(element);
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        m_points[i] = get_point(element, QLatin1String(kPictures[i].name));
        if (m_points[i] == kNoPicture && kPictures[i].older)
            m_points[i] = get_point(element, QLatin1String(kPictures[i].older));
    }
    m_mask_rect = text_line_xml::readMaskRect(element, m_elliptic);

    const QDomElement text = element.firstChildElement(QStringLiteral("text"));
    if (!text.isNull())
        load_caption(text);
}

void button::load_caption(const QDomElement& text)
{
    text_line_xml::read(text, m_caption);
    m_caption.capitals = text_line_xml::notNo(text.attribute(QStringLiteral("capslock")));
    m_caption.reset_counter = false;
    m_caption.dx = read_int(text.attribute(QStringLiteral("dx")));
    m_caption.dy = read_int(text.attribute(QStringLiteral("dy")));
    m_caption.width = read_int(text.attribute(QStringLiteral("width")));
}

QDomElement button::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("button"));
    const action_triple& main = m_triples[main_triple];
    element.setAttribute(QStringLiteral("action"), action_name(main.action));
    write_channel(element, main.channel);
    element.setAttribute(QStringLiteral("value"), dj::get_string_value_by_value(main.value));
    for (std::size_t i = left_click; i < triple_count; ++i) {
        if (!m_triples[i].same_as(main))
            element.setAttribute(QLatin1String(kTripleAttributes[i]), dj::get_string_value_by_value(m_triples[i].value));
    }

    put_control_geometry(document, element);
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        put_point(document, element, QLatin1String(kPictures[i].name), m_points[i], true);
    text_line_xml::writeMaskRect(document, element, m_mask_rect, m_elliptic);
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
    const action_triple& main = m_triples[main_triple];
    atribute_tree tree;
    const bool known = main.action >= 0 && main.action < int(UIActions.size());
    tree.add(action_atribute(QStringLiteral("action"), known ? main.action : int(ACTION_nothing)))
        .add(channel_atribute(main.channel));
    for (std::size_t i = 0; i < triple_count; ++i)
        addValueRecords(tree, recordPrefix(i), m_triples[i].value);

    tree.add({QStringLiteral("size"), size()}).add_sub({QStringLiteral("pos"), position()});
    for (std::size_t i = 0; i < kPictures.size(); ++i)
        tree.add_sub({QLatin1String(kPictures[i].name), m_points[i]});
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
    if (set_triple_atribute(name, value))
        return;
    if (name == QLatin1String("pos")) {
        set_position(value.toPoint());
        return;
    }
    if (name == QLatin1String("size")) {
        set_size(value.toSize());
        return;
    }
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        if (name == QLatin1String(kPictures[i].name)) {
            m_points[i] = value.toPoint();
            return;
        }
    }
    if (name == QLatin1String("mask-rect"))
        m_mask_rect = value.toRect();
    else if (name == QLatin1String("elliptic"))
        m_elliptic = value.toBool();
    else
        set_caption_atribute(name, value);
}

bool button::set_triple_atribute(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("chann") || name == QLatin1String("action")) {
        const bool channel = name == QLatin1String("chann");
        for (action_triple& triple : m_triples)
            (channel ? triple.channel : triple.action) = value.toInt();
        return true;
    }
    action_triple& main = m_triples[main_triple];
    const action_triple before = main;
    if (setValueField(main.value, name, value)) {
        follow_main_triple(before, main, {&m_triples[left_click], &m_triples[right_click], &m_triples[double_click]});
        return true;
    }
    for (std::size_t i = left_click; i < triple_count; ++i) {
        const QString prefix = recordPrefix(i);
        if (name.startsWith(prefix) && setValueField(m_triples[i].value, QStringView(name).mid(prefix.size()), value))
            return true;
    }
    return false;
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
