/*
 * Chooses and loads the skin to start with. The choice tries, in order, the path saved as
 * "last-skin-xml", then the screen-size files ("ORVANE_mac_<w>X<h>") whose size suits the primary
 * screen best, then the first usable file of each search folder, then the application's skin
 * folder. Each step after the first accepts a file only through load_usable(), which checks the
 * texture path and image left behind by load_xml(). Once one of those steps loads a file,
 * publish_deck_colors() copies its deck colours into the global settings and the settings manager.
 */
#include "skinxml/skin.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <cmath>

namespace dj::model {

const std::array<const char*, 4> g_skin_search_path = {
    "skin",
    "../skin",
    "../../skin",
    "ORVANE 18.app/Contents/skin",
};

namespace {

const QString kScreenSizeMark = QStringLiteral("ORVANE_mac_");

// The "*.xml" files of `folder` (hidden ones too, no symbolic links), as
// absolute paths sorted by name without regard to case; none when the
// folder cannot be entered.
QStringList skinFilesOf(const QString& folder)
{
    const QFileInfo info(folder);
    // A folder without execute permission cannot be entered, so it yields no files.
    if (!info.isDir() || !info.isExecutable())
        return {};
    const QDir dir(folder, QStringLiteral("*.xml"), QDir::Name | QDir::IgnoreCase,
                   QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    QStringList paths;
    for (const QString& name : dir.entryList())
        paths.append(dir.absoluteFilePath(name));
    return paths;
}

// The search folders as absolute paths, resolved against the current folder.
QStringList searchFolders()
{
    const QDir base = QDir::current();
    QStringList folders;
    for (const char* entry : g_skin_search_path)
        folders.append(QDir::cleanPath(base.absoluteFilePath(QString::fromUtf8(entry))));
    return folders;
}

// The size a screen-size skin file is made for; false for any other file.
bool screenSizeOf(const QString& path, screen_resolution& resolution)
{
    // completeBaseName() drops only the last suffix, so "ORVANE_mac_1280X800.xml" becomes
    // "ORVANE_mac_1280X800".
    QString name = QFileInfo(path).completeBaseName();
    if (!name.contains(kScreenSizeMark))
        return false;
    name.remove(kScreenSizeMark);
    // Only an uppercase X splits the size, so "1280x800" gives one piece and is refused. A name
    // such as "a_ORVANE_mac_1280X800" leaves "a_1280" as its first piece, which fails toInt().
    const QStringList pieces = name.split(QLatin1Char('X'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return false;
    bool widthRead = false;
    bool heightRead = false;
    resolution.width = pieces[0].toInt(&widthRead, 10);
    resolution.height = pieces[1].toInt(&heightRead, 10);
    return widthRead && heightRead;
}

// Adds the screen-size skin files of `folder` that the table lacks.
void addScreenSizeFiles(const QString& folder, QHash<QString, screen_resolution>& candidates)
{
    for (const QString& path : skinFilesOf(folder)) {
        screen_resolution resolution;
        // Paths are absolute, so an entry is skipped only when two search folders reach the same
        // file, and the first folder to list it wins.
        if (!candidates.contains(path) && screenSizeOf(path, resolution))
            candidates.insert(path, resolution);
    }
}

}  // namespace

void skin::load_skin()
{
    const QString last =
        settings_manager::instance()->get_property(SETTINGS_skin, QStringLiteral("last-skin-xml"));
    // The last skin only needs a texture path here, not a non-null image, and its deck colours are
    // not published.
    if (!last.isEmpty() && QFileInfo::exists(last) &&
        load_xml(last, false, nullptr, nullptr, nullptr, false) && !m_texture_file_path.isEmpty())
        return;
    // This counts as done once a candidate is chosen, even if it failed to load, so the later
    // folder scan does not run.
    if (load_skin_preferred())
        return;
    for (const QString& folder : searchFolders()) {
        if (load_first_usable(folder))
            return;
    }
    load_first_usable(_skin_folder_path);
}

bool skin::load_skin_preferred()
{
    QHash<QString, screen_resolution> candidates;
    for (const QString& folder : searchFolders())
        addScreenSizeFiles(folder, candidates);
    // The application's skin folder is searched only when the search folders hold no screen-size
    // file.
    if (candidates.isEmpty())
        addScreenSizeFiles(_skin_folder_path, candidates);
    const QString chosen = get_preferred_resolution(candidates);
    if (chosen.isEmpty())
        return false;
    if (load_usable(chosen))
        publish_deck_colors();
    return true;
}

QString skin::get_preferred_resolution(QHash<QString, screen_resolution>& candidates)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QSize screenSize = screen->geometry().size();
    QStringList paths = candidates.keys();
    paths.sort();

    QString best;
    // A fitting candidate wins only with a strictly smaller distance, so among equal distances the
    // first path in sorted order is kept. For a 1440 by 900 screen, 1280X800 fits at about 188.7,
    // while 1920X1080 does not fit.
    double bestDistance = 10000.0;
    QString fallback;
    screen_resolution fallbackSize{10000, 10000};
    for (const QString& path : paths) {
        const screen_resolution resolution = candidates.value(path);
        if (resolution.width <= screenSize.width() && resolution.height <= screenSize.height()) {
            const double distance = get_distance(resolution, screenSize.width(), screenSize.height());
            if (distance < bestDistance) {
                best = path;
                bestDistance = distance;
            }
        }
        // The fallback changes only to a size no wider and no taller than the current one. A
        // candidate wider or taller than 10000 is therefore never taken, and 1200X800 does not
        // replace an earlier 800X1200.
        if (resolution.width <= fallbackSize.width && resolution.height <= fallbackSize.height) {
            fallback = path;
            fallbackSize = resolution;
        }
    }
    return best.isEmpty() ? fallback : best;
}

double skin::get_distance(screen_resolution resolution, int width, int height)
{
    // In 64 bits, and summed as doubles: exact for every size a screen has,
    // and no overflow for the sizes a file name can hold.
    const double dx = double(qint64(resolution.width) - width);
    const double dy = double(qint64(resolution.height) - height);
    // For 1280 by 800 against 1440 by 900: dx is -160 and dy is -100, so the result is sqrt(25600
    // + 10000), about 188.68.
    return std::sqrt(dx * dx + dy * dy);
}

bool skin::load_usable(const QString& path)
{
    // Each condition is read after load_xml() has finished, so the texture path and image are the
    // ones this load left.
    return load_xml(path, false, nullptr, nullptr, nullptr, false) && !m_texture_file_path.isEmpty() &&
           m_texture && !m_texture->isNull();
}

bool skin::load_first_usable(const QString& folder)
{
    for (const QString& path : skinFilesOf(folder)) {
        if (load_usable(path)) {
            publish_deck_colors();
            return true;
        }
    }
    return false;
}

void skin::publish_deck_colors()
{
    global_settings.deck1_color = m_deck_colors[0];
    global_settings.deck2_color = m_deck_colors[1];
    settings_manager* settings = settings_manager::instance();
    settings->set_property(SETTINGS_skin, QStringLiteral("deck1-color"), m_deck_colors[0].name(QColor::HexRgb));
    settings->set_property(SETTINGS_skin, QStringLiteral("deck2-color"), m_deck_colors[1].name(QColor::HexRgb));
}

}  // namespace dj::model
