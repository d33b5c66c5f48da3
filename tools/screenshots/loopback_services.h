#pragma once
// Starts tools/online/loopback_services.py (the stand-in online services) on
// a free port for the picture tools; ORVANE_LOOPBACK_SERVICES is its path.
#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace screenshots {

// The services' address once they serve, or empty.
inline QUrl startLoopbackServices(QProcess& services)
{
    services.start(QStringLiteral("python3"),
                   {QStringLiteral(ORVANE_LOOPBACK_SERVICES), QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray said;
    const QRegularExpression serving(QStringLiteral("serving on (http://\\S+)"));
    while (services.waitForReadyRead(30000)) {
        said += services.readAllStandardOutput();
        const auto match = serving.match(QString::fromLatin1(said));
        if (match.hasMatch())
            return QUrl(match.captured(1));
    }
    return QUrl();
}

// Both SoundCloud hosts at `address`.
inline void useSoundCloudHosts(const QUrl& address)
{
    qputenv("ORVANE_SOUNDCLOUD_CONNECT_URL", address.toEncoded());
    qputenv("ORVANE_SOUNDCLOUD_API_URL", address.toEncoded());
}

}  // namespace screenshots
