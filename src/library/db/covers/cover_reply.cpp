/*
 * Pulls a cover picture address out of a service reply, refusing text of an unsound XML shape
 * before QDomDocument parses it.
 */
#include "library/db/covers/cover_reply.h"

#include "app/base/outside_input.h"

#include <QtXml/QDomDocument>

namespace dj {
namespace {

// The reply is a short document: album, its lists, their entries.
constexpr int kMaxReplyDepth = 32;

bool sizeAccepted(const QString& size, CoverSizes sizes)
{
    if (size == QLatin1String("extralarge"))
        return true;
    return sizes == CoverSizes::LargeOrLarger && size == QLatin1String("large");
}

}  // namespace

QString coverPictureAddress(const QString& replyText, CoverSizes sizes)
{
    // found() reports a shape problem, such as a document type or nesting past kMaxReplyDepth
    // levels, and the reply is then refused unparsed.
    if (checkXmlShape(replyText, kMaxReplyDepth, XmlDoctype::Refused).found())
        return {};
    QDomDocument document;
    if (!document.setContent(replyText))
        return {};
    const QDomElement album = document.documentElement().firstChildElement(QStringLiteral("album"));
    for (QDomElement image = album.firstChildElement(QStringLiteral("image")); !image.isNull();
         image = image.nextSiblingElement(QStringLiteral("image"))) {
        // Images are tried in document order, so with LargeOrLarger a "large" image listed before
        // "extralarge" wins.
        if (sizeAccepted(image.attribute(QStringLiteral("size")), sizes))
            return image.text();
    }
    return {};
}

}  // namespace dj
