#pragma once
// The client of the SoundCloud web API for one account profile: builds the
// address of the service's connect page, takes the access token out of the
// address the login page redirects to, asks the API for the account and its
// sharing connections, reads the answers into the profile and downloads the
// avatar picture. Each answer read ends with ProfileUpdated(); each account
// or connections request that fails ends with RequestFailed(why) instead and
// changes nothing.
//
// Requests follow the rules of online_net (https, or http to this machine;
// no redirect off the origin; 60 s of silence; a whole request at most
// answerTimeLimitMs(), 30 s; answers of at most 1 MiB, the avatar at most
// 2 MiB). A certificate problem fails the request. Log lines never show the
// token.
//
// An account or connections answer is read when it is JSON: an object, or
// an array (maybe empty) of items. An account item's "username" and
// "avatar_url" must be text and its "id" a number or text; a connection item
// with a "display_name" or "type" that is not text is left out like an
// incomplete one. Any other answer (a web page, no JSON, a bare value, an
// empty object, a member of another type) fails as unreadable. A failed
// avatar download is only logged: the account goes on without its picture.
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QSslError>

class QNetworkAccessManager;
class QNetworkReply;
class SoundCloudProfile;

class SoundCloudManager : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kAvatarAnswerLimit = 2 * 1024 * 1024;

    // `profile` is not owned; a profile deleted by its owner reads as none.
    SoundCloudManager(QObject* parent, SoundCloudProfile* profile);
    // Aborts the requests in flight; they report nothing.
    ~SoundCloudManager() override;

    void SetCurrentProfile(SoundCloudProfile* profile);
    SoundCloudProfile* GetCurrentProfile() const;

    // The connect page ("/connect" on the connect host) with the login
    // parameters; empty when no connect host is set up.
    QUrl GetAuthentificationUrl() const;
    // `base`, then "?" and the parameters in ascending key order as
    // key=value joined by "&" (keys and values percent-encoded, ":" and "/"
    // left as they are); the base alone for no parameters.
    static QUrl BuildUrlWithParameters(const QString& base, const QMap<QString, QString>& parameters);

    // Takes the access token from the address the login page redirected to
    // (the last item whose key contains "access_token", in the query or the
    // fragment; the previous token when there is none), then asks for the
    // account and its connections. Nothing without a profile.
    void SendRequestForProfile(const QUrl& redirect);
    // GET "/me.json" with the token; replaces the previous account request.
    void SendRequestForProfile(const QString& token);
    // GET "/me/connections.json" with the token; replaces the previous
    // connections request.
    void SendRequestForConnections(const QString& token);
    // A GET of `address`, or null (and nothing sent) for an address that is
    // neither https nor http to this machine.
    QNetworkReply* sendRequest(const QString& address);
    // Downloads the avatar picture into the profile, replacing the previous
    // avatar request. An address that is neither https nor http to this
    // machine is skipped.
    void SendRequestForAvatar(const QUrl& address);

    void setJsonResult(const QList<QVariant>& items) { m_jsonResult = items; }
    QList<QVariant> getJsonResult() const { return m_jsonResult; }
    // Reads the JSON result into the profile (account fields, sharing
    // connections) and emits ProfileUpdated(). Nothing without a profile.
    void UpdateProfile();

signals:
    void ProfileUpdated();
    // An account or connections request failed: `message` says why in words
    // for the user ("SoundCloud did not answer in time (within 30
    // seconds).", "The answer of SoundCloud could not be read.").
    void RequestFailed(QString message);

public slots:
    void sslErrorHandler(QNetworkReply* reply, const QList<QSslError>& errors);
    void finishedSlot(QNetworkReply* reply);
    void downloadAvatarFinished();

private:
    QNetworkAccessManager* network();
    QNetworkReply* get(const QUrl& url, qint64 answerLimit);
    void release(QPointer<QNetworkReply>& held);
    QNetworkReply* requestApi(const QString& path, const QString& token);
    void readAccount(const QVariantMap& item);
    // Why `reply` failed in words for the user (reply_failure.h), or an
    // empty text when it succeeded (its answer still to be read).
    QString failureOf(QNetworkReply* reply) const;

    QNetworkAccessManager* m_network = nullptr;
    QList<QVariant> m_jsonResult;
    QPointer<SoundCloudProfile> m_profile;
    QPointer<QNetworkReply> m_profileReply;
    QPointer<QNetworkReply> m_connectionsReply;
    QPointer<QNetworkReply> m_avatarReply;
};
