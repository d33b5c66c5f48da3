#pragma once
// The running length total of the track table's lists (the shown main list
// and the local search result).
#include <QtCore/QString>

namespace dj::dbase {

// The total in whole seconds after one more track: the Length text read as
// a float, added in double precision and truncated. A Length that has no
// int value (beyond the range of int, not finite) adds nothing; the total
// stops at the int limits.
int addShownLength(int total, const QString& lengthText);
// The same step with the Length already read as a float (lengthFloat).
int addShownSeconds(int total, float seconds);

}  // namespace dj::dbase
