/*
 * Finds the mapping file whose root names a given controller identity. find_mapping_file searches
 * the user's folder first, then the application's. The folder search opens each candidate through
 * readMappingDocument and compares load_midi_id_from_xml's result with the wanted identity, so one
 * lookup parses every XML file it tries until one matches. new_mapping_file_name supplies the file
 * name for a mapping that has no file yet. No state is kept between calls.
 */
#include "controllers/mapping/mapping_file_finder.h"

#include "app/base/folders.h"
#include "controllers/mapping/mapping_document.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace dj {

namespace {

const QString kMappingFolder = QStringLiteral("/midi");

// The identity of the file at `path`, when it parses.
bool fileIdentity(const QString& path, console_id& id)
{
    QDomDocument document;
    const MappingDocumentRead read = readMappingDocument(path, document);
    // Only refusals are logged; a file that cannot be opened is skipped silently.
    if (read.outcome == MappingDocumentRead::Refused)
        qDebug() << "Failed to load MIDI XML"
                 << "get_midi_device_file_path" << path << "line" << read.line << "column" << read.column
                 << "error:" << read.error;
    if (!read.parsed())
        return false;
    id = load_midi_id_from_xml(document.documentElement());
    return true;
}

bool isUnsafeInFileName(QChar c) { return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control; }

}  // namespace

console_id load_midi_id_from_xml(QDomElement root)
{
    console_id id;
    // Example: "A||B" gives the two names "A" and "B".
    id.names = root.attribute(QStringLiteral("name")).split(u'|', Qt::SkipEmptyParts);
    bool ok = false;
    // `ok` is reused, and each call sets it afresh: an unreadable "vid" such as "zz" keeps the
    // default, while a later "pid" of "04d8" still gives 0x04D8.
    const quint16 vid = root.attribute(QStringLiteral("vid")).toUShort(&ok, 16);
    if (ok)
        id.vid = vid;
    const quint16 pid = root.attribute(QStringLiteral("pid")).toUShort(&ok, 16);
    if (ok)
        id.pid = pid;
    id.sysex = root.attribute(QStringLiteral("sysex"));
    id.hid = root.attribute(QStringLiteral("hid")).toInt(nullptr, 10) > 0;
    return id;
}

QString get_midi_device_file_path(console_id id, QString folder, bool)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                          QDir::Name | QDir::IgnoreCase | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        console_id found;
        if (fileIdentity(entry.filePath(), found) && found == id)
            return entry.canonicalFilePath();
    }
    return QString();
}

QString user_mapping_folder() { return get_user_directory() + kMappingFolder; }

QString application_mapping_folder() { return get_application_directory() + kMappingFolder; }

QString new_mapping_file_name(const console_id& id)
{
    QString name = id.names.isEmpty() || id.names.first().isEmpty() ? id.toString() : id.names.first();
    // The name is the device's own text: a separator or a leading "." would put the file outside the folder.
    for (QChar& c : name) {
        if (isUnsafeInFileName(c))
            c = u'_';
    }
    // Only the first character is replaced: "..x" becomes "_.x", which no longer starts with a
    // dot.
    if (name.startsWith(u'.'))
        name[0] = u'_';
    if (id.hid)
        name += QStringLiteral(" HID");
    return name + QStringLiteral(".xml");
}

QString get_midi_device_file_path(console_id id, bool create)
{
    return detail::find_mapping_file(id, user_mapping_folder(), application_mapping_folder(), create);
}

namespace detail {

QString find_mapping_file(const console_id& id, const QString& userFolder, const QString& applicationFolder,
                          bool create)
{
    QString path = get_midi_device_file_path(id, userFolder, false);
    if (path.isEmpty())
        path = get_midi_device_file_path(id, applicationFolder, false);
    // With create, the user-folder path is returned even though no file exists there yet.
    if (path.isEmpty() && create)
        return userFolder + u'/' + new_mapping_file_name(id);
    return path;
}

}  // namespace detail

}  // namespace dj
