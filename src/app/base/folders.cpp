/*
 * Builds the program's two root paths: the user folder inside the platform's documents location,
 * and the application data folder, which is the executable's folder unless a "../share/orvane"
 * folder exists beside it. The detail functions take the executable folder as an argument, so the
 * layout choice can be made for any folder. Each public function works the path out again on every
 * call and creates folders with mkpath, whose result it ignores.
 */
#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace dj {

namespace {

// Constant-initialised, so paths are right even during static initialisation.
constexpr QLatin1String kUserFolderName("ORVANE 40");
constexpr QLatin1String kInstalledDataFolder("../share/orvane");

QString documentsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString executableDirectory()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace

namespace detail {

bool is_installed_layout(const QString& executableDir)
{
    // For an executable in /usr/bin this tests /usr/bin/../share/orvane, which is a folder only in
    // the installed layout.
    return QFileInfo(QDir(executableDir).filePath(kInstalledDataFolder)).isDir();
}

QString application_directory_for(const QString& executableDir)
{
    if (is_installed_layout(executableDir))
        return QDir::cleanPath(QDir(executableDir).filePath(kInstalledDataFolder));
    return executableDir;
}

} // namespace detail

QString get_user_directory()
{
    const QString documents = documentsDirectory();
    // mkpath also creates the documents folder when it is missing, and does nothing when the
    // folder exists.
    QDir(documents).mkpath(kUserFolderName);
    return documents + QDir::separator() + kUserFolderName;
}

QString get_loop_samples_directory()
{
    const QString records = get_user_directory() + QDir::separator() + QStringLiteral("Records");
    QDir().mkpath(records);
    const QString samples = records + QDir::separator() + QStringLiteral("Samples");
    QDir().mkpath(samples);
    return samples;
}

QString get_party_playlist_path()
{
    const QString party = get_user_directory() + QDir::separator() + QStringLiteral("Party");
    QDir().mkpath(party);
    return party + QDir::separator() + QStringLiteral("Party.m3u");
}

QString get_application_directory()
{
    return detail::application_directory_for(executableDirectory());
}

bool is_application_directory_installed()
{
    return detail::is_installed_layout(executableDirectory());
}

} // namespace dj
