#pragma once
// The texture points of an element's pictures, named in a table of the
// element's kind: each read under its name or, when that gives no picture,
// under an older name, written only when it stands for a picture, listed
// below the last record and set by its name.
#include "skinxml/control.h"

#include <span>

namespace dj::model::picture_points {

struct picture_name {
    const char* name;
    const char* older;  // read when the name gives (-1, -1); null for none
};

// What a point without a picture holds.
inline constexpr QPoint kNone{-1, -1};

void read(const control& owner, const QDomElement& element, std::span<const picture_name> names,
          std::span<QPoint> points);
void write(QDomDocument& document, QDomElement& element, std::span<const picture_name> names,
           std::span<const QPoint> points);
// One record per point, below the last top-level record.
void add_records(dj::editor::atribute_tree& tree, std::span<const picture_name> names,
                 std::span<const QPoint> points);
// The point named `name` becomes the value's point; false for another name.
bool set(const QString& name, const QVariant& value, std::span<const picture_name> names, std::span<QPoint> points);

}  // namespace dj::model::picture_points
