#pragma once
// The screenshot tools run the program's parts in a home of their own: HOME
// and the XDG folders point into a temporary folder before anything is read,
// so the user's settings and library are never touched.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace screenshots {

// Points HOME and the XDG folders into `root`. HOME is `root`/home, or the
// folder ORVANE_SCREENSHOT_HOME names: scripts/pictures-docs.sh gives
// "/home/dj" on an empty file system of its own, so that a picture shows the
// paths a user named "dj" sees.
inline void isolateHome(const QString& root)
{
    const QString given = QFile::decodeName(qgetenv("ORVANE_SCREENSHOT_HOME"));
    const QString home = given.isEmpty() ? root + QStringLiteral("/home") : given;
    const auto point = [](const char* variable, const QString& path) {
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    point("HOME", home);
    point("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    point("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    point("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    point("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    point("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace screenshots
