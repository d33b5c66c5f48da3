#pragma once
// The party's public link as the party dialog shows and encodes it. A link
// from the service is outside input: it becomes a clickable link only when it
// is an absolute http or https address, and the QR code of a link beyond
// ASCII holds the address the shown link opens.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace dj {

// `text` as an absolute http or https address (with a host), or an empty
// QUrl when it is not one.
QUrl webAddress(const QString& text);

// The bytes a QR code of `text` holds: all-ASCII text as it stands; text
// beyond ASCII that is a web address (webAddress) in its percent-encoded
// ASCII form; any other text as Latin-1, with "?" for characters beyond it.
QByteArray qrCodeBytes(const QString& text);

// The most characters of a link a label shows: a longer one would widen its
// window past any screen.
inline constexpr int kShownLinkChars = 80;

// `link` as a label shows it: whole up to kShownLinkChars, else its start and
// its end joined by an ellipsis, kShownLinkChars long.
QString shownLinkText(const QString& link);

// Rich text for a label showing `link`: the HTML-escaped link as an anchor to
// itself when it is a web address, else the HTML-escaped text without a link;
// the text shown is shownLinkText's, the anchor keeps the whole link.
QString linkLabelText(const QString& link);

}  // namespace dj
