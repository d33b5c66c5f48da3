/*
 * Talks to the SoundCloud API for one profile. It builds the sign-in address, takes the access
 * token from the redirect, and fetches /me.json and /me/connections.json with it. It fills the
 * profile from the answers, which also triggers the avatar download. Each kind of request has one
 * held reply, and release aborts the earlier one before a new one goes out. Every API answer
 * reaches finishedSlot through the network manager, which checks failure and shape before
 * UpdateProfile writes to the profile. The avatar has its own slot.
 */
#include "online/soundcloud/soundcloud_manager.h"

#include "online/net/bounded_reader.h"
#include "online/net/reply_failure.h"
#include "online/net/request_rules.h"
#include "online/net/service_addresses.h"
#include "online/net/time_limit.h"
#include "online/soundcloud/scloud_share_con.h"
#include "online/soundcloud/service_answer.h"
#include "online/soundcloud/soundcloud_profile.h"
#include "online/soundcloud/upload_fields.h"

#include <QtCore/QDebug>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cmath>

namespace {

// Characters a parameter keeps as they are (beside letters, digits and
// "-._~"), so that an address given as a value stays readable.
const QByteArray kKeptInParameters = QByteArrayLiteral(":/");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

const QString kAccountService = QStringLiteral("SoundCloud");

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool isNumberOrText(const QVariant& value)
{
    // Text and the three number types pass; a boolean, null, object or list fails.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A sharing connection from a "connection" item with all three keys.
bool connectionOf(const QVariantMap& item, SCloudShareCon& connection)
{
    // All three keys are required; an item without one is left out.
    if (!item.contains(key("id")) || !item.contains(key("display_name")) || !item.contains(key("type")))
        return false;
    if (!isText(item.value(key("display_name"))) || !isText(item.value(key("type"))))
        return false;
    bool isInt = false;
    // The id goes through text, so both 42 and "42" give 42, while "42.5" or a number beyond int
    // gives 0.
    connection.id = item.value(key("id")).toString().toInt(&isInt);
    if (!isInt)
        connection.id = 0;
    connection.display_name = item.value(key("display_name")).toString();
    connection.type = item.value(key("type")).toString();
    return true;
}

// The account's user id: a number (or its text) as an unsigned 64-bit
// integer; 0 for a fraction outside that range.
unsigned long long userIdOf(const QVariant& value)
{
    // Anything but a double converts directly: "123" gives 123, unparseable text 0.
    if (value.typeId() != QMetaType::Double)
        return value.toULongLong();
    const double number = value.toDouble();
    // 18446744073709551616.0 is 2 to the 64th, the first value that no longer fits; NaN,
    // infinities and negatives give 0, and a fraction is cut, 42.9 giving 42.
    if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0)
        return 0;
    return static_cast<unsigned long long>(number);
}

// An account item whose members the client reads have the types it reads
// them as: "username" and "avatar_url" text, "id" a number or text.
// Connection items are checked where they are read (a wrong one is left out
// as an incomplete one is).
bool wellTypedAccount(const QVariantMap& item)
{
    // Connection items are checked by connectionOf instead.
    if (item.value(key("kind")).toString() == key("connection"))
        return true;
    for (const char* name : {"username", "avatar_url"}) {
        if (item.contains(key(name)) && !isText(item.value(key(name))))
            return false;
    }
    return !item.contains(key("id")) || isNumberOrText(item.value(key("id")));
}

} // namespace

SoundCloudManager::SoundCloudManager(QObject* parent, SoundCloudProfile* profile)
    : QObject(parent)
    , m_profile(profile)
{
}

SoundCloudManager::~SoundCloudManager()
{
    // Without a network manager no request was ever sent. Otherwise all signals to this object are
    // cut before the manager and its replies are deleted, so none arrives during destruction.
    if (!m_network)
        return;
    m_network->disconnect(this);
    for (QNetworkReply* reply : {m_profileReply.data(), m_connectionsReply.data(), m_avatarReply.data()}) {
        if (reply)
            reply->disconnect(this);
    }
    delete m_network;
}

void SoundCloudManager::SetCurrentProfile(SoundCloudProfile* profile)
{
    m_profile = profile;
}

SoundCloudProfile* SoundCloudManager::GetCurrentProfile() const
{
    return m_profile.data();
}

QUrl SoundCloudManager::GetAuthentificationUrl() const
{
    // Without a connect host there is no sign-in address.
    const QUrl connectHost = dj::online::soundcloudConnectUrl();
    if (connectHost.isEmpty())
        return QUrl();
    QUrl desktop = dj::online::serviceUrl(connectHost, QStringLiteral("/desktop"));
    desktop.setScheme(QStringLiteral("http"));
    // QMap orders by key, so the parameters always appear as client_id, display, redirect_uri,
    // response_type, scope.
    const QMap<QString, QString> parameters{
        {key("client_id"), key(SOUNDCLOUD_CLIENT_ID)},
        {key("display"), key("popup")},
        {key("redirect_uri"), desktop.toString(QUrl::FullyEncoded)},
        {key("response_type"), key("code_and_token")},
        {key("scope"), key("non-expiring")},
    };
    const QUrl base = dj::online::serviceUrl(connectHost, QStringLiteral("/connect"));
    return BuildUrlWithParameters(base.toString(QUrl::FullyEncoded), parameters);
}

QUrl SoundCloudManager::BuildUrlWithParameters(const QString& base, const QMap<QString, QString>& parameters)
{
    QString text = base;
    QStringList items;
    for (auto parameter = parameters.cbegin(); parameter != parameters.cend(); ++parameter) {
        items << QString::fromLatin1(QUrl::toPercentEncoding(parameter.key(), kKeptInParameters) + '='
                                     + QUrl::toPercentEncoding(parameter.value(), kKeptInParameters));
    }
    if (!items.isEmpty())
        text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    return QUrl(text, QUrl::TolerantMode);
}

void SoundCloudManager::SendRequestForProfile(const QUrl& redirect)
{
    if (!m_profile)
        return;
    // The fragment's items join the query's.
    const QUrl joined(redirect.toString(QUrl::FullyEncoded).replace(QLatin1Char('#'), QLatin1Char('&')));
    const QUrlQuery query(joined);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name.contains(QLatin1String("access_token"), Qt::CaseInsensitive))
            m_profile->setToken(value);
    }
    const QString token = m_profile->getToken();
    // Both answers arrive in either order through finishedSlot.
    SendRequestForProfile(token);
    SendRequestForConnections(token);
}

void SoundCloudManager::SendRequestForProfile(const QString& token)
{
    // At most one profile request runs at a time; a refused request leaves nothing held.
    release(m_profileReply);
    m_profileReply = requestApi(QStringLiteral("/me.json"), token);
}

void SoundCloudManager::SendRequestForConnections(const QString& token)
{
    release(m_connectionsReply);
    m_connectionsReply = requestApi(QStringLiteral("/me/connections.json"), token);
}

QNetworkReply* SoundCloudManager::requestApi(const QString& path, const QString& token)
{
    const QUrl base = dj::online::serviceUrl(dj::online::soundcloudApiUrl(), path);
    if (base.isEmpty()) {
        qDebug() << "SoundCloudManager: no SoundCloud API address is set up (ORVANE_SOUNDCLOUD_API_URL);"
                 << "nothing is sent";
        return nullptr;
    }
    // The token travels as the OAUTH_TOKEN query parameter.
    const QUrl url = BuildUrlWithParameters(base.toString(QUrl::FullyEncoded), {{key(OAUTH_TOKEN), token}});
    return sendRequest(url.toString(QUrl::FullyEncoded));
}

QNetworkReply* SoundCloudManager::sendRequest(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!dj::online::isAllowedUrl(url)) {
        qDebug() << "SoundCloudManager:" << dj::online::loggableUrl(url)
                 << "is not an https address; nothing is sent";
        return nullptr;
    }
    // The answer body is capped at kJsonAnswerLimit bytes.
    return get(url, dj::online::BoundedReader::kJsonAnswerLimit);
}

void SoundCloudManager::SendRequestForAvatar(const QUrl& address)
{
    release(m_avatarReply);
    // The old avatar reply is released even when the new address is refused.
    if (!dj::online::isAllowedUrl(address)) {
        qDebug() << "SoundCloudManager: avatar address" << dj::online::loggableUrl(address)
                 << "is not an https address; skipped";
        return;
    }
    QNetworkReply* reply = get(address, kAvatarAnswerLimit);
    // finishedSlot also sees this reply through the manager but returns at once for it.
    connect(reply, &QNetworkReply::finished, this, &SoundCloudManager::downloadAvatarFinished);
    m_avatarReply = reply;
}

QNetworkAccessManager* SoundCloudManager::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // The shared rules are applied before the manager sends anything.
        dj::online::applyRules(*m_network);
        connect(m_network, &QNetworkAccessManager::finished, this, &SoundCloudManager::finishedSlot);
        connect(m_network, &QNetworkAccessManager::sslErrors, this, &SoundCloudManager::sslErrorHandler);
    }
    return m_network;
}

QNetworkReply* SoundCloudManager::get(const QUrl& url, qint64 answerLimit)
{
    QNetworkReply* reply = network()->get(dj::online::makeRequest(url, dj::online::RequestKind::Get));
    // The reader is looked up later on the reply with findChild; if none is found the answer reads
    // as empty bytes.
    new dj::online::BoundedReader(reply, answerLimit);
    dj::online::limitTime(reply, dj::online::answerTimeLimitMs());
    return reply;
}

void SoundCloudManager::release(QPointer<QNetworkReply>& held)
{
    QNetworkReply* reply = held.data();
    // Cleared first, so finishedSlot no longer recognises the reply.
    held.clear();
    if (!reply)
        return;
    // An aborted reply still reaches finishedSlot, which ignores it as it is
    // no longer held. It may be the reply whose signal is running now, hence
    // the deferred deletion.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void SoundCloudManager::finishedSlot(QNetworkReply* reply)
{
    // Only the two held API replies are read; the avatar reply has its own slot, and released or
    // replaced replies are ignored.
    if (!reply || reply == m_avatarReply)
        return;
    if (reply != m_profileReply && reply != m_connectionsReply)
        return;
    const QString failure = failureOf(reply);
    if (!failure.isEmpty()) {
        qDebug().noquote() << "SoundCloudManager:" << failure;
        emit RequestFailed(failure);
        return;
    }
    auto* reader = reply->findChild<dj::online::BoundedReader*>();
    bool parsed = true;
    const QVariant value = dj::online::parseServiceAnswer(reader ? reader->take() : QByteArray(), parsed);
    const QList<QVariant> items = dj::online::answerItems(value);
    // "[]", for an account with no connections, counts as readable; "{}", a bare number or text
    // gives no items and is not.
    const bool emptyList = value.typeId() == QMetaType::QVariantList && items.isEmpty();
    const bool readable = parsed && (!items.isEmpty() || emptyList)
        && std::all_of(items.cbegin(), items.cend(), [](const QVariant& item) {
               // Non-object elements pass here and are skipped by UpdateProfile, having no "kind".
               return item.typeId() != QMetaType::QVariantMap || wellTypedAccount(item.toMap());
           });
    if (!readable) {
        const QString unreadable = tr("The answer of %1 could not be read.").arg(kAccountService);
        qDebug().noquote() << "SoundCloudManager:" << unreadable;
        emit RequestFailed(unreadable);
        return;
    }
    setJsonResult(items);
    UpdateProfile();
}

QString SoundCloudManager::failureOf(QNetworkReply* reply) const
{
    const QString failure = dj::online::failureText(reply, kAccountService);
    // The detailed network error is logged only when the reply has one; a failure text without it
    // is logged in finishedSlot.
    if (!failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        qDebug().noquote() << "SoundCloudManager:" << dj::online::loggableError(reply);
    return failure;
}

void SoundCloudManager::UpdateProfile()
{
    if (!m_profile)
        return;
    QList<SCloudShareCon> connections;
    for (const QVariant& entry : std::as_const(m_jsonResult)) {
        const QVariantMap item = entry.toMap();
        // An item without "kind" is ignored.
        if (!item.contains(key("kind")))
            continue;
        if (item.value(key("kind")).toString() != key("connection")) {
            readAccount(item);
            continue;
        }
        SCloudShareCon connection;
        if (connectionOf(item, connection))
            connections.append(connection);
    }
    // An answer without connection items, such as /me.json, keeps the connections an earlier
    // answer set.
    if (!connections.isEmpty())
        m_profile->setSharedConnections(connections);
    // Emitted after every readable answer, even one that changed nothing.
    emit ProfileUpdated();
}

void SoundCloudManager::readAccount(const QVariantMap& item)
{
    // Any non-connection item without "username" marks the profile disconnected.
    if (item.contains(key("username"))) {
        m_profile->setUsername(item.value(key("username")).toString());
        m_profile->setIsConnected(true);
    } else {
        m_profile->setIsConnected(false);
    }
    if (item.contains(key("id")))
        m_profile->setId(userIdOf(item.value(key("id"))));
    if (item.contains(key("avatar_url"))) {
        const QString avatar = item.value(key("avatar_url")).toString();
        SendRequestForAvatar(QUrl(avatar, QUrl::TolerantMode));
        m_profile->setAvatar(avatar);
    }
}

void SoundCloudManager::downloadAvatarFinished()
{
    QNetworkReply* reply = m_avatarReply.data();
    // Only the reply still held is read; released ones are cut off anyway.
    if (!reply || sender() != reply || !m_profile)
        return;
    // A failed download leaves the profile's earlier picture.
    if (!dj::online::succeeded(reply))
        return;
    auto* reader = reply->findChild<dj::online::BoundedReader*>();
    if (reader)
        m_profile->formAvatarPixmap(reader->take());
}

void SoundCloudManager::sslErrorHandler(QNetworkReply* reply, const QList<QSslError>& errors)
{
    Q_UNUSED(reply);
    // The request fails: the token goes to no one but the service itself.
    qDebug() << "---ERROR in SoundCloudManager: sslErrorHandler: ";
    // Errors are only logged, one line each; they are not ignored, so the reply ends with an error
    // that finishedSlot reports.
    for (const QSslError& error : errors)
        qDebug().noquote() << QStringLiteral("ssl error: ") + error.errorString();
}

#include "moc_soundcloud_manager.cpp"
