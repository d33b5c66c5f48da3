#pragma once
// A file's whole contents for comparisons, or "<unreadable>" when the file
// cannot be opened (so that a comparison with expected bytes fails visibly).
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace orvane::test {

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace orvane::test
