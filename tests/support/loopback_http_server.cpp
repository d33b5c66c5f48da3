#include "support/loopback_http_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace orvane::test {
namespace {

// Requests of the tests are a line and a few headers.
constexpr qsizetype kMaxRequestHead = 64 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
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
    message += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    message += "Connection: close\r\n\r\n";
    message += answer.body;
    socket->write(message);
    socket->disconnectFromHost();
}

}  // namespace orvane::test
