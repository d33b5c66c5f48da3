/*
 * Applies a table of picture names to a matching array of points for loading, saving, listing
 * records and editing. Row i of names always pairs with points[i], so points must be at least as
 * long as names.
 */
#include "skinxml/elements/picture_points.h"

namespace dj::model::picture_points {

void read(const control& owner, const QDomElement& element, std::span<const picture_name> names,
          std::span<QPoint> points)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        points[i] = owner.get_point(element, QLatin1String(names[i].name));
        // The older name is tried only when the current one gives (-1, -1) and the row has an
        // older name.
        if (points[i] == kNone && names[i].older)
            points[i] = owner.get_point(element, QLatin1String(names[i].older));
    }
}

void write(QDomDocument& document, QDomElement& element, std::span<const picture_name> names,
           std::span<const QPoint> points)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        control::put_point(document, element, QLatin1String(names[i].name), points[i], true);
}

void add_records(dj::editor::atribute_tree& tree, std::span<const picture_name> names,
                 std::span<const QPoint> points)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        tree.add_sub({QLatin1String(names[i].name), points[i]});
}

bool set(const QString& name, const QVariant& value, std::span<const picture_name> names, std::span<QPoint> points)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first row whose current name matches wins; older names are never matched here.
        if (name == QLatin1String(names[i].name)) {
            points[i] = value.toPoint();
            return true;
        }
    }
    return false;
}

}  // namespace dj::model::picture_points
