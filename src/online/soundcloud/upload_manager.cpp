#include "online/soundcloud/upload_manager.h"

#include "online/net/bounded_reader.h"
#include "online/net/reply_failure.h"
#include "online/net/request_rules.h"
#include "online/net/time_limit.h"
#include "online/soundcloud/command_line_info.h"
#include "online/soundcloud/service_answer.h"
#include "online/soundcloud/upload_fields.h"

#include "app/base/outside_input.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QScopedValueRollback>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <utility>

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

const QString kUploadService = QStringLiteral("SoundCloud");

// Why the file at `path` cannot be sent (`what`: "recording" or "cover"), or
// an empty text when it is a regular, non-empty, readable file. A FIFO or a
// device would be read without end or give nothing.
QString unsendableFile(const QString& what, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return UploadManager::tr("the %1 \"%2\" does not exist.").arg(what, shown);
    if (!info.isFile())
        return UploadManager::tr("the %1 \"%2\" is not a regular file.").arg(what, shown);
    if (info.size() <= 0)
        return UploadManager::tr("the %1 \"%2\" is empty.").arg(what, shown);
    if (!info.isReadable())
        return UploadManager::tr("the %1 \"%2\" cannot be read.").arg(what, shown);
    return QString();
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
    // Opened only as a regular file and without blocking: a FIFO put in the
    // file's place after the look in UploadFile() would block a plain open.
    QHttpPart part;
    auto* file = new QFile;
    QString error;
    if (dj::openRegularFile(path, *file, error) != dj::OutsideOpen::Opened) {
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
        emit uploadFinished(false, tr("%1 is not set up.").arg(kUploadService));
        return;
    }
    if (!dj::online::isAllowedUrl(server)) {
        qDebug() << "UploadManager: the SoundCloud API address" << dj::online::loggableUrl(server)
                 << "is not an https address; nothing is sent";
        emit uploadFinished(false, tr("%1's address is not an https address.").arg(kUploadService));
        return;
    }
    // The files are checked before anything is sent: a request without the
    // audio would still create a track.
    const QString audio = m_info->getProperty(field(ASSET_DATA));
    const QString artwork = m_info->getProperty(field(ARTWORK_DATA));
    const auto refuse = [this](const QString& refusal) {
        qDebug().noquote() << "UploadManager: nothing is sent:" << refusal;
        emit uploadFinished(false, refusal);
    };
    QString refusal = unsendableFile(tr("recording"), audio);
    if (refusal.isEmpty() && !artwork.isEmpty())
        refusal = unsendableFile(tr("cover picture"), artwork);
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const char* name : kTextParts)
        body->append(AddTextPart(field(name), m_info->getProperty(field(name))));
    qint64 bytes = 0;
    const std::pair<const char*, QString> files[] = {{ASSET_DATA, audio}, {ARTWORK_DATA, artwork}};
    for (const auto& [name, path] : files) {
        if (path.isEmpty())
            continue;
        const qsizetype opened = body->findChildren<QFile*>().size();
        const QHttpPart part = AddBinaryPart(field(name), path, body);
        if (body->findChildren<QFile*>().size() == opened) {
            delete body;
            refuse(tr("the file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path)));
            return;
        }
        bytes += QFileInfo(path).size();
        body->append(part);
    }

    QNetworkReply* reply = m_network->post(dj::online::makeRequest(server, dj::online::RequestKind::Upload), body);
    body->setParent(reply);
    new dj::online::BoundedReader(reply);
    dj::online::limitTime(reply, dj::online::uploadTimeLimitMs(bytes));
    connect(reply, &QNetworkReply::uploadProgress, this, &UploadManager::uploadProgressReceived);
    m_reply = reply;
}

void UploadManager::CancelUpload()
{
    if (!m_reply || !m_reply->isRunning())
        return;
    // The abort runs the result handling, which forgets the current reply
    // and reports the cancel without a reason.
    QNetworkReply* reply = m_reply;
    const QScopedValueRollback<bool> cancelling(m_cancelling, true);
    reply->abort();
    reply->deleteLater();
    m_reply = nullptr;
}

void UploadManager::finishedSlot(QNetworkReply* reply)
{
    if (reply == m_reply)
        m_reply = nullptr;
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });
    if (m_cancelling) {
        qDebug() << "upload cancelled";
        emit uploadFinished(false, QString());
        return;
    }
    const QString failure = dj::online::failureText(reply, kUploadService);
    if (!failure.isEmpty()) {
        qDebug() << "upload error:";
        qDebug().noquote() << failure << dj::online::loggableError(reply);
        emit uploadFinished(false, failure);
        return;
    }
    readAnswer(reply);
}

void UploadManager::readAnswer(QNetworkReply* reply)
{
    auto* reader = reply->findChild<dj::online::BoundedReader*>();
    bool parsed = true;
    const QVariant value = dj::online::parseServiceAnswer(reader ? reader->take() : QByteArray(), parsed);
    const QVariantMap object = value.toMap();
    const QVariant permalink = object.value(QStringLiteral("permalink_url"));
    const QVariant secret = object.value(QStringLiteral("secret_token"));
    const bool isPrivate = m_info->getProperty(field(TRACK_SHARING)).compare(field(PRIVATE), Qt::CaseInsensitive) == 0;
    // The link is the one thing read from the answer: without it as text
    // (a web page, no JSON, another type) the upload has no result to show.
    const bool readable = parsed && value.typeId() == QMetaType::QVariantMap
        && permalink.typeId() == QMetaType::QString && !permalink.toString().isEmpty()
        && (!isPrivate || !secret.isValid() || secret.typeId() == QMetaType::QString);
    if (!readable) {
        qDebug() << "upload error:";
        qDebug() << "the answer holds no link";
        emit uploadFinished(false, tr("Link not found"));
        return;
    }
    QString link = permalink.toString();
    if (isPrivate && secret.isValid())
        link += QLatin1Char('/') + secret.toString();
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
