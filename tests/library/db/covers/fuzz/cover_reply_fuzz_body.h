#pragma once
// One fuzz input for the reading of an album information reply, shared by
// the libFuzzer target and the corpus replay test: the reading must not
// crash, and an address it finds must be the text of an "image" element of
// an accepted size.
#include "library/db/covers/cover_reply.h"

#include <QtXml/QDomDocument>

#include <cstddef>
#include <cstdint>

namespace cover_fuzz {

inline bool isImageText(const QDomDocument& document, const QString& address, bool acceptLarge)
{
    const QDomNodeList images = document.elementsByTagName(QStringLiteral("image"));
    for (int i = 0; i < images.size(); ++i) {
        const QDomElement image = images.at(i).toElement();
        const QString size = image.attribute(QStringLiteral("size"));
        const bool accepted = size == QLatin1String("extralarge") || (acceptLarge && size == QLatin1String("large"));
        if (accepted && image.text() == address)
            return true;
    }
    return false;
}

// The reading of `onReplyFinished` (extra large only) and of `gotData`
// (large or extra large) over the same text.
inline bool checkReply(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString extraLarge = dj::coverPictureAddress(text, dj::CoverSizes::ExtraLargeOnly);
    const QString large = dj::coverPictureAddress(text, dj::CoverSizes::LargeOrLarger);
    if (extraLarge.isEmpty() && large.isEmpty())
        return true;
    // An address was found, so the text is a document the reading accepted.
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    return (extraLarge.isEmpty() || isImageText(document, extraLarge, false)) &&
           (large.isEmpty() || isImageText(document, large, true));
}

}  // namespace cover_fuzz
