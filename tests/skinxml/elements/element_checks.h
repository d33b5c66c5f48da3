#pragma once
// Helpers of the element tests: an element read from XML text, the text an
// element writes (attributes sorted, so that it does not depend on the order
// the DOM keeps them in), its attribute records as compact lines, and the
// check that every listed record name is one that set_atribute takes.
#include "skinxml/control.h"
#include "skinxml/ed_control_atribute.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <memory>

namespace element_checks {

struct Release {
    void operator()(dj::model::control* element) const { element->release(); }
};
using Held = std::unique_ptr<dj::model::control, Release>;

// A new element of class `Element` that has read `xml` (one element).
template <typename Element>
std::unique_ptr<Element, Release> loaded(const QString& xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    std::unique_ptr<Element, Release> element(new Element);
    element->load(document.documentElement());
    return element;
}

// "tag a=1 b=2" with the children in brackets: "tag a=1 [child x=1 y=2]".
inline QString canonical(const QDomElement& element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name() + QLatin1Char('=') + attribute.value());
    }
    attributes.sort();
    QString text = element.tagName();
    if (!attributes.isEmpty())
        text += QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        text += QStringLiteral(" [") + canonical(child) + QLatin1Char(']');
    return text;
}

inline QString saved(dj::model::control& element)
{
    QDomDocument document;
    return canonical(element.save(document));
}

// The element written and read back into a new element of the same class.
template <typename Element>
std::unique_ptr<Element, Release> reloaded(Element& element)
{
    QDomDocument document;
    document.appendChild(element.save(document));
    return loaded<Element>(document.toString(-1));
}

inline QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QPoint: return QStringLiteral("(%1,%2)").arg(value.toPoint().x()).arg(value.toPoint().y());
    case QMetaType::QSize: return QStringLiteral("%1x%2").arg(value.toSize().width()).arg(value.toSize().height());
    case QMetaType::Double: return QString::number(value.toDouble()) + QLatin1Char('d');
    default: return value.toString();
    }
}

// One line per record, indented by depth: "name=value", then " dep=N" for
// a dependent record and " enum=first..last/count" for an enumeration.
inline void recordLinesInto(const QList<dj::editor::ed_control_atribute>& records, int depth, QStringList& lines)
{
    for (const auto& record : records) {
        QString line = QString(depth, QLatin1Char(' ')) + record.name + QLatin1Char('=') + valueText(record.value);
        if (record.dependent)
            line += QStringLiteral(" dep=") + record.dependency_value.toString();
        if (record.is_enum) {
            EXPECT_EQ(record.properties.size(), 1);
            const QStringList names =
                record.properties.isEmpty() ? QStringList() : record.properties.first().value.toStringList();
            line +=
                QStringLiteral(" enum=%1..%2/%3").arg(names.value(0), names.value(names.size() - 1)).arg(names.size());
        } else {
            EXPECT_TRUE(record.properties.isEmpty()) << record.name.toStdString();
        }
        EXPECT_EQ(record.value_type, record.value.typeId()) << record.name.toStdString();
        lines.append(line);
        recordLinesInto(record.sub_atributes, depth + 1, lines);
    }
}

inline QStringList recordLines(dj::model::control& element)
{
    QStringList lines;
    recordLinesInto(element.get_all_atributes(), 0, lines);
    return lines;
}

inline void collect(const QList<dj::editor::ed_control_atribute>& records,
                    QList<const dj::editor::ed_control_atribute*>& all)
{
    for (const auto& record : records) {
        all.append(&record);
        collect(record.sub_atributes, all);
    }
}

// A value of the record's type that no other record gets: number `n`.
inline QVariant distinctValue(const QVariant& like, int n)
{
    switch (like.typeId()) {
    case QMetaType::QPoint: return QPoint(100 + n, 200 + n);
    case QMetaType::QSize: return QSize(300 + n, 400 + n);
    case QMetaType::Double: return 0.25 + n;
    default: return 7 + n;
    }
}

// Sets every listed name to a value of its own, one after the other, and
// checks after each step that the record of that name (every record of the
// name) shows it; at the end every record must still show its own value, so
// a setter that writes the field of another name is found too.
inline void expectEveryRecordSets(dj::model::control& element)
{
    const QList<dj::editor::ed_control_atribute> first = element.get_all_atributes();
    QList<const dj::editor::ed_control_atribute*> records;
    collect(first, records);
    QHash<QString, QVariant> given;
    int n = 0;
    for (const auto* record : records) {
        if (given.contains(record->name))
            continue;
        const QVariant value = distinctValue(record->value, n++);
        given.insert(record->name, value);
        element.set_atribute(record->name, value);
        const QList<dj::editor::ed_control_atribute> after = element.get_all_atributes();
        QList<const dj::editor::ed_control_atribute*> listed;
        collect(after, listed);
        for (const auto* shown : listed) {
            if (shown->name == record->name) {
                EXPECT_EQ(valueText(shown->value), valueText(value)) << record->name.toStdString();
            }
        }
    }
    const QList<dj::editor::ed_control_atribute> last = element.get_all_atributes();
    QList<const dj::editor::ed_control_atribute*> listed;
    collect(last, listed);
    for (const auto* shown : listed)
        EXPECT_EQ(valueText(shown->value), valueText(given.value(shown->name))) << shown->name.toStdString();
}

}  // namespace element_checks
