/*
 * Implements the request rules as free functions that clients call when they build a request,
 * attach a manager or log a result. The silence time-out lives in one atomic that makeRequest()
 * reads, so a change applies to every request made after it, from any thread. The log helpers
 * strip query, fragment and user information and write each private piece as "...".
 */
#include "online/net/request_rules.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QNetworkReply>

#include <atomic>

namespace dj::online {
namespace {

std::atomic<int> g_transferTimeoutMs{kTransferTimeoutMs};

// Loopback hosts directly, everything else as the application's settings say.
class DirectForLoopback : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        if (isLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        // Hosts that are not loopback get what QNetworkProxyFactory's static lookup gives, which
        // follows the application's proxy settings.
        return QNetworkProxyFactory::proxyForQuery(query);
    }
};

QString withoutPrivatePieces(QString path, const QStringList& privatePieces)
{
    for (const QString& piece : privatePieces) {
        // An empty piece is skipped, so an empty entry in the list changes nothing.
        if (!piece.isEmpty())
            path.replace(piece, QStringLiteral("..."));
    }
    return path;
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host name that is not an address makes a null QHostAddress, so "example.com" is not
    // loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

void applyRules(QNetworkAccessManager& manager)
{
    manager.setProxyFactory(new DirectForLoopback);
}

int transferTimeoutMs()
{
    return g_transferTimeoutMs.load();
}

void setTransferTimeoutMs(int milliseconds)
{
    // A value of 0 or less restores 60000 ms.
    g_transferTimeoutMs.store(milliseconds > 0 ? milliseconds : kTransferTimeoutMs);
}

QNetworkRequest makeRequest(const QUrl& url, RequestKind kind)
{
    QNetworkRequest request(url);
    // GETs may follow redirects within the same origin; uploads follow none, so their 3xx answer
    // stays on the reply.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         kind == RequestKind::Get ? QNetworkRequest::SameOriginRedirectPolicy
                                                  : QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs());
    return request;
}

int httpStatus(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool succeeded(const QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

QString loggableUrl(const QUrl& url, const QStringList& privatePieces)
{
    const QUrl bare = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    return withoutPrivatePieces(bare.toString(), privatePieces);
}

QString loggableError(const QNetworkReply* reply, const QStringList& privatePieces)
{
    if (reply->error() == QNetworkReply::NoError)
        return QStringLiteral("HTTP status %1 from %2").arg(httpStatus(reply)).arg(loggableUrl(reply->url(), privatePieces));
    QString text = reply->errorString();
    // Every address in the text loses its query and fragment, whatever
    // spelling Qt chose for it.
    static const QRegularExpression query(QStringLiteral("([a-zA-Z][a-zA-Z0-9+.-]*://[^\\s?#\"]*)[?#][^\\s\"]*"));
    text.replace(query, QStringLiteral("\\1"));
    return withoutPrivatePieces(text, privatePieces);
}

} // namespace dj::online
