#pragma once
// What the party dialog's tests share: a dialog in a known view, pictures
// read back by the zbar decoder, and the link of a label's rich text.
#include "online/qr/qr_test_support.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

class QLabel;

namespace party_test {

// zbarimg, looked for once; empty when it is not installed.
const std::optional<qr_test::Zbar>& zbar();

// The data of the QR code in the picture file, as zbarimg reads it ("" when
// it finds none); `expected` only speeds up the common case.
QByteArray decodeFile(const QString& path, const QByteArray& expected);
// The same for a picture, written as PNG into a temporary folder.
QByteArray decodeImage(const QImage& picture, const QByteArray& expected);

// `picture` inside a white border of `border` pixels on every side.
QImage padWhite(const QImage& picture, int border);

// The targets of the anchors in the label's rich text, in order.
QStringList labelLinks(const QLabel& label);
// The label's text as it is shown (its rich text without markup).
QString labelShownText(const QLabel& label);

// Whether every pixel of `picture` outside `inner` is white (for a lossy
// format: light, every channel at least 200).
bool whiteOutside(const QImage& picture, const QRect& inner);

// The modules of a QR picture: rows of '1' (dark) and '0' (light), one
// character a module, read at the centre of each `module`-pixel square.
QByteArray modulesOf(const QImage& picture, int module);

}  // namespace party_test
