/*
 * Serves HTTP or HTTPS on the loopback interface by parsing each connection's bytes into a
 * recorded Request and replying with the Answer registered for its path. Accepted sockets get a
 * Connection state object, and readFrom() feeds consume() either unbounded or through a
 * timer-driven pacedRead() chain. consume() first accumulates the head until readHead() can parse
 * it, then passes body bytes to readBody(), which hashes them and keeps them within the body
 * limit. When the announced length is reached, finishRequest() marks the request complete and
 * picks the reply: silence, a hang-up, a delayed reply, a full reply, or timed chunks through
 * sendChunks(). Every deferred step holds a QPointer to the socket and does nothing once the
 * socket is gone.
 */
#include "support/loopback_http_server.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <limits>

namespace orvane::test {
namespace {

// Requests of the tests are a line and a few headers.
constexpr qsizetype kMaxRequestHead = 64 * 1024;
// Chunk size used when a chunked body is sent all at once.
constexpr qsizetype kChunkSize = 4096;

// Hex length line, data, CRLF. Ten bytes give "a\r\n" + data + "\r\n", and empty data gives the
// terminating "0\r\n\r\n".
QByteArray chunkOf(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

QByteArray chunkedBody(const QByteArray& body)
{
    QByteArray message;
    // Reserves about 16 bytes of framing per chunk, plus room for the terminator.
    message.reserve(body.size() + body.size() / kChunkSize * 16 + 16);
    // An empty body produces only the terminating chunk.
    for (qsizetype at = 0; at < body.size(); at += kChunkSize)
        message += chunkOf(body.mid(at, kChunkSize));
    return message + chunkOf({});
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Any status not listed gets a generic reason phrase, and the number is still sent as given.
    default: return "Status";
    }
}

}  // namespace

// Per-socket parse state. It is held through a shared_ptr, so a caller's local copy keeps it valid
// even if forget() removes it from m_connections mid-read.
struct LoopbackHttpServer::Connection {
    // Everything read before the blank line is found; it may also hold the start of the body.
    QByteArray head;
    bool headDone = false;
    bool served = false;  // the whole request arrived
    bool pacing = false;  // a paced read is scheduled
    qint64 expected = 0;  // announced body length
    qsizetype index = -1;  // in m_requests
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

// Linear scan that returns the first match, so a repeated header yields only its first value.
QByteArray LoopbackHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LoopbackHttpServer::LoopbackHttpServer()
    : m_server(std::make_unique<QTcpServer>())
{
    // Drains every pending socket, because one signal can stand for several connections.
    connect(m_server.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_connectionCount;
            accept(socket);
        }
    });
    // Port 0 lets the system choose a free port; a failure shows up only through isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::LoopbackHttpServer(const QSslConfiguration& tls)
    : m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    // Counted when the handshake starts: a client that refuses the
    // certificate never becomes a pending connection.
    connect(server.get(), &QSslServer::startedEncryptionHandshake, this, [this] { ++m_connectionCount; });
    // A TLS connection becomes pending once its handshake is done.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // This path does not count the connection, because startedEncryptionHandshake already did.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            accept(socket);
    });
    // Stored only after its signals are connected, because the lambdas reach it through m_server.
    m_server = std::move(server);
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The sockets go with the server; their last signals reach no one.
    m_server->disconnect(this);
    for (QTcpSocket* socket : m_connections.keys())
        socket->disconnect(this);
    // Destroyed explicitly while the other members still exist, since destroying it takes the
    // sockets with it.
    m_server.reset();
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    const char* scheme = m_tls ? "https" : "http";
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(port()).arg(path));
}

// The buffer sizes are applied only in accept(), so set the pace before the client connects.
void LoopbackHttpServer::setReadPace(qint64 bytes, int intervalMs)
{
    m_paceBytes = bytes;
    m_paceIntervalMs = intervalMs;
}

void LoopbackHttpServer::accept(QTcpSocket* socket)
{
    m_connections.insert(socket, std::make_shared<Connection>());
    if (m_paceBytes > 0) {
        // The kernel's buffer too: left to grow, it takes in megabytes at
        // once and the pace would not hold the client back.
        socket->setReadBufferSize(m_paceBytes);
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(m_paceBytes));
    }
    // Connected before deleteLater, so forget() runs while the socket still exists.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // Data can already be buffered before readyRead is connected, as with a TLS socket handed over
    // after its handshake.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void LoopbackHttpServer::forget(QTcpSocket* socket)
{
    // take() removes the entry, so only a connection whose request never finished counts as
    // abandoned, and it counts once.
    const std::shared_ptr<Connection> connection = m_connections.take(socket);
    if (connection && !connection->served) {
        ++m_abandonedCount;
        emit connectionAbandoned();
    }
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket)
{
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    if (m_paceBytes <= 0) {
        // No pace: the budget is unlimited and everything available is consumed now.
        consume(socket, *connection, std::numeric_limits<qint64>::max());
        return;
    }
    // Further readyRead signals during a scheduled chain do not start a second one.
    if (!connection->pacing) {
        connection->pacing = true;
        pacedRead(socket);
    }
}

// One portion now, the next after the pace's interval, until the request is
// complete or the client goes away.
void LoopbackHttpServer::pacedRead(QTcpSocket* socket)
{
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    // At most m_paceBytes are read per tick. The chain reschedules even when nothing arrived, and
    // it stops when the request is served, when the socket is deleted (the guard is null), or when
    // the connection has been forgotten.
    consume(socket, *connection, m_paceBytes);
    if (connection->served) {
        connection->pacing = false;
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(m_paceIntervalMs, this, [this, guard] {
        if (guard)
            pacedRead(guard);
    });
}

void LoopbackHttpServer::consume(QTcpSocket* socket, Connection& connection, qint64 budget)
{
    // Stops once the request is served, so bytes beyond it stay unread in the socket.
    while (budget > 0 && !connection.served && socket->bytesAvailable() > 0) {
        if (!connection.headDone) {
            // Each head read is capped at kMaxRequestHead; readHead() checks the accumulated size.
            const QByteArray data = socket->read(std::min({budget, qint64(kMaxRequestHead), socket->bytesAvailable()}));
            budget -= data.size();
            connection.head += data;
            if (!readHead(socket, connection))
                return;
        } else {
            // QIODevice::read() allocates what it is asked for: ask for
            // what is there.
            const qint64 missing = connection.expected - m_requests[connection.index].bodySize;
            const QByteArray data = socket->read(std::min({budget, missing, socket->bytesAvailable()}));
            budget -= data.size();
            readBody(connection, data);
        }
        // A request without Content-Length expects 0 bytes and finishes as soon as its head is
        // parsed.
        if (connection.headDone && m_requests[connection.index].bodySize >= connection.expected)
            finishRequest(socket, connection);
    }
}

// True once the head is complete (and recorded); what came after it is the
// body's start.
bool LoopbackHttpServer::readHead(QTcpSocket* socket, Connection& connection)
{
    const qsizetype end = connection.head.indexOf("\r\n\r\n");
    if (end < 0) {
        // A head that passes the limit without a blank line drops the connection.
        if (connection.head.size() > kMaxRequestHead)
            socket->abort();
        return false;
    }
    const QByteArray rest = connection.head.mid(end + 4);
    // Lines are split on '\n', and trimming removes the trailing '\r'.
    const QList<QByteArray> lines = connection.head.left(end).split('\n');
    // Request line words: method, then target. Missing words yield empty arrays.
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    Request request{words.value(0), words.value(1)};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    // A missing or non-numeric Content-Length parses as 0, and a negative value is clamped to 0.
    connection.expected = std::max<qint64>(0, request.header("Content-Length").toLongLong());
    connection.headDone = true;
    // The index is taken before the append, so it points at the new entry.
    connection.index = m_requests.size();
    m_requests.append(request);
    // Only the announced length of the leftover bytes belongs to this body.
    readBody(connection, rest.left(connection.expected));
    return true;
}

void LoopbackHttpServer::readBody(Connection& connection, const QByteArray& data)
{
    Request& request = m_requests[connection.index];
    connection.hash.addData(data);
    // Once the running size would pass the limit, the kept bytes are dropped and stay empty,
    // because bodySize only grows. With a limit of 10, six bytes are kept, and the next six (12 in
    // all) clear them.
    if (request.bodySize + data.size() <= m_keptBodyLimit)
        request.body += data;
    else
        request.body.clear();
    request.bodySize += data.size();
}

void LoopbackHttpServer::finishRequest(QTcpSocket* socket, Connection& connection)
{
    // The request is marked served and complete before the signal is emitted, so handlers see the
    // final record.
    connection.served = true;
    Request& request = m_requests[connection.index];
    request.complete = true;
    request.bodySha256 = connection.hash.result().toHex();
    emit requestReceived();
    const QString path = QUrl::fromEncoded(request.target).path();
    // The answer is looked up by the decoded path without its query; an unknown path gets a 404
    // HTML page.
    const Answer answer = m_answers.value(path, Answer{404, "text/html", "<html>not here</html>"});
    // The connection stays open with nothing sent.
    if (answer.silent)
        return;
    if (answer.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    if (answer.delayMs <= 0) {
        reply(socket, answer);
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    // The Answer is captured by value, so a later answer() call for the same path does not affect
    // this reply.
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
    if (answer.headOnly) {
        // Announces a Content-Length but never sends a body or closes, leaving the client waiting.
        socket->write(message + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n");
        return;
    }
    if (answer.chunked && answer.chunkPauseMs > 0) {
        socket->write(message + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // The chunk size is clamped to at least 1, so the chunk chain always advances.
        sendChunks(socket, answer.body, answer.chunkPauseMs, qMax<qsizetype>(1, answer.chunkBytes));
        return;
    }
    if (answer.chunked) {
        message += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunkedBody(answer.body);
    } else {
        // An announced length larger than the body simulates a cut-off answer.
        const qint64 length = answer.announcedLength >= 0 ? answer.announcedLength : answer.body.size();
        message += "Content-Length: " + QByteArray::number(length) + "\r\n";
        message += "Connection: close\r\n\r\n";
        message += answer.body;
    }
    socket->write(message);
    // disconnectFromHost() closes only after the pending write is flushed.
    socket->disconnectFromHost();
}

// One chunk now, the rest after a pause each; the empty chunk ends the body.
void LoopbackHttpServer::sendChunks(QTcpSocket* socket, const QByteArray& body, int pauseMs, qsizetype size)
{
    // Chunks 10 bytes of size 4 as 4, 4 and 2, then the call with an empty body writes the
    // terminator and closes. That is four writes with three pauses.
    socket->write(chunkOf(body.left(size)));
    if (body.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    const QByteArray rest = body.mid(size);
    QTimer::singleShot(pauseMs, this, [this, guard, rest, pauseMs, size] {
        if (guard)
            sendChunks(guard, rest, pauseMs, size);
    });
}

}  // namespace orvane::test

#include "moc_loopback_http_server.cpp"
