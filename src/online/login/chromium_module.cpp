/*
 * Finds the login web view module on demand, loads it and keeps the factory function it exports.
 * The path is the one given to setFilePath, or by default the module's name in the "lib" folder
 * beside the application folder. Once a factory has been resolved, load returns the cached result.
 * Until then each call tries again and reports a translated reason.
 */
#include "online/login/chromium_module.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

namespace dj::online {

namespace {

QString g_filePath;
ChromiumModule::Loaded g_loaded;

}  // namespace

QString ChromiumModule::filePath()
{
    if (!g_filePath.isEmpty())
        return g_filePath;
    // With the application in /opt/app/bin the default is /opt/app/lib/ followed by the module
    // name.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/")
                           + QLatin1String(kLoginChromiumModuleName));
}

void ChromiumModule::setFilePath(const QString& path)
{
    g_filePath = path;
}

ChromiumModule::Loaded ChromiumModule::load()
{
    if (g_loaded.make)
        return g_loaded;
    const QString path = filePath();
    if (!QFileInfo(path).isFile())
        return {nullptr, QCoreApplication::translate("ChromiumModule", "the web view module \"%1\" is missing").arg(path)};
    // A QLibrary's destructor does not unload the library, so the resolved function stays callable
    // after `library` goes out of scope.
    QLibrary library(path);
    if (!library.load())
        return {nullptr, QCoreApplication::translate("ChromiumModule", "the web view module \"%1\" could not be loaded (%2)")
                             .arg(path, library.errorString())};
    auto make = reinterpret_cast<MakeLoginChromium>(library.resolve(kMakeLoginChromiumSymbol));
    if (!make)
        return {nullptr, QCoreApplication::translate("ChromiumModule", "the file \"%1\" is not the web view module (%2)")
                             .arg(path, library.errorString())};
    // Only success is cached; the failure returns above leave g_loaded empty.
    g_loaded = {make, QString()};
    return g_loaded;
}

}  // namespace dj::online
