// The network half of the party playlist dialog: the requests to the party
// service, one at a time, each sent from the handler of the previous answer.
// The service is reached over TLS (plain http to this machine only), at the
// API base ORVANE_PARTY_URL; without one nothing is sent.
#include "online/party_upload_widget.h"

#include "library/db/playlist_database.h"
#include "online/net/bounded_reader.h"
#include "online/net/request_rules.h"
#include "online/net/service_addresses.h"
#include "online/net/time_limit.h"
#include "online/party/party_body.h"
#include "online/party/party_reply.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QMessageBox>

#ifndef ORVANE_PRODUCT_NAME
// Used only when the build does not define the product name; kAgent joins it with the version
// string.
#define ORVANE_PRODUCT_NAME "ORVANE 40"
#endif
#ifndef ORVANE_VERSION_STRING
#define ORVANE_VERSION_STRING "2.0.99 build 4563"
#endif

namespace dj {

namespace {

enum Stage {
    kWaitingForPrivateId = 0,
    kWaitingForParty = 1,
    kWaitingForUpload = 2,
    kFailed = 3,
    kCancelled = 5,
    kIdle = 6,
};

// Progress bar values: 100 once the party check starts, 200 once the upload starts, and the
// upload's own share adds up to 800 more.
constexpr int kPartyCheckProgress = 100;
constexpr int kUploadStartProgress = 200;
constexpr int kUploadProgressSpan = 800;

// Sent as both the User-Agent and the X-Custom-User-Agent header of every request from
// sendRequest.
constexpr char kAgent[] = ORVANE_PRODUCT_NAME " " ORVANE_VERSION_STRING;

// Shared by every dialog; setTransferTimeout changes it for requests sent afterwards.
int s_transferTimeoutMs = online::kTransferTimeoutMs;

// The base followed by `path`, in which "%1" stands for `segment` as one
// percent-encoded path segment.
QUrl partyUrl(const QUrl& base, const QString& path, const QString& segment)
{
    QUrl url = online::serviceUrl(base, QString());
    // QUrl::toPercentEncoding also encodes '/', so the segment stays one path level: "a/b" becomes
    // "a%2Fb", and "dj/%1" gives ".../dj/a%2Fb".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    // The base's path is taken fully encoded and set in StrictMode, so the %-escapes of the
    // segment are kept as they are and not encoded a second time.
    url.setPath(url.path(QUrl::FullyEncoded) + path.arg(encoded), QUrl::StrictMode);
    return url;
}

}  // namespace

void party_upload_widget::setTransferTimeout(int milliseconds) { s_transferTimeoutMs = milliseconds; }

QUrl party_upload_widget::serviceBase()
{
    const QUrl base = online::partyUrl();
    if (!base.isEmpty() && online::isAllowedUrl(base))
        return base;
    // An empty base means no address is set up; a non-empty one failed online::isAllowedUrl.
    const QString text = base.isEmpty() ? tr("The party service is not set up.")
                                        : tr("The party service's address is not an https address.");
    if (m_showMode) {
        // Shown once exec() runs: closing the dialog before would not stop
        // the browser's exec() from showing it.
        QTimer::singleShot(0, this, [this, text] { handleError(tr("Party service"), text); });
    } else {
        // In upload mode the dialog is already running, so the box and done(0) happen at once.
        handleError(tr("Party service"), text);
    }
    return QUrl();
}

QUrl party_upload_widget::requestUrl(const QString& path, const QString& segment)
{
    const QUrl base = serviceBase();
    // An empty result tells the caller that serviceBase has already shown the failure and ended
    // the dialog.
    return base.isEmpty() ? QUrl() : partyUrl(base, path, segment);
}

void party_upload_widget::sendRequest(const QByteArray& method, const QUrl& url, const QByteArray& body)
{
    // Nothing is sent and m_currentReply stays as it was; the failure box has already been raised
    // by serviceBase.
    if (url.isEmpty())
        return;
    // Only the playlist upload uses PUT, so it alone gets the upload request kind, the JSON
    // headers and the body-sized time limit.
    const bool upload = method == "PUT";
    QNetworkRequest request =
        online::makeRequest(url, upload ? online::RequestKind::Upload : online::RequestKind::Get);
    // Qt's transfer timeout aborts the reply once no data has moved for this long. It is separate
    // from the overall limit set by online::limitTime.
    request.setTransferTimeout(s_transferTimeoutMs);
    request.setRawHeader("User-Agent", kAgent);
    request.setRawHeader("X-Custom-User-Agent", kAgent);
    if (upload) {
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    }
    QNetworkReply* reply = upload ? m_manager->put(request, body) : m_manager->get(request);
    // replyFinished finds this reader again with findChild on the reply and reads the answer from
    // it.
    new online::BoundedReader(reply);
    online::limitTime(reply, upload ? online::uploadTimeLimitMs(body.size()) : online::answerTimeLimitMs());
    connect(reply, &QNetworkReply::uploadProgress, this, &party_upload_widget::receiveUploadProgress);
    // Kept so that cancel_button_clicked can abort the request in flight.
    m_currentReply = reply;
}

void party_upload_widget::getServerPrivateID()
{
    m_uploadStage = kWaitingForPrivateId;
    sendRequest("GET", requestUrl(QStringLiteral("dj/%1"), m_partyUID));
}

void party_upload_widget::checkIfUserHasValidPlaylist()
{
    ui._uploadPartyProgressBar->setValue(kPartyCheckProgress);
    m_uploadStage = kWaitingForParty;
    sendRequest("GET", requestUrl(QStringLiteral("%1/playlist/"), m_serverPrivateID));
}

void party_upload_widget::uploadPlaylist()
{
    ui._uploadPartyProgressBar->setValue(kUploadStartProgress);
    m_uploadStage = kWaitingForUpload;
    const dbase::TrackList tracks = dbase::HPlaylistDatabase::getInstance()->trackList(0);
    const QUrl url = requestUrl(QStringLiteral("%1/playlist/upload"), m_serverPrivateID);
    if (!url.isEmpty())
        sendRequest("PUT", url, party::uploadBody(ui._partyNameLineEdit->text(), tracks));
}

void party_upload_widget::replyFinished(QNetworkReply* reply)
{
    // Cleared first, so that a Cancel during one of the failure boxes below does not abort a reply
    // that has already finished.
    m_currentReply = nullptr;
    // The checks run in order: time limit, oversized answer, HTTP failure, then parsing. Only an
    // answer that passes all four reaches the stage handlers.
    if (online::timedOut(reply)) {
        handleError(tr("Party service"),
                    online::notInTimeText(tr("The party service"), online::timeLimitOf(reply)));
        return;
    }
    auto* reader = reply->findChild<online::BoundedReader*>();
    if (reader && reader->overflowed()) {
        handleError(tr("Could not parse server reply"), tr("The server's answer is too large."));
        return;
    }
    if (!online::succeeded(reply)) {
        handleError(tr("The server returned error "), online::loggableError(reply, {m_partyUID, m_serverPrivateID}));
        return;
    }
    // The text comes from the bounded reader when there is one, and from the reply otherwise.
    const QString text = party::answerText(reader ? reader->take() : reply->readAll());
    const std::optional<QVariantMap> answer = party::answerObject(text);
    if (!answer) {
        // At most party::kShownAnswerLength characters of the answer are shown in the box.
        handleError(tr("Could not parse server reply"), text.left(party::kShownAnswerLength));
        return;
    }
    qDebug() << "upload stage: " << m_uploadStage;
    // Each stage's handler sends the next request. Once the stage is failed, cancelled or idle, a
    // late answer is ignored.
    switch (m_uploadStage) {
    case kWaitingForPrivateId:
        handlePrivateId(*answer, text);
        break;
    case kWaitingForParty:
        handleParty(*answer, text);
        break;
    case kWaitingForUpload:
        handleUploadAnswer(*answer, text);
        break;
    default:
        break;
    }
}

void party_upload_widget::handlePrivateId(const QVariantMap& answer, const QString& text)
{
    const party::PrivateIdAnswer privateId = party::readPrivateId(answer);
    if (!privateId.valid) {
        handleError(tr("Could not parse server reply"), text.left(party::kShownAnswerLength));
        return;
    }
    m_serverPrivateID = privateId.privateId;
    // The private id must be stored before this call, because the party check's URL is built from
    // it.
    checkIfUserHasValidPlaylist();
}

void party_upload_widget::handleParty(const QVariantMap& answer, const QString& text)
{
    const party::PartyAnswer party = party::readParty(answer);
    // Show mode never uploads. It shows an existing party or fails.
    if (m_showMode) {
        if (!party.active) {
            handleError(tr("No playlist"), tr("No playlist uploaded to server"));
            return;
        }
        // The party shown is the answer's: without its link and code as the
        // dialog reads them there is nothing to show.
        if (!party.complete || !party::isTextMember(answer, QStringLiteral("name"))) {
            handleError(tr("Could not parse server reply"), text.left(party::kShownAnswerLength));
            return;
        }
        // The name shown comes from the answer, because the DJ did not type one in show mode.
        ui._partyNameLineEdit->setText(party.name);
        handleUploadSuccess(party.link, party.code, m_serverPrivateID);
        return;
    }
    // In upload mode an active party needs the DJ's consent to be replaced. Cancel ends the dialog
    // with the stage idle, not failed. An inactive party, or Yes, goes on to the upload.
    if (party.active && shouldCancelIfUserAllreadyHasAValidPlaylist()) {
        m_uploadStage = kIdle;
        done(0);
        return;
    }
    uploadPlaylist();
}

void party_upload_widget::handleUploadAnswer(const QVariantMap& answer, const QString& text)
{
    // The upload's answer is read with the same reader as the party check. Only its link and code
    // are required; no name is needed.
    const party::PartyAnswer party = party::readParty(answer);
    if (!party.complete) {
        handleError(tr("Could not parse server reply"), text.left(party::kShownAnswerLength));
        return;
    }
    handleUploadSuccess(party.link, party.code, m_serverPrivateID);
}

void party_upload_widget::handleError(QString title, QString text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    // The text may be the service's answer: shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // The stage is set to failed only after the box is closed. done(0) then ends the dialog's
    // exec() with 0.
    m_uploadStage = kFailed;
    done(0);
}

bool party_upload_widget::shouldCancelIfUserAllreadyHasAValidPlaylist()
{
    QMessageBox box(QMessageBox::Question, tr("Playlist exists"), tr("You have already a Party. Replace it?"),
                    QMessageBox::Yes | QMessageBox::Cancel, this);
    // Any answer other than Yes, including closing the box, counts as a cancel.
    return box.exec() != QMessageBox::Yes;
}

void party_upload_widget::receiveUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // When Qt does not know the total, it reports -1, and a total of 0 would mean dividing by
    // zero, so the bar is left as it is.
    if (bytesTotal <= 0)
        return;
    // For example, 400 of 1600 bytes sent gives 200 + 800 × 0.25 = 400.
    ui._uploadPartyProgressBar->setValue(
        int(kUploadStartProgress + double(kUploadProgressSpan) * double(bytesSent) / double(bytesTotal)));
}

void party_upload_widget::cancel_button_clicked()
{
    // The stage is set before the abort, so a finished signal raised by the abort finds the dialog
    // already cancelled.
    m_uploadStage = kCancelled;
    if (m_currentReply)
        m_currentReply->abort();
    done(0);
}

}  // namespace dj
