/*
 * Reads back a recorded multipart/form-data body through an outside Python script and turns its
 * JSON report into FormPart values. Also hashes files so a part's digest can be compared with its
 * source. partsOf writes the body to the scratch path and runs python3 with the script, the
 * request's Content-Type and that path. It then expects exit code 0 and an empty "defects" list
 * before collecting the parts.
 */
#include "multipart_reader.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <gtest/gtest.h>

namespace orvane::test {

QList<FormPart> partsOf(const LoopbackHttpServer::Request& request, const QString& scratch)
{
    QFile body(scratch);
    EXPECT_TRUE(body.open(QIODevice::WriteOnly));
    body.write(request.body);
    body.close();
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral(ORVANE_MULTIPART_READER),
                                              QString::fromLatin1(request.header("Content-Type")), scratch});
    // The reader gets up to 120 seconds.
    EXPECT_TRUE(reader.waitForFinished(120000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_TRUE(result.value(QStringLiteral("defects")).toArray().isEmpty());
    QList<FormPart> parts;
    for (const QJsonValue& value : result.value(QStringLiteral("parts")).toArray()) {
        const QJsonObject object = value.toObject();
        // Absent JSON keys give an empty string or 0 through QJsonValue's defaults. Each header is
        // a two-element array of name and value.
        FormPart part{object.value(QStringLiteral("name")).toString()};
        for (const QJsonValue& header : object.value(QStringLiteral("headers")).toArray())
            part.headers.append({header.toArray().at(0).toString(), header.toArray().at(1).toString()});
        part.size = object.value(QStringLiteral("size")).toInteger();
        // The digest is kept as Latin-1 bytes so it compares directly with the hexadecimal bytes
        // sha256Of() returns.
        part.sha256 = object.value(QStringLiteral("sha256")).toString().toLatin1();
        part.text = object.value(QStringLiteral("text")).toString();
        parts.append(part);
    }
    return parts;
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData() reads the open file through to its end. toHex() gives lowercase hexadecimal, 64
    // characters for a SHA-256 digest.
    hash.addData(&file);
    return hash.result().toHex();
}

}  // namespace orvane::test
