#pragma once
// Cell texts of the Length and File Size columns, shared by the track table
// and the temporary playlist panel.
#include <QtCore/QString>

namespace dj::dbase {

// "" for an empty text; otherwise the text read as a double, truncated
// toward zero to whole seconds and shown as secToPrettyTime shows them. A
// length with no int value (beyond the range of int, not finite) shows
// nothing.
QString lengthCellText(const QString& text);

// The text read as a 64-bit integer (0 when it is not one) shown as
// prettyFilesize shows it; a negative size (a damaged row) shows nothing
// rather than a huge number.
QString fileSizeCellText(const QString& text);

}  // namespace dj::dbase
