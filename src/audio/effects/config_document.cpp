/*
 * Loads the effect documents compiled into the resources. registerConfigDocuments makes them
 * reachable once, and parseConfigDocument reads a file and parses the text before its first zero
 * byte. readConfigDocument adds a debug line when parsing fails. childNamed and eqTypeElement pick
 * elements out of a parsed document, and createEffectFromDocument chains reading, lookup and
 * LoadConfig into a new effect.
 */
#include "audio/effects/config_document.h"

#include "audio/effects/c_audio_effect_chain.h"

#include <QDebug>
#include <QFile>

#include <mutex>

// Outside any namespace, as the resource initialiser requires.
static void initConfigDocumentResources()
{
    Q_INIT_RESOURCE(config);
}

namespace dj::audio {

void registerConfigDocuments()
{
    // call_once runs the resource initialiser a single time, even when readers on several threads
    // arrive together; later calls return at once.
    static std::once_flag once;
    std::call_once(once, initConfigDocumentResources);
}

bool parseConfigDocument(QString const& path, QDomDocument& document, ConfigDocumentError& error)
{
    registerConfigDocuments();
    // Cleared first, so a file that cannot be opened reports an empty message and line and column
    // 0 instead of the fields of an earlier failure.
    error = ConfigDocumentError{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    // Everything from the first zero byte on is dropped, so "<fx/>\0xyz" parses as "<fx/>"; with
    // no zero byte indexOf gives -1 and the text stays whole.
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return document.setContent(text, &error.message, &error.line, &error.column);
}

bool readConfigDocument(QString const& path, char const* failureLine, QDomDocument& document)
{
    ConfigDocumentError error;
    if (parseConfigDocument(path, document, error))
        return true;
    qDebug() << failureLine << error.message << error.line << error.column;
    return false;
}

QDomElement childNamed(QDomElement const& parent, QString const& name)
{
    static const QString kName = QStringLiteral("name");
    for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Children that are not elements, such as text or comments, give a null element here and
        // are skipped.
        const QDomElement element = node.toElement();
        if (!element.isNull() && element.attribute(kName) == name)
            return element;
    }
    return {};
}

QDomElement eqTypeElement(QDomElement const& root, QString const& typeName)
{
    static const QString kEq = QStringLiteral("eq");
    for (QDomElement eq = root.firstChildElement(kEq); !eq.isNull(); eq = eq.nextSiblingElement(kEq)) {
        if (eq.attribute(QStringLiteral("name")).compare(typeName, Qt::CaseInsensitive) == 0)
            return eq;
    }
    // The fallback when no name matches; it is itself null when the root has no eq child at all.
    return root.firstChildElement(kEq);
}

CAudioEffectChain* createEffectFromDocument(QString const& path, QString const& name, int priority,
                                            char const* failureLine)
{
    QDomDocument document;
    if (!readConfigDocument(path, failureLine, document))
        return nullptr;
    const QDomElement element = childNamed(document.documentElement(), name);
    if (element.isNull())
        return nullptr;
    auto* effect = new CAudioEffectChain(priority);
    effect->LoadConfig(element, false);
    return effect;
}

} // namespace dj::audio
