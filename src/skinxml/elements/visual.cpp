/*
 * Reads, writes, lists and edits a visual element whose settings all live in the settings struct
 * m_fields. The "type" decides which picture group load and save handle: custom frames,
 * length-in-circles frames, or up/down pictures for every other type. Orientation and direction
 * are handled only for the linear type. Keyword attributes become ids through the vocabulary
 * tables with idOf and turn back into names with nameOf. get_all_atributes offers records tied to
 * types, and set_atribute sends each record name through the kSetters table to its field.
 */
#include "skinxml/elements/visual.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <span>

namespace dj::model {

// The rules of the visual element, in a namespace of their own (a unity build
// puts other elements' files beside this one).
namespace vis {

// Ids from UIVisualTypes that choose the branches in load, save and get_all_atributes.
constexpr int kTypeLinear = 2;
constexpr int kTypeRotation = 3;
constexpr int kTypeCustom = 4;
constexpr int kTypeLengthInCircles = 5;
// Only the first four rows of UIDirections are read on load or offered to the editor.
constexpr int kLinearDirections = 4;  // up, down, left, right
// What get_point is compared against to detect a missing picture before trying an older child
// name.
const QPoint kNoPicture(-1, -1);

// An extra name that gives an existing id when no table row matches the text.
struct Alias {
    const char* name;
    int id;
};

// Aliases are accepted only on load; save always writes the table name found through nameOf.
constexpr Alias kSourceAliases[] = {{"vumeterleft", 4}, {"vumeterright", 5}, {"sample", 8}};
constexpr Alias kTypeAliases[] = {{"rotate", kTypeRotation}};

// The id of the first of the first `rows` rows named `text`, else of an
// alias, else `current`.
template <std::size_t N>
int idOf(const std::array<UIKeywordRow, N>& table, std::size_t rows, const QString& text,
         std::span<const Alias> aliases, int current)
{
    // Rows past N are never read, even when `rows` is larger.
    for (std::size_t row = 0; row < std::min(rows, N); ++row) {
        if (text == QLatin1String(table[row].keyword))
            return table[row].id;
    }
    for (const Alias& alias : aliases) {
        if (text == QLatin1String(alias.name))
            return alias.id;
    }
    // Example: "rotate" matches no UIVisualTypes row and gives kTypeRotation; text matching
    // neither the rows nor an alias returns `current`, so the field keeps its earlier value.
    return current;
}

// The name of row `id`; empty outside the table.
template <std::size_t N>
QString nameOf(const std::array<UIKeywordRow, N>& table, int id)
{
    // Example: an id of -1, or one equal to N, gives an empty name.
    return id >= 0 && std::size_t(id) < N ? QLatin1String(table[std::size_t(id)].keyword) : QString();
}

template <std::size_t N>
QStringList namesOf(const std::array<UIKeywordRow, N>& table, std::size_t rows = N)
{
    QStringList names;
    // Uses the same clamp as idOf, so the direction list offers only the rows that load accepts.
    for (std::size_t row = 0; row < std::min(rows, N); ++row)
        names.append(QLatin1String(table[row].keyword));
    return names;
}

// Any negative coordinate counts as no picture, and kNoPicture is one such value.
bool isPicture(const QPoint& point) { return point.x() >= 0 && point.y() >= 0; }

// Takes the record by value and returns the changed copy.
dj::editor::ed_control_atribute dependent(dj::editor::ed_control_atribute record, int type)
{
    record.dependent = true;
    record.dependency_value = type;
    return record;
}

// Only 0 and 1 have their own names; every other number is written as "progress".
QString orientationName(int orientation)
{
    if (orientation == 0)
        return QStringLiteral("horizontal");
    return orientation == 1 ? QStringLiteral("vertical") : QStringLiteral("progress");
}

// Only the exact lowercase names give 0 or 1; "progress" and any other text give 4, which
// orientationName writes back as "progress".
int orientationOf(const QString& text)
{
    if (text == QLatin1String("horizontal"))
        return 0;
    return text == QLatin1String("vertical") ? 1 : 4;
}

using Setter = void (*)(visual::settings&, control&, const QVariant&);

// Pairs a record name with a capture-less lambda, which converts to the plain Setter function
// pointer.
struct NamedSetter {
    const char* name;
    Setter set;
};

// The names set_atribute takes, in the order they are tried.
const NamedSetter kSetters[] = {
    {"pos", [](visual::settings&, control& c, const QVariant& v) { c.set_position(v.toPoint()); }},
    {"size", [](visual::settings&, control& c, const QVariant& v) { c.set_size(v.toSize()); }},
    {"chann", [](visual::settings& f, control&, const QVariant& v) { f.channel = v.toInt(); }},
    {"source", [](visual::settings& f, control&, const QVariant& v) { f.source = v.toInt(); }},
    {"factor", [](visual::settings& f, control&, const QVariant& v) { f.factor = v.toInt(); }},
    {"circle-offset", [](visual::settings& f, control&, const QVariant& v) { f.circle_offset = v.toDouble(); }},
    {"type", [](visual::settings& f, control&, const QVariant& v) { f.type = v.toInt(); }},
    {"orientation", [](visual::settings& f, control&, const QVariant& v) { f.orientation = v.toInt(); }},
    {"direction", [](visual::settings& f, control&, const QVariant& v) { f.direction = v.toInt(); }},
    {"length-graph-pos", [](visual::settings& f, control&, const QVariant& v) { f.length_pictures = v.toPoint(); }},
    {"loop-graph-pos", [](visual::settings& f, control&, const QVariant& v) { f.loop_pictures = v.toPoint(); }},
    {"width-length", [](visual::settings& f, control&, const QVariant& v) { f.length_frame_width = v.toInt(); }},
    {"height-length", [](visual::settings& f, control&, const QVariant& v) { f.length_frame_height = v.toInt(); }},
    {"nb-length",
     [](visual::settings& f, control&, const QVariant& v) { f.length_frame_count = std::max(1, v.toInt()); }},
    {"nbx-length",
     [](visual::settings& f, control&, const QVariant& v) { f.length_frames_per_row = std::max(0, v.toInt()); }},
    {"nb-loop", [](visual::settings& f, control&, const QVariant& v) { f.loop_frame_count = std::max(1, v.toInt()); }},
    {"nbx-loop",
     [](visual::settings& f, control&, const QVariant& v) { f.loop_frames_per_row = std::max(0, v.toInt()); }},
    {"up-graph-pos", [](visual::settings& f, control&, const QVariant& v) { f.up_picture = v.toPoint(); }},
    {"down-graph-pos", [](visual::settings& f, control&, const QVariant& v) { f.down_picture = v.toPoint(); }},
    {"custom-graph-pos", [](visual::settings& f, control&, const QVariant& v) { f.custom_pictures = v.toPoint(); }},
    {"nb", [](visual::settings& f, control&, const QVariant& v) { f.frame_count = v.toInt(); }},
    {"nbx", [](visual::settings& f, control&, const QVariant& v) { f.frames_per_row = v.toInt(); }},
    {"clipmask", [](visual::settings& f, control&, const QVariant& v) { f.clip_mask = v.toPoint(); }},
    {"deck-mask", [](visual::settings& f, control&, const QVariant& v) { f.deck_mask = v.toPoint(); }},
};

}  // namespace vis

// The new visual starts out holding one reference, taken here.
visual::visual() { add_ref(); }

// m_fields is not reset, so every attribute that is skipped or unmatched keeps its earlier value.
void visual::load(const QDomElement& element)
{
    get_control_geometry(element);
    m_fields.channel = read_channel(element);
    // Searches the whole source table first, then kSourceAliases.
    m_fields.source = vis::idOf(UIVisualSources, UIVisualSources.size(), element.attribute(QStringLiteral("source")),
                                vis::kSourceAliases, m_fields.source);
    m_fields.factor = read_int(element.attribute(QStringLiteral("factor")));
    m_fields.type = vis::idOf(UIVisualTypes, UIVisualTypes.size(), element.attribute(QStringLiteral("type")),
                              vis::kTypeAliases, m_fields.type);
    // Orientation and direction are read only for the linear type; other types keep their earlier
    // values, and save does not write them.
    if (m_fields.type == vis::kTypeLinear) {
        m_fields.orientation = vis::orientationOf(element.attribute(QStringLiteral("orientation")));
        m_fields.direction = vis::idOf(UIDirections, vis::kLinearDirections,
                                       element.attribute(QStringLiteral("direction")), {}, m_fields.direction);
    }
    // Exactly one picture group is read for the type; the other groups keep their earlier values.
    if (m_fields.type == vis::kTypeCustom)
        load_custom(element);
    else if (m_fields.type == vis::kTypeLengthInCircles)
        load_length_in_circles(element);
    else
        load_up_down(element);
    // The two masks are read for every type.
    m_fields.clip_mask = get_point(element, QStringLiteral("clipmask"));
    m_fields.deck_mask = get_point(element, QStringLiteral("deck-mask"));
}

void visual::load_custom(const QDomElement& element)
{
    // `name` records which child supplied the point, so "nb" and "nbx" are read from that same
    // child.
    QString name = QStringLiteral("custom-graph-pos");
    m_fields.custom_pictures = get_point(element, name);
    // The older "down" child is tried only when "custom-graph-pos" gives no picture.
    if (m_fields.custom_pictures == vis::kNoPicture) {
        name = QStringLiteral("down");
        m_fields.custom_pictures = get_point(element, name);
    }
    // With neither child present, the visual has one frame in one row.
    if (m_fields.custom_pictures == vis::kNoPicture) {
        m_fields.frame_count = 1;
        m_fields.frames_per_row = 1;
        return;
    }
    const QDomElement child = element.firstChildElement(name);
    // Both counts are at least 1; for example nb="0" becomes 1.
    m_fields.frame_count = std::max(1, read_int(child.attribute(QStringLiteral("nb"))));
    m_fields.frames_per_row = std::max(1, read_int(child.attribute(QStringLiteral("nbx"))));
}

void visual::load_length_in_circles(const QDomElement& element)
{
    // Each group is read from a child with its own tag, the point through get_point on that child,
    // in the same layout save_length_in_circles writes.
    const QDomElement length = element.firstChildElement(QStringLiteral("length-graph-pos"));
    m_fields.length_pictures = get_point(length, QStringLiteral("length-graph-pos"));
    // The frame settings are read only when the child exists and both coordinates are
    // non-negative; otherwise they keep their earlier values.
    if (vis::isPicture(m_fields.length_pictures) && !length.isNull()) {
        m_fields.length_frame_width = std::max(1, read_int(length.attribute(QStringLiteral("width-length"))));
        m_fields.length_frame_height = std::max(1, read_int(length.attribute(QStringLiteral("height-length"))));
        // The raw count is stored here and clamped at the end of this method.
        m_fields.length_frame_count = read_int(length.attribute(QStringLiteral("nb-length")));
        const QString per_row = length.attribute(QStringLiteral("nbx-length"));
        // When "nbx-length" is absent, the earlier per-row count stays.
        if (!per_row.isEmpty())
            m_fields.length_frames_per_row = read_int(per_row);
    }
    const QDomElement loop = element.firstChildElement(QStringLiteral("loop-graph-pos"));
    m_fields.loop_pictures = get_point(loop, QStringLiteral("loop-graph-pos"));
    if (vis::isPicture(m_fields.loop_pictures) && !loop.isNull()) {
        m_fields.loop_frame_count = read_int(loop.attribute(QStringLiteral("nb-loop")));
        const QString per_row = loop.attribute(QStringLiteral("nbx-loop"));
        if (!per_row.isEmpty())
            m_fields.loop_frames_per_row = read_int(per_row);
    }
    bool ok = false;
    // A missing or non-numeric offset gives 0.0.
    const double offset = element.attribute(QStringLiteral("circle-offset")).toDouble(&ok);
    m_fields.circle_offset = ok ? offset : 0.0;
    // The clamps apply whether or not the children were read, so after this method both counts are
    // always at least 1.
    m_fields.length_frame_count = std::max(1, m_fields.length_frame_count);
    m_fields.loop_frame_count = std::max(1, m_fields.loop_frame_count);
}

// The older children "up" and "down" stand in for missing pictures; a linear
// visual takes them as named, every other type the other way round.
void visual::load_up_down(const QDomElement& element)
{
    // Example: a rotation visual with only the older children takes up_picture from "down" and
    // down_picture from "up".
    const bool linear = m_fields.type == vis::kTypeLinear;
    const QString older_up = linear ? QStringLiteral("up") : QStringLiteral("down");
    const QString older_down = linear ? QStringLiteral("down") : QStringLiteral("up");
    m_fields.up_picture = get_point(element, QStringLiteral("up-graph-pos"));
    // The older name is tried only when the newer child gives no picture.
    if (m_fields.up_picture == vis::kNoPicture)
        m_fields.up_picture = get_point(element, older_up);
    m_fields.down_picture = get_point(element, QStringLiteral("down-graph-pos"));
    if (m_fields.down_picture == vis::kNoPicture)
        m_fields.down_picture = get_point(element, older_down);
}

QDomElement visual::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("visual"));
    put_control_geometry(document, element);
    write_channel(element, m_fields.channel);
    // An id outside the table is written as an empty name.
    element.setAttribute(QStringLiteral("source"), vis::nameOf(UIVisualSources, m_fields.source));
    element.setAttribute(QStringLiteral("factor"), m_fields.factor);
    element.setAttribute(QStringLiteral("type"), vis::nameOf(UIVisualTypes, m_fields.type));
    // Orientation 4 is written as "progress", which load reads back as 4.
    if (m_fields.type == vis::kTypeLinear) {
        element.setAttribute(QStringLiteral("orientation"), vis::orientationName(m_fields.orientation));
        element.setAttribute(QStringLiteral("direction"), vis::nameOf(UIDirections, m_fields.direction));
    }
    if (m_fields.type == vis::kTypeCustom) {
        // The point goes in x and y attributes on the same child as nb and nbx, which is the child
        // load_custom tries first.
        QDomElement custom = document.createElement(QStringLiteral("custom-graph-pos"));
        custom.setAttribute(QStringLiteral("x"), m_fields.custom_pictures.x());
        custom.setAttribute(QStringLiteral("y"), m_fields.custom_pictures.y());
        custom.setAttribute(QStringLiteral("nb"), m_fields.frame_count);
        custom.setAttribute(QStringLiteral("nbx"), m_fields.frames_per_row);
        element.appendChild(custom);
    } else if (m_fields.type == vis::kTypeLengthInCircles) {
        // Only the current type's picture group is written, so the other groups are lost on the
        // next load.
        save_length_in_circles(document, element);
    } else {
        put_point(document, element, QStringLiteral("up-graph-pos"), m_fields.up_picture, true);
        put_point(document, element, QStringLiteral("down-graph-pos"), m_fields.down_picture, true);
    }
    // The masks are written for every type.
    put_point(document, element, QStringLiteral("clipmask"), m_fields.clip_mask, true);
    put_point(document, element, QStringLiteral("deck-mask"), m_fields.deck_mask, true);
    return element;
}

void visual::save_length_in_circles(QDomDocument& document, QDomElement& element) const
{
    // Each group child holds its point in a nested element with the same tag, next to its frame
    // attributes.
    const QString length_name = QStringLiteral("length-graph-pos");
    QDomElement length = document.createElement(length_name);
    put_point(document, length, length_name, m_fields.length_pictures, true);
    length.setAttribute(QStringLiteral("width-length"), m_fields.length_frame_width);
    length.setAttribute(QStringLiteral("height-length"), m_fields.length_frame_height);
    length.setAttribute(QStringLiteral("nb-length"), m_fields.length_frame_count);
    length.setAttribute(QStringLiteral("nbx-length"), m_fields.length_frames_per_row);
    element.appendChild(length);

    const QString loop_name = QStringLiteral("loop-graph-pos");
    QDomElement loop = document.createElement(loop_name);
    put_point(document, loop, loop_name, m_fields.loop_pictures, true);
    loop.setAttribute(QStringLiteral("nb-loop"), m_fields.loop_frame_count);
    loop.setAttribute(QStringLiteral("nbx-loop"), m_fields.loop_frames_per_row);
    element.appendChild(loop);

    // Six significant digits; for example 0.1234567 is written as "0.123457", so a reload can
    // differ in the later digits.
    element.setAttribute(QStringLiteral("circle-offset"), QString::number(m_fields.circle_offset, 'g', 6));
}

QList<dj::editor::ed_control_atribute> visual::get_all_atributes()
{
    using dj::editor::ed_control_atribute;
    // The name lists are built on the first call and shared by every later call.
    static const QStringList source_names = vis::namesOf(UIVisualSources);
    static const QStringList type_names = vis::namesOf(UIVisualTypes);
    static const QStringList direction_names = vis::namesOf(UIDirections, vis::kLinearDirections);
    static const QStringList orientation_names = {QStringLiteral("horizontal"), QStringLiteral("vertical"),
                                                  QStringLiteral("progress")};
    const settings& f = m_fields;
    dj::editor::atribute_tree tree;
    tree.add(ed_control_atribute(QStringLiteral("size"), size()))
        .add_sub(ed_control_atribute(QStringLiteral("pos"), position()))
        .add_sub(ed_control_atribute(QStringLiteral("deck-mask"), f.deck_mask))
        .add(channel_atribute(f.channel))
        .add(ed_control_atribute::enumeration(QStringLiteral("source"), f.source, source_names))
        .add(ed_control_atribute(QStringLiteral("factor"), f.factor))
        .add(ed_control_atribute::enumeration(QStringLiteral("type"), f.type, type_names));
    // Adds an up/down pair tied to `type` through the three-argument records, so each type that
    // uses these pictures gets its own pair naming the same two fields.
    const auto up_down = [&](int type) {
        tree.add_sub(ed_control_atribute(QStringLiteral("up-graph-pos"), f.up_picture, type))
            .add_sub(ed_control_atribute(QStringLiteral("down-graph-pos"), f.down_picture, type));
    };
    // The pairs follow type order: 0 and 1, then the linear pair after orientation and direction,
    // then rotation, and 6 after the length-in-circles group.
    up_down(0);
    up_down(1);
    // Orientation and direction are tied to the linear type through vis::dependent.
    tree.add_sub(vis::dependent(
                     ed_control_atribute::enumeration(QStringLiteral("orientation"), f.orientation, orientation_names),
                     vis::kTypeLinear))
        .add_sub(
            vis::dependent(ed_control_atribute::enumeration(QStringLiteral("direction"), f.direction, direction_names),
                           vis::kTypeLinear));
    up_down(vis::kTypeLinear);
    up_down(vis::kTypeRotation);
    // The frame counts sit one level below the picture they describe; each picture is tied to its
    // own type.
    tree.add_sub(ed_control_atribute(QStringLiteral("custom-graph-pos"), f.custom_pictures, vis::kTypeCustom))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nb"), f.frame_count))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nbx"), f.frames_per_row))
        .add_sub(ed_control_atribute(QStringLiteral("length-graph-pos"), f.length_pictures, vis::kTypeLengthInCircles))
        .add_sub_sub(ed_control_atribute(QStringLiteral("width-length"), f.length_frame_width))
        .add_sub_sub(ed_control_atribute(QStringLiteral("height-length"), f.length_frame_height))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nb-length"), f.length_frame_count))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nbx-length"), f.length_frames_per_row))
        .add_sub(ed_control_atribute(QStringLiteral("loop-graph-pos"), f.loop_pictures, vis::kTypeLengthInCircles))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nb-loop"), f.loop_frame_count))
        .add_sub_sub(ed_control_atribute(QStringLiteral("nbx-loop"), f.loop_frames_per_row))
        .add_sub(ed_control_atribute(QStringLiteral("circle-offset"), f.circle_offset, vis::kTypeLengthInCircles));
    up_down(6);
    // Clipmask comes last and is not tied to any type.
    tree.add(ed_control_atribute(QStringLiteral("clipmask"), f.clip_mask));
    return tree.records();
}

void visual::set_atribute(const QString& name, const QVariant& value)
{
    // Linear scan where the first exact name match wins; names not in the table are ignored.
    for (const vis::NamedSetter& setter : vis::kSetters) {
        if (name == QLatin1String(setter.name)) {
            // Passing *this lets "pos" and "size" go through control's setters, while every other
            // entry writes m_fields.
            setter.set(m_fields, *this, value);
            return;
        }
    }
}

control* visual::copy() const
{
    auto* made = new visual;
    made->set_size(size());
    made->set_position(position());
    // One assignment copies every setting, so fields added to settings are copied as well.
    made->m_fields = m_fields;
    return made;
}

}  // namespace dj::model
