#pragma once
// Helpers of the skin model tests: files written from text, a probe element
// that counts its living instances, and a dump of an element tree that a
// test compares with what it expects.
#include "skinxml/control.h"
#include "skinxml/element_node.h"
#include "skinxml/skin.h"
#include "support/qstring_print.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace skin_test {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An element with a name and the base's geometry; counts the living probes.
class probe : public dj::model::control {
public:
    explicit probe(const QString& name = QString()) : m_name(name)
    {
        ++living();
        add_ref();
    }
    static int& living()
    {
        static int count = 0;
        return count;
    }
    QString name() const { return m_name; }

    void load(const QDomElement& element) override
    {
        m_name = element.attribute(QStringLiteral("name"));
        get_control_geometry(element);
    }
    QDomElement save(QDomDocument& document) override
    {
        QDomElement element = document.createElement(QStringLiteral("logo"));
        element.setAttribute(QStringLiteral("name"), m_name);
        put_control_geometry(document, element);
        return element;
    }
    QList<dj::editor::ed_control_atribute> get_all_atributes() override { return {}; }
    void set_atribute(const QString&, const QVariant&) override {}
    dj::model::control* copy() const override
    {
        auto* made = new probe(m_name);
        made->set_size(size());
        made->set_position(position());
        return made;
    }

protected:
    ~probe() override { --living(); }

private:
    QString m_name;
};

inline QString nameOf(const dj::model::element_node& node)
{
    if (auto* element = dynamic_cast<probe*>(node.element()))
        return element->name();
    return QString();
}

// One line per node below `node`: indentation by depth, the tag of its kind
// and, for a probe, its name. Checks on the way that every child names its
// parent; a broken link shows as "!parent".
inline void dumpInto(const dj::model::element_node& node, int depth, QStringList& lines)
{
    for (int i = 0; i < node.child_count(); ++i) {
        const dj::model::element_node& child = node.child(i);
        QString line = QString(depth, QLatin1Char(' '));
        line += child.kind() >= 0 && child.kind() < 15
                    ? QLatin1String(dj::UIElements[std::size_t(child.kind())].keyword)
                    : QLatin1String("?");
        const QString name = nameOf(child);
        if (!name.isEmpty())
            line += QLatin1Char(' ') + name;
        if (child.parent() != &node)
            line += QStringLiteral(" !parent");
        lines.append(line);
        dumpInto(child, depth + 1, lines);
    }
}

inline QStringList dump(const dj::model::element_node& node)
{
    QStringList lines;
    dumpInto(node, 0, lines);
    return lines;
}

}  // namespace skin_test
