/*
 * Turns a mapping file into a DOM tree in stages, and any stage can stop the read: open, a bounded
 * read, a shape check over the raw bytes, then the parse. readMappingDocument reports through
 * MappingDocumentRead which stage stopped it, and readMappingHeaderTexts then takes the header
 * texts from the parsed root.
 */
#include "controllers/mapping/mapping_document.h"

#include "app/base/outside_input.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace dj {

namespace {

// Builds a Refused result; line and column stay 0 for refusals that are not tied to a place in the
// text.
MappingDocumentRead refused(const QString& error, int line = 0, int column = 0)
{
    return MappingDocumentRead{MappingDocumentRead::Refused, error, line, column};
}

}  // namespace

MappingDocumentRead readMappingDocument(const QString& path, QDomDocument& document)
{
    QFile file;
    QString error;
    if (openRegularFile(path, file, error) != OutsideOpen::Opened)
        return MappingDocumentRead{MappingDocumentRead::NotOpened, error, 0, 0};
    QByteArray data;
    const bool fits = readAtMost(file, kMaximumMappingFileBytes, data);
    // A read error counts as not opened and carries the device's own message; it is checked before
    // the size result is looked at.
    if (file.error() != QFileDevice::NoError)
        return MappingDocumentRead{MappingDocumentRead::NotOpened, file.errorString(), 0, 0};
    if (!fits)
        return refused(QStringLiteral("the file is larger than %1 bytes").arg(kMaximumMappingFileBytes));

    // The shape is checked on the raw bytes before setContent, so a document nested past 32 levels
    // or declaring entities never reaches the tree builder.
    const XmlShapeFault fault = checkXmlShape(data, kMaximumMappingDepth, XmlDoctype::WithoutEntities);
    if (fault.found())
        return refused(fault.error, fault.line, fault.column);
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, &message, &line, &column))
        return refused(message, line, column);
    return MappingDocumentRead{MappingDocumentRead::Parsed, QString(), 0, 0};
}

void readMappingHeaderTexts(const QDomElement& root, ConsoleMapping& header)
{
    // A missing attribute reads as empty, so missing and empty both keep what `header` already
    // holds.
    const QString mapName = root.attribute(QStringLiteral("map-name"));
    if (!mapName.isEmpty())
        header.mapName = mapName;
    const QString description = root.attribute(QStringLiteral("description"));
    if (!description.isEmpty())
        header.description = description;
    const QString version = root.attribute(QStringLiteral("version"));
    if (!version.isEmpty())
        header.version = version;
}

}  // namespace dj
