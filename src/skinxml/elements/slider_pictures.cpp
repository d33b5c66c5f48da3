/*
 * Holds the pictures that the slider and the two-dimensional slider share, and sets, saves and
 * lists them the same way for both. set looks points up by name through a table of pointers to
 * members, then tries the size, rectangle and elliptic names. save writes the picture children and
 * then the mask rectangle. Only after put_rect can it find that child and add "elliptic". The
 * record methods attach their records below the last top-level record of the tree they are given,
 * so their place depends on what the caller added before.
 */
#include "skinxml/elements/slider_pictures.h"

#include "skinxml/elements/element_values.h"

#include <utility>

namespace dj::model {

using dj::editor::ed_control_atribute;

namespace {

// A pointer to member lets one loop in set assign any of the listed points with this->*.
struct NamedPoint {
    const char* name;
    QPoint slider_pictures::*point;
};

// The points that set_atribute takes by name.
constexpr NamedPoint kPoints[] = {
    {"normal", &slider_pictures::normal},
    {"selected", &slider_pictures::selected},
    {"thumb-normal", &slider_pictures::thumb_normal},
    {"thumb-hover", &slider_pictures::thumb_hover},
    {"thumb-pushed", &slider_pictures::thumb_pushed},
    {"mask", &slider_pictures::mask},
    {"deck-mask", &slider_pictures::deck_mask},
};

}  // namespace

void slider_pictures::read_elliptic(const QDomElement& element)
{
    const QDomElement rect = element.firstChildElement(QStringLiteral("mask-rect"));
    // elliptic is only turned on, never off, so a picture set that is already elliptic stays so.
    if (!rect.isNull() && element_values::isYes(rect.attribute(QStringLiteral("elliptic"))))
        elliptic = true;
}

void slider_pictures::save(QDomDocument& document, QDomElement& element) const
{
    for (const auto& [name, point] : {std::pair{"normal", normal},
                                      {"selected", selected},
                                      {"thumb-normal", thumb_normal},
                                      {"thumb-hover", thumb_hover},
                                      {"thumb-pushed", thumb_pushed},
                                      {"deck-mask", deck_mask}})
        control::put_point(document, element, QLatin1String(name), point, true);
    control::put_size(document, element, QStringLiteral("thumb-size"), thumb_size);
    // The mask is written apart from the loop, after the thumb size, which fixes the order of the
    // children.
    control::put_point(document, element, QStringLiteral("mask"), mask, true);
    control::put_rect(document, element, QStringLiteral("mask-rect"), mask_rect);
    // The child is looked up after put_rect. When put_rect wrote no rectangle, no "elliptic"
    // attribute is written.
    QDomElement rect = element.firstChildElement(QStringLiteral("mask-rect"));
    if (!rect.isNull())
        rect.setAttribute(QStringLiteral("elliptic"), element_values::yesNo(elliptic));
}

void slider_pictures::add_thumb_records(dj::editor::atribute_tree& tree, int dependency) const
{
    // "thumb-size" goes below the last top-level record, and the three thumb pictures go below
    // "thumb-size".
    tree.add_sub({QStringLiteral("thumb-size"), thumb_size, dependency})
        .add_sub_sub({QStringLiteral("thumb-normal"), thumb_normal})
        .add_sub_sub({QStringLiteral("thumb-hover"), thumb_hover})
        .add_sub_sub({QStringLiteral("thumb-pushed"), thumb_pushed});
}

void slider_pictures::add_area_records(dj::editor::atribute_tree& tree, const control& element) const
{
    // "size" opens a new top-level record, so the position and the four pictures sit below it.
    tree.add({QStringLiteral("size"), element.size()}).add_sub({QStringLiteral("pos"), element.position()});
    for (const auto& [name, point] :
         {std::pair{"normal", normal}, {"selected", selected}, {"mask", mask}, {"deck-mask", deck_mask}})
        tree.add_sub({QLatin1String(name), point});
    // "mask-rect" is a new top-level record with "elliptic" below it.
    tree.add({QStringLiteral("mask-rect"), mask_rect}).add_sub({QStringLiteral("elliptic"), elliptic});
}

bool slider_pictures::set(const QString& name, const QVariant& value)
{
    // Table names are tried first. Returning false lets the caller try its own names.
    for (const NamedPoint& named : kPoints) {
        if (name == QLatin1String(named.name)) {
            this->*named.point = value.toPoint();
            return true;
        }
    }
    if (name == QLatin1String("thumb-size"))
        thumb_size = value.toSize();
    else if (name == QLatin1String("mask-rect"))
        mask_rect = value.toRect();
    else if (name == QLatin1String("elliptic"))
        elliptic = value.toBool();
    else
        return false;
    return true;
}

}  // namespace dj::model
