#include "skinxml/skin_file_reader.h"

#include "app/base/outside_input.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

namespace dj::model {

namespace {

// The first element beyond the element limit or attribute longer than the
// value limit (checkXmlShape looks at texts only). Counts while reading and
// stops at the first fault, so a file of a million elements is refused
// without any tree built.
bool findOverLimit(const QByteArray& data, SkinFileFault& fault)
{
    QXmlStreamReader xml(data);
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (++elements > kMaximumSkinElements) {
            fault = SkinFileFault{QStringLiteral("the file holds more than %1 elements").arg(kMaximumSkinElements),
                                  int(xml.lineNumber()), int(xml.columnNumber())};
            return true;
        }
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.value().size() > kMaximumSkinValueBytes) {
                fault = SkinFileFault{QStringLiteral("an attribute is longer than %1 characters").arg(kMaximumSkinValueBytes),
                                      int(xml.lineNumber()), int(xml.columnNumber())};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool readSkinFile(const QString& path, QDomDocument& document, SkinFileFault& fault)
{
    QFile file;
    QString error;
    if (openRegularFile(path, file, error) != OutsideOpen::Opened) {
        fault = SkinFileFault{QStringLiteral("cannot open %1: %2").arg(path, error)};
        return false;
    }
    QByteArray data;
    if (!readAtMost(file, kMaximumSkinFileBytes, data)) {
        fault = SkinFileFault{QStringLiteral("the file is larger than %1 bytes").arg(kMaximumSkinFileBytes)};
        return false;
    }
    const XmlShapeFault shape =
        checkXmlShape(data, kMaximumSkinDepth, XmlDoctype::WithoutEntities, kMaximumSkinValueBytes);
    if (shape.found()) {
        fault = SkinFileFault{shape.error, shape.line, shape.column};
        return false;
    }
    if (findOverLimit(data, fault))
        return false;
    QDomDocument parsed;
    if (!parsed.setContent(data, &fault.text, &fault.line, &fault.column))
        return false;
    document = parsed;
    return true;
}

}  // namespace dj::model
