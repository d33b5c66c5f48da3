#pragma once
// The party playlist dialog: the DJ names the party playlist and uploads it
// to the party web service (upload mode), or looks up the party already
// published (show mode); then it shows the party's public link, its party
// code, the DJ's master code and a QR code of the link, which can be printed
// or saved as a picture. Run modally by the library browser's party menu,
// which deletes it afterwards.
//
// The dialog's views: before the upload (name field and Upload), during it
// (status and progress) and success (link, codes, QR code, Ok, Print, Save).
// The requests to the service run in the network members, one at a time,
// each sent from the handler of the previous reply. Each has an overall time
// limit (online_net's answerTimeLimitMs(), 30 s; the upload that plus the
// time its body takes at the slowest rate allowed): a service that does not
// answer in time ends the dialog with a box that says so. An answer without
// what the dialog reads from it (the private id as valid text; the party's
// link as text, its code as text or a whole number, in show mode its name
// as text) ends it with the box "Could not parse server reply". Texts from
// the service (codes, names, the answer in a box) show as plain text; the
// link shows escaped (party_link.h). A link too long for a QR code shows the
// success view with a note in the code's place, and Print and Save off.
#include "ui_party_upload_widget.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtWidgets/QDialog>

class QNetworkAccessManager;
class QNetworkReply;
class QShowEvent;

namespace dj {

class party_upload_widget : public QDialog {
    Q_OBJECT
public:
    // `showMode` false: upload the party; true: show the party online (the
    // lookup starts at once).
    party_upload_widget(bool showMode, QWidget* parent);
    ~party_upload_widget() override;

    void showUiBeforeUpload();
    void showUiDuringUpload();
    void showUiAfterUpload();
    // Fills the success view with the party's link, its code and the DJ's
    // master code, draws the link's QR code and shows the view.
    void handleUploadSuccess(QString link, QString partyCode, QString masterCode);

    // The stage of the requests: 0 private id, 1 party check, 2 upload,
    // 3 failed, 5 cancelled, 6 idle.
    int uploadStage() const { return m_uploadStage; }
    // The silence after which a request fails (tests shorten it).
    static void setTransferTimeout(int milliseconds);

public slots:
    void upload_button_clicked();
    void cancel_button_clicked();
    void ok_button_clicked();
    void qr_print_clicked();
    void qr_save_clicked();
    void replyFinished(QNetworkReply* reply);
    void receiveUploadProgress(qint64 bytesSent, qint64 bytesTotal);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The network half: the stages of the requests to the party service.
    void getServerPrivateID();
    void checkIfUserHasValidPlaylist();
    void uploadPlaylist();
    void handleError(QString title, QString text);
    bool shouldCancelIfUserAllreadyHasAValidPlaylist();
    // The service's API base, or a failure box and an empty address.
    QUrl serviceBase();
    // The API base followed by `path`, whose "%1" stands for `segment` as one
    // percent-encoded path segment; empty when the service is not set up.
    QUrl requestUrl(const QString& path, const QString& segment);
    void sendRequest(const QByteArray& method, const QUrl& url, const QByteArray& body = {});
    void handleAnswer(const QVariantMap& answer);
    void handlePrivateId(const QVariantMap& answer, const QString& text);
    void handleParty(const QVariantMap& answer, const QString& text);
    void handleUploadAnswer(const QVariantMap& answer, const QString& text);

    void readPartyUID();
    void setViewVisibility(bool before, bool during, bool success);
    // "%1 with ORVANE Master." with the party name.
    QString masterCaption() const;
    void reportUnsavedPicture(const QString& fileName);

    Ui_party_upload_widget ui;
    QNetworkAccessManager* m_manager = nullptr;
    int m_uploadStage = 6;
    QString m_partyUID;
    QString m_serverPrivateID;
    bool m_showMode = false;
    QNetworkReply* m_currentReply = nullptr;
};

}  // namespace dj
