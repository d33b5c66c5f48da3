#include "online/soundcloud/upload_manager.h"

#include "online/net/bounded_reader.h"
#include "online/net/request_rules.h"
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/service_answer.h"
#include "online/soundcloud/upload_fields.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace {

// The text parts, in the order they are sent.
constexpr const char* kTextParts[] = {OAUTH_TOKEN, TRACK_TAGS, TRACK_SHARING, TRACK_TITLE, TRACK_LICENSE};

QString field(const char* name)
{
    return QString::fromLatin1(name);
}

// The file's own name (never its folders), with the characters that would
// end or extend the quoted header value percent-encoded.
QByteArray partFileName(const QString& path)
{
    QByteArray name = QFileInfo(path).fileName().toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

QByteArray dispositionOf(const QString& name)
{
    return "form-data; name=\"" + name.toUtf8() + '"';
}

} // namespace

UploadManager::UploadManager(QObject* parent, CommandLineInfo* info)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_info(info)
{
    dj::online::applyRules(*m_network);
    connect(m_network, &QNetworkAccessManager::finished, this, &UploadManager::finishedSlot, Qt::DirectConnection);
    connect(m_network, &QNetworkAccessManager::sslErrors, this, &UploadManager::sslErrorHandler, Qt::DirectConnection);
}

UploadManager::~UploadManager()
{
    // A request still in flight ends with its reply and reports nothing.
    m_network->disconnect(this);
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>())
        reply->disconnect(this);
    delete m_network;
}

QHttpPart UploadManager::AddTextPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", dispositionOf(name));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart UploadManager::AddBinaryPart(const QString& name, const QString& path, QHttpMultiPart* body)
{
    QHttpPart part;
    auto* file = new QFile(path);
    if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        return part;
    }
    file->setParent(body);
    part.setRawHeader("Content-Type", "application/octet-stream");
    part.setRawHeader("Content-Disposition", dispositionOf(name) + "; filename=\"" + partFileName(path) + '"');
    part.setBodyDevice(file);
    return part;
}

void UploadManager::UploadFile()
{
    const QUrl server = SERVER();
    if (server.isEmpty()) {
        qDebug() << "UploadManager: no SoundCloud API address is set up (ORVANE_SOUNDCLOUD_API_URL); nothing is sent";
        emit uploadFinished(false, QString());
        return;
    }
    if (!dj::online::isAllowedUrl(server)) {
        qDebug() << "UploadManager: the SoundCloud API address" << dj::online::loggableUrl(server)
                 << "is not an https address; nothing is sent";
        emit uploadFinished(false, QString());
        return;
    }
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const char* name : kTextParts)
        body->append(AddTextPart(field(name), m_info->getProperty(field(name))));
    body->append(AddBinaryPart(field(ASSET_DATA), m_info->getProperty(field(ASSET_DATA)), body));
    const QString artwork = m_info->getProperty(field(ARTWORK_DATA));
    if (!artwork.isEmpty())
        body->append(AddBinaryPart(field(ARTWORK_DATA), artwork, body));

    QNetworkReply* reply = m_network->post(dj::online::makeRequest(server, dj::online::RequestKind::Upload), body);
    body->setParent(reply);
    new dj::online::BoundedReader(reply);
    connect(reply, &QNetworkReply::uploadProgress, this, &UploadManager::uploadProgressReceived);
    m_reply = reply;
}

void UploadManager::CancelUpload()
{
    if (!m_reply || !m_reply->isRunning())
        return;
    // The abort runs the result handling, which forgets the current reply.
    QNetworkReply* reply = m_reply;
    reply->abort();
    reply->deleteLater();
    m_reply = nullptr;
}

void UploadManager::finishedSlot(QNetworkReply* reply)
{
    if (reply == m_reply)
        m_reply = nullptr;
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });
    if (!dj::online::succeeded(reply)) {
        qDebug() << "upload error:";
        qDebug() << dj::online::loggableError(reply);
        emit uploadFinished(false, QString());
        return;
    }
    readAnswer(reply);
}

void UploadManager::readAnswer(QNetworkReply* reply)
{
    auto* reader = reply->findChild<dj::online::BoundedReader*>();
    bool parsed = true;
    const QVariantMap object = dj::online::parseServiceAnswer(reader ? reader->take() : QByteArray(), parsed).toMap();
    if (!parsed || !object.contains(QStringLiteral("permalink_url"))) {
        emit uploadFinished(true, QStringLiteral("Link not found"));
        return;
    }
    QString link = object.value(QStringLiteral("permalink_url")).toString();
    const bool isPrivate = m_info->getProperty(field(TRACK_SHARING)).compare(field(PRIVATE), Qt::CaseInsensitive) == 0;
    if (isPrivate && object.contains(QStringLiteral("secret_token")))
        link += QLatin1Char('/') + object.value(QStringLiteral("secret_token")).toString();
    emit uploadFinished(true, link);
}

void UploadManager::sslErrorHandler(QNetworkReply* qnr, const QList<QSslError>& errlist)
{
    Q_UNUSED(qnr);
    // The request fails: the token and the recording go to no one but the
    // service itself.
    qDebug() << "---ERROR in UploadManager: sslErrorHandler: ";
    for (const QSslError& error : errlist)
        qDebug().noquote() << QStringLiteral("ssl error: ") + error.errorString();
}

void UploadManager::uploadProgressReceived(qint64 bytesSent, qint64 bytesTotal)
{
    // The network layer ends an upload with a report of (0, 0), which would
    // read as a fall back to nothing sent.
    if (bytesTotal <= 0)
        return;
    emit uploadProgress(bytesSent, bytesTotal);
}

#include "moc_upload_manager.cpp"
