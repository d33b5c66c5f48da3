#pragma once
// One editable attribute of a skin element: its name (what set_atribute
// takes), its value, the choice of its parent record it depends on, and the
// records that belong to it. Records are values: copies are deep and know
// nothing of the element that made them.
#include "skinxml/ed_property_attributes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace dj::editor {

struct ed_control_atribute {
    ed_control_atribute(const QString& name, const QVariant& value);
    // A record that applies only while its parent record's value equals
    // `dependency` (an enumeration index).
    ed_control_atribute(const QString& name, const QVariant& value, const QVariant& dependency);

    // An enumerated attribute: `index` into `names`, offered as "enumNames".
    static ed_control_atribute enumeration(const QString& name, int index, const QStringList& names);

    QString name;
    QVariant value;
    bool dependent = false;
    QVariant dependency_value;
    QList<ed_control_atribute> sub_atributes;
    QList<ed_property_attributes> properties;
    int value_type = 0;  // the value's QMetaType id, taken when the record is made
    bool is_enum = false;
    bool spare_flag1 = false;
    bool spare_flag2 = false;
};

// Builds the record tree of get_all_atributes: a sub-record belongs to the
// record made last one level above it.
class atribute_tree {
public:
    // A top-level record.
    atribute_tree& add(const ed_control_atribute& record);
    // A record of the last top-level record.
    atribute_tree& add_sub(const ed_control_atribute& record);
    // A record of the last sub-record of the last top-level record.
    atribute_tree& add_sub_sub(const ed_control_atribute& record);

    const QList<ed_control_atribute>& records() const { return m_records; }

private:
    QList<ed_control_atribute> m_records;
};

}  // namespace dj::editor
