#pragma once
// The online account: keys "SC-token", "SC-ID", "SC-userName", "SC-avatar-url"
// of category "connect".
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace dj {

struct cfg_connect {
    QString token = QStringLiteral("");
    QString user_id = QStringLiteral("");
    QString user_name;
    QString avatar_url;
    bool connected = false;

    bool operator==(const cfg_connect&) const = default;
};

// Registers "cfg_connect" for queued signals.
void registerConnectMetaType();

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_connect)
