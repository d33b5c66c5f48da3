/*
 * Resolves each online service's base address and joins a base with a request path. The three
 * service getters all go through configuredUrl, which reads the environment again on every call,
 * so a variable set at run time takes effect for the next request. serviceUrl turns an empty base
 * into an empty result.
 */
#include "online/net/service_addresses.h"

#include <QtCore/QtGlobal>

#ifndef ORVANE_SOUNDCLOUD_API_URL
// An empty default when the build defines no address.
#define ORVANE_SOUNDCLOUD_API_URL ""
#endif
#ifndef ORVANE_SOUNDCLOUD_CONNECT_URL
#define ORVANE_SOUNDCLOUD_CONNECT_URL ""
#endif
#ifndef ORVANE_PARTY_URL
#define ORVANE_PARTY_URL ""
#endif

namespace dj::online {

QUrl configuredUrl(const char* name, const char* builtIn)
{
    // A value of only whitespace trims to empty and counts as unset.
    const QString fromEnvironment = qEnvironmentVariable(name).trimmed();
    if (!fromEnvironment.isEmpty())
        return QUrl(fromEnvironment);
    return QUrl(QString::fromUtf8(builtIn));
}

QUrl soundcloudApiUrl()
{
    return configuredUrl("ORVANE_SOUNDCLOUD_API_URL", ORVANE_SOUNDCLOUD_API_URL);
}

QUrl soundcloudConnectUrl()
{
    return configuredUrl("ORVANE_SOUNDCLOUD_CONNECT_URL", ORVANE_SOUNDCLOUD_CONNECT_URL);
}

QUrl partyUrl()
{
    return configuredUrl("ORVANE_PARTY_URL", ORVANE_PARTY_URL);
}

QUrl serviceUrl(const QUrl& base, const QString& path)
{
    if (base.isEmpty())
        return QUrl();
    QUrl url = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString head = url.path();
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    url.setPath(head + QLatin1Char('/') + tail);
    return url;
}

} // namespace dj::online
