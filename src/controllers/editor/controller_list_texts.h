#pragma once
// The controller lists of the midi settings: the built-in controller
// identities, the configured controllers ("midi-devices": each identity's
// text form followed by ";", percent-encoded as a URL component) and the
// mapping file chosen per controller ("midi-device-map-pairs": identity text
// and path, each percent-encoded, joined by ";", pairs joined by "|").
#include "controllers/types/console_id.h"
#include "controllers/types/console_mapping.h"
#include "controllers/types/slow_map.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace dj::controller_lists {

// The settings keys of the two stored lists (in the midi group).
inline const QString kDevicesKey = QStringLiteral("midi-devices");
inline const QString kMapPairsKey = QStringLiteral("midi-device-map-pairs");

// The controller models the program knows without configuration: identity
// reply patterns under our SysEx manufacturer identifier, no names or ids.
QList<console_id> builtInControllers();
// Their text forms joined by ";".
QString builtInControllersText();

// The stored text of "midi-devices" read back as text: percent-decoded, the
// bytes read as UTF-8.
QString decodeStored(const QString& stored);
// The identities of a decoded list: parts split at ";" (empty ones dropped),
// those that do not parse skipped; each one that equals no identity of
// `into` is appended to it.
void mergeConfigured(const QString& decoded, QList<console_id>& into);
// The stored text of `configured`.
QString encodeConfigured(const QList<console_id>& configured);

// Merges the pairs of a stored "midi-device-map-pairs" text into `into`: the
// text is split into pairs and fields first, then each field is decoded
// from its UTF-8 bytes (a field written plain reads as it is); a pair
// without ";" is skipped, one whose identity does not parse is kept
// under the default identity; a later pair for an equal identity wins.
void mergeMappingFiles(const QString& stored, SlowMap<console_id, QString>& into);
// The stored text of the mapping files in use: per entry, in the map's
// order, the text form of the identity its header names and its path.
QString encodeMappingFiles(const SlowMap<console_id, ConsoleMapping>& mappings);

}  // namespace dj::controller_lists
