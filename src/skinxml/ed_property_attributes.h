#pragma once
// A named fact about an attribute's value ("enumNames": the allowed names).
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace dj::editor {

struct ed_property_attributes {
    ed_property_attributes(const QString& name, const QVariant& value) : name(name), value(value) {}

    QString name;
    QVariant value;
};

}  // namespace dj::editor
