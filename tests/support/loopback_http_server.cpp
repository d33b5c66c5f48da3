#include "support/loopback_http_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace orvane::test {
namespace {

// Requests of the tests are a line and a few headers.
constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr qsizetype kChunkSize = 4096;

QByteArray chunkOf(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

QByteArray chunkedBody(const QByteArray& body)
{
    QByteArray message;
    message.reserve(body.size() + body.size() / kChunkSize * 16 + 16);
    for (qsizetype at = 0; at < body.size(); at += kChunkSize)
        message += chunkOf(body.mid(at, kChunkSize));
    return message + chunkOf({});
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // One request per connection: wait for the whole head, then answer.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (socket->property("served").toBool())
        return;
    if (!head.contains("\r\n\r\n")) {
        if (head.size() > kMaxRequestHead)
            socket->abort();
        return;
    }
    socket->setProperty("served", true);
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    Request request{words.value(0), words.value(1)};
    m_requests.append(request);
    const QString path = QUrl::fromEncoded(request.target).path();
    Answer answer = m_answers.value(path, Answer{404, "text/html", "<html>not here</html>"});
    if (answer.silent)
        return;
    if (answer.delayMs <= 0) {
        reply(socket, answer);
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(answer.delayMs, this, [this, guard, answer] {
        if (guard)
            reply(guard, answer);
    });
}

void LoopbackHttpServer::reply(QTcpSocket* socket, const Answer& answer)
{
    QByteArray message = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
    message += "Content-Type: " + answer.contentType + "\r\n";
    for (const auto& [name, value] : answer.headers)
        message += name + ": " + value + "\r\n";
    if (answer.chunked && answer.chunkPauseMs > 0) {
        socket->write(message + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        sendChunks(socket, answer.body, answer.chunkPauseMs);
        return;
    }
    if (answer.chunked) {
        message += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunkedBody(answer.body);
    } else {
        const qint64 length = answer.announcedLength >= 0 ? answer.announcedLength : answer.body.size();
        message += "Content-Length: " + QByteArray::number(length) + "\r\n";
        message += "Connection: close\r\n\r\n";
        message += answer.body;
    }
    socket->write(message);
    socket->disconnectFromHost();
}

// One chunk now, the rest after a pause each; the empty chunk ends the body.
void LoopbackHttpServer::sendChunks(QTcpSocket* socket, const QByteArray& body, int pauseMs)
{
    socket->write(chunkOf(body.left(kChunkSize)));
    if (body.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    const QByteArray rest = body.mid(kChunkSize);
    QTimer::singleShot(pauseMs, this, [this, guard, rest, pauseMs] {
        if (guard)
            sendChunks(guard, rest, pauseMs);
    });
}

}  // namespace orvane::test
