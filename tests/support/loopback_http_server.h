#pragma once
// A small HTTP server on 127.0.0.1 for the tests of network clients: it
// answers each request path with a canned answer and records every request
// it receives, so that a test sees exactly what the client sent and that no
// request left the machine.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

namespace orvane::test {

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/xml";
        QByteArray body;
        bool silent = false;  // read the request, never answer
        int delayMs = 0;      // answer after this long
        QList<QPair<QByteArray, QByteArray>> headers{};  // further header lines ("Location", ...)
        bool chunked = false;          // the body in chunks, with no length announced
        int chunkPauseMs = 0;          // a pause before each further chunk
        qint64 announcedLength = -1;   // a Content-Length other than the body's (a cut answer)
    };
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
    };

    LoopbackHttpServer();
    // True when listening on 127.0.0.1 (a free port).
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = {}) const;
    // The answer for requests to `path` (without the query); other paths
    // get 404.
    void answer(const QString& path, const Answer& answer) { m_answers.insert(path, answer); }
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Answer& answer);
    void sendChunks(QTcpSocket* socket, const QByteArray& body, int pauseMs);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QList<Request> m_requests;
};

}  // namespace orvane::test
