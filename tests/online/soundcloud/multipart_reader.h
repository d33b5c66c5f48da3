#pragma once
// A recorded multipart/form-data request read back by an independent reader
// (Python's email package, multipart_parts.py).
#include "support/loopback_http_server.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace orvane::test {

struct FormPart {
    QString name;
    QList<QPair<QString, QString>> headers{};
    qint64 size = 0;
    QByteArray sha256{};
    QString text{};
};

// The parts of `request`'s body, as the independent reader sees them; the
// body is written to `scratch` for it.
QList<FormPart> partsOf(const LoopbackHttpServer::Request& request, const QString& scratch);

// The SHA-256 of the file at `path`, in hexadecimal (as FormPart::sha256).
QByteArray sha256Of(const QString& path);

}  // namespace orvane::test
