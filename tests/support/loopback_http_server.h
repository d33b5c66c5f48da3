#pragma once
// A small HTTP server on 127.0.0.1 for the tests of network clients: it
// answers each request path with a canned answer and records every request
// it receives (line, headers and body), so that a test sees exactly what the
// client sent and that no request left the machine. It can listen with TLS
// (see support/test_certificates.h) and can read request bodies at a set
// pace.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QTcpServer>

#include <memory>

class QTcpSocket;

namespace orvane::test {

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    using Header = QPair<QByteArray, QByteArray>;
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/xml";
        QByteArray body{};
        bool silent = false;  // read the request, never answer
        int delayMs = 0;      // answer after this long
        QList<Header> headers{};  // further header lines ("Location", ...)
        bool chunked = false;          // the body in chunks, with no length announced
        int chunkPauseMs = 0;          // a pause before each further chunk
        qint64 announcedLength = -1;   // a Content-Length other than the body's (a cut answer)
        qsizetype chunkBytes = 4096;   // the size of each chunk sent after a pause
        bool headOnly = false;         // the status line and headers, then nothing while the connection lasts
        bool hangUp = false;           // read the request, then close the connection without a word
    };
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
        QList<Header> headers{};
        // The body as received (Content-Length bodies only): the bytes
        // themselves while within keptBodyLimit(), else empty; its size and
        // SHA-256 (hex) always.
        QByteArray body{};
        qint64 bodySize = 0;
        QByteArray bodySha256{};
        bool complete = false;  // the whole announced body arrived

        // The first header of that name (case ignored), empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    // Plain HTTP.
    LoopbackHttpServer();
    // HTTPS with `tls` (its local certificate and key).
    explicit LoopbackHttpServer(const QSslConfiguration& tls);
    ~LoopbackHttpServer() override;

    // True when listening on 127.0.0.1 (a free port).
    bool isListening() const { return m_server->isListening(); }
    quint16 port() const { return m_server->serverPort(); }
    // "http://127.0.0.1:<port>" (https with TLS) followed by `path`.
    QUrl url(const QString& path = {}) const;
    // The answer for requests to `path` (without the query); other paths
    // get 404.
    void answer(const QString& path, const Answer& answer) { m_answers.insert(path, answer); }
    const QList<Request>& requests() const { return m_requests; }

    // Reads request data at most `bytes` per `intervalMs` (0 bytes: as fast
    // as it comes).
    void setReadPace(qint64 bytes, int intervalMs);
    // Bodies up to this size are kept in requests() (default 16 MiB).
    void setKeptBodyLimit(qint64 bytes) { m_keptBodyLimit = bytes; }
    qint64 keptBodyLimit() const { return m_keptBodyLimit; }
    // Connections accepted (with TLS: whose handshake started).
    int connectionCount() const { return m_connectionCount; }
    // Connections the client closed before its request was complete.
    int abandonedCount() const { return m_abandonedCount; }

signals:
    void requestReceived();
    void connectionAbandoned();

private:
    struct Connection;

    void accept(QTcpSocket* socket);
    void readFrom(QTcpSocket* socket);
    void pacedRead(QTcpSocket* socket);
    void consume(QTcpSocket* socket, Connection& connection, qint64 budget);
    bool readHead(QTcpSocket* socket, Connection& connection);
    void readBody(Connection& connection, const QByteArray& data);
    void finishRequest(QTcpSocket* socket, Connection& connection);
    void forget(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Answer& answer);
    void sendChunks(QTcpSocket* socket, const QByteArray& body, int pauseMs, qsizetype size);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    qint64 m_paceBytes = 0;
    int m_paceIntervalMs = 0;
    qint64 m_keptBodyLimit = 16 * 1024 * 1024;
    int m_connectionCount = 0;
    int m_abandonedCount = 0;
};

}  // namespace orvane::test
