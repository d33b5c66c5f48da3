/*
 * Prepares start-up resources. It chooses a translation file name from a suffix or the system
 * locale, and adds a "Plugins" folder beside the application folder to Qt's library paths when
 * that folder exists. It also registers the "*.ttf" files of a folder as application fonts. The
 * functions keep no state and can be called in any order.
 */
#include "app/core/startup_resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtGui/QFontDatabase>

namespace dj {

QString translation_name(const QString& suffix)
{
    return QStringLiteral("strings.") + (suffix.isEmpty() ? QLocale::system().name() : suffix);
}

bool load_translation(QTranslator& translator, const QString& suffix, const QString& folder)
{
    return translator.load(translation_name(suffix), folder);
}

QString plugin_folder(const QString& applicationDir)
{
    QDir folder(applicationDir);
    folder.cdUp();
    // For example, "/opt/app/bin" gives "/opt/app/Plugins". If cdUp fails at a root, the folder
    // stays where it was.
    return QDir::cleanPath(folder.absoluteFilePath(QStringLiteral("Plugins")));
}

bool add_plugin_folder(const QString& applicationDir)
{
    const QString folder = plugin_folder(applicationDir);
    qDebug() << folder;
    // Added, never replacing Qt's own paths (the SQL driver and image formats live there): no fallback is needed.
    if (!QFileInfo(folder).isDir())
        return false;
    QCoreApplication::addLibraryPath(folder);
    return true;
}

QList<FontRegistration> register_application_fonts(const QString& folder)
{
    QList<FontRegistration> registered;
    const QDir fonts(folder);
    if (!fonts.exists())
        return registered;
    const QFileInfoList files =
        fonts.entryInfoList(QStringList{QStringLiteral("*.ttf")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                            QDir::Name | QDir::Reversed | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // Listing with NoSymLinks means the entries themselves are not links, so this path names
        // the listed file.
        const QString path = file.canonicalFilePath();
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qDebug() << "Could not load" << path;
            qDebug().noquote()
                << "Currently only TrueType fonts, TrueType font collections, and OpenType fonts are supported.";
        }
        // Failed files are listed too, with id -1, so the result holds every file that was tried.
        registered.append({path, id});
    }
    return registered;
}

} // namespace dj
