/*
 * Turns every backslash of a path, taken by value, into a forward slash.
 */
#include "app/base/universal_separators.h"

namespace dj {

QString toUniversalSeparators(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace dj
