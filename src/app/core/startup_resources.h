#pragma once
// What the program entry prepares before any subsystem starts: the interface
// translation, Qt's plug-in folder and the application fonts.
#include <QtCore/QList>
#include <QtCore/QString>

class QTranslator;

namespace dj {

// "strings." + `suffix`, or "strings." + the system locale's name (for
// example "strings.fr_FR") when the suffix is empty.
QString translation_name(const QString& suffix);

// Loads translation_name(suffix) from `folder` with the translator's usual
// lookup (".qm" added, the name shortened at "_" and "."). False when no
// file was found; nothing should be installed then.
bool load_translation(QTranslator& translator, const QString& suffix, const QString& folder);

// The folder "Plugins" beside the folder `applicationDir`.
QString plugin_folder(const QString& applicationDir);

// Adds plugin_folder(applicationDir) to Qt's library paths when it exists,
// keeping Qt's own paths; writes the path to the debug output. True when it
// was added.
bool add_plugin_folder(const QString& applicationDir);

struct FontRegistration {
    QString path;  // canonical path of the file
    int id;        // the font database's id, -1 when it failed
};

// Registers every "*.ttf" file of `folder` (any case, hidden files too,
// links not followed) as an application font, in reverse order of the names
// ignoring case. A file that fails gives two debug lines and the loop goes
// on. A missing folder registers nothing.
QList<FontRegistration> register_application_fonts(const QString& folder);

} // namespace dj
