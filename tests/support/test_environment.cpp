/*
 * Points every per-user location the program could write to at one temporary folder made for this
 * process, kept alive in a function-local unique_ptr. isolateEnvironment() creates the folders and
 * sets the variables; isolatedRoot() and useOffscreenScreen() read that folder, so they only make
 * sense after it.
 */
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace orvane::test {
namespace {

std::unique_ptr<QTemporaryDir>& rootDir()
{
    // Lives until static destruction at exit, when QTemporaryDir removes the folder.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

QString makeFolder(const QString& root, const QString& name)
{
    const QString path = root + QLatin1Char('/') + name;
    // mkpath also creates missing parents, so "home/.local/share" makes home/.local too.
    QDir().mkpath(path);
    return path;
}

} // namespace

void isolateEnvironment()
{
    auto& dir = rootDir();
    // Qt replaces XXXXXX with random characters; a second call replaces the first folder, which is
    // then removed.
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvane-test-XXXXXX"));
    if (!dir->isValid()) {
        // Aborts rather than let any test run with the real home and XDG folders.
        std::abort();
    }
    const QString root = dir->path();
    const QString home = makeFolder(root, QStringLiteral("home"));
    setEnv("HOME", home);
    setEnv("XDG_CONFIG_HOME", makeFolder(root, QStringLiteral("home/.config")));
    setEnv("XDG_DATA_HOME", makeFolder(root, QStringLiteral("home/.local/share")));
    setEnv("XDG_CACHE_HOME", makeFolder(root, QStringLiteral("home/.cache")));
    setEnv("XDG_STATE_HOME", makeFolder(root, QStringLiteral("home/.local/state")));
    const QString runtime = makeFolder(root, QStringLiteral("runtime"));
    // Owner-only access on the runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("XDG_RUNTIME_DIR", runtime);
    setEnv("TMPDIR", makeFolder(root, QStringLiteral("tmp")));
    // No test reaches the desktop's session bus (its secret store above all):
    // the address is a socket path where nothing listens.
    setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus"));
    // No test reaches an update server or online service other than its own
    // loopback one.
    for (const char* name : {"ORVANE_UPDATE_URL", "ORVANE_SOUNDCLOUD_API_URL", "ORVANE_SOUNDCLOUD_CONNECT_URL",
                             "ORVANE_PARTY_URL"})
        qunsetenv(name);
    // Only when the caller chose no platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void isolateEnvironmentKeepingPlatform()
{
    // Saved first, since isolateEnvironment() sets offscreen when the variable is empty.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    isolateEnvironment();
    if (platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    else
        qputenv("QT_QPA_PLATFORM", platform);
}

QString isolatedRoot()
{
    const auto& dir = rootDir();
    return dir ? dir->path() : QString();
}

void useOffscreenScreen(int width, int height)
{
    // Exact match: a platform string that already carries options is left alone.
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QString path = QDir(isolatedRoot()).filePath(QStringLiteral("offscreen-screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // For 1280 and 720 this writes one screen at 0,0 of 1280 by 720 pixels, 96 dpi, device pixel
    // ratio 1.
    file.write(QStringLiteral(R"({"screens": [{"name": "offscreen", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    // The offscreen plugin reads this file when the QGuiApplication starts.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
}

} // namespace orvane::test
