/*
 * Looks up an album's cover on an online album information service and saves it as a JPEG in a
 * target folder. After init, startCoverDownload sends the album query and blocks in a local event
 * loop. onReplyFinished then reads a picture address out of the reply and passes it to setCover,
 * which fetches the picture the same blocking way. onFinishedCover or gotCover hand the finished
 * reply to storePicture, which decodes and saves it. Every download goes through get, which aborts
 * a reply once it passes its byte limit.
 */
#include "library/db/covers/cover_image_fetcher.h"

#include "library/db/covers/cover_reply.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QEventLoop>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

namespace dj {
namespace {

// Largest decoded picture, in MiB: a cover is a few hundred pixels square.
constexpr int kPictureAllocationLimitMb = 128;
// Name of a dynamic property that get sets on a reply it aborted at its limit; readBody refuses
// such a reply even when some bytes arrived.
const char* const kOverLimit = "orvane_over_limit";

QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// The body of a finished reply, or nothing when it failed or was cut off
// at its size limit.
bool readBody(QNetworkReply* reply, qint64 maxBytes, QByteArray& body)
{
    if (reply->error() != QNetworkReply::NoError || reply->property(kOverLimit).toBool())
        return false;
    // One byte more than allowed is read. With a limit of 10, an 11-byte result shows the body was
    // longer, so it is refused rather than silently cut.
    body = reply->read(maxBytes + 1);
    return body.size() <= maxBytes;
}

QImage decodePicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the bytes alone. A picture whose decoded size would pass the
    // allocation limit makes read return a null image, which storePicture skips.
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    return reader.read();
}

}  // namespace

CoverImageFetcher::CoverImageFetcher(QObject* parent) : QObject(parent) {}

QString CoverImageFetcher::getCoverFilename(const QString& album, const QString& artist, const QString&)
{
    // The album comes first with no separator, so album "ab" with artist "c" and album "a" with
    // artist "bc" both hash "abc" and share one file name.
    const QByteArray bytes = album.toLower().toLatin1() + artist.toLower().toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

void CoverImageFetcher::init(const QString& artist, const QString& album, const QString& target, const QString& extra)
{
    m_artist = artist;
    m_album = album;
    m_target = target;
    m_extra = extra;
}

QUrl CoverImageFetcher::requestAddress() const
{
    // Values fully percent-encoded, so that "&", "?", "#" and "+" reach the
    // service as parts of the artist or album.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("method"), QStringLiteral("album.getinfo"));
    query.addQueryItem(QStringLiteral("api_key"), QString::fromLatin1(kServiceKey));
    if (!m_artist.isEmpty())
        query.addQueryItem(QStringLiteral("artist"), encoded(m_artist));
    if (!m_album.isEmpty())
        query.addQueryItem(QStringLiteral("album"), encoded(m_album));
    QUrl address = m_endpoint;
    address.setPath(QStringLiteral("/2.0/"));
    address.setQuery(query);
    return address;
}

QNetworkReply* CoverImageFetcher::get(const QUrl& address, qint64 maxBytes)
{
    QNetworkReply* reply = m_network->get(QNetworkRequest(address));
    // The reply is the connection's context, so the check ends with the reply. While the size is
    // unknown, total is -1, so only the bytes received count.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            reply->setProperty(kOverLimit, true);
            reply->abort();
        }
    });
    return reply;
}

void CoverImageFetcher::startCoverDownload()
{
    // Makes a new manager, owned by this object, on every call.
    m_network = new QNetworkAccessManager(this);
    QNetworkReply* reply = get(requestAddress(), kMaxReplyBytes);
    connect(reply, &QNetworkReply::errorOccurred, this, &CoverImageFetcher::onError);
    connect(reply, &QNetworkReply::finished, this, &CoverImageFetcher::onReplyFinished);
    waitForSignal(reply, SIGNAL(finished()), m_replyWaitMs);
}

bool CoverImageFetcher::waitForSignal(QObject* sender, const char* signal, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(sender, signal, &loop, SLOT(quit()));
    timer.start(timeoutMs);
    loop.exec();
    // The single-shot timer is still running only if the signal quit the loop first. With a 2000
    // ms wait, a reply after 300 ms gives true, and no reply by 2000 ms gives false.
    return timer.isActive();
}

void CoverImageFetcher::onReplyFinished()
{
    // sender() is null when the slot is called directly rather than through a signal, so nothing
    // is done then.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    QByteArray body;
    if (reply == nullptr || !readBody(reply, kMaxReplyBytes, body))
        return;
    m_replyText = QString::fromUtf8(body);
    const QString address = coverPictureAddress(m_replyText, CoverSizes::ExtraLargeOnly);
    if (!address.isEmpty())
        setCover(address);
}

void CoverImageFetcher::gotData(QNetworkReply* reply)
{
    QByteArray body;
    if (reply == nullptr || !readBody(reply, kMaxReplyBytes, body))
        return;
    // The held text plus the new body may not pass the reply limit, so repeated calls can't grow
    // m_replyText without end.
    if (m_replyText.size() + body.size() > kMaxReplyBytes)
        return;
    m_replyText += QString::fromUtf8(body);
    const QString address = coverPictureAddress(m_replyText, CoverSizes::LargeOrLarger);
    if (!address.isEmpty())
        setCover(address);
}

void CoverImageFetcher::setCover(QString address)
{
    // The address comes from the reply: only web addresses are fetched, so a
    // reply can neither copy a local file nor reach another kind of service.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return;
    // onFinishedCover schedules the manager's deletion, which nulls the pointer, so a later
    // picture fetch makes a new one.
    if (m_network.isNull())
        m_network = new QNetworkAccessManager(this);
    // Cleared first so that a failed fetch leaves no bytes of an earlier picture.
    m_pictureBytes.clear();
    QNetworkReply* reply = get(url, kMaxPictureBytes);
    connect(reply, &QNetworkReply::finished, this, &CoverImageFetcher::onFinishedCover);
    waitForSignal(reply, SIGNAL(finished()), m_pictureWaitMs);
}

void CoverImageFetcher::onFinishedCover()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // deleteLater takes effect only once control is back in an event loop, so storePicture below
    // can still read the reply.
    if (m_network)
        m_network->deleteLater();
    if (reply != nullptr)
        storePicture(reply);
}

void CoverImageFetcher::gotCover(QNetworkReply* reply)
{
    if (reply != nullptr)
        storePicture(reply);
}

void CoverImageFetcher::storePicture(QNetworkReply* reply)
{
    if (!readBody(reply, kMaxPictureBytes, m_pictureBytes)) {
        m_pictureBytes.clear();
        return;
    }
    m_target += QLatin1Char('/') + getCoverFilename(m_album, m_artist) + QStringLiteral(".jpg");
    const QImage picture = decodePicture(m_pictureBytes);
    if (picture.isNull())
        return;
    // Written aside and renamed: a failed save leaves no partial picture.
    QSaveFile file(m_target);
    // Nothing is committed unless opening, JPEG encoding and flushing all succeed; an uncommitted
    // QSaveFile drops its temporary file.
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "JPG") && file.flush())
        file.commit();
}

void CoverImageFetcher::onError(QNetworkReply::NetworkError code) { m_lastError = code; }

}  // namespace dj

#include "moc_cover_image_fetcher.cpp"
