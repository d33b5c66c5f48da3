/*
 * Shows a file in the file manager. A replaceable launcher is kept in a function-local static.
 * revealInFileManager calls that launcher when it is non-empty, and otherwise calls
 * showInFileManager on the session bus with opening the folder as the fallback. showInFileManager
 * sends ShowItems asynchronously and only picks the fallback once the reply has arrived.
 */
#include "ui/browser/file_manager_launcher.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtGui/QDesktopServices>

#include <utility>

namespace dj::view {

namespace {

FileManagerLauncher& installedLauncher()
{
    static FileManagerLauncher launcher;
    return launcher;
}

QUrl folderOf(const QUrl& file) { return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()); }

void openFolder(const QUrl& folder) { QDesktopServices::openUrl(folder); }

}  // namespace

void setFileManagerLauncher(FileManagerLauncher launcher) { installedLauncher() = std::move(launcher); }

void revealInFileManager(const QUrl& file)
{
    if (const FileManagerLauncher& launcher = installedLauncher())
        launcher(file);
    else
        showInFileManager(QDBusConnection::sessionBus(), file, openFolder);
}

void showInFileManager(const QDBusConnection& bus, const QUrl& file,
                       const std::function<void(const QUrl& folder)>& fallback)
{
    const QUrl folder = folderOf(file);
    if (!bus.isConnected()) {
        fallback(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; the startup id here is empty.
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // The watcher is parented to the application so it outlives this call, and it deletes itself
    // once the answer has been handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, fallback] {
                         if (watcher->isError())
                             fallback(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace dj::view
