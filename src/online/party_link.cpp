/*
 * Checks and presents a party link. The QR bytes, the shortened label text and the clickable label
 * all depend on webAddress, which accepts only strictly parsed http or https addresses that have a
 * host.
 */
#include "online/party_link.h"

#include <algorithm>

namespace dj {

namespace {

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QUrl webAddress(const QString& text)
{
    // StrictMode makes malformed percent-encoding and invalid characters fail isValid().
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

QByteArray qrCodeBytes(const QString& text)
{
    // All-ASCII text goes into the code as it stands; only text beyond ASCII that forms a web
    // address is percent-encoded.
    if (!isAscii(text)) {
        const QUrl url = webAddress(text);
        if (!url.isEmpty())
            return url.toEncoded();
    }
    return text.toLatin1();
}

QString shownLinkText(const QString& link)
{
    if (link.size() <= kShownLinkChars)
        return link;
    // With 80 characters: head 39, tail 40 and one ellipsis, 80 in all.
    const int head = (kShownLinkChars - 1) / 2;
    const int tail = kShownLinkChars - 1 - head;
    return link.left(head) + QChar(0x2026) + link.right(tail);
}

QString linkLabelText(const QString& link)
{
    const QString shown = shownLinkText(link).toHtmlEscaped();
    if (webAddress(link).isEmpty())
        return shown;
    // The href keeps the whole link, escaped; only the visible part is shortened.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), shown);
}

}  // namespace dj
