#pragma once
// An album's cover picture: the file name it has in the user folder's
// "Covers" folder, and the lookup of the picture on the online album
// information service, which saves it under that name.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>

class QNetworkAccessManager;

namespace dj {

// Serves one album: `init`, then `startCoverDownload`, which blocks its
// caller in local event loops until the reply and the picture have come or
// their waits have run out. Replies that come after a wait are handled by
// the same slots. Only http and https picture addresses are fetched.
class CoverImageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceEndpoint = "http://ws.audioscrobbler.com";
    static constexpr const char* kServiceKey = "7c0e2b9f4a1d8e36b05c9a2f7e4d1b83";
    static constexpr qint64 kMaxReplyBytes = qint64(1) << 20;
    static constexpr qint64 kMaxPictureBytes = qint64(20) << 20;
    static constexpr int kDefaultWaitMs = 2000;

    explicit CoverImageFetcher(QObject* parent = nullptr);

    // The file name stem for an album (the third text is not used): the MD5
    // digest, as 32 lower-case hexadecimal digits, of the lower-case album
    // followed by the lower-case artist, both as Latin-1 bytes (other
    // letters become "?"). The cover file is this stem plus ".jpg".
    static QString getCoverFilename(const QString& album, const QString& artist, const QString& unused = {});

    // Artist, album, the folder to save the picture in, and a text kept
    // without use.
    void init(const QString& artist, const QString& album, const QString& target, const QString& extra);
    // Sends the album information request and waits for its reply.
    void startCoverDownload();
    // Runs a local event loop until `sender` emits `signal` (true) or
    // `timeoutMs` has passed (false).
    bool waitForSignal(QObject* sender, const char* signal, int timeoutMs);

    // The service's address (scheme, host and port); tests point it at a
    // local server.
    void setEndpoint(const QUrl& endpoint) { m_endpoint = endpoint; }
    void setReplyWait(int ms) { m_replyWaitMs = ms; }
    void setPictureWait(int ms) { m_pictureWaitMs = ms; }
    // The folder given to `init`, or the saved picture's path once saved.
    QString target() const { return m_target; }
    int lastError() const { return m_lastError; }

public slots:
    void onReplyFinished();
    void gotData(QNetworkReply* reply);
    void setCover(QString address);
    void onFinishedCover();
    void gotCover(QNetworkReply* reply);
    void onError(QNetworkReply::NetworkError code);

private:
    QUrl requestAddress() const;
    QNetworkReply* get(const QUrl& address, qint64 maxBytes);
    void storePicture(QNetworkReply* reply);

    QUrl m_endpoint{QString::fromLatin1(kServiceEndpoint)};
    int m_replyWaitMs = kDefaultWaitMs;
    int m_pictureWaitMs = kDefaultWaitMs;
    QString m_target;
    int m_lastError = QNetworkReply::NoError;
    QPointer<QNetworkAccessManager> m_network;
    QString m_replyText;
    QByteArray m_pictureBytes;
    QString m_album;
    QString m_artist;
    QString m_extra;
};

}  // namespace dj
