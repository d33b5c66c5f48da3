/*
 * Builds attribute records and their tree: constructors take the value's type id, enumeration
 * attaches the allowed names, and atribute_tree nests each sub-record under the last record one
 * level up.
 */
#include "skinxml/ed_control_atribute.h"

namespace dj::editor {

ed_control_atribute::ed_control_atribute(const QString& name, const QVariant& value)
    : name(name), value(value), value_type(value.typeId())
{
}

ed_control_atribute::ed_control_atribute(const QString& name, const QVariant& value, const QVariant& dependency)
    : name(name), value(value), dependent(true), dependency_value(dependency), value_type(value.typeId())
{
}

ed_control_atribute ed_control_atribute::enumeration(const QString& name, int index, const QStringList& names)
{
    ed_control_atribute record(name, index);
    record.properties.append(ed_property_attributes(QStringLiteral("enumNames"), names));
    record.is_enum = true;
    return record;
}

atribute_tree& atribute_tree::add(const ed_control_atribute& record)
{
    m_records.append(record);
    return *this;
}

atribute_tree& atribute_tree::add_sub(const ed_control_atribute& record)
{
    // With no top-level record yet, the sub-record is dropped without notice.
    if (!m_records.isEmpty())
        m_records.last().sub_atributes.append(record);
    return *this;
}

atribute_tree& atribute_tree::add_sub_sub(const ed_control_atribute& record)
{
    // The record is dropped unless both the last top-level record and its last sub-record exist.
    if (!m_records.isEmpty() && !m_records.last().sub_atributes.isEmpty())
        m_records.last().sub_atributes.last().sub_atributes.append(record);
    return *this;
}

}  // namespace dj::editor
