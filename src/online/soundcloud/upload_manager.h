#pragma once
// Sends one recording to the SoundCloud API as a new track: a multipart POST
// of the bag's fields, the audio file and the optional cover (streamed from
// the files), over the request rules of online_net, within an overall time
// limit that grows with the files' size (time_limit.h). Ends each upload with
// exactly one uploadFinished: (true, the new track's link) on success; on a
// failure false with a text saying why, in words that follow "Upload
// failed: " ("the recording ... is empty.", "SoundCloud is not set up.",
// "Link not found" for an answer without the link, and for a failed request
// the words every online client uses (reply_failure.h): "SoundCloud did not
// answer in time (within 33 seconds).", "SoundCloud sent nothing for 60
// seconds.", "SoundCloud answered with status 500.", ...). A cancel alone
// ends with an empty text: the user asked for it.
//
// The recording (and a cover, when one is named) must be a regular,
// non-empty, readable file: a missing file, a FIFO or a device is refused
// before anything is sent. The answer must be a JSON object whose
// "permalink_url" is non-empty text (and whose "secret_token", read for a
// private track, is text when present); any other answer is a failure.
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QHttpPart>
#include <QtNetwork/QSslError>

class CommandLineInfo;
class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

class UploadManager : public QObject {
    Q_OBJECT
public:
    // `info` is not owned and must outlive the upload's result.
    UploadManager(QObject* parent, CommandLineInfo* info);
    ~UploadManager() override;

    // Builds and sends the request from the bag's current values. Without a
    // configured https API address, or with a file that cannot be sent,
    // nothing is sent and the result (false, why) comes at once.
    void UploadFile();
    // Stops the request in flight; its result (false, "") comes before this
    // returns. Does nothing when no request runs.
    void CancelUpload();

    // A text part: the value as UTF-8.
    QHttpPart AddTextPart(const QString& name, const QString& value);
    // A file part streamed from `path`, the opened file a child of `body`;
    // an empty part without headers when the file cannot be read or is not
    // a regular file (a FIFO or a device is never opened).
    QHttpPart AddBinaryPart(const QString& name, const QString& path, QHttpMultiPart* body);

signals:
    void uploadFinished(bool result, QString message);
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);

public slots:
    void finishedSlot(QNetworkReply* reply);
    void sslErrorHandler(QNetworkReply* qnr, const QList<QSslError>& errlist);
    void uploadProgressReceived(qint64 bytesSent, qint64 bytesTotal);

private:
    void readAnswer(QNetworkReply* reply);

    QNetworkAccessManager* m_network;
    QNetworkReply* m_reply = nullptr;
    CommandLineInfo* m_info;
    // True while CancelUpload() aborts the reply: its end is no failure to
    // explain.
    bool m_cancelling = false;
};
