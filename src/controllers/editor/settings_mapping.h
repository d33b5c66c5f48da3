#pragma once
// The mapping page of the controller settings. So far its header cache: the
// headers of the mapping files that the page lists, kept per path while the
// file's modification time stays the same. The GUI thread and the mapping
// finder thread read headers at the same time; one mutex guards both tables.
#include "controllers/types/console_mapping.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>

namespace dj {

class settings_mapping {
public:
    // The header of the mapping file at `path`: the path, the identity ("name"
    // split at "|", "vid" and "pid" in hexadecimal when either is not 0,
    // "sysex" without blanks in upper case, "hid" in hexadecimal equal to 1),
    // "map-name", "description" and "version". A file that does not open gives
    // an empty path; one that is refused or does not parse gives its path and
    // an empty identity. Served from the cache while the file's modification
    // time is the one cached; a path is cached once, at its first read of an
    // existing file, and never replaced (a changed file is then read each time).
    static ConsoleMapping get_mapping_from_path(QString path);

    // The cache, keyed by the path as the caller gives it; under _cache_mutex.
    static QHash<QString, ConsoleMapping> _mapping_cache;
    static QHash<QString, QDateTime> _date_mod_cache;
    static std::mutex _cache_mutex;
};

}  // namespace dj
