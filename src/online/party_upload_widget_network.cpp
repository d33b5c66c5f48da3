// The network half of the party playlist dialog: the requests to the party
// service. So far the Upload press and show mode only enter the first stage,
// and Cancel closes the dialog.
#include "online/party_upload_widget.h"

#include <QtNetwork/QNetworkReply>

namespace dj {

namespace {

enum Stage { kWaitingForPrivateId = 0, kCancelled = 5 };

}  // namespace

void party_upload_widget::getServerPrivateID() { m_uploadStage = kWaitingForPrivateId; }

void party_upload_widget::checkIfUserHasValidPlaylist() {}

void party_upload_widget::uploadPlaylist() {}

void party_upload_widget::replyFinished(QNetworkReply*) {}

void party_upload_widget::handleError(QString, QString) {}

bool party_upload_widget::shouldCancelIfUserAllreadyHasAValidPlaylist() { return true; }

void party_upload_widget::receiveUploadProgress(qint64, qint64) {}

void party_upload_widget::cancel_button_clicked()
{
    m_uploadStage = kCancelled;
    if (m_currentReply)
        m_currentReply->abort();
    done(0);
}

}  // namespace dj
