#pragma once
// Reading and writing a controller mapping file (document type "VivoZI"):
// the root "midi" with the identity and header attributes, then "picture",
// "onstart", "onexit", "master", "midi-device" with one "control" per control
// and "midi-map" with one "map" per binding. GUI thread; the containers passed
// in must not change while an operation runs.
#include "controllers/types/console_action.h"
#include "controllers/types/console_control.h"
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace dj {

// Reads the file at `path` and adds what it holds: the picture text, the
// on-start and on-exit lines, the controls (replacing those of the same name)
// and the bindings (appended); the header (path, a copy of `id`, map name,
// description, version) when `update_header`; the master flag (false without
// a "master" element, true when its "value" is "true", else unchanged). `id`
// chooses MIDI or HID reading; `sysex` is never changed. Nothing is cleared
// first. False, with nothing changed, when the file cannot be read, is
// refused (larger than 4 MiB, nested deeper than 32 levels, entities) or is
// not well-formed; false after taking over what comes before it when
// "midi-device" or "midi-map" is missing. A map naming an unknown control is
// skipped with the debug line "No MIDI control named" and the name.
bool load_midi_device(QString& picture, QString& sysex, QStringList& on_start, QStringList& on_exit,
                      QHash<QString, ConsoleControl>& controls, QList<ConsoleAction>& actions, ConsoleMapping& header,
                      bool& master, console_id id, QString path, bool update_header);

// Writes the mapping set as a file: `sysex` when not empty in place of the
// identity's pattern, only the controls that a binding names (without regard
// to case), sorted by name, each with its first input and first LSB input;
// the header attributes only when the hub's `controller_mappings` has an
// entry for `id` (from `header` when given, else from that entry). The target
// is `header`'s path when given, else `path` when not empty, else
// get_midi_device_file_path(id, true). The same data always gives the same
// bytes. The old file is replaced only by a complete new one: false, with the
// old file untouched, when the target cannot be written.
bool save_midi_device(QString& picture, QString& sysex, QStringList& on_start, QStringList& on_exit,
                      QHash<QString, ConsoleControl>& controls, QList<ConsoleAction>& actions, bool& master,
                      console_id id, QString path, ConsoleMapping* header);

// Puts `text` into the file at `path` whole, or leaves the file as it was and
// returns false. The writer calls it last; tests install one that fails.
using MappingFileCommit = std::function<bool(const QString& path, const QByteArray& text)>;
// Installs `commit` (an empty function restores the real one).
void setMappingFileCommit(MappingFileCommit commit);
// The real one: through QSaveFile, flushed before the commit.
bool commitMappingFile(const QString& path, const QByteArray& text);
// Puts `text` into the file at `path` through the installed commit (the real
// one when none is installed), as the writer does.
bool writeMappingFileText(const QString& path, const QByteArray& text);

}  // namespace dj
