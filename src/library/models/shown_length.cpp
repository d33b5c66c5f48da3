/*
 * Adds one track's Length, read as a float, to a running total of seconds; a value that is not
 * finite or whose magnitude exceeds the int maximum leaves the total as it was.
 */
#include "library/models/shown_length.h"

#include "library/db/track_search.h"

#include <cmath>
#include <limits>

namespace dj::dbase {

int addShownLength(int total, const QString& lengthText) { return addShownSeconds(total, lengthFloat(lengthText)); }

int addShownSeconds(int total, float seconds)
{
    if (!std::isfinite(seconds) || std::fabs(double(seconds)) > double(std::numeric_limits<int>::max()))
        return total;
    return addTrackSeconds(total, seconds);
}

}  // namespace dj::dbase
