#pragma once
// Reads a reply's answer as it arrives, up to a bound. An answer that grows
// past the bound (or announces a length past it) is given up: the reply is
// aborted, so it finishes with an error, and overflowed() is true.
#include <QtCore/QByteArray>
#include <QtCore/QObject>

class QNetworkReply;

namespace dj::online {

class BoundedReader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kJsonAnswerLimit = 1024 * 1024;

    // Becomes a child of `reply` and reads it from now on.
    explicit BoundedReader(QNetworkReply* reply, qint64 limit = kJsonAnswerLimit);

    bool overflowed() const { return m_overflowed; }
    // The answer read so far, with whatever the reply still holds; empty
    // after an overflow.
    QByteArray take();

private:
    void checkAnnouncedLength();
    void readAvailable();
    void giveUp();

    QNetworkReply* m_reply;
    qint64 m_limit;
    QByteArray m_data;
    bool m_overflowed = false;
};

} // namespace dj::online
