#pragma once
// Shows a file in the desktop's file manager: the file manager's D-Bus
// service (org.freedesktop.FileManager1, method ShowItems) on the session
// bus gets the file's URL; when none answers, the file's folder is opened
// by the desktop's URL handler. The path travels as a D-Bus argument, never
// inside a command or script text. GUI thread only.
#include <QtCore/QUrl>

#include <functional>

class QDBusConnection;

namespace dj::view {

using FileManagerLauncher = std::function<void(const QUrl& file)>;

// Replaces the launcher (tests do); an empty one restores the desktop's.
void setFileManagerLauncher(FileManagerLauncher launcher);

// Hands the file's URL to the installed launcher.
void revealInFileManager(const QUrl& file);

// Asks the file manager on `bus` to show `file` and returns at once; the
// answer is taken in the event loop. No connected bus, no such service or an
// error reply: `fallback` gets the URL of the file's folder.
void showInFileManager(const QDBusConnection& bus, const QUrl& file,
                       const std::function<void(const QUrl& folder)>& fallback);

}  // namespace dj::view
