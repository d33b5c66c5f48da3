/*
 * Shared helpers for the party tests. The zbar decoder is looked up once and reused, and pictures
 * are saved as PNG in a temporary folder and read back through it. A label's rich text goes
 * through QTextDocument to give its links or its plain text. The picture helpers add a white
 * border, test that everything outside a rectangle is light, and sample a square QR picture into
 * module bits.
 */
#include "online/party/party_test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>

namespace party_test {

const std::optional<qr_test::Zbar>& zbar()
{
    // Function-local static, so Zbar::find runs on the first call only, and C++ makes that first
    // initialization thread-safe.
    static const std::optional<qr_test::Zbar> found = qr_test::Zbar::find();
    return found;
}

QByteArray decodeFile(const QString& path, const QByteArray& expected)
{
    // The optional is dereferenced without a check, so callers test zbar() first. One path and one
    // expectation give one result, taken with front().
    return zbar()->decodeAll({path}, {expected}).front();
}

QByteArray decodeImage(const QImage& picture, const QByteArray& expected)
{
    // The folder and the PNG in it are deleted when folder goes out of scope. That is why a
    // mismatching file is handed to keepForInspection before the return.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("code.png"));
    if (!picture.save(path, "PNG"))
        return QByteArray();
    const QByteArray decoded = decodeFile(path, expected);
    if (decoded != expected)
        qr_test::keepForInspection(path);
    return decoded;
}

QImage padWhite(const QImage& picture, int border)
{
    // Example: a 100 x 100 picture with border 4 gives 108 x 108, with the picture drawn at (4,
    // 4).
    QImage padded(picture.width() + 2 * border, picture.height() + 2 * border, QImage::Format_RGB32);
    padded.fill(Qt::white);
    QPainter painter(&padded);
    painter.drawImage(border, border, picture);
    return padded;
}

QStringList labelLinks(const QLabel& label)
{
    QTextDocument document;
    document.setHtml(label.text());
    QStringList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isAnchor())
                links << fragment.fragment().charFormat().anchorHref();
    return links;
}

QString labelShownText(const QLabel& label)
{
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

bool whiteOutside(const QImage& picture, const QRect& inner)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // An empty QRect contains no point, so passing QRect() checks every pixel.
            if (inner.contains(x, y))
                continue;
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) < 200 || qGreen(pixel) < 200 || qBlue(pixel) < 200)
                return false;
        }
    return true;
}

QByteArray modulesOf(const QImage& picture, int module)
{
    QByteArray text;
    // The module count comes from the width alone, so the picture is taken as square. Example: 147
    // pixels with module 7 gives n = 21, sampled at x * 7 + 3.
    const int n = picture.width() / module;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            text.append(qGray(picture.pixel(x * module + module / 2, y * module + module / 2)) < 128 ? '1' : '0');
    return text;
}

}  // namespace party_test
