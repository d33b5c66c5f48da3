/*
 * Reads a reply into memory as it arrives and stops at a byte bound; as the reply's child it lives
 * and dies with it. Both the announced Content-Length and each readyRead chunk are checked against
 * the bound, and giveUp() aborts the reply once.
 */
#include "online/net/bounded_reader.h"

#include "online/net/request_rules.h"

#include <QtCore/QDebug>
#include <QtNetwork/QNetworkReply>

namespace dj::online {

BoundedReader::BoundedReader(QNetworkReply* reply, qint64 limit)
    : QObject(reply)
    , m_reply(reply)
    , m_limit(limit)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedReader::checkAnnouncedLength);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReader::readAvailable);
}

QByteArray BoundedReader::take()
{
    readAvailable();
    return m_overflowed ? QByteArray() : std::exchange(m_data, QByteArray());
}

void BoundedReader::checkAnnouncedLength()
{
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_limit)
        giveUp();
}

void BoundedReader::readAvailable()
{
    if (m_overflowed)
        return;
    const qint64 available = m_reply->bytesAvailable();
    // With the 1 MiB JSON bound (1048576 bytes), 1,000,000 bytes held plus 60,000 available makes
    // 1,060,000, so the answer is given up before that chunk is read.
    if (m_data.size() + available > m_limit) {
        giveUp();
        return;
    }
    m_data += m_reply->read(available);
}

void BoundedReader::giveUp()
{
    if (m_overflowed)
        return;
    m_overflowed = true;
    m_data.clear();
    qDebug() << "answer larger than" << m_limit << "bytes from" << loggableUrl(m_reply->url()) << "- abandoned";
    if (m_reply->isRunning())
        m_reply->abort();
}

} // namespace dj::online

#include "moc_bounded_reader.cpp"
