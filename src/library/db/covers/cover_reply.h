#pragma once
// Reading the picture address out of an album information reply of the
// online cover service.
#include <QtCore/QString>

namespace dj {

// Which picture sizes a reply reader accepts.
enum class CoverSizes {
    ExtraLargeOnly,  // "extralarge"
    LargeOrLarger,   // "extralarge" or "large", whichever comes first
};

// The text of the first "image" element among the child nodes of the first
// "album" element below the document element whose "size" attribute is one
// of `sizes`; empty when there is none or the text is not well-formed XML
// of a sound shape (no document type, no entities, no deep nesting).
QString coverPictureAddress(const QString& replyText, CoverSizes sizes);

}  // namespace dj
