#include "skinxml/skin.h"

#include <QtCore/QSaveFile>

namespace dj::model {

QDomElement skin::generate_xml_for_element(QDomDocument& document, const element_node& node)
{
    QDomElement element;
    if (node.element())
        element = node.element()->save(document);
    else if (node.kind() >= 0 && node.kind() < int(UIElements.size()))
        element = document.createElement(QLatin1String(UIElements[std::size_t(node.kind())].keyword));
    else
        return element;  // a kind without tag is not written
    for (int i = 0; i < node.child_count(); ++i) {
        const QDomElement child = generate_xml_for_element(document, node.child(i));
        if (!child.isNull())
            element.appendChild(child);
    }
    return element;
}

bool skin::save_xml(const QString& path)
{
    QDomDocument document(QStringLiteral("SkinML"));
    document.appendChild(generate_xml_for_element(document, m_root));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = document.toString(1).toUtf8();
    // A buffered write fails only at the flush, whose error the commit would
    // not report.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace dj::model
