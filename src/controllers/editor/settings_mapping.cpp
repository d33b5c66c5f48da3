/*
 * Reads the header of a mapping file (its path, controller identity and texts) and caches it by
 * path together with the file's modification time, for the GUI and finder threads alike.
 */
#include "controllers/editor/settings_mapping.h"

#include "controllers/mapping/mapping_document.h"

#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace dj {

QHash<QString, ConsoleMapping> settings_mapping::_mapping_cache;
QHash<QString, QDateTime> settings_mapping::_date_mod_cache;
std::mutex settings_mapping::_cache_mutex;

namespace {

console_id headerIdentity(const QDomElement& root)
{
    console_id id;
    // Empty pieces are dropped, so "A||B" gives two names.
    id.names = root.attribute(QStringLiteral("name")).split(u'|', Qt::SkipEmptyParts);
    const quint16 vid = root.attribute(QStringLiteral("vid")).toUShort(nullptr, 16);
    const quint16 pid = root.attribute(QStringLiteral("pid")).toUShort(nullptr, 16);
    // Both 0, which an absent or unparsable attribute also gives, leaves the identity without vid
    // and pid.
    if (vid != 0 || pid != 0) {
        id.vid = vid;
        id.pid = pid;
    }
    const QString sysex = root.attribute(QStringLiteral("sysex"));
    // For example, " f0 7e  00" becomes "F07E00".
    if (!sysex.isEmpty())
        id.sysex = sysex.simplified().remove(u' ').toUpper();
    const QString hid = root.attribute(QStringLiteral("hid"));
    bool ok = false;
    const int hidNumber = hid.toInt(&ok, 16);
    // Set only when the attribute parses as hexadecimal: "1" gives true, "0" or "2" gives false.
    if (!hid.isEmpty() && ok)
        id.hid = hidNumber == 1;
    return id;
}

ConsoleMapping readHeader(const QString& path)
{
    ConsoleMapping header;
    QDomDocument document;
    const MappingDocumentRead read = readMappingDocument(path, document);
    // An unopened file gives an empty path, which tells callers apart from a file that opened but
    // did not parse.
    if (read.outcome == MappingDocumentRead::NotOpened) {
        header.filePath = QString();
        return header;
    }
    header.filePath = path;
    if (!read.parsed())
        return header;
    const QDomElement root = document.documentElement();
    header.id = headerIdentity(root);
    readMappingHeaderTexts(root, header);
    return header;
}

}  // namespace

ConsoleMapping settings_mapping::get_mapping_from_path(QString path)
{
    const QFileInfo file(path);
    const bool exists = file.exists();
    const QDateTime modified = exists ? file.lastModified() : QDateTime();
    if (exists) {
        std::lock_guard<std::mutex> lock(_cache_mutex);
        const auto cached = _mapping_cache.constFind(path);
        // A hit needs the cached time to equal the file's time now; a missing file is never served
        // from the cache nor put in it.
        if (cached != _mapping_cache.constEnd() && _date_mod_cache.value(path) == modified)
            return *cached;
    }

    // Read outside the lock: the other thread's reads wait for no file.
    const ConsoleMapping header = readHeader(path);
    if (exists) {
        std::lock_guard<std::mutex> lock(_cache_mutex);
        // The first insert wins: when both threads read at once, the later result stays uncached,
        // and a cached entry is never replaced.
        if (!_mapping_cache.contains(path)) {
            _mapping_cache.insert(path, header);
            _date_mod_cache.insert(path, modified);
        }
    }
    return header;
}

}  // namespace dj
