#pragma once
// A track in test failure messages as the file name of its Absolute Path.
#include "library/db/track/track.h"

#include <ostream>
#include <string>

namespace dj::dbase {
inline void PrintTo(const TrackPtr& track, std::ostream* out)
{
    *out << (track ? track->column(COLUMN_absolute_path).section(QLatin1Char('/'), -1).toStdString()
                   : std::string("<null>"));
}
}  // namespace dj::dbase
