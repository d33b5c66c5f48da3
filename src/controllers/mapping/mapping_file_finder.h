#pragma once
// Which mapping file belongs to a controller. A controller's mapping lies in
// the user's mapping folder (user folder + "/midi": the user's own and edited
// mappings) or in the application's (application folder + "/midi": those
// installed with the program); the user's file wins. Any thread.
#include "controllers/types/console_id.h"

#include <QtCore/QString>

class QDomElement;

namespace dj {

// The identity that the root element of a mapping file names: "name" split
// at "|" (empty parts dropped), "vid" and "pid" in hexadecimal (taken when
// they read), "sysex" unchanged, "hid" decimal (HID when above 0). A missing
// attribute leaves the empty value.
console_id load_midi_id_from_xml(QDomElement root);

// The canonical path of the first "*.xml" file of `folder` (created when
// missing) whose identity equals `id`, or an empty text. Regular files only,
// hidden ones included, symbolic links left out, tried by name in reverse
// order without regard to case. A file that cannot be read is skipped; one
// that is refused or not well-formed XML is skipped with the debug line
// "Failed to load MIDI XML get_midi_device_file_path" and its path, line,
// column and reason. The bool is not used.
QString get_midi_device_file_path(console_id id, QString folder, bool);

// The controller's mapping file: the user's, else the application's, else
// with `create` the path a new user file gets (not created here), else empty.
QString get_midi_device_file_path(console_id id, bool create);

// The user's and the application's mapping folders.
QString user_mapping_folder();
QString application_mapping_folder();

// The file name a new mapping of the controller gets: its first device name
// (its text form when it has none), " HID" for a HID controller, ".xml".
// Path separators and control characters become "_", and so does a leading
// ".", so the file always lies in the folder it is put in.
QString new_mapping_file_name(const console_id& id);

namespace detail {
// get_midi_device_file_path with create, over the two given folders.
QString find_mapping_file(const console_id& id, const QString& userFolder, const QString& applicationFolder,
                          bool create);
}  // namespace detail

}  // namespace dj
