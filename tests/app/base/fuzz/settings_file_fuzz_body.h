#pragma once
// One fuzz input for the settings file, shared by the libFuzzer target and
// the corpus replay test. The bytes are read as a settings file; a file that
// reads is written again and must read back. The bytes as
// text also go in as a value, an attribute, a list item and a key: the file
// written must always read back, with every value as it was given.
#include "app/base/settings_document.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace settings_fuzz {

inline QString scratchFile(const char* name)
{
    static QTemporaryDir folder;
    return folder.path() + QLatin1Char('/') + QLatin1String(name);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// False when the text written for a document is refused by the reader.
inline bool readsBack(const dj::settings_document& document, dj::settings_document& again)
{
    const QString path = scratchFile("again.xml");
    return writeFile(path, document.text()) && again.read(path).status == dj::settings_document::ReadResult::Read;
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = scratchFile("config.xml");
    if (!writeFile(path, bytes))
        return false;
    dj::settings_document read;
    dj::settings_document again;
    if (read.read(path).status == dj::settings_document::ReadResult::Read && !readsBack(read, again))
        return false;

    const QString text = size % 2 == 0 && size > 0
                             ? QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2))
                             : QString::fromUtf8(bytes);
    dj::settings_document written;
    const QMap<QString, QString> map{{QStringLiteral("item"), text}, {text, QStringLiteral("v")}};
    written.setValue(dj::SETTINGS_general, QStringLiteral("value"), text);
    if (text != QLatin1String("value"))
        written.setValue(dj::SETTINGS_general, text, QStringLiteral("key"));
    written.setMap(dj::SETTINGS_audio, QStringLiteral("attributes"), {{QStringLiteral("a"), text}}, false, QString(),
                   QString());
    written.setMap(dj::SETTINGS_browser, QStringLiteral("list"), map, true, QStringLiteral("style"),
                   QStringLiteral("color"));
    if (!readsBack(written, again))
        return false;
    return again.value(dj::SETTINGS_general, QStringLiteral("value")) == text
           && again.map(dj::SETTINGS_audio, QStringLiteral("attributes"), false, QString(), QString())
                  .value(QStringLiteral("a"))
                  == text
           && again.map(dj::SETTINGS_browser, QStringLiteral("list"), true, QStringLiteral("style"),
                        QStringLiteral("color"))
                  == map;
}

} // namespace settings_fuzz
