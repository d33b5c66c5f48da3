/*
 * Builds the upload endpoint from the configured API host.
 */
#include "online/soundcloud/upload_fields.h"

#include "online/net/service_addresses.h"

#include <QtCore/QUrlQuery>

QUrl SERVER()
{
    QUrl url = dj::online::serviceUrl(dj::online::soundcloudApiUrl(), QStringLiteral("/tracks.json"));
    // With no host set up the address is empty and goes back without the client_id query.
    if (url.isEmpty())
        return url;
    QUrlQuery query;
    query.addQueryItem(QString::fromLatin1(CL_ID), QString::fromLatin1(SOUNDCLOUD_CLIENT_ID));
    url.setQuery(query);
    return url;
}
