#pragma once
// The addresses of the online services. Each comes from the environment
// variable of its name when that is set, else from the build option of the
// same name; empty when neither names one, and then the feature is not set up
// and sends nothing.
#include <QtCore/QUrl>

namespace dj::online {

// The address in the environment variable `name` (trimmed) when set, else
// `builtIn`.
QUrl configuredUrl(const char* name, const char* builtIn);

// ORVANE_SOUNDCLOUD_API_URL: the API host ("/tracks.json", "/me.json",
// "/me/connections.json").
QUrl soundcloudApiUrl();
// ORVANE_SOUNDCLOUD_CONNECT_URL: the host of the connect page "/connect" and
// of the desktop redirect page "/desktop".
QUrl soundcloudConnectUrl();
// ORVANE_PARTY_URL: the party API base, its path ending in "api/".
QUrl partyUrl();

// `base` with `path` appended to its path (one "/" between them), without
// query or fragment; empty when `base` is empty.
QUrl serviceUrl(const QUrl& base, const QString& path);

} // namespace dj::online
