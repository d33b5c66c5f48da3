#pragma once
// Helpers of the element tests: an element read from XML text, its saved
// XML element, its attribute records as compact text, and the check that
// setting each listed record changes exactly that record.
#include "skinxml/control.h"
#include "support/qstring_print.h"

#include <QtCore/QMap>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace element_test {

using dj::editor::ed_control_atribute;
using Records = QList<ed_control_atribute>;

// Gives the caller's reference back when it goes.
struct Releaser {
    void operator()(dj::model::control* element) const
    {
        if (element)
            element->release();
    }
};
template <typename Element>
using Owned = std::unique_ptr<Element, Releaser>;

// A new element of the class, read from `xml` (one XML element).
template <typename Element>
Owned<Element> loaded(const QString& xml)
{
    QDomDocument document;
    EXPECT_TRUE(bool(document.setContent(xml))) << xml.left(200).toStdString();
    Owned<Element> element(new Element());
    element->load(document.documentElement());
    return element;
}

// `element` saved into `document`, which holds it as its top element.
inline QDomElement saved(dj::model::control& element, QDomDocument& document)
{
    document = QDomDocument();
    QDomElement top = element.save(document);
    document.appendChild(top);
    return top;
}

// The element read again from what `element` saves, into a new element.
template <typename Element>
Owned<Element> reloaded(dj::model::control& element)
{
    QDomDocument document;
    const QDomElement top = saved(element, document);
    Owned<Element> again(new Element());
    again->load(top);
    return again;
}

inline QString valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QPoint: return QStringLiteral("(%1,%2)").arg(value.toPoint().x()).arg(value.toPoint().y());
    case QMetaType::QSize: return QStringLiteral("%1x%2").arg(value.toSize().width()).arg(value.toSize().height());
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("[%1,%2 %3x%4]").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QColor: {
        const QColor colour = value.value<QColor>();
        return colour.isValid() ? colour.name(QColor::HexArgb) : QStringLiteral("invalid");
    }
    case QMetaType::QFont: return QStringLiteral("font:") + value.value<QFont>().toString();
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString: return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    default: return value.toString();
    }
}

// One line per record: indentation by depth, "name=value", and for an
// enumeration its names; a dependency or an odd property shows too.
inline void recordLines(const Records& records, int depth, QStringList& lines)
{
    for (const ed_control_atribute& record : records) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + record.name + QLatin1Char('=') + valueText(record.value);
        if (record.is_enum)
            line += QStringLiteral(" enum");
        for (const auto& property : record.properties)
            line += QLatin1Char(' ') + property.name + QLatin1Char(':') + property.value.toStringList().join(u'|');
        if (record.dependent)
            line += QStringLiteral(" depends");
        if (record.value_type != record.value.typeId())
            line += QStringLiteral(" !type");
        lines.append(line);
        recordLines(record.sub_atributes, depth + 1, lines);
    }
}

inline QStringList recordText(dj::model::control& element)
{
    QStringList lines;
    recordLines(element.get_all_atributes(), 0, lines);
    return lines;
}

inline void flatten(const Records& records, Records& into)
{
    for (const ed_control_atribute& record : records) {
        into.append(record);
        flatten(record.sub_atributes, into);
    }
}

// A value of the record's type that differs from its value; `n` makes the
// values of different records differ too.
inline QVariant otherValue(const ed_control_atribute& record, int n)
{
    const QVariant& value = record.value;
    if (record.is_enum) {
        const int count = int(record.properties.value(0, {QString(), QVariant()}).value.toStringList().size());
        return (value.toInt() + 1) % count;
    }
    switch (value.typeId()) {
    case QMetaType::QPoint: return QPoint(100 + n, 200 + n);
    case QMetaType::QSize: return QSize(300 + n, 400 + n);
    case QMetaType::QRect: return QRect(n, 2 * n, 50 + n, 60 + n);
    case QMetaType::QColor: return QVariant::fromValue(QColor(n, 2 * n, 3 * n));
    case QMetaType::QFont: return QVariant::fromValue(QFont(QStringLiteral("Family %1").arg(n), 9 + n));
    case QMetaType::Bool: return !value.toBool();
    case QMetaType::QString: return QString::number(500 + n);
    default: return 1000 + n;
    }
}

// For every listed record: a distinct value set by its name changes that
// record, to that value, and no other.
inline void expectEachRecordSetsItsOwnField(dj::model::control& element)
{
    Records before;
    flatten(element.get_all_atributes(), before);
    ASSERT_FALSE(before.isEmpty());
    for (int i = 0; i < before.size(); ++i) {
        const QVariant value = otherValue(before[i], i);
        element.set_atribute(before[i].name, value);
        Records after;
        flatten(element.get_all_atributes(), after);
        ASSERT_EQ(after.size(), before.size());
        for (int j = 0; j < after.size(); ++j) {
            const QString expected = valueText(j == i ? value : before[j].value);
            EXPECT_EQ(valueText(after[j].value), expected)
                << "set " << before[i].name.toStdString() << ", read " << after[j].name.toStdString();
        }
        before = after;
    }
}

// The XML text of an element whose attributes are sorted (the DOM writes
// them in no fixed order), one line per element.
inline void canonicalInto(const QDomElement& element, int depth, QStringList& lines)
{
    const QDomNamedNodeMap attributes = element.attributes();
    QMap<QString, QString> byName;
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        byName.insert(attribute.name(), attribute.value());
    }
    QStringList pairs;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    lines.append(QString(depth * 2, QLatin1Char(' ')) + element.tagName() + QLatin1Char(' ') + pairs.join(u' '));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        canonicalInto(child, depth + 1, lines);
}

inline QStringList canonical(dj::model::control& element)
{
    QDomDocument document;
    QStringList lines;
    canonicalInto(saved(element, document), 0, lines);
    return lines;
}

}  // namespace element_test
