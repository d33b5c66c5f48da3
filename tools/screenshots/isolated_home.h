#pragma once
// The screenshot tools run the program's parts in a home of their own: HOME
// and the XDG folders point into a temporary folder before anything is read,
// so the user's settings and library are never touched.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace screenshots {

// Points HOME and the XDG folders into `root`.
inline void isolateHome(const QString& root)
{
    const auto point = [&root](const char* variable, const QString& folder) {
        const QString path = root + QLatin1Char('/') + folder;
        QDir().mkpath(path);
        qputenv(variable, QFile::encodeName(path));
    };
    point("HOME", QStringLiteral("home"));
    point("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    point("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    point("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    point("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    point("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace screenshots
