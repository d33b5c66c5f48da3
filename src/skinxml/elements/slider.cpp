/*
 * Reads, writes, lists and edits the slider element, keeping its state in a click_triples and a
 * settings value. load fills the main triple and copies it into the click triples before their own
 * values are read. It then reads keywords, numbers, geometry and pictures, falling back to older
 * attribute names and to the child "fader". The orientation is read before the fader because a
 * knob's fader is read differently. save writes the attributes, then geometry and pictures.
 * get_all_atributes builds the editor's record tree, where orientation-dependent records apply
 * only to their orientation, and set_atribute offers a name to the triples, the pictures, the
 * number table and the rest in turn.
 */
#include "skinxml/elements/slider.h"

#include "app/vocabulary/vocabulary.h"
#include "skinxml/elements/element_values.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace dj::model {

using dj::editor::atribute_tree;
using dj::editor::ed_control_atribute;

// The rules of the slider element, in a namespace of their own (a unity build
// puts other elements' files beside this one).
namespace sld {

// When get_action_id gives this action id and the action text also contains kSampleVolumePrefix,
// the number after the prefix becomes a set value.
constexpr int kSampleVolume = 105;
// The offset between a circle slider's stored direction and its index in the "cw"/"ccw" list:
// stored 4 shows as 0 ("cw"), stored 5 as 1 ("ccw"). set_other adds it back for a circle slider.
constexpr int kDirectionCw = 4;
// load compares a read picture against this to decide whether to try an older name.
const QPoint kNoPicture(-1, -1);
const QLatin1String kSampleVolumePrefix("sample_volume_");

// Both coordinates must be non-negative, so (0, -1) is not a picture. save_numbers writes the
// hover counts only when the selected picture passes this test.
bool isPicture(const QPoint& point) { return point.x() >= 0 && point.y() >= 0; }

// The number an attribute holds when it is there and not empty.
std::optional<int> givenNumber(const QDomElement& element, const char* name)
{
    // A missing attribute reads as an empty string, so callers can keep their current value with
    // value_or instead of overwriting it. "0" still counts as given.
    const QString text = element.attribute(QLatin1String(name));
    if (text.isEmpty())
        return std::nullopt;
    return control::read_int(text);
}

// The name of row `id`, or of the first row for a number outside the table.
template <std::size_t N>
QString rowName(const std::array<UIKeywordRow, N>& table, int id)
{
    // The sign is checked before the cast so that -1 cannot wrap into a huge index. With N = 4,
    // ids 4 and -1 both name row 0.
    const std::size_t row = id >= 0 && std::size_t(id) < N ? std::size_t(id) : 0;
    return QLatin1String(table[row].keyword);
}

// Takes the record by value and returns the changed copy, which the editor shows only while the
// orientation equals `orientation`.
ed_control_atribute depending(ed_control_atribute record, int orientation)
{
    record.dependent = true;
    record.dependency_value = orientation;
    return record;
}

using Setter = void (*)(slider::settings&, int);

// Captureless lambdas convert to this plain function pointer. nb-normal and nb-hover are clamped
// to at least 1, the nbx counts and the sensibility to at least 0, and the rest are taken as
// given.
struct NumberSetter {
    const char* name;
    Setter set;
};

// The whole-number names that set_atribute takes, with their lower bounds.
const NumberSetter kNumberSetters[] = {
    {"orientation", [](slider::settings& f, int v) { f.orientation = v; }},
    {"anglemin", [](slider::settings& f, int v) { f.anglemin = v; }},
    {"anglemax", [](slider::settings& f, int v) { f.anglemax = v; }},
    {"sectsize", [](slider::settings& f, int v) { f.sectsize = v; }},
    {"nb-normal", [](slider::settings& f, int v) { f.nb_normal = std::max(1, v); }},
    {"thumb-sensibility", [](slider::settings& f, int v) { f.thumb_sensibility = std::max(0, v); }},
    {"nbx-normal", [](slider::settings& f, int v) { f.nbx_normal = std::max(0, v); }},
    {"nb-hover", [](slider::settings& f, int v) { f.nb_hover = std::max(1, v); }},
    {"nbx-hover", [](slider::settings& f, int v) { f.nbx_hover = std::max(0, v); }},
};

}  // namespace sld

slider::slider() { add_ref(); }

void slider::load(const QDomElement& element)
{
    // The main triple must be complete before copy_main_to_clicks, so click triples without values
    // of their own inherit the main one.
    load_action(element);
    m_triples.copy_main_to_clicks();
    m_triples.read_click_values(element);
    // An orientation naming no row keeps the field. It must be set here, before load_fader, which
    // tests for kRound.
    if (const auto id = element_values::keywordId(UIOrientations.data(), UIOrientations.size(),
                                                  element.attribute(QStringLiteral("orientation"))))
        m_fields.orientation = *id;
    if (const auto id = element_values::keywordId(UIDirections.data(), UIDirections.size(),
                                                  element.attribute(QStringLiteral("direction"))))
        m_fields.direction = *id;
    // Only turns relative on; "no" or a missing attribute leaves the current value.
    if (element_values::isYes(element.attribute(QStringLiteral("relative"))))
        m_fields.relative = true;
    load_numbers(element);
    get_control_geometry(element);
    m_fields.pictures.normal = get_point(element, QStringLiteral("normal"));
    // An absent "normal" falls back to the older name "up".
    if (m_fields.pictures.normal == sld::kNoPicture)
        m_fields.pictures.normal = get_point(element, QStringLiteral("up"));
    m_fields.pictures.selected = get_point(element, QStringLiteral("selected"));
    // When a "fader" child exists, its description replaces the thumb-* attributes entirely.
    const QDomElement fader = element.firstChildElement(QStringLiteral("fader"));
    if (fader.isNull())
        load_thumb(element, "thumb-normal", "thumb-hover", "thumb-pushed", "thumb-size");
    else
        load_fader(fader);
    m_fields.pictures.mask = get_point(element, QStringLiteral("mask"));
    // An absent "mask" falls back to the older name "clipmask".
    if (m_fields.pictures.mask == sld::kNoPicture)
        m_fields.pictures.mask = get_point(element, QStringLiteral("clipmask"));
    m_fields.pictures.mask_rect = get_rect(element, QStringLiteral("mask-rect"));
    m_fields.pictures.deck_mask = get_point(element, QStringLiteral("deck-mask"));
    m_fields.pictures.read_elliptic(element);
    // The clamps come last, after both load_numbers and a knob fader have set the counts. A count
    // of 0 or -2 becomes 1.
    m_fields.nb_normal = std::max(1, m_fields.nb_normal);
    m_fields.nb_hover = std::max(1, m_fields.nb_hover);
}

// The main triple's action, channel and value; an action written as
// "sample_volume_" and a number sets that number.
void slider::load_action(const QDomElement& element)
{
    const QString action = element.attribute(QStringLiteral("action"));
    m_triples.main.action = get_action_id(action);
    m_triples.main.channel = read_channel(element);
    m_triples.main.value = get_value_by_string_value(element.attribute(QStringLiteral("value")));
    // Both tests are needed: the id alone does not show that the text carried a number.
    if (m_triples.main.action == sld::kSampleVolume && action.contains(sld::kSampleVolumePrefix)) {
        m_triples.main.value.kind = VALUE_set;
        // A copy is needed because `action` is const. remove drops every occurrence of the prefix,
        // so "sample_volume_12" gives "12" and the value 12.
        m_triples.main.value.value = read_int(QString(action).remove(sld::kSampleVolumePrefix));
    }
}

void slider::load_numbers(const QDomElement& element)
{
    // The angles, the sector size and the normal and hover counts are overwritten even when
    // absent. The nbx counts and the sensibility keep their value unless given. load_fader and
    // load_knob_fader may overwrite both groups afterwards.
    m_fields.anglemin = read_int(element.attribute(QStringLiteral("anglemin")));
    m_fields.anglemax = read_int(element.attribute(QStringLiteral("anglemax")));
    m_fields.sectsize = read_int(element.attribute(QStringLiteral("sectsize")));
    m_fields.nb_normal = read_int(element.attribute(QStringLiteral("nb-normal")));
    m_fields.nbx_normal = sld::givenNumber(element, "nbx-normal").value_or(m_fields.nbx_normal);
    m_fields.nb_hover = read_int(element.attribute(QStringLiteral("nb-hover")));
    m_fields.nbx_hover = sld::givenNumber(element, "nbx-hover").value_or(m_fields.nbx_hover);
    m_fields.thumb_sensibility = sld::givenNumber(element, "thumb-sensibility").value_or(m_fields.thumb_sensibility);
}

void slider::load_thumb(const QDomElement& parent, const char* normal, const char* hover, const char* pushed,
                        const char* size)
{
    // The names are parameters, so the same code reads the element's thumb-* attributes and the
    // fader's "pos", "over", "down" and "size".
    m_fields.pictures.thumb_normal = get_point(parent, QLatin1String(normal));
    m_fields.pictures.thumb_hover = get_point(parent, QLatin1String(hover));
    m_fields.pictures.thumb_pushed = get_point(parent, QLatin1String(pushed));
    m_fields.pictures.thumb_size = get_size(parent, QLatin1String(size));
}

void slider::load_fader(const QDomElement& fader)
{
    // The fader's "sensibility" replaces the one from load_numbers only when given.
    m_fields.thumb_sensibility = sld::givenNumber(fader, "sensibility").value_or(m_fields.thumb_sensibility);
    if (m_fields.orientation == kRound)
        load_knob_fader(fader);
    else
        load_thumb(fader, "pos", "over", "down", "size");
}

// A knob's frames from the fader's "pos" and "over", and its turn into a
// circle slider when the fader gives both angles.
void slider::load_knob_fader(const QDomElement& fader)
{
    // Only positive numbers replace a count; a missing, zero or negative "nb" or "nbx" keeps what
    // load_numbers set.
    const auto countsOf = [](const QDomElement& frames, int& count, int& per_row) {
        if (const int nb = read_int(frames.attribute(QStringLiteral("nb"))); nb > 0)
            count = nb;
        if (const auto nbx = sld::givenNumber(frames, "nbx"); nbx && *nbx > 0)
            per_row = *nbx;
    };
    // For a knob, the fader's "pos" and "over" become the normal and the selected picture,
    // overwriting what load read earlier.
    m_fields.pictures.normal = get_point(fader, QStringLiteral("pos"));
    countsOf(fader.firstChildElement(QStringLiteral("pos")), m_fields.nb_normal, m_fields.nbx_normal);
    m_fields.pictures.selected = get_point(fader, QStringLiteral("over"));
    const QDomElement over = fader.firstChildElement(QStringLiteral("over"));
    // The hover counts are read only when an "over" child exists.
    if (!over.isNull())
        countsOf(over, m_fields.nb_hover, m_fields.nbx_hover);
    const auto anglemin = sld::givenNumber(fader, "anglemin");
    const auto anglemax = sld::givenNumber(fader, "anglemax");
    // One angle alone leaves the knob round and its angles unchanged.
    if (anglemin && anglemax) {
        // From here on the slider is a circle slider, so save writes angles instead of frame
        // counts.
        m_fields.orientation = kCircle;
        m_fields.anglemin = *anglemin;
        m_fields.anglemax = *anglemax;
    }
}

QDomElement slider::save(QDomDocument& document)
{
    QDomElement element = document.createElement(QStringLiteral("slider"));
    element.setAttribute(QStringLiteral("action"), action_name(m_triples.main.action));
    write_channel(element, m_triples.main.channel);
    m_triples.write_values(element);
    // An orientation or direction outside its table is written as the first row's keyword.
    element.setAttribute(QStringLiteral("orientation"), sld::rowName(UIOrientations, m_fields.orientation));
    element.setAttribute(QStringLiteral("direction"), sld::rowName(UIDirections, m_fields.direction));
    element.setAttribute(QStringLiteral("relative"), element_values::yesNo(m_fields.relative));
    save_numbers(element);

    put_control_geometry(document, element);
    m_fields.pictures.save(document, element);
    return element;
}

// The sensitivity, the angles of a circle slider and the frame counts of a
// knob.
void slider::save_numbers(QDomElement& element) const
{
    const settings& f = m_fields;
    // Only a positive sensitivity is written; when it is absent, load keeps the default of 0.
    if (f.thumb_sensibility > 0)
        element.setAttribute(QStringLiteral("thumb-sensibility"), f.thumb_sensibility);
    // The angles and the sector size are written only for a circle slider. For other orientations
    // the next load reads them as missing attributes.
    if (f.orientation == kCircle) {
        element.setAttribute(QStringLiteral("anglemin"), f.anglemin);
        element.setAttribute(QStringLiteral("anglemax"), f.anglemax);
        element.setAttribute(QStringLiteral("sectsize"), f.sectsize);
    }
    // Frame counts belong to a knob only. For any other orientation none are written, and a reload
    // clamps the missing counts to 1.
    if (f.orientation != kRound)
        return;
    element.setAttribute(QStringLiteral("nb-normal"), f.nb_normal);
    if (f.nbx_normal > 0)
        element.setAttribute(QStringLiteral("nbx-normal"), f.nbx_normal);
    // The hover counts are written only when the selected picture, the start of the hover grid,
    // exists.
    if (!sld::isPicture(f.pictures.selected))
        return;
    element.setAttribute(QStringLiteral("nb-hover"), f.nb_hover);
    if (f.nbx_hover > 0)
        element.setAttribute(QStringLiteral("nbx-hover"), f.nbx_hover);
}

QList<ed_control_atribute> slider::get_all_atributes()
{
    // The static lists are built once, on the first call.
    static const QStringList orientations = element_values::keywords(UIOrientations.data(), UIOrientations.size());
    static const QStringList upDown = {QStringLiteral("up"), QStringLiteral("down")};
    static const QStringList turns = {QStringLiteral("cw"), QStringLiteral("ccw")};
    const settings& f = m_fields;
    atribute_tree tree;
    tree.add(action_atribute(QStringLiteral("action"), m_triples.main.action))
        .add(channel_atribute(m_triples.main.channel));
    m_triples.add_value_records(tree);
    tree.add({QStringLiteral("relative"), f.relative})
        .add({QStringLiteral("thumb-sensibility"), f.thumb_sensibility})
        .add(ed_control_atribute::enumeration(QStringLiteral("orientation"), f.orientation, orientations));
    // Adds one thumb block and one "up"/"down" direction record for each of orientations 0 and 1.
    // Each applies to its own orientation, and both sit below the last top-level record,
    // "orientation".
    for (int orientation = 0; orientation < 2; ++orientation) {
        f.pictures.add_thumb_records(tree, orientation);
        tree.add_sub(sld::depending(ed_control_atribute::enumeration(QStringLiteral("direction"), f.direction, upDown),
                                    orientation));
    }
    // A circle slider's direction is shown minus kDirectionCw, so a stored 5 shows as index 1,
    // "ccw".
    tree.add_sub(sld::depending(ed_control_atribute::enumeration(QStringLiteral("direction"),
                                                                 saturated_sum(f.direction, -sld::kDirectionCw), turns),
                                kCircle));
    // Each record is built with kCircle as the orientation it applies to.
    for (const auto& [name, number] :
         {std::pair{"anglemin", f.anglemin}, {"anglemax", f.anglemax}, {"sectsize", f.sectsize}})
        tree.add_sub({QLatin1String(name), number, kCircle});
    // The knob's frame counts apply only to kRound.
    for (const auto& [name, number] : {std::pair{"nb-normal", f.nb_normal},
                                       {"nbx-normal", f.nbx_normal},
                                       {"nb-hover", f.nb_hover},
                                       {"nbx-hover", f.nbx_hover}})
        tree.add_sub({QLatin1String(name), number, kRound});
    f.pictures.add_area_records(tree, *this);
    return tree.records();
}

void slider::set_atribute(const QString& name, const QVariant& value)
{
    // Each handler in the chain returns whether it took the name, and the first one that does ends
    // the search. A value name of the triples therefore shadows a picture or number of the same
    // name.
    if (name == QLatin1String("chann"))
        m_triples.set_channel(value.toInt());
    else if (name == QLatin1String("action"))
        m_triples.set_action(value.toInt());
    else if (!m_triples.set_value(name, value) && !m_fields.pictures.set(name, value) && !set_number(name, value))
        set_other(name, value);
}

void slider::set_other(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("pos"))
        set_position(value.toPoint());
    else if (name == QLatin1String("size"))
        set_size(value.toSize());
    else if (name == QLatin1String("relative"))
        m_fields.relative = value.toBool();
    else if (name == QLatin1String("direction"))
        m_fields.direction = saturated_sum(value.toInt(), m_fields.orientation == kCircle ? sld::kDirectionCw : 0);
}

bool slider::set_number(const QString& name, const QVariant& value)
{
    for (const sld::NumberSetter& setter : sld::kNumberSetters) {
        if (name == QLatin1String(setter.name)) {
            // A QVariant that does not convert gives 0, which the clamping setters raise to their
            // lower bound: "nb-normal" set to 0 becomes 1.
            setter.set(m_fields, value.toInt());
            return true;
        }
    }
    return false;
}

control* slider::copy() const
{
    // The new slider holds its own reference from the constructor. Geometry goes through the
    // setters, and triples and settings are copied whole.
    auto* made = new slider();
    made->set_size(size());
    made->set_position(position());
    made->m_triples = m_triples;
    made->m_fields = m_fields;
    return made;
}

}  // namespace dj::model
