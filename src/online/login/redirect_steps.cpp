/*
 * Matches an address against the connect host's desktop page and turns that redirect's query into
 * ordered steps.
 */
#include "online/login/redirect_steps.h"

#include <QtCore/QUrlQuery>

namespace dj::online {

namespace {

int defaultPort(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

}  // namespace

bool isDesktopRedirect(const QUrl& address, const QUrl& connectHost)
{
    if (!address.isValid() || !connectHost.isValid() || connectHost.host().isEmpty())
        return false;
    return address.scheme().compare(connectHost.scheme(), Qt::CaseInsensitive) == 0
        && address.host().compare(connectHost.host(), Qt::CaseInsensitive) == 0
        && defaultPort(address) == defaultPort(connectHost)
        && address.path().compare(QLatin1String("/desktop"), Qt::CaseInsensitive) == 0;
}

QList<RedirectStep> redirectSteps(const QUrl& address, const QUrl& connectHost)
{
    QList<RedirectStep> steps;
    // Any other page gives no steps, whatever its query holds.
    if (!isDesktopRedirect(address, connectHost))
        return steps;
    const auto items = QUrlQuery(address).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items) {
        // Error is tested first, so a key such as "error_code" counts as Error, not Code.
        if (item.first.contains(QLatin1String("error"), Qt::CaseInsensitive))
            steps.append(RedirectStep::Error);
        else if (item.first.contains(QLatin1String("code"), Qt::CaseInsensitive))
            steps.append(RedirectStep::Code);
    }
    return steps;
}

}  // namespace dj::online
