#pragma once
// One fuzz input for the skin document, shared by the libFuzzer target and
// the corpus replay test. The bytes are written as a skin file and read;
// promises: a refused file gives a reason and leaves the new document empty;
// a file read writes, and what was written reads back to the same tree and
// writes the same text again. (A runaway input is caught by the fuzzer's
// own time-out.)
#include "skinxml/skin_test_files.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace skin_document_fuzz {

// A flat load: the skin settings are left alone.
inline bool load(dj::model::skin& document, const QString& path, QString& error)
{
    return document.load_xml(path, true, &error, nullptr, nullptr, false);
}

inline QByteArray savedText(dj::model::skin& document, const QString& path)
{
    return document.save_xml(path) ? skin_test::readFile(path) : QByteArray();
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("input.xml"));
    if (!skin_test::writeFile(input, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return false;

    dj::model::skin document;
    QString error;
    if (!load(document, input, error))
        return !error.isEmpty() && document.root_node().child_count() == 0 && document.title().isEmpty() &&
               document.skin_file_path().isEmpty();

    const QByteArray first = savedText(document, folder.filePath(QStringLiteral("first.xml")));
    if (!first.startsWith("<!DOCTYPE SkinML>\n"))
        return false;
    dj::model::skin again;
    if (!load(again, folder.filePath(QStringLiteral("first.xml")), error))
        return false;
    if (skin_test::dump(again.root_node()) != skin_test::dump(document.root_node()))
        return false;
    return savedText(again, folder.filePath(QStringLiteral("second.xml"))) == first;
}

}  // namespace skin_document_fuzz
