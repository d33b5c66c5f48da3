#pragma once
// Small file helpers for the mapping file tests: writing a file whole,
// reading one back, a root element with identity attributes, and texts
// printed readably in failures.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mapping_test {

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(path));
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A mapping document with the given root attributes and nothing else.
inline QByteArray rootOnly(const QByteArray& attributes) { return "<!DOCTYPE VivoZI>\n<midi " + attributes + "/>\n"; }

}  // namespace mapping_test
