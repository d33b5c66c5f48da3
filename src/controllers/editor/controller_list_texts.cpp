#include "controllers/editor/controller_list_texts.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <array>

namespace dj::controller_lists {

namespace {

// Standard identity replies (F0 7E device 06 02, manufacturer 7D 00 00,
// family, model, version, F7) of our models; "??" matches any byte. The
// sixth leaves the first family byte open, the seventh the first version
// byte.
constexpr std::array<const char*, 7> kBuiltInPatterns = {
    "F0 7E ?? 06 02 7D 00 00 42 00 01 00 01 00 00 00 F7", "F0 7E ?? 06 02 7D 00 00 42 00 02 00 01 00 00 00 F7",
    "F0 7E ?? 06 02 7D 00 00 43 00 01 00 01 00 00 00 F7", "F0 7E ?? 06 02 7D 00 00 44 00 01 00 01 00 00 00 F7",
    "F0 7E ?? 06 02 7D 00 00 45 00 01 00 01 00 00 00 F7", "F0 7E ?? 06 02 7D 00 00 ?? 01 03 00 01 00 00 00 F7",
    "F0 7E ?? 06 02 7D 00 00 46 00 04 00 ?? 00 00 00 F7",
};

// A field of a stored pair: percent-decoded from its UTF-8 bytes, so that a
// field written without encoding (non-ASCII characters included) reads back
// as it is.
QString decodePairField(const QString& field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field.toUtf8()));
}

}  // namespace

QList<console_id> builtInControllers()
{
    QList<console_id> identities;
    for (const char* pattern : kBuiltInPatterns) {
        console_id id;
        id.sysex = QString::fromLatin1(pattern).remove(u' ');
        identities.append(id);
    }
    return identities;
}

QString builtInControllersText()
{
    QStringList texts;
    for (const console_id& id : builtInControllers())
        texts.append(id.toString());
    return texts.join(u';');
}

QString decodeStored(const QString& stored)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.toLatin1()));
}

void mergeConfigured(const QString& decoded, QList<console_id>& into)
{
    for (const QString& part : decoded.split(u';', Qt::SkipEmptyParts)) {
        console_id id;
        if (id.loadFromString(part) && !into.contains(id))
            into.append(id);
    }
}

QString encodeConfigured(const QList<console_id>& configured)
{
    QString text;
    for (const console_id& id : configured)
        text += id.toString() + u';';
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void mergeMappingFiles(const QString& stored, SlowMap<console_id, QString>& into)
{
    // Decoding before splitting would cut a path or device name holding ";", "|" or "%" into wrong pairs.
    for (const QString& pair : stored.split(u'|')) {
        const QStringList fields = pair.split(u';');
        if (fields.size() < 2)
            continue;
        console_id id;
        id.loadFromString(decodePairField(fields[0]));
        into[id] = decodePairField(fields[1]);
    }
}

QString encodeMappingFiles(const SlowMap<console_id, ConsoleMapping>& mappings)
{
    QStringList pairs;
    // Each field is encoded so that a ";", "|" or "%" in a path or device name reads back as it was.
    for (const auto& element : mappings.elements()) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(element.value.id.toString())) + u';' +
                     QString::fromLatin1(QUrl::toPercentEncoding(element.value.filePath)));
    }
    return pairs.join(u'|');
}

}  // namespace dj::controller_lists
