/*
 * Turns the stored length and file-size texts into the texts shown in a track's cells.
 */
#include "library/models/track_cell_texts.h"

#include "library/models/types/text_formatting.h"

#include <climits>
#include <cmath>

namespace dj::dbase {

QString lengthCellText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // The fraction is dropped: "187.9" gives 187.
    const double seconds = std::trunc(text.toDouble());
    // Out-of-range values are refused before the cast to int.
    if (!std::isfinite(seconds) || seconds < double(INT_MIN) || seconds > double(INT_MAX))
        return QString();
    return secToPrettyTime(int(seconds));
}

QString fileSizeCellText(const QString& text)
{
    const qlonglong bytes = text.toLongLong();
    // A negative size gives an empty cell.
    if (bytes < 0)
        return QString();
    return prettyFilesize(static_cast<unsigned long long>(bytes));
}

}  // namespace dj::dbase
